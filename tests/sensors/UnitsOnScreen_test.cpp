// The units' data on the screen of the whole program, in a real OpenGL window: the USB unit with two
// dongles playing generated I/Q (an ADS-B scene and a localizer carrier) is switched to "ADS-B
// 1090 Mhz + LOC" in the radios window (F6, the list, Ok); the aircraft of the scene is drawn on
// the map where it truly is and the localizer record gives the needle of the transmitted tones.
// Then the WiFi unit (on loopback, through the program's fixed ports) sends a banked attitude, and
// the attitude indicator's horizon tilts with it. Every wait is for a state, bounded in real time.
// VANTORA_SCREENSHOT_DIR, when set, receives units_map.png and units_attitude.png for a look.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CockpitFolder.h"
#include "ConsoleToFile.h"
#include "FakeMirvakUnit.h"
#include "FakeUsbUnit.h"
#include "GLTestWindow.h"
#include "TempDir.h"
#include "TestPaths.h"
#include "app/AppContext.h"
#include "common/IniFile.h"
#include "common/mathUtils.h"
#include "core/EventReceiver.h"
#include "fusion/Attitude_Data.h"
#include "fusion/LocGs_Data.h"
#include "fusion/NMEA_Parser.h"
#include "fusion/Traffic_Data.h"
#include "gui/GUI.h"
#include "map2d/Map2D.h"
#include "map2d/labels/ConcurrentRectangleGradientDescent.h"
#include "menu/Menu.h"
#include "panels/AttitudeIndicator.h"
#include "panels/PanelManager.h"
#include "sensors/SensorManager.h"
#include "sensors/USBSensor.h"
#include "sensors/USBSensorPrivate.h"
#include "sensors/radio/IQFileRadio.h"
#include "tools/gen/iq/IqGen.h"

namespace units_on_screen_test {

using Clock = std::chrono::steady_clock;

std::string sentence(const std::string& body) {
    char sum[4];
    std::snprintf(sum, sizeof sum, "%02X", calculateNMEAChecksum(body) & 0xFF);
    return "$" + body + "*" + sum + "\r\n";
}

// A GGA fix at the position (north and east only), 600 m high.
std::string fixAt(double latitude, double longitude) {
    char body[160];
    const int latDeg = static_cast<int>(latitude), lonDeg = static_cast<int>(longitude);
    std::snprintf(body, sizeof body, "GPGGA,120000.00,%02d%07.4f,N,%03d%07.4f,E,1,08,0.9,600.0,M,46.9,M,,", latDeg,
                  (latitude - latDeg) * 60.0, lonDeg, (longitude - lonDeg) * 60.0);
    return sentence(body);
}

irr::SEvent keyEvent(irr::EKEY_CODE code, bool down) {
    irr::SEvent event{};
    event.EventType = irr::EET_KEY_INPUT_EVENT;
    event.KeyInput.Key = code;
    event.KeyInput.PressedDown = down;
    return event;
}

irr::SEvent clickEvent(irr::gui::IGUIElement* element) {
    irr::SEvent event{};
    event.EventType = irr::EET_GUI_EVENT;
    event.GUIEvent.Caller = element;
    event.GUIEvent.EventType = irr::gui::EGET_BUTTON_CLICKED;
    return event;
}

// Bank right (right wing down) by rollDeg, wings otherwise level, heading north.
Matrix3x3 banked(double rollDeg) {
    const double r = rollDeg * M_PI / 180.0;
    return Matrix3x3(irr::core::vector3d<double>(std::sin(r), std::cos(r), 0), irr::core::vector3d<double>(0, 0, 1));
}

bool skyBlue(irr::video::SColor c) {
    return c.getBlue() > c.getRed() + 60;
}
bool groundBrown(irr::video::SColor c) {
    return c.getRed() > c.getBlue() + 60;
}

// The box around the pixels that differ between the pictures inside the window, or an empty box.
irr::core::rect<int> differingBox(const std::vector<irr::u32>& a, const std::vector<irr::u32>& b, int width,
                                  int height, irr::core::rect<int> window) {
    irr::core::rect<int> box(std::numeric_limits<int>::max(), std::numeric_limits<int>::max(), -1, -1);
    for (int y = std::max(0, window.UpperLeftCorner.Y); y < std::min(height, window.LowerRightCorner.Y); ++y)
        for (int x = std::max(0, window.UpperLeftCorner.X); x < std::min(width, window.LowerRightCorner.X); ++x) {
            const auto i = static_cast<size_t>(y * width + x);
            if (a[i] == b[i]) continue;
            box.UpperLeftCorner.X = std::min(box.UpperLeftCorner.X, x);
            box.UpperLeftCorner.Y = std::min(box.UpperLeftCorner.Y, y);
            box.LowerRightCorner.X = std::max(box.LowerRightCorner.X, x);
            box.LowerRightCorner.Y = std::max(box.LowerRightCorner.Y, y);
        }
    return box;
}


TEST(UnitsOnScreen, DongleTrafficOnTheMapLocalizerNeedleAndWifiAttitude) {
    constexpr int kWidth = 1280, kHeight = 720;
    GLTestWindow win(irr::core::dimension2d<irr::u32>(kWidth, kHeight));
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
    auto* menu = dynamic_cast<Menu*>(panels->getMenu());
    ASSERT_NE(menu, nullptr);
    Map2D* map = nullptr;
    for (IPanel* panel : panels->getPanels())
        if (panels->getPanelPage(panel) == panels->getCurrentPage())
            if (auto* m = dynamic_cast<Map2D*>(panel)) map = m;
    ASSERT_NE(map, nullptr);

    // One aircraft over two seconds, and a localizer 0.1 in the difference of depths to the left.
    iqgen::SceneOptions adsb;
    adsb.seed = 5;
    adsb.seconds = 2.0;
    adsb.aircraft = 1;
    adsb.timingJitter = 0.0;
    const iqgen::Scene scene = iqgen::makeScene(adsb);
    ASSERT_FALSE(scene.truth.empty());
    iqgen::IlsOptions loc;
    loc.seconds = 1.0;
    loc.depth90 = 0.25;
    loc.depth150 = 0.15;
    loc.identDepth = 0.05;
    const std::vector<uint8_t> ils = iqgen::makeIls(loc);
    const double fileK = loc.depth90 / (loc.depth90 + loc.depth150);

    fakeusbunit::FakeUsbUnit unit;
    USBSensorDevices devices;
    devices.usb = unit.device;
    devices.makeRadios = [&scene, &ils] {
        return std::make_unique<IQFileRadio>(
            std::vector<IQFileRadio::Recording>{IQFileRadio::Recording{scene.iq, true}, IQFileRadio::Recording{ils, true}},
            IQFileRadio::Options{true, 262144});
    };
    auto* factory = dynamic_cast<USBSensorFactory*>(sensors->getSensorFactory(9));
    ASSERT_NE(factory, nullptr);
    factory->setDevices(devices);
    IniFile config;
    config.set("", "SensorCount", "2");  // the null sensor counts
    config.set("S1", "FactoryIndex", "9");
    for (ISensorData::Type t : {ISensorData::POSITION, ISensorData::TRAFFIC, ISensorData::LOCALIZER})
        config.set("", "D" + std::to_string(t), "1");
    sensors->unload();
    sensors->loadSensorSettingsFromIni(&config, false);
    ISensor* usb = sensors->getDefaultSensor(ISensorData::TRAFFIC);
    ASSERT_NE(usb, nullptr);
    ASSERT_EQ(usb->getName(), "DAR Idazoru / Mirvak 2");
    USBSensorPrivate* link = static_cast<USBSensor*>(usb)->getLink();
    IRadioManager* radios = sensors->getActiveRadioManager();
    ASSERT_EQ(radios, link->getRadioManager());
    ASSERT_EQ(radios->getRadioCount(), 2);

    // The unit reports a fix west of where the aircraft starts: the aircraft is on the map, clear of
    // the own aircraft's symbol, its track line and the bars.
    const std::string fix = fixAt(scene.truth.front().latitude, scene.truth.front().longitude - 0.2);
    irr::video::IVideoDriver* driver = win.driver();
    EventReceiver* receiver = context->eventReceiver;
    auto pumpEvents = [&] {
        while (receiver->isEventAvailable()) panels->processEvent(receiver->popEvent());
    };
    auto render = [&](bool read) {
        std::vector<irr::u32> pixels;
        driver->beginScene(true, true, irr::video::SColor(0xff000000));
        panels->Render();
        win.device()->getGUIEnvironment()->drawAll();
        if (read) pixels = win.backBuffer();
        driver->endScene();
        return pixels;
    };
    // A frame of the program with the unit talking: its answers, a keep-alive and the fix.
    auto frame = [&] {
        {
            std::lock_guard<std::mutex> guard(link->dataMutex);
            unit.pump();
            unit.keepAlive();
            unit.call(1, fakeusbunit::text(fix));
        }
        sensors->Update();
        pumpEvents();
        render(false);
    };
    const auto limit = Clock::now() + std::chrono::seconds(60);
    auto frameUntil = [&](const std::function<bool()>& done) {
        while (Clock::now() < limit) {
            frame();
            if (done()) return true;
        }
        return false;
    };
    ASSERT_TRUE(frameUntil([&] { return link->getConnectivity() && sensors->hasCurrentData(ISensorData::POSITION); }));

    // F6, "ADS-B 1090 Mhz + LOC" with the localizer's frequency, Ok.
    win.device()->postEventFromUser(keyEvent(irr::KEY_F6, true));
    win.device()->postEventFromUser(keyEvent(irr::KEY_F6, false));
    pumpEvents();
    ASSERT_TRUE(menu->getRadiosWindow()->isVisible());
    auto* list = static_cast<irr::gui::IGUIListBox*>(menu->getRadiosGUI()->getElement("listUsage"));
    auto* edit = static_cast<irr::gui::IGUIEditBox*>(menu->getRadiosGUI()->getElement("editFreq"));
    ASSERT_NE(list, nullptr);
    ASSERT_NE(edit, nullptr);
    list->setSelected(L"ADS-B 1090 Mhz + LOC");
    ASSERT_EQ(list->getSelected(), 4);
    edit->setText(L"110.100");
    render(false);
    receiver->OnEvent(clickEvent(menu->getRadiosGUI()->getElement("bok")));
    pumpEvents();
    EXPECT_FALSE(menu->getRadiosWindow()->isVisible());
    EXPECT_EQ(radios->getUsedCapability(0), IRadioManager::ADSB_1090);
    EXPECT_EQ(radios->getUsedCapability(1), IRadioManager::ILS_LOCALIZER);
    EXPECT_EQ(radios->getUsedFrequency(1), 110100000u);

    // The aircraft with a position, and the needle where the file's tones put it.
    const uint32_t icao = scene.truth.front().icao;
    auto traffic = [&]() -> TrafficElement* {
        auto* record = static_cast<Traffic_Data*>(sensors->getDefaultSensor(ISensorData::TRAFFIC)->getData(ISensorData::TRAFFIC));
        if (record == nullptr) return nullptr;
        const auto it = record->traffic.find(icao);
        return it != record->traffic.end() && it->second.hasPosition() ? &it->second : nullptr;
    };
    double k = std::nan("");
    auto needle = [&] {
        ISensor* sensor = sensors->getDefaultSensor(ISensorData::LOCALIZER);
        auto* r = sensor != nullptr ? static_cast<LocGs_Data*>(sensor->getData(ISensorData::LOCALIZER)) : nullptr;
        if (r == nullptr || r->amplitude90Hz <= 0.0f || r->amplitude150Hz <= 0.0f) return false;
        const double c = 1.0 / 1.24;  // the readers' balance of the 90 Hz tone
        k = c * r->amplitude90Hz / (r->amplitude150Hz + c * r->amplitude90Hz);
        return std::fabs(k - fileK) < 0.01;
    };
    const auto switched = Clock::now();
    EXPECT_TRUE(frameUntil([&] { return traffic() != nullptr; })) << "no position of the aircraft";
    EXPECT_TRUE(frameUntil(needle)) << "k " << k << " against the file's " << fileK;
    std::printf("traffic and localizer %.1f s after Ok\n",
                std::chrono::duration<double>(Clock::now() - switched).count());
    TrafficElement* target = traffic();
    ASSERT_NE(target, nullptr);

    // The map settled; from here no sensor update moves the target.
    auto settle = [&] {
        map->redrawRequested = true;
        auto settled = [&] {
            return !map->restartPending && map->passComplete && !map->labelResultPending && !map->labelsDirty &&
                   !map->labelOptimizer->isRunning();
        };
        do {
            render(false);
        } while (!settled() && Clock::now() < limit);
        return settled();
    };
    ASSERT_TRUE(settle());
    const irr::core::vector2d<irr::f32> raw = map->calcScreenCoordinatesf32(target->longitude, target->latitude, false);
    const int px = roundHalfAway(raw.X) + map->viewportX, py = roundHalfAway(raw.Y) + map->viewportY;
    const int symbol = static_cast<int>(map->trafficSymbolSize);
    ASSERT_GT(px, symbol);
    ASSERT_LT(px, kWidth - symbol);
    ASSERT_GT(py, symbol);
    ASSERT_LT(py, kHeight - symbol);
    // The arrow is symmetric about its track: pointing north its box is centred across, pointing
    // east up and down. The labels start half a symbol below the centre.
    const float track = target->groundtrack;
    target->groundtrack = 0.0f;
    render(false);
    const std::vector<irr::u32> north = render(true);
    target->groundtrack = 90.0f;
    render(false);
    const std::vector<irr::u32> east = render(true);
    target->groundtrack = track;
    const TrafficElement kept = *target;
    auto* record = static_cast<Traffic_Data*>(usb->getData(ISensorData::TRAFFIC));
    record->traffic.erase(icao);
    render(false);
    const std::vector<irr::u32> none = render(true);
    record->traffic[icao] = kept;
    win.keepForALook(north, "units_map.png");
    const irr::core::rect<int> window(px - 2 * symbol, py - 2 * symbol, px + 2 * symbol, py + symbol / 2 - 1);
    const irr::core::rect<int> across = differingBox(north, none, kWidth, kHeight, window);
    const irr::core::rect<int> upDown = differingBox(east, none, kWidth, kHeight, window);
    ASSERT_GE(across.LowerRightCorner.X, 0) << "no symbol near " << px << "," << py;
    ASSERT_GE(upDown.LowerRightCorner.X, 0) << "no symbol near " << px << "," << py;
    const double seenX = (across.UpperLeftCorner.X + across.LowerRightCorner.X) / 2.0;
    const double seenY = (upDown.UpperLeftCorner.Y + upDown.LowerRightCorner.Y) / 2.0;
    // The scene's aircraft moves along its track; the symbol stands where it was at one of the
    // position frames the scene sent.
    double nearest = std::numeric_limits<double>::max();
    for (const iqgen::TruthRow& row : scene.truth) {
        if (row.df != 17) continue;
        const irr::core::vector2d<irr::f32> s = map->calcScreenCoordinatesf32(row.longitude, row.latitude, false);
        nearest = std::min(nearest, std::hypot(s.X + map->viewportX - seenX, s.Y + map->viewportY - seenY));
    }
    EXPECT_LE(nearest, 3.0) << "symbol at " << seenX << "," << seenY;
    std::printf("symbol %.1f px from the truth, k %.4f against %.4f\n", nearest, k, fileK);
    EXPECT_NEAR(k, fileK, 0.01);

    // The WiFi unit at 127.0.0.1: the attitude sensor on it, banked 30 degrees right, then left.
    sensors->unload();
    const fakemirvak::Ports ports = fakemirvak::freePorts();
    {
        IniFile settings(context->getPath("data/config.ini"));
        settings.set("", "mirvakAddress", "127.0.0.1");
        for (const auto& setting : ports.settings()) settings.set("", setting.first, setting.second);
        ASSERT_TRUE(settings.save(context->getPath("data/config.ini")));
    }
    fakemirvak::Unit wifi("127.0.0.1", ports.fusion, ports.radio);
    std::atomic<int> roll{30};
    std::atomic<bool> stop{false};
    std::thread sender([&] {
        uint32_t stamp = 1;
        while (!stop) {
            Attitude_Data attitude(banked(roll));
            attitude.timeStamp = stamp++;
            int length = 0;
            const void* form = attitude.serialize(&length);
            wifi.data.sendTo(ports.fusionData,
                             fakemirvak::join({fakemirvak::record(ISensorData::ATTITUDE, form, length),
                                               fakemirvak::status(false, 1, 0, 0, 0, {{16, 2}, {1, 0}, {2, 0}})}));
            std::this_thread::sleep_for(std::chrono::milliseconds(10));  // the unit's pace
        }
    });
    IniFile wifiConfig;
    wifiConfig.set("", "SensorCount", "2");
    wifiConfig.set("S1", "FactoryIndex", "0");
    wifiConfig.set("S1", "configMode", "MIRVAK");
    wifiConfig.set("", "D" + std::to_string(ISensorData::ATTITUDE), "1");
    sensors->loadSensorSettingsFromIni(&wifiConfig, false);
    ISensor* imu = sensors->getDefaultSensor(ISensorData::ATTITUDE);
    const bool connected = imu != nullptr && imu->getData(ISensorData::ATTITUDE) != nullptr;
    EXPECT_TRUE(connected) << "the attitude sensor did not reach the WiFi unit";

    AttitudeIndicator gauge(context.get());
    // Square 600 at (100, 0), centre (400, 300): the probes 100 px either side of the centre, 30 px
    // off the level horizon, swap sky and ground in a 30 degree bank.
    auto shows = [&](bool rightBank, std::vector<irr::u32>* shot) {
        const auto until = Clock::now() + std::chrono::seconds(10);
        while (connected && Clock::now() < until) {
            sensors->Update();
            driver->beginScene(true, true, irr::video::SColor(0xff000000));
            gauge.render(irr::core::rect<int>(0, 0, 800, 600));
            const irr::video::SColor right = win.pixel(500, 270), left = win.pixel(300, 330);
            if (shot != nullptr) *shot = win.backBuffer();
            driver->endScene();
            if (rightBank ? groundBrown(right) && skyBlue(left) : skyBlue(right) && groundBrown(left)) return true;
        }
        return false;
    };
    std::vector<irr::u32> shot;
    EXPECT_TRUE(shows(true, &shot)) << "30 degrees right";
    win.keepForALook(shot, "units_attitude.png");
    roll = -30;
    EXPECT_TRUE(shows(false, nullptr)) << "30 degrees left";
    stop = true;
    sender.join();
    sensors->unload();
    context.reset();
}

}  // namespace units_on_screen_test
