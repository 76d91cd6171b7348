// The program's flight instruments page in a real OpenGL window, fed by a source that then stops:
// the USB unit through its test link (the fake unit behind the fake USB device) and a GDL 90
// stream on loopback, each sensor the source of every type. While the source sends, the gauges
// show what it measures; once it stops (the unit unplugged, the receiver switched off), every
// gauge flags its values and no panel shows a number, instead of freezing on the last ones.
// Every wait is for a state, bounded in real time. VANTORA_SCREENSHOT_DIR, when set, receives
// <source>_fed.png and <source>_silent.png for a look.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "CockpitFolder.h"
#include "ConsoleToFile.h"
#include "FakeUsbUnit.h"
#include "GDL90Stream.h"
#include "GLTestWindow.h"
#include "NetTestKit.h"
#include "TempDir.h"
#include "TestPaths.h"
#include "WaitLimits.h"
#include "app/AppContext.h"
#include "common/IniFile.h"
#include "fusion/NMEA_Parser.h"
#include "panels/AttitudeIndicator.h"
#include "panels/GaugeDrawing.h"
#include "panels/OneSegmentPanel.h"
#include "panels/PanelManager.h"
#include "sensors/SensorManager.h"
#include "sensors/USBSensor.h"
#include "sensors/USBSensorPrivate.h"

namespace instrument_page_falls_silent_test {

using Clock = std::chrono::steady_clock;

std::string sentence(const std::string& body) {
    char sum[8];
    std::snprintf(sum, sizeof sum, "*%02X\r\n", calculateNMEAChecksum(body) & 0xFF);
    return "$" + body + sum;
}

std::string narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// A source of the program's sensor of every type: its sensor's settings, and once the sensor
// exists, what sends one round of data.
struct Source {
    virtual ~Source() = default;
    virtual void configure(IniFile& config, SensorManager& sensors) = 0;
    virtual void start(ISensor& sensor) = 0;
    virtual void talk() = 0;
};

// The USB unit: samples at rest and a new fix (GGA and RMC) with every round.
struct UsbUnit : Source {
    void configure(IniFile& config, SensorManager& sensors) override {
        USBSensorDevices devices;
        devices.usb = unit.device;
        devices.makeRadios = [] { return fakeusbunit::noDongles(); };
        auto* factory = dynamic_cast<USBSensorFactory*>(sensors.getSensorFactory(9));
        ASSERT_NE(factory, nullptr);
        factory->setDevices(devices);
        config.set("S1", "FactoryIndex", "9");
    }
    void start(ISensor& sensor) override { link = static_cast<USBSensor&>(sensor).getLink(); }
    void talk() override {
        std::lock_guard<std::mutex> guard(link->dataMutex);
        unit.pump();
        for (int i = 0; i < 5; ++i) unit.call(6, fakeusbunit::inertial(0, 0, 0, 0, 0, -5461, stamp += 2000));
        ++tenths;
        char time[16];
        std::snprintf(time, sizeof time, "12%02d%04.1f", tenths / 600 % 60, tenths % 600 / 10.0);
        unit.call(1, fakeusbunit::text(
                         sentence(std::string("GPGGA,") + time + ",4715.0000,N,01121.0000,E,1,08,0.9,600.0,M,46.9,M,,") +
                         sentence(std::string("GPRMC,") + time + ",A,4715.0000,N,01121.0000,E,090.0,045.0,181226,,,A")));
    }
    fakeusbunit::FakeUsbUnit unit;
    USBSensorPrivate* link = nullptr;
    uint32_t stamp = 0;
    int tenths = 0;
};

// A GDL 90 AHRS receiver: heartbeat, ownship report with position, speed and track, geometric
// altitude and the ForeFlight AHRS report in every datagram.
struct Gdl90Stream : Source {
    void configure(IniFile& config, SensorManager&) override {
        port = freePort();
        config.set("S1", "FactoryIndex", "6");
        config.set("S1", "port", std::to_string(port));
    }
    void start(ISensor&) override { sender = std::make_unique<gdl90stream::LoopbackSender>(port); }
    void talk() override {
        using namespace gdl90stream;
        Ownship own;
        own.address = 0xABCDEF;
        own.latitude = 47.25;
        own.longitude = 11.35;
        own.pressureAltitudeFt = 2000.0;
        own.trackDeg = 90.0;
        own.groundSpeedKt = 100.0;
        own.verticalSpeedFpm = 0.0;
        own.nic = 9;
        own.nacp = 10;
        OwnshipGeoAltitude geo;
        geo.altitudeFt = 2000.0;
        geo.vfomMetres = 10;
        ForeFlightAhrs ahrs;
        ahrs.rollDeg = 20.0;
        ahrs.pitchDeg = 2.0;
        ahrs.headingDeg = 90.0;
        sender->send(join({Heartbeat().frame(), own.frame(), geo.frame(), ahrs.frame()}));
    }
    int port = 0;
    std::unique_ptr<gdl90stream::LoopbackSender> sender;
};

// What one frame drew: the failure flags' labels and the texts that hold a digit.
struct Drawn {
    std::set<std::wstring> flags;
    std::vector<std::wstring> numbers;
};

TEST(InstrumentPageFallsSilent, EveryGaugeFlagsItsValuesOnceTheSourceStops) {
    GLTestWindow win(irr::core::dimension2d<irr::u32>(1280, 720));
    if (!win.ok()) SKIP_OR_FAIL_IN_CI() << GLTestWindow::skipReason();
    win.device()->getLogger()->setLogLevel(irr::ELL_ERROR);
    TempDir app;
    seedCockpitFolder(app, "", testpaths::sourceDir());
    pointUserDataIntoFolder(app);
    std::unique_ptr<AppContext> context;
    {
        const ConsoleToFile quiet(app / "output.txt");
        context = std::make_unique<AppContext>(win.device(), (app / "cockpit").c_str(), true);
    }
    PanelManager* panels = context->panelManager;
    SensorManager* sensors = context->sensorManager;
    ASSERT_NE(panels, nullptr);
    ASSERT_NE(sensors, nullptr);

    // The flight instruments' page: the one with the attitude indicator.
    int page = -1;
    for (IPanel* panel : panels->getPanels())
        if (dynamic_cast<AttitudeIndicator*>(panel) != nullptr) page = panels->getPanelPage(panel);
    ASSERT_GE(page, 0) << "no attitude indicator in the layout";
    for (int i = 0; i < panels->getPageCount() && panels->getCurrentPage() != page; ++i) panels->nextPage();
    ASSERT_EQ(panels->getCurrentPage(), page);

    std::vector<irr::u32> shot;
    auto frame = [&](Source* talking, bool keep) {
        if (talking != nullptr) talking->talk();
        sensors->Update();
        std::vector<gauge::TextDraw> texts;
        std::vector<gauge::FlagDraw> flags;
        gauge::textRecorder = &texts;
        gauge::flagRecorder = &flags;
        irr::video::IVideoDriver* driver = win.driver();
        driver->beginScene(true, true, irr::video::SColor(0xff000000));
        panels->Render();
        if (keep) shot = win.backBuffer();
        driver->endScene();
        gauge::textRecorder = nullptr;
        gauge::flagRecorder = nullptr;
        Drawn drawn;
        for (const gauge::FlagDraw& f : flags) drawn.flags.insert(f.label);
        for (const gauge::TextDraw& t : texts)
            if (std::any_of(t.text.begin(), t.text.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; }))
                drawn.numbers.push_back(t.text);
        return drawn;
    };
    auto framesUntil = [&](Source* talking, const std::function<bool(const Drawn&)>& state) {
        const auto until = Clock::now() + waitlimits::kAnswer;
        while (Clock::now() < until) {
            if (state(frame(talking, false))) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));  // the sources' pace
        }
        return false;
    };
    // The one-value panels of the page that show a reading ("type=value "); the UTC clock falls
    // back to the machine's clock, which is a source of its own.
    auto readings = [&] {
        std::string shown;
        for (IPanel* panel : panels->getPanels()) {
            auto* segment = dynamic_cast<OneSegmentPanel*>(panel);
            if (segment == nullptr || panels->getPanelPage(panel) != page) continue;
            std::wstring label, value;
            segment->calcTexts(label, value);
            const OneSegmentPanel::SegmentType type = segment->getType();
            if (type == OneSegmentPanel::UTC || type == OneSegmentPanel::NEXTWPT || value == L"n/A") continue;
            shown += std::string(OneSegmentPanel::typeNames[type]) + "=" + narrow(value) + " ";
        }
        return shown;
    };

    struct Case {
        const char* name;
        std::function<std::unique_ptr<Source>()> make;
        std::set<std::wstring> flaggedWhileFed;  // what the source does not measure
    };
    const Case cases[] = {
        {"usb", [] { return std::make_unique<UsbUnit>(); }, {}},
        // Its acceleration is the level-flight guess and its turn rate comes with none: no reading.
        {"gdl90", [] { return std::make_unique<Gdl90Stream>(); }, {L"SLIP", L"TRN"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Source> source = c.make();
        IniFile config;
        config.set("", "SensorCount", "2");  // the null sensor counts
        for (int t = 0; t < ISensorData::TYPE_COUNT; ++t) config.set("", "D" + std::to_string(t), "1");
        source->configure(config, *sensors);
        sensors->unload();
        sensors->loadSensorSettingsFromIni(&config, false);
        ISensor* sensor = sensors->getDefaultSensor(ISensorData::ATTITUDE);
        ASSERT_NE(sensor, nullptr);
        source->start(*sensor);

        // Fed: only what the source does not measure flagged, and the probe sees the numbers
        // drawn (the turn rate's, the one-value panels').
        ASSERT_TRUE(framesUntil(source.get(), [&](const Drawn& d) { return d.flags == c.flaggedWhileFed; }))
            << "the gauges never showed the source's values";
        const Drawn fed = frame(source.get(), true);
        win.keepForALook(shot, std::string(c.name) + "_fed.png");
        EXPECT_EQ(fed.flags, c.flaggedWhileFed);
        EXPECT_NE(readings(), "");

        // The source stops: within its time-out every value goes.
        const auto start = Clock::now();
        ASSERT_TRUE(framesUntil(nullptr, [&](const Drawn&) {
            return !sensors->hasCurrentData(ISensorData::ATTITUDE) && !sensors->hasCurrentData(ISensorData::POSITION);
        })) << "the source's data stayed current";
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        EXPECT_LT(seconds, 5.0) << "the data went only " << seconds << " s after the source stopped";
        const Drawn silent = frame(nullptr, true);
        win.keepForALook(shot, std::string(c.name) + "_silent.png");
        for (const wchar_t* flag : {L"ATT", L"ALT", L"HDG", L"IAS", L"VS", L"TRN", L"SLIP"})
            EXPECT_EQ(silent.flags.count(flag), 1u) << "no flag " << narrow(flag);
        std::string numbers;
        for (const std::wstring& n : silent.numbers) numbers += narrow(n) + "\n";
        EXPECT_EQ(numbers, "") << "numbers drawn after the source stopped";
        EXPECT_EQ(readings(), "") << "one-value panels after the source stopped";
        sensors->unload();
    }
    context.reset();
}

}  // namespace instrument_page_falls_silent_test
