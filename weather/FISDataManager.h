#pragma once
// The weather data manager: the weather of chart elements (airports) in a least-recently-used
// cache of entries valid for 300 seconds, filled from the web source on request and by the
// FIS-B intake; the weather dialog; and the panels told of new weather at most every 10 seconds.
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include <rect.h>

#include "common/LRUCache.h"
#include "sensors/ISensorDataReceiver.h"
#include "weather/CachedFISData.h"
#include "weather/FISBSegmentJoiner.h"
#include "weather/IWeatherLayer.h"

class AMLGUIElement;
class Context;
class GUI;
class IChart;
class IChartElementReport;
class IFISDataSource;
struct ChartPosition;
class Map2D;
class UATUplink_Data;
namespace irr {
struct SEvent;
namespace gui {
class IGUIElement;
class IGUIEnvironment;
}  // namespace gui
}  // namespace irr

// The element index of the identifier: the first of the chart's first ten name-search answers
// whose first name equals the identifier (spaces stripped at both ends); INT_MIN when none.
int getExactEleIdx(IChart* chart, const std::string& identifier);

class FISDataManager : public ISensorDataReceiver {
public:
    // Makes the web source from the settings ("weatherServerAddress", "caBundleFile" in
    // data/config.ini) and builds the dialog, hidden (no dialog without a context).
    explicit FISDataManager(Context* context);
    // With a data source of the caller's (taken over).
    FISDataManager(Context* context, IFISDataSource* source);
    ~FISDataManager() override;
    FISDataManager(const FISDataManager&) = delete;
    FISDataManager& operator=(const FISDataManager&) = delete;

    // Once per frame after the panels are drawn: collects the source's reply, tells the panels.
    void update();
    // The last receiver of the events nothing consumed earlier; false: consumed.
    bool processEvent(const irr::SEvent& event);
    // The chart data was replaced: the element indices of the cache mean nothing any more.
    void OnChartChanged();
    // The screen size or orientation changed: the dialog is built again, hidden.
    void OnScreenChanged();
    // Hides the main menu and shows the dialog.
    void OnShowWeatherDialog();

    // The cached weather of the element (made the most recently used); null when none. The entry
    // stays the manager's.
    CachedFISData* getCachedFISData(int elementIndex);
    // Files a copy of the report (newCopy) under the element at time (getSecs); the caller keeps
    // the report.
    void addReport(int elementIndex, IChartElementReport* report, double time);

    // FIS-B intake: after every sensor step, the uplinks of the default "UAT Uplink" sensor are
    // walked and their DLAC text products filed (addTextFISData).
    void OnSensorUpdate(SensorManager* manager) override;
    // The uplinks of one record, each package at every call (the producer empties the record
    // between its steps). The segments of a product file are held until the file is whole.
    void addUATUplinkData(const UATUplink_Data& record);
    // One decoded FIS-B text: a METAR or SPECI, TAF or TAF.AMD, or WINDS product filed under the
    // chart airport its second token names (WINDS through the IATA table); anything else dropped.
    void addTextFISData(const std::string& text);

    // The typed identifiers: cut at every byte that is not A-Z or 0-9 (after upper-casing),
    // resolved in the current chart, then requested. Refused while a request is in flight.
    void requestFISData(std::string identifiers);
    // Asks the source for the requested elements whose entry is missing or stale.
    void handleRequestedIndices();
    // Rebuilds the dialog's summary of the requested elements.
    void calcAML();
    // Builds the dialog from its screen definition, hidden.
    void initScreenRelated();

    void registerWeatherLayer(const std::string& name, IWeatherLayer* layer);
    IWeatherLayer* getWeatherLayer(const std::string& name);
    void setWeatherLayerVisible(const std::string& name, bool visible);
    bool isWeatherLayerVisible(const std::string& name);
    void setWeatherLayerRenderer(IWeatherLayer::Type type, IWeatherLayerRenderer* renderer);
    IWeatherLayerRenderer* getWeatherLayerRenderer(IWeatherLayer::Type type);
    void renderWeatherLayers(Map2D* map, const ChartPosition& a, const ChartPosition& b, double value);

    int getCacheCapacity() const { return fisDataCache.getCapacity(); }
    int getCacheCount() const { return fisDataCache.getCount(); }
    // The text of the last message box (also kept without a GUI, for tests).
    const std::wstring& getLastMessage() const { return lastMessage; }
    // The AML code last given to the text view.
    const std::string& getShownAML() const { return shownAML; }

    struct WXLayerParams {
        IWeatherLayer* layer = nullptr;
        bool visible = true;
    };

    std::map<std::string, WXLayerParams> weatherLayers;
    std::map<IWeatherLayer::Type, IWeatherLayerRenderer*> weatherLayerRenderers;
    LRUCache<int, CachedFISData> fisDataCache{1000};
    IFISDataSource* fisDataSource = nullptr;
    Context* context;
    std::map<std::string, int> requestedStations;
    std::list<std::pair<int, std::string>> requestedIndices;
    irr::gui::IGUIEnvironment* guiEnvironment = nullptr;
    GUI* dialogGUI = nullptr;
    irr::gui::IGUIElement* dialogWindow = nullptr;
    irr::gui::IGUIElement* searchFlightplanButton = nullptr;
    irr::gui::IGUIElement* searchAirportsButton = nullptr;
    irr::gui::IGUIElement* corridorEdit = nullptr;
    irr::gui::IGUIElement* airportEdit = nullptr;
    irr::gui::IGUIElement* closeButton = nullptr;
    irr::gui::IGUIElement* metarCheckBox = nullptr;
    irr::gui::IGUIElement* tafCheckBox = nullptr;
    irr::gui::IGUIElement* decodeCheckBox = nullptr;
    irr::core::rect<int> htiRect;
    AMLGUIElement* amlElement = nullptr;
    bool isReceiving = false;
    bool dataChanged = false;
    bool newReportAdded = false;
    double lastNotifyTime = -10.0;

private:
    // Files the report (taken over) under the element at time.
    void fileReport(int elementIndex, std::unique_ptr<IChartElementReport> report, double time);
    void showMessage(const std::wstring& text);
    void setViewCode(const std::string& code);
    void setViewText(const std::string& text);
    void searchFlightplan();
    void removeDialog();
    IChart* currentChart() const;
    bool isChecked(irr::gui::IGUIElement* box) const;

    std::wstring lastMessage;
    std::string shownAML;
    FISBSegmentJoiner segmentJoiner;
    // Winds-aloft stations already logged as missing from the airport code table or as naming an
    // airport outside the FIS-B region.
    std::set<std::string> windsStationsNotShown;
};

// The AML translations of an entry's reports joined in kind order (METAR, TAF, winds); METARs and
// TAFs only when their flag asks for them, winds always. raw: the report texts as received.
// Empty for a null entry or when nothing was shown.
std::string calcAMLTranslation(CachedFISData* data, bool showMetar, bool showTaf, bool raw,
                               const std::string& textAttributes);
