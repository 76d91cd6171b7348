/*
 * Fetches METARs and then TAFs for a set of stations in two downloads, one after the other, and
 * turns the XML replies into report objects. requestFISData keeps the stations and starts the
 * METAR stage; update, polled by the caller, parses the finished reply and starts the TAF stage,
 * so state runs 0, 1, 2 and back to 0. Both stages build their address from requestedStations and
 * append to reports, which this class owns.
 */
#include "weather/FISWebSource.h"

#include <curl/curl.h>

#include <iostream>

#include "common/StringHelpers.h"
#include "core/Logger.h"
#include "net/URLRetriever.h"
#include "weather/AMetarTafBase.h"
#include "weather/Metar.h"

// Indexed by errorIndex, so the order is fixed: update sets 1 and 2, requestFISData sets 3 and 4.
const char* const FISWebSource::errorMessages[5] = {
    "No error",
    ("Connection error: Please check your internet connection.\nIn case third party servers are down: Please "
     "try again later."),
    "Timeout: Complete result not received in acceptable time.",
    "Weather server not configured: set weatherServerAddress in data/config.ini.",
    "Weather receiving already in progress. Please wait...",
};

namespace {

const char* const path = "/adds/dataserver_current/httpparam";
// Both queries end in an open "stationString=", because makeURL appends the station list directly
// behind them.
const char* const metarQuery =
    "dataSource=metars&requestType=retrieve&hoursBeforeNow=24&mostRecentForEachStation=postfilter&format=xml&"
    "stationString=";
const char* const tafQuery =
    "dataSource=tafs&requestType=retrieve&format=xml&hoursBeforeNow=24&mostRecentForEachStation=postfilter&"
    "stationString=";

// RFC 3986: everything but the unreserved characters as %XX.
std::string percentEncoded(const std::string& text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // The byte is unsigned, so both halves stay within 0 to 15: '/' is 0x2F and becomes
            // "%2F".
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace

// Waits for the closing tag because the report text is complete only then. The new report belongs
// to the owner of the list.
void MetarTafParseCallback::OnCloseTag(XMLParser* parser) {
    XMLTag* tag = parser->getCurrentDOM();
    if (tag == nullptr || tag->name != "raw_text") return;
    const auto lines = splitReportText(tag->content.str());
    if (isMetar)
        reports->push_back(new Metar(lines));
    else
        reports->push_back(new Taf(lines));
}

FISWebSource::FISWebSource(const std::string& address, const TransferPolicy& transferPolicy)
    : retriever(new URLRetriever(1.0)), serverAddress(address), policy(transferPolicy) {
    // Servers are reached over verified TLS only: plain http counts as not configured.
    policy.httpsOnly = true;
    configured = isHttpsAddress(serverAddress);
    if (!configured && !serverAddress.empty())
        logLine("Weather server address is not an https address; weather is not fetched.");
}

FISWebSource::~FISWebSource() {
    delete retriever;
    for (AMetarTafBase* report : reports) delete report;
}

std::string FISWebSource::makeURL(bool metar) const {
    std::string url = serverAddress + path + "?" + (metar ? metarQuery : tafQuery);
    bool first = true;
    // Keys "kjfk" and "kbos" give "KBOS%20KJFK"; the element indices play no part in the address.
    for (const auto& [station, index] : requestedStations) {
        if (!first) url += "%20";
        url += percentEncoded(convertStringToUpper(station));
        first = false;
    }
    return url;
}

bool FISWebSource::start(const std::string& url) {
    return retriever->execute(nullptr, new URLRetriever::URL(url, policy));
}

bool FISWebSource::requestFISData(const std::map<std::string, int>& stations) {
    if (state != 0) {
        errorIndex = 4;
        return false;
    }
    errorIndex = 0;
    // Kept as a copy because update needs the stations again for the TAF address. Reports of an
    // earlier request stay in the list until clear.
    requestedStations = stations;
    // Succeeds with state still 0, so no result 1 or 2 from update follows an empty request.
    if (stations.empty()) return true;
    if (!configured) {
        errorIndex = 3;
        return false;
    }
    const std::string url = makeURL(true);
    state = 1;
    std::cout << "request metars: " << url << "\n";
    if (!start(url)) {
        state = 0;
        errorIndex = 4;
        return false;
    }
    return true;
}

int FISWebSource::update() {
    if (state <= 0 || !retriever->isFinished()) return 0;
    auto* reply = dynamic_cast<URLRetriever::ReturnBuffer*>(retriever->getResult());
    if (reply == nullptr || (state != 1 && state != 2)) return 0;
    // A failed transfer, an error status or a body over the cap is no reply: the request ends
    // with the error, keeping what an earlier stage brought.
    if (reply->curlResult != CURLE_OK || reply->httpStatus != 200) {
        // Only a curl timeout gets message 2; a completed transfer with status 503, say, gives 1.
        errorIndex = reply->curlResult == CURLE_OPERATION_TIMEDOUT ? 2 : 1;
        state = 0;
        return 1;
    }
    {
        // The parser is new for each reply, so nothing carries over from the METAR document to the
        // TAF one.
        MetarTafParseCallback callback(state == 1, &reports);
        XMLParser parser(&callback);
        for (unsigned i = 0; i < reply->length; ++i) parser.parse(reply->data[i]);
    }
    if (state == 1) {
        state = 2;
        if (!start(makeURL(false))) {
            errorIndex = 1;
            state = 0;
            return 1;
        }
        // The end of the METAR stage is not reported; the caller sees one result for both stages.
        return 0;
    }
    state = 0;
    return 2;
}

const char* FISWebSource::getLastErrorMessage() {
    return errorIndex >= 0 && errorIndex < 5 ? errorMessages[errorIndex] : errorMessages[0];
}

// Pointers obtained through getLastMetarTafs dangle after this. state is left alone, so call it
// between requests: the TAF stage still reads requestedStations.
void FISWebSource::clear() {
    for (AMetarTafBase* report : reports) delete report;
    reports.clear();
    requestedStations.clear();
}
