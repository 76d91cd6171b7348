/*
 * Gathers weather reports from FIS-B uplinks and from a web source in one cache keyed by chart
 * element index, and shows them in a dialog. Radio reports are filed as they arrive; web reports
 * follow a request whose result update() polls. Both paths end in fileReport, which marks the data
 * as changed so that update() can notify the screen. requestedIndices keeps what the user asked
 * for and drives the page, while requestedStations holds the part that has to come from the web.
 * Weather layers and their renderers are owned here too and are paired by type when drawn.
 */
#include "weather/FISDataManager.h"

#include <IGUICheckBox.h>
#include <IGUIEnvironment.h>
#include <IGUIWindow.h>
#include <IrrlichtDevice.h>

#include <climits>
#include <cstdint>
#include <iostream>
#include <sstream>
#include <vector>

#include "chart/IChart.h"
#include "chart/IChartElement.h"
#include "common/IniFile.h"
#include "common/StringHelpers.h"
#include "common/TextHelpers.h"
#include "common/timing.h"
#include "common/utf8.h"
#include "core/Context.h"
#include "core/ICourseSource.h"
#include "core/IScreenServices.h"
#include "core/Logger.h"
#include "gui/AMLGUIElement.h"
#include "gui/AMLTextHelpers.h"
#include "gui/CMBox.h"
#include "gui/GUI.h"
#include "gui/GUIUtils.h"
#include "gui/Skin.h"
#include "fusion/FISBDecoding.h"
#include "fusion/ISensor.h"
#include "fusion/UATUplink_Data.h"
#include "sensors/SensorManager.h"
#include "weather/AMetarTafBase.h"
#include "weather/AirportCodes.h"
#include "weather/FISBSegmentJoiner.h"
#include "weather/Metar.h"
#include "weather/WindsReport.h"
#include "weather/FISWebSource.h"
#include "weather/IChartElementReport.h"

namespace {

const std::string amlDefault = "The weather along your FlightPlan/Route or for designated airports can be viewed here.";
// update() searches the shown page for this text to learn whether the view still reports a running
// request, so it must pass through escapeAMLText unchanged.
const std::string amlWait = "Checking weather...";
const char* const noChartText = "Error: No chart data loaded.";

// Reads the file anew on each call. Without a context the setting is empty, so the web source can
// still be constructed.
std::string globalSetting(Context* context, const char* key) {
    if (context == nullptr) return std::string();
    const IniFile config(context->getPath("data/config.ini"));
    return config.get("", key);
}

IFISDataSource* makeWebSource(Context* context) {
    TransferPolicy policy;
    policy.caBundleFile = globalSetting(context, "caBundleFile");
    return new FISWebSource(globalSetting(context, "weatherServerAddress"), policy);
}

// FIS-B is broadcast by the US ground stations, and its winds-aloft stations lie in the region
// they serve: the contiguous states (ICAO prefix K), Alaska (PA, PF, PO, PP), Hawaii (PH), Guam
// and the Northern Marianas (PG), Puerto Rico (TJ) and the US Virgin Islands (TI). Many stations
// are navaids named by a three-letter code that is also the IATA code of an airport abroad, which
// the code table gives; a report filed there would show one country's winds at another's airport.
// Local identifiers (with digits, or a country prefix) cannot be placed and count as outside.
bool inFisbRegion(const std::string& identifier) {
    // KDEN passes by its first letter and PANC by its prefix PA. EDDF fails, and so does the empty
    // text that getICAOForIATACode gives for an unknown code.
    if (identifier.size() != 4) return false;
    for (char c : identifier)
        if (c < 'A' || c > 'Z') return false;
    if (identifier[0] == 'K') return true;
    const std::string prefix = identifier.substr(0, 2);
    for (const char* region : {"PA", "PF", "PO", "PP", "PH", "PG", "TJ", "TI"})
        if (prefix == region) return true;
    return false;
}

}  // namespace

// Takes the first candidate whose insertion name equals the stripped text, so a station that
// merely resembles it is not accepted. INT_MIN means that there is no chart or no exact match;
// callers test for it before they use the index.
int getExactEleIdx(IChart* chart, const std::string& identifier) {
    if (chart == nullptr) return INT_MIN;
    const std::string text = stripSpaces(identifier);
    for (int index : chart->getMatchingChartElements(text, 10)) {
        IChartElement* element = chart->getChartElement(index);
        if (element != nullptr && element->getTrieInsertionName(0) == text) return index;
    }
    return INT_MIN;
}

FISDataManager::FISDataManager(Context* ctx) : FISDataManager(ctx, makeWebSource(ctx)) {}

// Takes ownership of the source, which the destructor deletes. Without a device guiEnvironment is
// not fetched here and initScreenRelated returns early, leaving a manager that files reports but
// has no dialog.
FISDataManager::FISDataManager(Context* ctx, IFISDataSource* source) : fisDataSource(source), context(ctx) {
    if (context != nullptr && context->device != nullptr) guiEnvironment = context->device->getGUIEnvironment();
    initScreenRelated();
}

FISDataManager::~FISDataManager() {
    delete fisDataSource;
    removeDialog();
    for (auto& [name, params] : weatherLayers) delete params.layer;
    for (auto& [type, renderer] : weatherLayerRenderers) delete renderer;
    fisDataCache.clear();
}

IChart* FISDataManager::currentChart() const {
    return context != nullptr && context->screen != nullptr ? context->screen->getChartContainer() : nullptr;
}

void FISDataManager::showMessage(const std::wstring& text) {
    // Kept even when there is no device to show a box on.
    lastMessage = text;
    if (context != nullptr && context->device != nullptr)
        new CMBox(context->device, text, 0.75f, 0.75f, L"OK", nullptr, -1, -1, true, irr::gui::EGUIA_UPPERLEFT,
                  irr::gui::EGUIA_UPPERLEFT);
}

void FISDataManager::setViewCode(const std::string& code) {
    // Remembered apart from the view, so that update() can examine the page even when no view
    // exists.
    shownAML = code;
    if (amlElement != nullptr) amlElement->setCode(code, true);
}

// The view receives the plain text through setAMLText, while shownAML receives a page built here
// around the escaped text.
void FISDataManager::setViewText(const std::string& text) {
    std::stringstream page;
    addAMLStart(page);
    page << "<text>" << escapeAMLText(text) << "</text>";
    addAMLEnd(page);
    shownAML = page.str();
    if (amlElement != nullptr) setAMLText(amlElement, text);
}

CachedFISData* FISDataManager::getCachedFISData(int elementIndex) {
    return fisDataCache.lookup(elementIndex);
}

// Files a copy, so the caller keeps its own report. fileReport, in contrast, takes over the one it
// is given.
void FISDataManager::addReport(int elementIndex, IChartElementReport* report, double time) {
    if (report == nullptr) return;
    fileReport(elementIndex, std::unique_ptr<IChartElementReport>(report->newCopy()), time);
}

void FISDataManager::fileReport(int elementIndex, std::unique_ptr<IChartElementReport> report, double time) {
    dataChanged = true;
    CachedFISData* entry = fisDataCache.lookup(elementIndex);
    if (entry == nullptr) {
        entry = new CachedFISData(time);
        // The cache takes the new entry over. The pointer is used further down only after contains
        // has confirmed that the entry is still held.
        fisDataCache.add(elementIndex, entry);
        // A capacity of 0 cannot keep it.
        if (!fisDataCache.contains(elementIndex)) return;
    }
    // release hands the report to the entry, which deletes it later. replaceReport returns true
    // when the slot was already filled, so the flag is its negation.
    newReportAdded = !entry->replaceReport(report.release(), time);
}

// ---- the FIS-B intake ----

void FISDataManager::OnSensorUpdate(SensorManager* manager) {
    if (manager == nullptr) return;
    // The record holds only the packages of the latest sensor update; one that just brought
    // packages is current, so the current record loses none.
    const auto* record = manager->currentRecord<UATUplink_Data>(ISensorData::UAT_UPLINK);
    if (record == nullptr || record->packages.empty()) return;
    addUATUplinkData(*record);
}

void FISDataManager::addUATUplinkData(const UATUplink_Data& record) {
    const double now = getSecs();
    // Done for each record, so that incomplete files expire even when the record brings no
    // segmented APDU.
    segmentJoiner.dropExpired(now);
    for (const UATUplinkPackage& package : record.packages) {
        // The frames start after the 8 header bytes. A package that ends there, or whose first
        // frame has length 0, holds nothing to read.
        if (package.length <= 8 || getUATIFrameLength(8, &package) == 0) continue;
        // Steps from frame to frame; the loop relies on getNextUATIFrameOffset moving forward
        // until it reaches the package length.
        for (unsigned offset = 8; offset < package.length; offset = getNextUATIFrameOffset(offset, &package)) {
            if (getUATIFrameType(offset, &package) != 0) continue;
            UATFISBHeader apdu;
            if (!readUATFISBHeader(apdu, offset, &package)) continue;
            // Only text products go on from here; APDUs of other formats are passed over before
            // any joining.
            if (getFISBProductFormat(apdu.product_id) != FISB_TEXT_DLAC) continue;
            if (apdu.s_flag) {
                // The ground station that sent it: the site position of the uplink header.
                const unsigned char* d = package.data.get();
                // Packs the first six header bytes, high byte first, into 48 bits. The shift by
                // one at the call of add drops the lowest bit, so sixth bytes of 0x06 and 0x07
                // give the same station.
                uint64_t station = 0;
                for (int i = 0; i < 6; ++i) station = (station << 8) | d[i];
                std::vector<unsigned char> file;
                // False until the last missing segment has come, so a file is decoded once, when
                // it is whole.
                if (!segmentJoiner.add(station >> 1, apdu, now, file)) continue;
                // The file is decoded whole: a segment may end inside a 6-bit code. Each segment
                // gets the room a text of one APDU has.
                std::vector<char> text(1024 * static_cast<size_t>(apdu.product_file_length));
                decodeDlac(text.data(), static_cast<unsigned>(text.size()), file.data(),
                           static_cast<unsigned>(file.size()), dlacAlphabetClean);
                addTextFISData(std::string(text.data()));
                continue;
            }
            // Radio text can outgrow the buffer only through runs of spaces; such a text is cut.
            char text[1024];
            decodeDlac(text, sizeof text, apdu.payload, apdu.length, dlacAlphabetClean);
            addTextFISData(std::string(text));
        }
    }
}

void FISDataManager::addTextFISData(const std::string& text) {
    // Turns one decoded text into a report: the first token gives the kind, the second the
    // station. A text with fewer than two tokens, of another kind, or for a station that the chart
    // lacks is discarded.
    std::cout << "addTextFISData: \"" << text << "\"" << std::endl;
    // Cut once, at the separators of both kinds of report; the report takes the tokens over.
    std::list<std::list<std::string>> lines = splitReportText(text);
    const std::string* first = nullptr;
    const std::string* second = nullptr;
    // Searches across lines, because the first line can be empty when the text begins with a
    // line-starting token.
    for (const auto& line : lines)
        for (const std::string& token : line) {
            if (first == nullptr)
                first = &token;
            else if (second == nullptr)
                second = &token;
        }
    if (second == nullptr) return;
    // kind and station refer to strings inside lines, so they have to be read before the tokens
    // move into a report.
    const std::string& kind = *first;
    const std::string& station = *second;
    const bool isMetar = kind == "METAR" || kind == "SPECI";
    const bool isTaf = kind == "TAF" || kind == "TAF.AMD";
    const bool isWinds = kind == "WINDS";
    if (!isMetar && !isTaf && !isWinds) return;

    IChart* chart = currentChart();
    std::unique_ptr<IChartElementReport> report;
    int index = INT_MIN;
    if (isWinds) {
        // Winds stations are looked up as IATA codes and need the table; a METAR or TAF station is
        // matched with the chart as it stands.
        const std::string& identifier = getICAOForIATACode(station);
        const bool inRegion = inFisbRegion(identifier);
        if (inRegion) index = getExactEleIdx(chart, identifier);
        std::cout << "isWinds: " << index << ", " << station << ", " << identifier << std::endl;
        // insert reports true only for a station not yet in the set, so each one is logged once
        // however often its reports arrive.
        if (!inRegion && windsStationsNotShown.insert(station).second) {
            const std::string why = identifier.empty()
                                        ? " is not in the airport code table"
                                        : " is " + identifier + " in the airport code table, outside the FIS-B region";
            logLine("FIS-B winds aloft: station " + station + why + "; its reports are not shown\n");
        }
        if (index == INT_MIN) return;
        std::list<std::string> tokens;
        // Moves the tokens of all lines, in order and without copying, into the single list that
        // WindsReport is built from.
        for (auto& line : lines) tokens.splice(tokens.end(), line);
        report = std::make_unique<WindsReport>(tokens);
    } else {
        index = getExactEleIdx(chart, station);
        if (index == INT_MIN) return;
        if (isMetar)
            report = std::make_unique<Metar>(std::move(lines));
        else
            report = std::make_unique<Taf>(std::move(lines));
    }
    fileReport(index, std::move(report), getSecs());
}

void FISDataManager::requestFISData(std::string identifiers) {
    if (isReceiving) {
        showMessage(L"Weather receiving already in progress. Please wait...");
        return;
    }
    IChart* chart = currentChart();
    if (chart == nullptr) {
        showMessage(convertUtf8ToWString(noChartText));
        return;
    }
    // Cleared only after the checks above, so a refused request leaves the selection behind the
    // current page intact.
    requestedIndices.clear();
    identifiers = convertStringToUpper(identifiers);
    std::string token;
    // Looks up the collected token on the chart and keeps it when found; an unknown identifier is
    // dropped without a message. An empty token, as between two separators in a row, does nothing.
    auto endToken = [&] {
        if (token.empty()) return;
        const int index = getExactEleIdx(chart, token);
        if (index != INT_MIN) requestedIndices.emplace_back(index, token);
        token.clear();
    };
    // Every character other than a letter A to Z or a digit separates: "kden, eddf" gives KDEN and
    // EDDF.
    for (char c : identifiers) {
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            token += c;
        else
            endToken();
    }
    // The last identifier has no separator behind it and would be lost without this call.
    endToken();
    handleRequestedIndices();
}

void FISDataManager::handleRequestedIndices() {
    const double now = getSecs();
    // Sorts the requested elements into those that the cache can answer and those to ask the web
    // source for. The latter get an emptied or new entry now, which update() fills or removes when
    // the result is in.
    requestedStations.clear();
    // The cache grows so that the entries of one request fit together, up to 2000 of them. It is
    // not made smaller again here.
    const int wanted = static_cast<int>(std::min<size_t>(requestedIndices.size(), 2000));
    if (wanted > fisDataCache.getCapacity()) fisDataCache.setCapacity(wanted);
    std::cout << "requestedIndices.size(): " << requestedIndices.size() << "\n";
    for (const auto& [index, identifier] : requestedIndices) {
        CachedFISData* entry = fisDataCache.lookup(index);
        if (entry != nullptr) {
            // Age is counted for the whole entry, not for each kind. This also drops duplicates:
            // for "KDEN KDEN" the second pass finds the entry just stamped with now and skips it.
            if (entry->isValid(now)) continue;
            // The old reports go at once, so that an entry still empty after the reply shows that
            // nothing came for it.
            entry->deleteReports();
            entry->receiveTime = now;
        } else {
            fisDataCache.add(index, new CachedFISData(now));
        }
        requestedStations[identifier] = index;
    }
    if (!requestedStations.empty()) {
        if (context != nullptr && context->device != nullptr) showState(context->device, L"Please wait...");
        if (fisDataSource->requestFISData(requestedStations)) {
            isReceiving = true;
            setViewText(amlWait);
        } else {
            showMessage(convertUtf8ToWString(fisDataSource->getLastErrorMessage()));
            // These entries carry the current time and would count as valid for 300 seconds, so a
            // repeated request would skip their stations without asking.
            for (const auto& [identifier, index] : requestedStations) fisDataCache.remove(index);
            isReceiving = false;
        }
    } else if (requestedIndices.empty()) {
        // None of the identifiers was found on the chart, or none was given.
        setViewText(amlDefault);
    } else {
        // Everything asked for is still fresh in the cache, so the page is built without a web
        // request.
        calcAML();
    }
}

void FISDataManager::update() {
    // Polls the web source and files what a finished request brought: result 1 is a failure, 2 a
    // success, and other values leave the request as it is. Afterwards it tells the screen about
    // changed data, whichever intake the change came from.
    const double now = getSecs();
    const int result = fisDataSource != nullptr ? fisDataSource->update() : 0;
    if (result == 1 || result == 2) {
        // A failure after the METAR stage still files the METARs that arrived.
        bool filed = false;
        for (AMetarTafBase* report : fisDataSource->getLastMetarTafs()) {
            const std::string identifier = report->getIdentifier();
            // The identifier in the report must equal the requested name exactly, since the name
            // is the key of the map.
            const auto found = requestedStations.find(identifier);
            if (found != requestedStations.end()) {
                addReport(found->second, report, now);
                filed = true;
            } else {
                logLine("Error: Unknown identifier in weather reply: " + identifier + "\n");
            }
        }
        // Comes after the loop, in which addReport has copied each matching report.
        fisDataSource->clear();
        if (result == 1) {
            // The stations still without a report leave the cache, so the next request asks again.
            for (const auto& [identifier, index] : requestedStations) {
                CachedFISData* entry = fisDataCache.lookup(index);
                if (entry != nullptr && entry->empty()) fisDataCache.remove(index);
            }
            requestedStations.clear();
            // The view said "Checking weather..." until now: it shows what is held instead (at
            // least the disclaimer), so it does not go on claiming a request is under way.
            if (filed || shownAML.find(amlWait) != std::string::npos) calcAML();
            // The message is read after clear(), which therefore has to leave it in place.
            showMessage(convertUtf8ToWString(fisDataSource->getLastErrorMessage()));
        } else {
            requestedStations.clear();
            calcAML();
        }
        isReceiving = false;
    }
    // Notifies at most once in 10 seconds and bundles the changes in between. After a notice at
    // 100, a report filed at 103 is announced by the first update later than 110, because
    // dataChanged stays set until then.
    if (dataChanged && now - lastNotifyTime > 10.0) {
        dataChanged = false;
        lastNotifyTime = now;
        if (context != nullptr && context->screen != nullptr) context->screen->OnFISDataChanged(newReportAdded);
    }
}

void FISDataManager::OnChartChanged() {
    // The entries are keyed by element indices of the old chart, which may name other elements in
    // the new one.
    fisDataCache.clear();
    if (fisDataSource != nullptr) fisDataSource->clear();
    requestedStations.clear();
}

// ---- the dialog ----

void FISDataManager::removeDialog() {
    // dialogGUI was built inside the window and goes first. For the window itself, remove takes it
    // out of the GUI tree and drop returns the reference that initScreenRelated took with grab.
    delete dialogGUI;
    dialogGUI = nullptr;
    if (dialogWindow != nullptr) {
        dialogWindow->remove();
        dialogWindow->drop();
    }
    dialogWindow = nullptr;
    // The remaining pointers lead to elements of the window's tree. They become null because the
    // dialog code tests them before use.
    amlElement = nullptr;
    searchFlightplanButton = searchAirportsButton = corridorEdit = airportEdit = closeButton = nullptr;
    metarCheckBox = tafCheckBox = decodeCheckBox = nullptr;
}

void FISDataManager::initScreenRelated() {
    if (context == nullptr || context->device == nullptr || guiEnvironment == nullptr) return;
    const std::string file = context->portrait ? "media/GUI/weather_portrait.gui" : "media/GUI/weather.gui";
    IniFile definition;
    readIniWithAssetSupport(context->device->getFileSystem(), context->getPath(file), definition);

    const irr::core::dimension2d<irr::u32> screen = context->device->getVideoDriver()->getScreenSize();
    // Covers the whole screen, so the dialog has to be rebuilt when the screen size changes.
    irr::gui::IGUIWindow* window = guiEnvironment->addWindow(
        irr::core::rect<irr::s32>(0, 0, static_cast<irr::s32>(screen.Width), static_cast<irr::s32>(screen.Height)),
        false, L"", nullptr, -1);
    window->getCloseButton()->setVisible(false);
    window->setDrawTitlebar(false);
    // Held, so that a GUI environment cleared before the manager goes leaves no dangling window.
    window->grab();
    dialogWindow = window;
    const irr::core::rect<irr::s32> area = window->getRelativePosition();
    // The rectangle takes corner positions, not a size: in a window 800 wide the content runs from
    // x = 10 to x = 780.
    dialogGUI = new GUI(guiEnvironment, &definition,
                        irr::core::rect<irr::s32>(10, 10, area.getWidth() - 20, area.getHeight() - 20), window, false);

    std::string missing;
    // Collects the ids that the definition lacks, so that one log line names them all. The
    // matching pointer stays null and the dialog works without that element.
    auto element = [&](const char* id) {
        irr::gui::IGUIElement* found = dialogGUI->getElement(id);
        if (found == nullptr) missing += std::string(missing.empty() ? "" : ", ") + id;
        return found;
    };
    searchFlightplanButton = element("searchFlightplan");
    searchAirportsButton = element("searchAirports");
    corridorEdit = element("corrEdit");
    airportEdit = element("airportEdit");
    closeButton = element("close");
    if (closeButton != nullptr && context->skin != nullptr)
        closeButton->setID(context->skin->getButtonStyle(std::string("cancellation")));
    metarCheckBox = element("metar");
    tafCheckBox = element("taf");
    decodeCheckBox = element("decode");
    window->setVisible(false);
    window->setDraggable(false);

    const auto& special = dialogGUI->getAllSpecialRectangles();
    // Tested before it is fetched; without the rectangle the view takes the whole window less a
    // margin of 10 pixels.
    if (special.count("htiRect") != 0) {
        htiRect = dialogGUI->getSpecialRectangle("htiRect");
    } else {
        missing += std::string(missing.empty() ? "" : ", ") + "htiRect";
        htiRect = irr::core::rect<irr::s32>(10, 10, area.getWidth() - 10, area.getHeight() - 10);
    }
    if (!missing.empty()) logLine("Weather dialog: " + file + " lacks " + missing + "\n");

    amlElement = new AMLGUIElement(context, 1.0f, 1.0f, false, 2, 4, 10, "", "", nullptr, window, htiRect, -1,
                                   nullptr);
    // The view belongs to the window's tree (its constructor hands it over).
}

void FISDataManager::OnScreenChanged() {
    removeDialog();
    // The new view starts without the old page, and initScreenRelated leaves the new window hidden
    // until OnShowWeatherDialog is called.
    shownAML.clear();
    initScreenRelated();
}

void FISDataManager::OnShowWeatherDialog() {
    // The menu and the messages are hidden while the dialog is open. The close branch of
    // processEvent brings both back, so a change here needs its counterpart there.
    if (context != nullptr && context->screen != nullptr) context->screen->setMenuVisible(false);
    if (dialogWindow != nullptr) {
        dialogWindow->setVisible(true);
        if (guiEnvironment != nullptr) guiEnvironment->setFocus(dialogWindow);
    }
    if (context != nullptr && context->screen != nullptr) context->screen->setMessagesHidden(true);
}

// A box that is absent, or an element of another type, counts as checked: without boxes the page
// shows METARs and TAFs, decoded.
bool FISDataManager::isChecked(irr::gui::IGUIElement* box) const {
    if (box == nullptr) return true;
    if (box->getType() == irr::gui::EGUIET_CHECK_BOX) return static_cast<irr::gui::IGUICheckBox*>(box)->isChecked();
    return true;
}

bool FISDataManager::processEvent(const irr::SEvent& event) {
    // Returns false for a click on one of the dialog's own buttons and true for everything else.
    // Requiring a caller also keeps a missing button, whose pointer is null, from matching in the
    // comparisons below.
    if (event.EventType != irr::EET_GUI_EVENT || event.GUIEvent.EventType != irr::gui::EGET_BUTTON_CLICKED ||
        event.GUIEvent.Caller == nullptr || dialogWindow == nullptr)
        return true;
    irr::gui::IGUIElement* caller = event.GUIEvent.Caller;
    if (caller == closeButton) {
        // context needs no test of its own: dialogWindow exists only when initScreenRelated found
        // a context.
        if (context->screen != nullptr) {
            context->screen->setMenuVisible(true);
            context->screen->setMessagesHidden(false);
        }
        dialogWindow->setVisible(false);
        return false;
    }
    if (caller == searchAirportsButton) {
        const std::string text =
            airportEdit != nullptr ? convertWStringToUtf8String(airportEdit->getText()) : std::string();
        if (text.empty())
            showMessage(L"Error: No airport identifier provided.");
        else
            requestFISData(text);
        return false;
    }
    if (caller == searchFlightplanButton) {
        searchFlightplan();
        return false;
    }
    return true;
}

void FISDataManager::searchFlightplan() {
    if (isReceiving) {
        showMessage(L"Weather receiving already in progress. Please wait...");
        return;
    }
    IChart* chart = currentChart();
    if (chart == nullptr) {
        showMessage(convertUtf8ToWString(noChartText));
        return;
    }
    double number = 0.0;
    if (corridorEdit != nullptr) {
        std::wistringstream in{std::wstring(corridorEdit->getText())};
        in.imbue(std::locale::classic());
        // The whole field must be one number with a decimal point, whatever the system locale.
        // "12.5" followed by spaces gives 12.5; "12 km" gives 0 and is refused below.
        if (!(in >> number) || !(in >> std::ws).eof()) number = 0.0;
    }
    // A corridor of no width (or a negative one) holds no airport: nothing would be asked for.
    if (!(number > 0.0)) {
        showMessage(L"Error: The corridor must be a width above 0 NM, up to 100 NM.");
        return;
    }
    // Nautical miles to metres: 10 becomes 18520.
    double width = number * 1852.0;
    if (number > 100.0) {
        // A number above 0 can only have come from corridorEdit, so the pointer is not null here.
        // The field is corrected to show the width really used.
        corridorEdit->setText(L"100");
        width = 185200.0;
    }
    std::list<int> airports;
    // currentChart returned a chart, which it does only with a context, so context is not null.
    if (context->courseSource != nullptr)
        airports = context->courseSource->findAirportsInCorridor(width, false, false, false, false, false);
    if (airports.empty()) {
        showMessage(L"Error: No flightplan specified along airports.");
        return;
    }
    requestedIndices.clear();
    for (int index : airports) {
        IChartElement* element = chart->getChartElement(index);
        // The insertion name is also the key by which update() matches the reports of the reply.
        requestedIndices.emplace_back(index, element != nullptr ? element->getTrieInsertionName(0) : std::string());
    }
    handleRequestedIndices();
}

void FISDataManager::calcAML() {
    // Builds the page from the cache alone, in the order of requestedIndices. Elements without a
    // translatable report are left out, and the disclaimer is added in every case.
    std::stringstream out;
    addAMLStart(out);
    const bool showMetar = isChecked(metarCheckBox);
    const bool showTaf = isChecked(tafCheckBox);
    const bool decode = isChecked(decodeCheckBox);
    // Opaque black, for when there is no skin to supply the highlight colour.
    irr::video::SColor highlight(255, 0, 0, 0);
    if (guiEnvironment != nullptr && guiEnvironment->getSkin() != nullptr)
        highlight = guiEnvironment->getSkin()->getColor(irr::gui::EGDC_HIGH_LIGHT);
    const std::string colour = getColorAttr(highlight);
    IChart* chart = currentChart();
    bool heading = false;
    for (const auto& [index, identifier] : requestedIndices) {
        CachedFISData* entry = fisDataCache.lookup(index);
        if (entry == nullptr || !entry->isAnyTranslatable()) continue;
        IChartElement* element = chart != nullptr ? chart->getChartElement(index) : nullptr;
        if (element != nullptr) {
            // Escaped before the line breaks are replaced; in the other order the inserted tags
            // would be escaped as well. A label of two lines becomes two text elements.
            const std::string label = escapeAMLText(
                element->getIndicatedLabel(true, context != nullptr ? context->unitConverter : nullptr));
            out << "<text" << colour << ">"
                << replaceString(label, std::string("\n"), std::string("</text><text>")) << "</text>";
            heading = true;
        }
        const std::string reports = calcAMLTranslation(entry, showMetar, showTaf, !decode, colour);
        // The dash appears when the element has reports but the check boxes exclude them, for
        // instance a lone TAF with the TAF box cleared.
        out << (reports.empty() ? std::string("<text>-</text>") : reports);
        out << "<empty space=\"0.1\" />";
    }
    if (!heading) out << "<text>No data found.</text>";
    out << "<text>The displayed data depends on external sources. Quelmo does not gurantee completeness or "
           "reliability.</text>";
    addAMLEnd(out);
    setViewCode(out.str());
}

// ---- weather layers ----

void FISDataManager::registerWeatherLayer(const std::string& name, IWeatherLayer* layer) {
    // Takes ownership of the layer, so one object may stand under one name only. A new name gets
    // an entry here; a known one loses its former layer, unless it is the same object, and becomes
    // visible again.
    WXLayerParams& params = weatherLayers[name];
    if (params.layer != layer) delete params.layer;
    params.layer = layer;
    params.visible = true;
}

IWeatherLayer* FISDataManager::getWeatherLayer(const std::string& name) {
    const auto found = weatherLayers.find(name);
    return found == weatherLayers.end() ? nullptr : found->second.layer;
}

void FISDataManager::setWeatherLayerVisible(const std::string& name, bool visible) {
    const auto found = weatherLayers.find(name);
    if (found != weatherLayers.end()) found->second.visible = visible;
}

bool FISDataManager::isWeatherLayerVisible(const std::string& name) {
    const auto found = weatherLayers.find(name);
    return found != weatherLayers.end() && found->second.visible;
}

void FISDataManager::setWeatherLayerRenderer(IWeatherLayer::Type type, IWeatherLayerRenderer* renderer) {
    // A reference to the slot, so the assignment below changes the map. The renderer is owned from
    // then on, and the one it replaces is deleted.
    IWeatherLayerRenderer*& slot = weatherLayerRenderers[type];
    if (slot != renderer) delete slot;
    slot = renderer;
}

IWeatherLayerRenderer* FISDataManager::getWeatherLayerRenderer(IWeatherLayer::Type type) {
    const auto found = weatherLayerRenderers.find(type);
    return found == weatherLayerRenderers.end() ? nullptr : found->second;
}

void FISDataManager::renderWeatherLayers(Map2D* map, const ChartPosition& a, const ChartPosition& b, double value) {
    for (auto& [name, params] : weatherLayers) {
        // A layer registered as null keeps its name and visibility but is not drawn.
        if (!params.visible || params.layer == nullptr) continue;
        IWeatherLayerRenderer* renderer = getWeatherLayerRenderer(params.layer->getType());
        if (renderer != nullptr)
            renderer->render(map, params.layer, a, b, value);
        else
            logLine("ERROR: Weather Layer Renderer is missing.");
    }
}

std::string calcAMLTranslation(CachedFISData* data, bool showMetar, bool showTaf, bool raw,
                               const std::string& textAttributes) {
    std::string aml;
    if (data == nullptr) return aml;
    // Appends the reports in the order of the enumeration, METAR first and WINDS last. The
    // switches cover METAR and TAF; a translatable winds report is included whatever they say.
    for (int slot = IChartElementReport::METAR; slot <= IChartElementReport::WINDS; ++slot) {
        const IChartElementReport* report = data->getReport(static_cast<IChartElementReport::Type>(slot));
        if (report == nullptr || !report->isTranslatable()) continue;
        if (!showMetar && report->getType() == IChartElementReport::METAR) continue;
        if (!showTaf && report->getType() == IChartElementReport::TAF) continue;
        aml += report->calcAMLTranslation(textAttributes, raw);
    }
    return aml;
}
