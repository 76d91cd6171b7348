#pragma once
// Places the aircraft at a chosen spot for flight planning on the ground: the pilot picks a chart
// element on the modal location screen and enters a track and an altitude; the sensor then holds
// position, GPS, heading, altitude, attitude and ground-speed records for that spot. Nothing
// moves the simulated aircraft afterwards. It is never forwarded (its Update never reports new
// data).
#include <string>

#include "common/ChartPosition.h"
#include "sensors/ISensorFactory.h"
#include "sensors/NullSensor.h"

namespace irr {
namespace gui {
class IGUIButton;
class IGUIEditBox;
class IGUIElement;
class IGUIStaticText;
class IGUIWindow;
}  // namespace gui
}  // namespace irr
struct AircraftValues;
class BeautifulListBox;
class Context;
class GUI;
class ISearchBoxHandler;

class PositionSimulationSensor : public NullSensor {
public:
    explicit PositionSimulationSensor(Context* context);
    ~PositionSimulationSensor() override;
    PositionSimulationSensor(const PositionSimulationSensor&) = delete;
    PositionSimulationSensor& operator=(const PositionSimulationSensor&) = delete;

    std::string getName() override { return "Position Simulation"; }
    // Opens the location screen on the first frame with chart data; never reports new data.
    bool Update() override;
    // The modal location screen; always true (the sensor handles the button itself).
    bool OnCalibrate() override;
    const wchar_t* getCalibLabelOverride() const override { return L"Location"; }
    void OnScreenChanged() override;
    // The types the pilot's placement set, once there is one.
    bool hasCurrentData(ISensorData::Type type) override;

    // Writes the simulated state: position, track in degrees and altitude in metres.
    void setSimulation(const ChartPosition& position, int track, int altitude);

    // The track typed by the pilot: a decimal integer (0 when the text does not start with one),
    // normalised to 0..359.
    static int parseTrack(const std::wstring& text);
    // The altitude typed by the pilot in the length unit with that index (0 m, 1 ft, 2 km, 3 NM,
    // 4 SM), as whole metres rounded half away from zero; 0 when the text does not start with a
    // number or the unit is unknown.
    static int parseAltitude(const std::wstring& text, unsigned lengthUnit);

protected:
    // The outside world the screen depends on, one place each.
    // True when chart data are installed (the panel manager's chart has elements).
    virtual bool hasChartData();
    // The position of the chart element selected in the search; false when none is selected.
    virtual bool getSelectedLocation(ChartPosition& position);
    // The selected aircraft profile's values; false while none is selected.
    virtual bool getCurrentAircraft(AircraftValues& aircraft);

    void initScreenRelated();
    void removeScreen();
    void bindSearchBox();
    void showAndFocus();
    // Takes the selection and the typed values; true when the location was set.
    bool accept();

    Context* context;
    bool placed = false;
    bool groundSpeedPlaced = false;
    bool firstPlacementPending = true;
    bool searchBoxNeedsBinding = false;
    GUI* screen = nullptr;
    irr::gui::IGUIWindow* window = nullptr;
    irr::gui::IGUIEditBox* destinationBox = nullptr;
    irr::gui::IGUIButton* recentButton = nullptr;
    BeautifulListBox* resultList = nullptr;
    irr::gui::IGUIEditBox* trackBox = nullptr;
    irr::gui::IGUIStaticText* altitudeText = nullptr;
    irr::gui::IGUIEditBox* altitudeBox = nullptr;
    irr::gui::IGUIButton* startButton = nullptr;
    irr::gui::IGUIButton* stopButton = nullptr;
    ISearchBoxHandler* searchHandler = nullptr;
};

// The sensor kind without settings that makes position simulation sensors.
class PositionSimulationSensorFactory : public NoSetupGUISensorFactory {
public:
    explicit PositionSimulationSensorFactory(Context* context);
    ISensor* Create() override;

private:
    Context* context;
};
