// The network service's fixed answers on this platform, and the network setup dialog driven by
// input posted through the device while its own loop runs: each choice's result, the hotspot
// name and key saved to data/hotspot.ini for the owner alone, screen changes, and the UDP
// forwarder asking before it opens its socket. One drawn frame is checked in a real window.
#include "core/WifiControl.h"

#include <gtest/gtest.h>

#include "procedures/ProcedureFactories.h"
#include "procedures/ProcedureManager.h"
#include <irrlicht.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "CockpitFolder.h"
#include "aircraft/Aircraft.h"
#include "aircraft/AircraftManager.h"
#include "app/AppContext.h"
#include "EngineInput.h"
#include "core/EventReceiver.h"
#include "GLTestWindow.h"
#include "common/IniFile.h"
#include "common/IrrCompat.h"
#include "panels/PanelManager.h"
#include "weather/FISDataManager.h"
#include "core/Logger.h"
#include "Screenshots.h"
#include "sensors/SensorManager.h"
#include "sensors/SensorSetupScreen.h"
#include "TempDir.h"
#include "sensors/UDPForwarder.h"
#include "TestPaths.h"

namespace wifi_control_test {

using namespace irr;

namespace {

TEST(WifiControl, PlatformAnswers) {
    WifiControl wifi(nullptr);
    EXPECT_EQ(wifi.getIpv4WifiBroadcastAddress(), "255.255.255.255");
    EXPECT_FALSE(wifi.isHotspotEnabled());
    EXPECT_FALSE(wifi.isHotspotSupported());
    EXPECT_FALSE(wifi.isWifiConnected());
    EXPECT_FALSE(wifi.setWPAHotspot("ssid", "12345678", true));
    EXPECT_EQ(wifi.setup(nullptr), 0) << "no device, no dialog";
}

unsigned permissionBits(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return 07777u + 1;
    return st.st_mode & 07777u;
}

// Runs the body with the process umask cleared, so only the code under test limits the bits.
void withOpenUmask(const std::function<void()>& body) {
    const mode_t old = ::umask(0);
    body();
    ::umask(old);
}

TEST(HotspotSettingsFile, SavedForTheOwnerOnlyWhateverWasThere) {
    struct Case {
        const char* name;
        std::function<void(const TempDir&)> prepare;
        bool saved;
    };
    const Case cases[] = {
        {"missing file", [](const TempDir&) {}, true},
        {"file readable by all",
         [](const TempDir& dir) { ::chmod(dir.write("hotspot.ini", "SSID = old\n").c_str(), 0666); }, true},
        {"already private", [](const TempDir& dir) { ::chmod(dir.write("hotspot.ini", "").c_str(), 0600); }, true},
        {"a folder in its place", [](const TempDir& dir) { std::filesystem::create_directory(dir / "hotspot.ini"); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        c.prepare(dir);
        IniFile settings;
        settings.set("", "SSID", "Airfield");
        settings.set("", "Key", "secret key");
        bool saved = false;
        withOpenUmask([&] { saved = saveHotspotSettings(settings, dir / "hotspot.ini"); });
        EXPECT_EQ(saved, c.saved);
        if (!c.saved) continue;
        EXPECT_EQ(permissionBits(dir / "hotspot.ini"), 0600u);
        const IniFile stored(dir / "hotspot.ini");
        EXPECT_EQ(stored.get("", "SSID"), "Airfield");
        EXPECT_EQ(stored.get("", "Key"), "secret key");
        // Nothing of the temporary file stays behind.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    }
    TempDir dir;
    EXPECT_FALSE(saveHotspotSettings(IniFile(), dir / "no-such-folder/hotspot.ini"));
}

// Any element below root whose text is exactly text.
// The subtree skip (a screen the program keeps hidden for later) is not searched.
gui::IGUIElement* findByText(gui::IGUIElement* root, const wchar_t* text,
                             const std::vector<gui::IGUIElement*>& skip = {}) {
    if (std::find(skip.begin(), skip.end(), root) != skip.end()) return nullptr;
    if (root->getText() && std::wcscmp(root->getText(), text) == 0) return root;
    for (gui::IGUIElement* child : root->getChildren())
        if (gui::IGUIElement* found = findByText(child, text, skip)) return found;
    return nullptr;
}

// Every edit box below root, in the order they were added.
void findEditBoxes(gui::IGUIElement* root, std::vector<gui::IGUIEditBox*>& found,
                   const std::vector<gui::IGUIElement*>& skip = {}) {
    if (std::find(skip.begin(), skip.end(), root) != skip.end()) return;
    if (root->getType() == gui::EGUIET_EDIT_BOX) found.push_back(static_cast<gui::IGUIEditBox*>(root));
    for (gui::IGUIElement* child : root->getChildren()) findEditBoxes(child, found, skip);
}

// The browser-back key pressed and released, as the device reports it.
void postBackKey(IrrlichtDevice* device) {
    SEvent event{};
    event.EventType = EET_KEY_INPUT_EVENT;
    event.KeyInput.Key = irrcompat::KEY_BROWSER_BACK;
    event.KeyInput.PressedDown = true;
    device->postEventFromUser(event);
    event.KeyInput.PressedDown = false;
    device->postEventFromUser(event);
}

bool isShown(gui::IGUIElement* element) {
    for (; element; element = element->getParent())
        if (!element->isVisible()) return false;
    return true;
}

// The program's context on the null device in a scratch application folder (its first start
// writes the default hotspot settings), with the dialog's sizes fixed: h = 40, w = 300 on a
// 1280 x 720 screen, so the choice window spans (330, 163)-(950, 557) and the hotspot window
// (325, 213)-(955, 507).
class SetupDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        seedCockpitFolder(app, "", testpaths::sourceDir());
        pointUserDataIntoFolder(app);
        context = new AppContext(null.device, (app / "cockpit").c_str(), false);
        context->recommendedButtonHeight = 40;
        context->recommendedDialogWidth = 300;
        while (context->eventReceiver->isEventAvailable()) context->eventReceiver->popEvent();
        wifi = context->wifiControl;
        ASSERT_NE(wifi, nullptr);
        // Each pass runs the step scripted for it; a dialog that outlives its script is closed.
        wifi->onDialogPass = [this](int pass) {
            ++passes;
            if (static_cast<size_t>(pass) < steps.size()) {
                steps[static_cast<size_t>(pass)]();
            } else {
                ADD_FAILURE() << "the dialog is still open after its script";
                null.device->closeDevice();
            }
        };
    }
    void TearDown() override { delete context; }

    gui::IGUIElement* root() const { return null.root(); }
    // The sensor setup screen, the aircraft setup window and each aircraft's checklist editor,
    // built hidden at start, have buttons and edit boxes of the same kinds.
    std::vector<gui::IGUIElement*> hiddenAtStart() const {
        std::vector<gui::IGUIElement*> windows;
        if (SensorSetupScreen* setup = context->sensorManager->getSetupScreen()) windows.push_back(setup->window);
        // The procedures window and the procedure setup dialogs, built at start and hidden.
        if (ProcedureManager* procedures = context->procedureManager) {
            windows.push_back(procedures->getProcedureWindow());
            if (auto* holding = dynamic_cast<HoldingProcedureFactory*>(procedures->findProcedureFactorybyType(2)))
                windows.push_back(holding->window);
            if (auto* approach = dynamic_cast<ApproachProcedureFactory*>(procedures->findProcedureFactorybyType(3)))
                windows.push_back(approach->window);
        }
        if (AircraftManager* aircraft = context->aircraftManager) {
            windows.push_back(aircraft->getSetupWindow());
            for (int i = 0; i < aircraft->getAircraftCount(); ++i)
                windows.push_back(aircraft->getAircraft(i)->getCheckListWindow());
        }
        // The weather dialog, built hidden by the panel manager.
        if (context->panelManager != nullptr && context->panelManager->getFISDataManager() != nullptr)
            windows.push_back(context->panelManager->getFISDataManager()->dialogWindow);
        return windows;
    }
    gui::IGUIElement* element(const wchar_t* text) const { return findByText(root(), text, hiddenAtStart()); }
    void click(const wchar_t* text) {
        gui::IGUIElement* target = element(text);
        ASSERT_NE(target, nullptr) << "no element with the text";
        postClick(null.device, target->getAbsolutePosition().getCenter());
    }
    // The hotspot window's Cancel: the choice window's is added first.
    gui::IGUIElement* hotspotCancel() const {
        gui::IGUIElement* create = element(L"Create");
        if (!create) return nullptr;
        for (gui::IGUIElement* child : create->getParent()->getChildren())
            if (child->getText() && std::wcscmp(child->getText(), L"Cancel") == 0) return child;
        return nullptr;
    }
    // What a platform with hotspots shows: the choice that leads to the hotspot window.
    void enableHotspotChoice() {
        gui::IGUIElement* button = element(L"Create a hotspot");
        ASSERT_NE(button, nullptr);
        button->setEnabled(true);
    }
    void enterNameAndKey(const wchar_t* ssid, const wchar_t* key) {
        std::vector<gui::IGUIEditBox*> boxes;
        findEditBoxes(root(), boxes, hiddenAtStart());
        ASSERT_EQ(boxes.size(), 2u);
        boxes[0]->setText(ssid);
        boxes[1]->setText(key);
    }
    std::string settingsPath() const { return app / "data/hotspot.ini"; }
    std::string logText() const { return TempDir::read(context->appLogger->getFileName(0)); }

    TempDir app;
    NullDevice null;
    Context* context = nullptr;
    WifiControl* wifi = nullptr;
    std::vector<std::function<void()>> steps;
    int passes = 0;
};

TEST_F(SetupDialogTest, BuildsBothWindowsWithTheStoredSettings) {
    steps.push_back([&] {
        gui::IGUIElement* connect = element(L"Connect to an existing hotspot");
        ASSERT_NE(connect, nullptr);
        EXPECT_EQ(connect->getParent()->getAbsolutePosition(), core::rect<s32>(330, 163, 950, 557));
        EXPECT_EQ(connect->getRelativePosition(), core::rect<s32>(10, 280, 610, 320));
        EXPECT_EQ(element(L"Create a hotspot")->getRelativePosition(), core::rect<s32>(10, 235, 610, 275));
        EXPECT_FALSE(element(L"Create a hotspot")->isEnabled()) << "no hotspots on this platform";
        EXPECT_TRUE(isShown(connect));

        gui::IGUIElement* create = element(L"Create");
        ASSERT_NE(create, nullptr);
        EXPECT_FALSE(isShown(create)) << "the hotspot window starts hidden";
        EXPECT_EQ(create->getParent()->getAbsolutePosition(), core::rect<s32>(325, 213, 955, 507));
        EXPECT_EQ(create->getRelativePosition(), core::rect<s32>(320, 225, 620, 265));
        std::vector<gui::IGUIEditBox*> boxes;
        findEditBoxes(root(), boxes, hiddenAtStart());
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_STREQ(boxes[0]->getText(), L"ssid of your hotspot");
        EXPECT_STREQ(boxes[1]->getText(), L"your wlan code");
        for (gui::IGUIEditBox* box : boxes) EXPECT_EQ(box->getID(), -3);
        EXPECT_EQ(boxes[1]->getRelativePosition(), core::rect<s32>(320, 180, 620, 220));

        // The disabled choice does nothing; Cancel closes.
        click(L"Create a hotspot");
    });
    steps.push_back([&] {
        EXPECT_FALSE(isShown(element(L"Create")));
        click(L"Cancel");
    });
    EXPECT_EQ(wifi->setup(context), 0);
    EXPECT_EQ(passes, 2);
    EXPECT_EQ(element(L"Connect to an existing hotspot"), nullptr) << "the windows are removed";
    EXPECT_EQ(element(L"Create"), nullptr);
    EXPECT_EQ(context->eventReceiver->getBackButton(), nullptr) << "no pointer to a removed button stays";
}

TEST_F(SetupDialogTest, EachWayOutOfTheChoiceWindow) {
    struct Case {
        const char* name;
        std::function<void()> act;
        int result;
        const wchar_t* message;  // the notice left on the screen, if any
    };
    const Case cases[] = {
        {"Cancel", [this] { click(L"Cancel"); }, 0, nullptr},
        {"back key", [this] { postBackKey(null.device); }, 0, nullptr},
        {"connect", [this] { click(L"Connect to an existing hotspot"); }, 2,
         L"Not supported on your operating system.\nPlease go to wifi settings manually."},
        // The windows were laid out for the old screen. (Last: the change stays pending.)
        {"screen change", [this] { null.device->getVideoDriver()->OnResize(core::dimension2du(800, 600)); }, 0,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        steps = {c.act};
        passes = 0;
        EXPECT_EQ(wifi->setup(context), c.result);
        EXPECT_EQ(passes, 1);
        EXPECT_EQ(element(L"Create a hotspot"), nullptr);
        EXPECT_FALSE(context->isResizeLocked());
        if (c.message) {
            gui::IGUIElement* notice = element(c.message);
            ASSERT_NE(notice, nullptr);
            notice->getParent()->getParent()->remove();
        }
        EXPECT_EQ(permissionBits(settingsPath()), 0600u) << "left as the first start wrote it";
    }
}

TEST_F(SetupDialogTest, HotspotWindowRefusesAShortKeyThenSavesNameAndKeyForTheOwnerOnly) {
    const std::string firstStart = TempDir::read(settingsPath());
    steps.push_back([&] {
        enableHotspotChoice();
        click(L"Create a hotspot");
    });
    steps.push_back([&] {
        EXPECT_TRUE(isShown(element(L"Create")));
        EXPECT_FALSE(isShown(element(L"Connect to an existing hotspot")));
        // Seven bytes: refused with the message, nothing saved, the dialog stays.
        enterNameAndKey(L"Home field", L"abcdefg");
        click(L"Create");
    });
    steps.push_back([&] {
        gui::IGUIElement* notice = element(L"Error: Key length too short. (Minimum: 8 characters)");
        ASSERT_NE(notice, nullptr);
        notice->getParent()->getParent()->remove();
        EXPECT_EQ(TempDir::read(settingsPath()), firstStart);
        EXPECT_TRUE(isShown(element(L"Create")));
        // Four letters of two bytes each: the length counts bytes, so eight is enough.
        enterNameAndKey(L"Flugplatz S\u00fcd", L"\u043a\u043b\u044e\u0447");
        click(L"Create");
    });
    withOpenUmask([&] { EXPECT_EQ(wifi->setup(context), 1); });
    EXPECT_EQ(passes, 3);
    EXPECT_EQ(permissionBits(settingsPath()), 0600u);
    const IniFile saved(settingsPath());
    EXPECT_EQ(saved.get("", "SSID"), "Flugplatz S\u00fcd");
    EXPECT_EQ(saved.get("", "Key"), "\xd0\xba\xd0\xbb\xd1\x8e\xd1\x87");
    const std::string log = logText();
    EXPECT_NE(log.find("Creating Hotspot...\n"), std::string::npos);
    EXPECT_EQ(log.find("\xd0\xba\xd0\xbb\xd1\x8e\xd1\x87"), std::string::npos) << "the key never reaches the log";
}

TEST_F(SetupDialogTest, BackAndCancelInTheHotspotWindowReturnToTheChoice) {
    steps.push_back([&] {
        enableHotspotChoice();
        click(L"Create a hotspot");
    });
    steps.push_back([&] {
        gui::IGUIElement* cancel = hotspotCancel();
        ASSERT_NE(cancel, nullptr);
        postClick(null.device, cancel->getAbsolutePosition().getCenter());
    });
    steps.push_back([&] {
        EXPECT_TRUE(isShown(element(L"Connect to an existing hotspot")));
        EXPECT_FALSE(isShown(element(L"Create")));
        click(L"Create a hotspot");
    });
    steps.push_back([&] { postBackKey(null.device); });
    steps.push_back([&] {
        EXPECT_TRUE(isShown(element(L"Connect to an existing hotspot"))) << "back in the choice window";
        // And there the back key is the choice window's Cancel.
        postBackKey(null.device);
    });
    EXPECT_EQ(wifi->setup(context), 0);
    EXPECT_EQ(passes, 5);
}

TEST_F(SetupDialogTest, WithoutSettingsTheBoxesStartEmptyAndAFailedSaveIsReported) {
    std::filesystem::remove(settingsPath());
    std::filesystem::create_directory(settingsPath());  // cannot be written as a file
    steps.push_back([&] {
        std::vector<gui::IGUIEditBox*> boxes;
        findEditBoxes(root(), boxes, hiddenAtStart());
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_STREQ(boxes[0]->getText(), L"");
        EXPECT_STREQ(boxes[1]->getText(), L"");
        enableHotspotChoice();
        click(L"Create a hotspot");
    });
    steps.push_back([&] {
        // An empty name is accepted.
        enterNameAndKey(L"", L"12345678");
        click(L"Create");
    });
    EXPECT_EQ(wifi->setup(context), 1);
    EXPECT_NE(element(L"Error: The hotspot settings could not be saved."), nullptr);
    EXPECT_TRUE(std::filesystem::is_directory(settingsPath()));
    EXPECT_EQ(logText().find("12345678"), std::string::npos);
}

TEST_F(SetupDialogTest, DialogEndsWithTheDevice) {
    steps.push_back([&] { null.device->closeDevice(); });
    EXPECT_EQ(wifi->setup(context), 0);
    EXPECT_EQ(passes, 1);
    EXPECT_EQ(element(L"Cancel"), nullptr);
}

// The forwarder offers the setup before its socket exists, once; nothing on this platform can
// report a link, so the socket opens right after whatever the pilot chose.
TEST_F(SetupDialogTest, UDPForwarderAsksOnceBeforeOpeningItsSocket) {
    for (const wchar_t* choice : {L"Cancel", L"Connect to an existing hotspot"}) {
        UDPForwarder forwarder(context, false, false, "127.0.0.1", 9, {});
        bool socketDuringDialog = true;
        steps = {[&] {
            socketDuringDialog = forwarder.hasSocket();
            click(choice);
        }};
        passes = 0;
        forwarder.forward(nullptr);
        EXPECT_EQ(passes, 1);
        EXPECT_FALSE(socketDuringDialog);
        EXPECT_TRUE(forwarder.hasSocket());
        forwarder.forward(nullptr);
        EXPECT_EQ(passes, 1) << "asked only once";
        if (gui::IGUIElement* notice =
                element(L"Not supported on your operating system.\nPlease go to wifi settings manually."))
            notice->getParent()->getParent()->remove();
    }
}

// One frame of the dialog in a real window, from the screenshot the frame writes before it is
// shown: the grey ground, the window, its enabled and disabled buttons.
TEST(SetupDialogDrawn, ChoiceWindowOnGrey) {
    GLTestWindow win({1280, 720});
    if (!win.ok()) SKIP_OR_FAIL_IN_CI() << GLTestWindow::skipReason();
    win.device()->getLogger()->setLogLevel(ELL_ERROR);
    TempDir app;
    seedCockpitFolder(app, "", testpaths::sourceDir());
    pointUserDataIntoFolder(app);
    auto context = std::make_unique<AppContext>(win.device(), (app / "cockpit").c_str(), false);
    context->recommendedButtonHeight = 40;
    context->recommendedDialogWidth = 300;
    WifiControl* wifi = context->wifiControl;
    wifi->onDialogPass = [&](int pass) {
        if (pass == 0) context->eventReceiver->requestScreenshot();
        if (pass == 1) postBackKey(win.device());
        if (pass > 1) win.device()->closeDevice();
    };
    EXPECT_EQ(wifi->setup(context.get()), 0);

    const std::string shot = newestScreenshotBelow(app.path());
    ASSERT_FALSE(shot.empty()) << "the frame wrote no screenshot";
    video::IImage* image = win.driver()->createImageFromFile(shot.c_str());
    ASSERT_NE(image, nullptr);
    const auto at = [&](u32 x, u32 y) { return image->getPixel(x, y); };
    const auto lum = [&](u32 x, u32 y) { return at(x, y).getLuminance(); };
    const auto grey = [&](u32 x, u32 y) {
        const video::SColor c = at(x, y);
        return c.getRed() == 0x80 && c.getGreen() == 0x80 && c.getBlue() == 0x80;
    };
    const auto brightIn = [&](u32 x0, u32 y0, u32 x1, u32 y1) {
        for (u32 y = y0; y < y1; ++y)
            for (u32 x = x0; x < x1; ++x)
                if (lum(x, y) > 180.f) return true;
        return false;
    };
    // The choice window spans (330, 163)-(950, 557); its buttons are 40 high at y 398, 443, 488.
    EXPECT_TRUE(grey(100, 100)) << "the cleared ground";
    EXPECT_TRUE(grey(1200, 650));
    EXPECT_TRUE(grey(325, 360)) << "just left of the window";
    EXPECT_LT(lum(340, 200), 100.f) << "the window body, just inside its left edge";
    EXPECT_GT(lum(360, 463), lum(340, 200)) << "the Connect button's face stands out of the body";
    EXPECT_LT(lum(360, 418), lum(360, 463)) << "the disabled Create button is drawn darker";
    EXPECT_GT(lum(360, 508), lum(340, 200)) << "the Cancel button's face";
    EXPECT_TRUE(brightIn(350, 265, 930, 300)) << "the explanation, centred in its box";
    EXPECT_FALSE(brightIn(350, 170, 930, 200)) << "a margin between the window's top edge and the centred text";
    EXPECT_FALSE(brightIn(330, 560, 950, 700)) << "nothing below the window";
    image->drop();
    context.reset();
}

}  // namespace

}  // namespace wifi_control_test
