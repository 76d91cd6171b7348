#pragma once
// The METAR and TAF source of the weather data manager: an aviation-weather data server asked
// over HTTPS, first for the latest METAR of each station, then for the latest TAF, one download
// at a time on a worker thread; the replies are parsed on the GUI thread in update().
#include <list>
#include <map>
#include <string>

#include "common/XMLParser.h"
#include "net/Transfer.h"

class AMetarTafBase;
class URLRetriever;

class IFISDataSource {
public:
    virtual ~IFISDataSource() = default;
    // Starts fetching the reports of the stations (identifier -> chart element index); false when
    // the request cannot be started (getLastErrorMessage tells why).
    virtual bool requestFISData(const std::map<std::string, int>& stations) = 0;
    // Once per frame: 0 nothing to collect, 1 the request failed (getLastErrorMessage; what
    // arrived before the failure is in getLastMetarTafs), 2 the request finished.
    virtual int update() = 0;
    virtual const char* getLastErrorMessage() = 0;
    // The reports gathered, in arrival order; the source keeps them until clear.
    virtual std::list<AMetarTafBase*> getLastMetarTafs() = 0;
    // Deletes the reports and forgets the request's stations.
    virtual void clear() = 0;
};

// Turns the "raw_text" elements of a reply into reports appended to the list.
class MetarTafParseCallback : public IParsingCallback {
public:
    MetarTafParseCallback(bool isMetar, std::list<AMetarTafBase*>* reports) : isMetar(isMetar), reports(reports) {}
    void OnOpenTag(XMLParser*) override {}
    void OnCloseTag(XMLParser* parser) override;

    bool isMetar;
    std::list<AMetarTafBase*>* reports;
};

class FISWebSource : public IFISDataSource {
public:
    // serverAddress: "https://host[:port]" of the data server; empty, or not https, means not
    // configured (every request is refused with error 3). The policy's limits, body cap and CA
    // bundle apply to every download.
    FISWebSource(const std::string& serverAddress, const TransferPolicy& policy);
    ~FISWebSource() override;
    FISWebSource(const FISWebSource&) = delete;
    FISWebSource& operator=(const FISWebSource&) = delete;

    // Refused while a request is under way (error 4; state and stations unchanged).
    bool requestFISData(const std::map<std::string, int>& stations) override;
    int update() override;
    const char* getLastErrorMessage() override;
    std::list<AMetarTafBase*> getLastMetarTafs() override { return reports; }
    void clear() override;

    // The request address of a kind for the stations: keys upper-cased and percent-encoded,
    // joined by "%20", in key order.
    std::string makeURL(bool metar) const;
    bool isConfigured() const { return configured; }

    static const char* const errorMessages[5];

    int errorIndex = 0;
    URLRetriever* retriever;
    int state = 0;  // 0 idle, 1 METAR download running, 2 TAF download running
    std::map<std::string, int> requestedStations;
    std::list<AMetarTafBase*> reports;

private:
    bool start(const std::string& url);

    std::string serverAddress;
    TransferPolicy policy;
    bool configured;
};
