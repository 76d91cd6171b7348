/*
 * Tests the sensor that places a motionless aircraft at a location the pilot picks on a screen.
 * The first two tests feed text straight to the parsers; the others run a real application on the
 * null device. There a test queues GUI events first and then calls OnCalibrate or Update, which
 * handles them in the screen's own loop before it returns. ControlledSimulationSensor replaces the
 * lookups of chart data, selection and aircraft, and readState copies the written records so that
 * states before and after can be compared. Application, device, folder and clock are static and
 * shared between tests, so SetUp and TearDown have to undo what a test leaves in them.
 */
#include "sensors/PositionSimulationSensor.h"

#include <gtest/gtest.h>
#include <irrlicht.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fusion/Altitude_Data.h"
#include "fusion/Attitude_Data.h"
#include "gui/BeautifulListBox.h"
#include "gui/CMBox.h"
#include "app/AppContext.h"
#include "core/EventReceiver.h"
#include "core/ICurrentAircraft.h"
#include "fusion/GPS_Data.h"
#include "gui/GUI.h"
#include "fusion/GroundSpeed_Data.h"
#include "fusion/Heading_Data.h"
#include "common/Matrix3x3.h"
#include "panels/PanelManager.h"
#include "fusion/Position_Data.h"
#include "QuietAppFolder.h"
#include "sensors/SensorManager.h"
#include "gui/Skin.h"
#include "TempDir.h"
#include "common/UnitConverter.h"
#include "common/timing.h"

using irr::gui::IGUIElement;

namespace {

// The number is wrapped into one turn: 370 gives 10, and -90 gives 270 instead of a negative
// remainder. Text without a leading number counts as 0, and a fraction is cut off. A number too
// large for an int is limited to INT_MAX before wrapping, which explains the last case: 2147483647
// = 5965232 * 360 + 127.
TEST(PositionSimulationInput, TrackTextIsAWholeNumberOfDegreesFrom0To359) {
    const struct {
        const wchar_t* text;
        int track;
    } cases[] = {
        {L"370", 10},  {L"-90", 270}, {L"letters", 0}, {L"", 0},     {L"  45", 45},
        {L"359", 359}, {L"360", 0},   {L"12.7", 12},   {L"-360", 0}, {L"99999999999", 127},
    };
    for (const auto& c : cases) EXPECT_EQ(PositionSimulationSensor::parseTrack(c.text), c.track) << c.text;
}

// The unit is an index of the same kind as defaultUnits[units::ALTITUDE], where the later tests
// use 1 for feet and 0 for metres. The result is rounded, not cut: 1000 ft is 304.8 m and becomes
// 305. Values outside the int range stop at its ends, and unreadable text or an unknown unit gives
// 0.
TEST(PositionSimulationInput, AltitudeTextIsConvertedFromTheDisplayUnitToWholeMetres) {
    const struct {
        const wchar_t* text;
        unsigned unit;
        int metres;
    } cases[] = {
        {L"1000", 1, 305},             // feet: 304.8
        {L"1000", 0, 1000},            // metres
        {L"-1000", 1, -305},           // rounded away from zero below sea level too
        {L"2", 3, 3704},               // nautical miles
        {L"1", 4, 1609},               // statute miles: 1609.344
        {L"3", 2, 3000},               // kilometres
        {L"FL100", 1, 0},              // does not start with a number
        {L"1000", 7, 0},               // no such unit
        {L"99999999999", 2, INT_MAX},  // beyond what an altitude can hold
        {L"-99999999999", 3, INT_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PositionSimulationSensor::parseAltitude(c.text, c.unit), c.metres) << c.text << " unit " << c.unit;
}

// The sensor with the three outside dependencies (chart data, the search selection, the aircraft
// profile) under the test's control, and the screen's widgets reachable.
class ControlledSimulationSensor : public PositionSimulationSensor {
public:
    using PositionSimulationSensor::PositionSimulationSensor;

    // Counts and then runs the real screen. Update reaches the screen through this virtual call
    // too, so screensRun also shows whether a frame opened it.
    bool OnCalibrate() override {
        ++screensRun;
        return PositionSimulationSensor::OnCalibrate();
    }

    // Looks the widget up anew on each call, so after a screen change it finds the new widget; a
    // pointer kept from before the change would belong to the old screen.
    IGUIElement* element(const std::string& id) { return screen ? screen->getElement(id) : nullptr; }
    irr::gui::IGUIWindow* screenWindow() { return window; }
    BeautifulListBox* results() { return resultList; }
    irr::core::rect<int> specialRectangle(const std::string& id) { return screen->getSpecialRectangle(id); }

    // True by default, so the first Update opens the screen. A test that calls Update for another
    // reason sets this to false, or queues a click that closes the screen.
    bool chartData = true;
    bool selected = false;
    ChartPosition selection;
    // Borrowed from the test, which must keep the values alive while the sensor may ask for them.
    // Null stands for no aircraft profile.
    const AircraftValues* aircraft = nullptr;
    int screensRun = 0;

protected:
    bool hasChartData() override { return chartData; }
    // The position is written only when there is a selection; otherwise the caller's value stays
    // as it was.
    bool getSelectedLocation(ChartPosition& position) override {
        if (selected) position = selection;
        return selected;
    }
    bool getCurrentAircraft(AircraftValues& values) override {
        if (aircraft != nullptr) values = *aircraft;
        return aircraft != nullptr;
    }
};

// The records the sensor writes, read back as plain values.
struct SimulatedState {
    double longitude, latitude;
    double gpsLongitude, gpsLatitude, gpsAltitude, gpsTrack;
    bool gpsPositionAvail, gpsAltitudeAvail, gpsTrackAvail;
    double altitude, heading, groundSpeed;
    Matrix3x3 orientation;
};

// The sensor must hold all six records read here, because the pointers are dereferenced unchecked.
// A record of the wrong class makes the reference cast throw std::bad_cast, which fails the test.
// The result is a copy, so it keeps the old values when the sensor writes its records again.
SimulatedState readState(ISensor& sensor) {
    SimulatedState s{};
    const auto& position = dynamic_cast<const Position_Data&>(*sensor.getData(ISensorData::POSITION));
    const auto& gps = dynamic_cast<const GPS_Data&>(*sensor.getData(ISensorData::GPS));
    s.longitude = position.longitude;
    s.latitude = position.latitude;
    s.gpsLongitude = gps.longitude;
    s.gpsLatitude = gps.latitude;
    s.gpsAltitude = gps.altitude;
    s.gpsTrack = gps.groundTrack;
    s.gpsPositionAvail = gps.positionAvail;
    s.gpsAltitudeAvail = gps.altitudeAvail;
    s.gpsTrackAvail = gps.trackAvail;
    s.altitude = dynamic_cast<const Altitude_Data&>(*sensor.getData(ISensorData::ALTITUDE)).altitude;
    s.heading = dynamic_cast<const Heading_Data&>(*sensor.getData(ISensorData::HEADING)).heading;
    s.groundSpeed = dynamic_cast<const GroundSpeed_Data&>(*sensor.getData(ISensorData::GROUND_SPEED)).groundSpeed;
    s.orientation = dynamic_cast<const Attitude_Data&>(*sensor.getData(ISensorData::ATTITUDE)).orientation;
    return s;
}

// Multiplying by a unit axis yields one column of the matrix, so the three axes together compare
// all nine entries without access to the matrix's storage.
void expectSameMatrix(const Matrix3x3& a, const Matrix3x3& b) {
    const irr::core::vector3d<double> axes[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (const auto& axis : axes) {
        const auto u = a * axis;
        const auto v = b * axis;
        EXPECT_NEAR(u.X, v.X, 1e-12);
        EXPECT_NEAR(u.Y, v.Y, 1e-12);
        EXPECT_NEAR(u.Z, v.Z, 1e-12);
    }
}

// The numbers are compared exactly, since they should be stored or left alone, not recomputed. The
// availability flags are not part of this comparison.
void expectSameState(const SimulatedState& a, const SimulatedState& b) {
    EXPECT_EQ(a.longitude, b.longitude);
    EXPECT_EQ(a.latitude, b.latitude);
    EXPECT_EQ(a.gpsLongitude, b.gpsLongitude);
    EXPECT_EQ(a.gpsLatitude, b.gpsLatitude);
    EXPECT_EQ(a.gpsAltitude, b.gpsAltitude);
    EXPECT_EQ(a.gpsTrack, b.gpsTrack);
    EXPECT_EQ(a.altitude, b.altitude);
    EXPECT_EQ(a.heading, b.heading);
    EXPECT_EQ(a.groundSpeed, b.groundSpeed);
    expectSameMatrix(a.orientation, b.orientation);
}

// An element below root whose text is exactly the given one, or null.
IGUIElement* findText(IGUIElement* root, const std::wstring& text) {
    // The null check has to come first, as comparing a wstring with a null pointer is undefined.
    // The search goes depth first and returns the first match.
    if (root->getText() != nullptr && text == root->getText()) return root;
    for (IGUIElement* child : root->getChildren())
        if (IGUIElement* found = findText(child, text)) return found;
    return nullptr;
}

// Compares addresses and never reads through wanted, so the wanted element may already have left
// the tree.
bool isInTree(IGUIElement* root, IGUIElement* wanted) {
    if (root == wanted) return true;
    for (IGUIElement* child : root->getChildren())
        if (isInTree(child, wanted)) return true;
    return false;
}

// findText compares whole texts, so these must equal the sensor's messages to the letter, line
// break included.
const wchar_t* const kNoChartMessage =
    L"Error: No chart data installed.\nYou need to install chart data to use a location.";
const wchar_t* const kNoSelectionMessage = L"Error: No location selected.";

// The application on the null device, in a scratch folder with the program's screen definitions
// and just the data it needs to start without any dialog. One start serves the suite's tests: each
// test makes its own sensor, starts with an empty event queue and the altitude unit of the start,
// and the message boxes it leaves are taken away after it. A test that changed the screen's size
// leaves the next one a fresh start.
class PositionSimulationTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { scopedClock = std::make_unique<ScopedClock>(clock); }
    // The application goes first, so that it shuts down while the manual clock is still installed.
    static void TearDownTestSuite() {
        stopApplication();
        scopedClock.reset();
    }

    void SetUp() override {
        // True for the first test and after a TearDown that stopped the application. If no device
        // could be made, context stays null and the next assertion ends the test.
        if (!context) startApplication();
        ASSERT_NE(context, nullptr);
        ASSERT_NE(context->eventReceiver, nullptr);
        ASSERT_NE(context->sensorManager, nullptr);
        // Events the start-up or an earlier test left behind would reach the screen first.
        context->eventReceiver->getEventQueue().clear();
        // Some tests switch the unit to feet or metres in the shared converter; without this the
        // setting would carry over to the next test.
        context->unitConverter->defaultUnits[units::ALTITUDE] = startAltitudeUnit;
        for (IGUIElement* child : root()->getChildren()) before.push_back(child);
    }
    void TearDown() override {
        // The sensor was built on the context and has its window in the GUI tree, so it must go
        // before the application might be stopped below.
        sensor.reset();
        if (!context) return;
        // A copy of the list, because removeChild changes the root's own list while the loop runs.
        const irr::core::list<IGUIElement*> children = root()->getChildren();
        // Removes just the message boxes this test added. Boxes present at its start and widgets
        // of other kinds belong to the application and stay.
        for (IGUIElement* child : children)
            if (dynamic_cast<CMBox*>(child) != nullptr && std::find(before.begin(), before.end(), child) == before.end())
                root()->removeChild(child);
        // Nothing restores the size of a running application, so it is stopped here and the next
        // SetUp starts a new one at 1280 x 720.
        if (device->getVideoDriver()->getScreenSize() != irr::core::dimension2du(1280, 720)) stopApplication();
    }

    // The folder must exist and be filled before the context starts, as the context is given a
    // program path inside it. The unit found after the start is remembered as the one SetUp
    // restores.
    static void startApplication() {
        dir = std::make_unique<TempDir>();
        seedQuietAppFolder(*dir);
        device = createQuietNullDevice(1280, 720);
        if (device == nullptr) return;
        const std::string programPath = dir->path() + "/cockpit";
        context = std::make_unique<AppContext>(device, programPath.c_str(), true);
        if (context->unitConverter != nullptr) startAltitudeUnit = context->unitConverter->defaultUnits[units::ALTITUDE];
    }
    // Takes things down in the reverse order of startApplication: the context uses the device and
    // the folder, so it ends first. Both pointers are null afterwards, which makes a second call
    // do nothing and lets SetUp see that a start is needed.
    static void stopApplication() {
        context.reset();
        if (device) device->drop();
        device = nullptr;
        dir.reset();
    }

    // A second call in the same test replaces the sensor. The new one is built before the
    // assignment deletes the old one, so references to the earlier sensor are invalid afterwards.
    ControlledSimulationSensor& makeSensor() {
        sensor = std::make_unique<ControlledSimulationSensor>(context.get());
        return *sensor;
    }

    // A GUI event as the engine reports it, queued for the screen's loop.
    void queueGuiEvent(IGUIElement* caller, irr::gui::EGUI_EVENT_TYPE kind) {
        // The assertion leaves just this helper: with a null caller the failure is recorded,
        // nothing is queued and the test goes on.
        ASSERT_NE(caller, nullptr);
        irr::SEvent event{};
        event.EventType = irr::EET_GUI_EVENT;
        event.GUIEvent.Caller = caller;
        event.GUIEvent.Element = nullptr;
        event.GUIEvent.EventType = kind;
        // Posting does not wait for the screen, so tests queue their clicks before they call
        // OnCalibrate, which does not return until the screen is done.
        device->postEventFromUser(event);
    }
    void queueClick(const std::string& id) { queueGuiEvent(sensor->element(id), irr::gui::EGET_BUTTON_CLICKED); }

    void type(const std::string& id, const wchar_t* text) {
        IGUIElement* box = sensor->element(id);
        ASSERT_NE(box, nullptr) << id;
        box->setText(text);
    }

    IGUIElement* root() { return device->getGUIEnvironment()->getRootGUIElement(); }

    // Static because each test gets a new fixture object, while the clock and the application have
    // to outlive it.
    inline static ManualClock clock{1000000};
    inline static std::unique_ptr<ScopedClock> scopedClock;
    inline static std::unique_ptr<TempDir> dir;
    // Held by reference count, not by a smart pointer; stopApplication gives the reference back
    // with drop.
    inline static irr::IrrlichtDevice* device = nullptr;
    inline static std::unique_ptr<Context> context;
    inline static unsigned startAltitudeUnit = 0;
    std::vector<IGUIElement*> before;  // the root's children when the test began
    std::unique_ptr<ControlledSimulationSensor> sensor;
};

TEST_F(PositionSimulationTest, ScreenHoldsEveryWidgetHiddenInTheUpperSevenEighths) {
    ControlledSimulationSensor& s = makeSensor();
    irr::gui::IGUIWindow* window = s.screenWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->isDraggable());
    EXPECT_FALSE(window->getDrawTitlebar());
    const irr::core::rect<int> box = window->getAbsolutePosition();
    EXPECT_GE(box.UpperLeftCorner.X, 0);
    EXPECT_GE(box.UpperLeftCorner.Y, 0);
    EXPECT_LE(box.LowerRightCorner.X, 1280);
    // Integer arithmetic: 720 * 7 / 8 = 630, so the window must end at or above that row.
    EXPECT_LE(box.LowerRightCorner.Y, 720 * 7 / 8);

    const struct {
        const char* id;
        irr::gui::EGUI_ELEMENT_TYPE type;
    } widgets[] = {
        {"edest", irr::gui::EGUIET_EDIT_BOX},
        {"eheading", irr::gui::EGUIET_EDIT_BOX},
        {"ealtitude", irr::gui::EGUIET_EDIT_BOX},
        {"brecent", irr::gui::EGUIET_BUTTON},
        {"bstart", irr::gui::EGUIET_BUTTON},
        {"bstop", irr::gui::EGUIET_BUTTON},
        {"textaltitude", irr::gui::EGUIET_STATIC_TEXT},
    };
    for (const auto& w : widgets) {
        IGUIElement* e = s.element(w.id);
        ASSERT_NE(e, nullptr) << w.id;
        EXPECT_EQ(e->getType(), w.type) << w.id;
        EXPECT_TRUE(isInTree(window, e)) << w.id;
        // Asks for an overlap with the window, not for the widget to lie entirely inside it.
        EXPECT_TRUE(window->getAbsolutePosition().isRectCollided(e->getAbsolutePosition())) << w.id;
    }
    // The confirming and cancelling buttons take the skin's styles of those names.
    EXPECT_GE(context->skin->getButtonStyle("confirmation"), 0);
    // Irrlicht gives elements without an ID the value -1. The check above rules out a negative
    // style number, which could otherwise match such a button by accident.
    EXPECT_EQ(s.element("bstart")->getID(), context->skin->getButtonStyle("confirmation"));
    EXPECT_EQ(s.element("bstop")->getID(), context->skin->getButtonStyle("cancellation"));
    // The search results fill the special rectangle inside the window.
    ASSERT_NE(s.results(), nullptr);
    EXPECT_EQ(s.results()->getParent(), window);
    const irr::core::rect<int> list = s.specialRectangle("sdest");
    // An empty rectangle would make the comparison below pass with a list nobody can see.
    EXPECT_GT(list.getArea(), 0);
    EXPECT_EQ(s.results()->getRelativePosition(), list);
}

TEST_F(PositionSimulationTest, NamesAndLabelAndNeverReportsNewData) {
    ControlledSimulationSensor& s = makeSensor();
    // Keeps the Update below from opening the location screen.
    s.chartData = false;
    EXPECT_EQ(s.getName(), "Position Simulation");
    EXPECT_EQ(std::wstring(s.getCalibLabelOverride()), L"Location");
    EXPECT_FALSE(s.Update());
    EXPECT_FALSE(s.lastTimeUpdated(ISensorData::POSITION));
    EXPECT_EQ(s.getSupportedDataTypes().size(), static_cast<size_t>(ISensorData::TYPE_COUNT));
    // TYPE_COUNT is one past the last type, so it must give null and not read beyond the records.
    EXPECT_EQ(s.getData(static_cast<ISensorData::Type>(ISensorData::TYPE_COUNT)), nullptr);
}

TEST_F(PositionSimulationTest, SetSimulationPlacesALevelAircraftAlongTheTrackAtTheCruisingSpeed) {
    ControlledSimulationSensor& s = makeSensor();
    AircraftValues aircraft;
    // The speed expected in the GroundSpeed record after placing; the number passes through
    // unchanged.
    aircraft.Vno = 145;
    s.aircraft = &aircraft;
    const std::vector<ISensorData::Type> placed = {ISensorData::POSITION, ISensorData::GPS, ISensorData::ALTITUDE,
                                                   ISensorData::HEADING,  ISensorData::ATTITUDE, ISensorData::GROUND_SPEED};
    for (ISensorData::Type t : placed) EXPECT_FALSE(s.hasCurrentData(t)) << "not placed yet: " << t;
    s.setSimulation(ChartPosition{8.5417, 47.4647}, 10, 305);
    // The placed values are what the instruments show; the rest stays empty.
    for (ISensorData::Type t : placed) EXPECT_TRUE(s.hasCurrentData(t)) << t;
    // A type that setSimulation does not fill, to show that placing the aircraft does not mark the
    // whole set as current.
    EXPECT_FALSE(s.hasCurrentData(ISensorData::AIR_SPEED));

    const SimulatedState st = readState(s);
    EXPECT_EQ(st.longitude, 8.5417);
    EXPECT_EQ(st.latitude, 47.4647);
    EXPECT_EQ(st.gpsLongitude, 8.5417);
    EXPECT_EQ(st.gpsLatitude, 47.4647);
    EXPECT_EQ(st.gpsAltitude, 305.0);
    EXPECT_EQ(st.gpsTrack, 10.0);
    EXPECT_EQ(st.altitude, 305.0);
    EXPECT_EQ(st.heading, 10.0);
    EXPECT_EQ(st.groundSpeed, 145.0);
    // The availability flags of the fix are left as the record had them.
    EXPECT_FALSE(st.gpsPositionAvail);
    EXPECT_FALSE(st.gpsAltitudeAvail);
    EXPECT_FALSE(st.gpsTrackAvail);
    // The divisor converts degrees to radians and must keep these exact digits. With
    // 57.29577951308232 the angle for 10 degrees would differ by about 2e-11, more than the 1e-12
    // that expectSameMatrix allows.
    expectSameMatrix(st.orientation, createYawMatrix(10.0 / 57.29577950560105));
    // A level attitude: the up axis stays up.
    const auto up = st.orientation * irr::core::vector3d<double>(0, 1, 0);
    EXPECT_NEAR(up.Y, 1.0, 1e-12);

    // Nothing moves the aircraft afterwards, however much time passes.
    s.chartData = false;  // no location screen in between
    // Five frames a minute apart: an aircraft that moved with its speed of 145 would be far from
    // its start by then, and the exact comparison below would fail.
    for (int frame = 0; frame < 5; ++frame) {
        clock.advanceSecs(60.0);
        EXPECT_FALSE(s.Update());
    }
    expectSameState(readState(s), st);
}

TEST_F(PositionSimulationTest, GroundSpeedStaysWithoutAProfileOrWithoutACruisingSpeed) {
    ControlledSimulationSensor& s = makeSensor();
    // Refers to the sensor's own record, so the 77 is planted directly and later changes show
    // through the same reference.
    auto& speed = dynamic_cast<GroundSpeed_Data&>(*s.getData(ISensorData::GROUND_SPEED));
    speed.groundSpeed = 77.0;
    s.setSimulation(ChartPosition{1.0, 2.0}, 90, 100);
    EXPECT_EQ(speed.groundSpeed, 77.0);

    AircraftValues unset;
    // A profile that exists but has no cruising speed: the negative value must not be written as a
    // speed.
    unset.Vno = -1;
    s.aircraft = &unset;
    s.setSimulation(ChartPosition{1.0, 2.0}, 90, 100);
    EXPECT_EQ(speed.groundSpeed, 77.0);
    // The record still holds 77, yet it is not current, because no call of setSimulation supplied
    // a speed.
    EXPECT_FALSE(s.hasCurrentData(ISensorData::GROUND_SPEED));
}

TEST_F(PositionSimulationTest, FirstFrameWithChartDataOpensTheScreenOnce) {
    ControlledSimulationSensor& s = makeSensor();
    // A frame without chart data must not use up the single automatic opening, which is why the
    // screen can still open below.
    s.chartData = false;
    EXPECT_FALSE(s.Update());
    EXPECT_EQ(s.screensRun, 0);

    s.chartData = true;
    // Queued in advance because Update runs the screen to its end; without a closing click it
    // would have nothing to return on.
    queueClick("bstop");
    EXPECT_FALSE(s.Update());
    EXPECT_EQ(s.screensRun, 1);
    EXPECT_FALSE(s.screenWindow()->isVisible());

    // No click is queued this time: the screen must stay closed although chart data is still
    // there.
    EXPECT_FALSE(s.Update());
    EXPECT_EQ(s.screensRun, 1);
}

TEST_F(PositionSimulationTest, ConfirmingSetsTheLocationFromTheTypedValues) {
    // A click on the confirming button and the enter key in the search box both confirm.
    const struct {
        const char* caller;
        irr::gui::EGUI_EVENT_TYPE kind;
    } confirmations[] = {{"bstart", irr::gui::EGET_BUTTON_CLICKED}, {"edest", irr::gui::EGET_EDITBOX_ENTER}};
    for (const auto& confirmation : confirmations) {
        SCOPED_TRACE(confirmation.caller);
        // A new sensor for each way of confirming, so the second pass cannot succeed on values the
        // first one wrote.
        ControlledSimulationSensor& s = makeSensor();
        context->unitConverter->defaultUnits[units::ALTITUDE] = 1;  // feet
        AircraftValues aircraft;
        aircraft.Vno = 145;
        s.aircraft = &aircraft;
        s.selected = true;
        s.selection = ChartPosition{-122.375, 37.619};
        type("eheading", L"370");
        type("ealtitude", L"1000");
        queueGuiEvent(s.element(confirmation.caller), confirmation.kind);

        // The screen may change this flag while it is open, so the test compares it with its
        // earlier value and not with a fixed one.
        const bool wasModal = context->panelManager->messagesHidden;
        EXPECT_TRUE(s.OnCalibrate());
        EXPECT_FALSE(s.screenWindow()->isVisible());
        EXPECT_EQ(context->panelManager->messagesHidden, wasModal);

        const SimulatedState st = readState(s);
        EXPECT_EQ(st.longitude, -122.375);
        EXPECT_EQ(st.latitude, 37.619);
        EXPECT_EQ(st.heading, 10.0);
        EXPECT_EQ(st.gpsTrack, 10.0);
        // 1000 typed in feet is 304.8 m, rounded to 305. The heading of 10 comes from the typed
        // 370.
        EXPECT_EQ(st.altitude, 305.0);
        EXPECT_EQ(st.gpsAltitude, 305.0);
        EXPECT_EQ(st.groundSpeed, 145.0);
        expectSameMatrix(st.orientation, createYawMatrix(10.0 / 57.29577950560105));
    }
}

TEST_F(PositionSimulationTest, CancellingLeavesEveryRecordAsItWas) {
    ControlledSimulationSensor& s = makeSensor();
    // Gives the records values that differ from both a new record and the typed input, so an
    // overwrite or a reset would show.
    s.setSimulation(ChartPosition{11.0, 48.0}, 200, 500);
    const SimulatedState before = readState(s);

    s.selected = true;
    s.selection = ChartPosition{-3.0, 40.0};
    type("eheading", L"90");
    type("ealtitude", L"3000");
    queueClick("bstop");
    // True even though the pilot cancelled: the result does not tell whether a location was set.
    EXPECT_TRUE(s.OnCalibrate());
    EXPECT_FALSE(s.screenWindow()->isVisible());
    expectSameState(readState(s), before);
}

TEST_F(PositionSimulationTest, ConfirmingWithoutASelectionSaysSoAndKeepsTheScreenOpen) {
    ControlledSimulationSensor& s = makeSensor();
    const SimulatedState before = readState(s);
    s.selected = false;
    queueClick("bstart");
    // Still open after the message: the next click is handled by the same screen.
    queueClick("bstop");
    EXPECT_TRUE(s.OnCalibrate());
    // The message box is still in the tree after the screen has closed; TearDown removes it.
    EXPECT_NE(findText(root(), kNoSelectionMessage), nullptr);
    expectSameState(readState(s), before);
}

TEST_F(PositionSimulationTest, WithoutChartDataTheScreenOnlyExplains) {
    ControlledSimulationSensor& s = makeSensor();
    const SimulatedState before = readState(s);
    s.chartData = false;
    s.selected = true;
    // If this click is never taken from the queue, the next SetUp clears it.
    queueClick("bstart");  // would confirm if the screen ran
    EXPECT_TRUE(s.OnCalibrate());
    EXPECT_NE(findText(root(), kNoChartMessage), nullptr);
    EXPECT_FALSE(s.screenWindow()->isVisible());
    expectSameState(readState(s), before);
}

TEST_F(PositionSimulationTest, PlainSensorFindsNoChartDataInAFreshInstallation) {
    // The real chart lookup: a fresh installation has no chart elements, so the first frame opens
    // nothing and the button explains.
    PositionSimulationSensor s(context.get());
    EXPECT_FALSE(s.Update());
    // Update stays silent without chart data; the message is reserved for a pilot who asks for the
    // screen.
    EXPECT_EQ(findText(root(), kNoChartMessage), nullptr);
    EXPECT_TRUE(s.OnCalibrate());
    EXPECT_NE(findText(root(), kNoChartMessage), nullptr);
}

TEST_F(PositionSimulationTest, ScreenChangeRebuildsTheScreenForTheNewSize) {
    ControlledSimulationSensor& s = makeSensor();
    IGUIElement* oldWindow = s.screenWindow();
    oldWindow->grab();  // kept alive to see it leave the tree
    // Changes only the driver's size; the sensor is told by the separate call that follows. The
    // new limit for the window's lower edge is 1280 * 7 / 8 = 1120.
    device->getVideoDriver()->OnResize(irr::core::dimension2du(720, 1280));
    s.OnScreenChanged();

    EXPECT_FALSE(isInTree(root(), oldWindow));
    oldWindow->drop();
    ASSERT_NE(s.screenWindow(), nullptr);
    EXPECT_FALSE(s.screenWindow()->isVisible());
    EXPECT_LE(s.screenWindow()->getAbsolutePosition().LowerRightCorner.Y, 1280 * 7 / 8);
    EXPECT_LE(s.screenWindow()->getAbsolutePosition().LowerRightCorner.X, 720);

    // The new widgets work.
    s.selected = true;
    s.selection = ChartPosition{2.0, 3.0};
    type("eheading", L"45");
    type("ealtitude", L"100");
    // Unit 0 is metres, so the typed 100 arrives as 100 without conversion.
    context->unitConverter->defaultUnits[units::ALTITUDE] = 0;
    queueClick("bstart");
    EXPECT_TRUE(s.OnCalibrate());
    EXPECT_EQ(readState(s).heading, 45.0);
    EXPECT_EQ(readState(s).altitude, 100.0);
}

TEST_F(PositionSimulationTest, ScreenChangeWhileOpenCarriesOnWithTheNewWidgets) {
    ControlledSimulationSensor& s = makeSensor();
    s.selected = true;
    s.selection = ChartPosition{2.0, 3.0};
    context->unitConverter->defaultUnits[units::ALTITUDE] = 0;
    IGUIElement* oldWindow = s.screenWindow();
    // Besides allowing the later tree check, the extra reference keeps the old window's memory in
    // use. The new window therefore cannot get the same address, and the comparison in Watch stays
    // meaningful.
    oldWindow->grab();
    bool shownAfterRebuild = false;
    // The application rebuilds the sensor's screen among its screen-change work; the pilot then
    // types into the new widgets and confirms.
    const int callback = context->addResizeCallback([&] {
        s.OnScreenChanged();
        type("eheading", L"45");
        type("ealtitude", L"100");
        queueClick("bstart");
    });
    // The keys that focus the search box arrive while the new window is shown.
    struct Watch : irr::IEventReceiver {
        ControlledSimulationSensor* sensor;
        IGUIElement* oldWindow;
        bool* shown;
        bool OnEvent(const irr::SEvent& e) override {
            IGUIElement* window = sensor->screenWindow();
            if (e.EventType == irr::EET_KEY_INPUT_EVENT && window && window != oldWindow && window->isVisible())
                *shown = true;
            // False passes the event on, so watching does not take keys away from the screen.
            return false;
        }
    } watch;
    watch.sensor = &s;
    watch.oldWindow = oldWindow;
    watch.shown = &shownAfterRebuild;
    device->getVideoDriver()->OnResize(irr::core::dimension2du(720, 1280));
    context->eventReceiver->addSubEventReceiver(&watch);
    EXPECT_TRUE(s.OnCalibrate());
    // The watch and the variables captured by the callback are locals of this test, so both
    // registrations must end before it does; the context lives on until TearDown.
    context->eventReceiver->removeSubEventReceiver(&watch);
    context->removeResizeCallback(callback);

    EXPECT_FALSE(isInTree(root(), oldWindow));
    oldWindow->drop();
    EXPECT_TRUE(shownAfterRebuild);
    EXPECT_FALSE(s.screenWindow()->isVisible());
    EXPECT_EQ(readState(s).heading, 45.0);
    EXPECT_EQ(readState(s).altitude, 100.0);
}

TEST_F(PositionSimulationTest, DeletingTheSensorTakesItsWindowAway) {
    ControlledSimulationSensor& s = makeSensor();
    IGUIElement* window = s.screenWindow();
    window->grab();
    // From here on s refers to a deleted sensor. Only window may still be used, thanks to the
    // reference taken above.
    sensor.reset();
    EXPECT_FALSE(isInTree(root(), window));
    window->drop();
}

TEST_F(PositionSimulationTest, SurvivesItsWindowBeingTakenOutOfTheTreeUnderIt) {
    // As when the whole GUI is cleared (only the sensor's window, so the rest of the
    // application stays intact).
    ControlledSimulationSensor& s = makeSensor();
    // Removing the window drops the tree's reference to it, so OnScreenChanged has to cope with a
    // window that no longer has a parent.
    root()->removeChild(s.screenWindow());
    s.OnScreenChanged();
    ASSERT_NE(s.screenWindow(), nullptr);
    EXPECT_TRUE(isInTree(root(), s.screenWindow()));
    // The same situation once more, this time for the destructor instead of the rebuild.
    root()->removeChild(s.screenWindow());
    sensor.reset();  // the leak and address checkers watch this
}

TEST_F(PositionSimulationTest, FactoryMakesSimulationSensorsOfEveryType) {
    PositionSimulationSensorFactory factory(context.get());
    EXPECT_EQ(factory.getName(), "Position Simulation");
    const std::vector<ISensorData::Type> types = factory.getSupportedDataTypes();
    ASSERT_EQ(types.size(), static_cast<size_t>(ISensorData::TYPE_COUNT));
    for (int t = 0; t < ISensorData::TYPE_COUNT; ++t) {
        EXPECT_EQ(types[static_cast<size_t>(t)], static_cast<ISensorData::Type>(t));
        EXPECT_TRUE(factory.isDataTypeSupported(static_cast<ISensorData::Type>(t)));
    }
    EXPECT_TRUE(factory.setup(nullptr, "S0"));
    // Create hands over a raw pointer that the caller must delete, hence the unique_ptr.
    std::unique_ptr<ISensor> made(factory.Create());
    ASSERT_NE(dynamic_cast<PositionSimulationSensor*>(made.get()), nullptr);
    EXPECT_EQ(made->getName(), "Position Simulation");
    // Registered at its stored index.
    ASSERT_GT(context->sensorManager->getSensorFactoryCount(), 7u);
    // The position depends on the order of registration: a factory inserted before this one would
    // shift it and break the check.
    EXPECT_NE(dynamic_cast<PositionSimulationSensorFactory*>(context->sensorManager->getSensorFactory(7)), nullptr);
}

}  // namespace
