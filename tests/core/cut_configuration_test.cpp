// The default run's configuration cut short, as a full disk or an interrupted copy leaves it: the
// next start takes what the cut took (the sensor setup at the end of the file, the panels after
// the cut) from the last whole copy, so the demo replay and the whole layout are back, and the
// notice about it is read before the replay's own box.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <irrlicht.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "DemoRun.h"
#include "EngineInput.h"
#include "GuiTreeSearch.h"
#include "TempDir.h"
#include "WaitLimits.h"
#include "app/AppContext.h"
#include "app/FrameLoop.h"
#include "common/IniFile.h"
#include "common/IniIterator.h"
#include "core/SettingsFileCheck.h"
#include "fusion/ISensorData.h"
#include "gui/GUI.h"
#include "menu/Menu.h"
#include "online/UpdateManager.h"
#include "panels/PanelManager.h"
#include "sensors/LogFileSensor.h"
#include "sensors/SensorManager.h"

namespace cut_configuration_test {

// The layout and the sensor setup of a configuration in text form: PanelCount with the panel
// sections, SensorCount and ForwarderCount with the sensor and forwarder sections, and the
// default sensor of each data type.
std::string layoutAndSensors(const IniFile& config) {
    IniFile kept;
    std::unique_ptr<IniIterator> it(config.createNewIterator());
    for (; it->isSectionAvail(); it->gotoNextSection()) {
        const std::string& name = it->getCurrentSection();
        if (countedSectionNumber(name, 'P') >= 0 || countedSectionNumber(name, 'S') >= 0 ||
            countedSectionNumber(name, 'F') >= 0)
            kept.setSection(name, config.getSection(name));
    }
    for (const auto& pair : config.getSection(""))
        if (pair.first == "PanelCount" || pair.first == "SensorCount" || pair.first == "ForwarderCount" ||
            countedSectionNumber(pair.first, 'D') >= 0)
            kept.set("", pair.first, pair.second);
    return kept.toString();
}

bool saysLogfileInUse(const std::wstring& text) {
    return text.rfind(L"A logfile is in use.", 0) == 0;
}

bool saysDamaged(const std::wstring& text) {
    return text.find(L"were damaged") != std::wstring::npos;
}

bool isInside(irr::gui::IGUIElement* element, irr::gui::IGUIElement* box) {
    for (; element != nullptr; element = element->getParent())
        if (element == box) return true;
    return false;
}

// The last shown element on the screen's root: the one drawn over the others.
irr::gui::IGUIElement* topShown(irr::gui::IGUIElement* root) {
    irr::gui::IGUIElement* top = nullptr;
    for (irr::gui::IGUIElement* child : root->getChildren())
        if (child->isVisible()) top = child;
    return top;
}

TEST(CutConfiguration, TheSensorSetupAndTheLayoutComeBackFromTheLastWholeCopy) {
    TempDir app;
    const std::string path = app / "data/config.ini";
    std::string lastSave;
    size_t panelCount = 0;
    {
        NullDevice null;
        std::unique_ptr<AppContext> context = startDemoRun(null.device, app);
        ASSERT_NE(context, nullptr);
        // The start found the seeded file whole: it is the copy kept from now on.
        lastSave = TempDir::read(path);
        EXPECT_EQ(TempDir::read(path + ".previous"), lastSave);
        panelCount = context->panelManager->getPanels().size();
        ASSERT_GT(panelCount, 0u);
    }
    const std::string expected = layoutAndSensors(IniFile(path));
    ASSERT_NE(expected.find("[S1]"), std::string::npos) << "the demo seed stores the replay as sensor 1";

    for (const int percent : {10, 50, 90}) {
        SCOPED_TRACE(std::to_string(percent) + " %");
        const std::string cut = lastSave.substr(0, lastSave.size() * static_cast<size_t>(percent) / 100);
        ASSERT_NE(settingsTextDamage(cut), "");
        ASSERT_EQ(TempDir::read(path + ".previous"), lastSave) << "the copy was kept as it was";
        {
            // First on a scratch copy: a start that lost the replay would wait at the sensor chooser.
            TempDir scratch;
            scratch.write("config.ini", cut);
            scratch.write("config.ini.previous", lastSave);
            IniFile recovered;
            recoverSettingsFile(scratch / "config.ini", recovered, Context::configurationRules(), std::time(nullptr));
            ASSERT_EQ(layoutAndSensors(recovered), expected);
        }
        app.write("data/config.ini", cut);

        NullDevice null;
        std::unique_ptr<AppContext> context =
            std::make_unique<AppContext>(null.device, (app / "cockpit").c_str(), true);
        const IniFile written(path);
        EXPECT_EQ(layoutAndSensors(written), expected);
        EXPECT_EQ(Context::configurationDamage(written), "");

        // The replay is the sensor, on the same pages as before the cut.
        ISensor* sensor = context->sensorManager->getDefaultSensor(ISensorData::POSITION);
        EXPECT_NE(dynamic_cast<LogFileSensor*>(sensor), nullptr);
        EXPECT_EQ(context->panelManager->getPanels().size(), panelCount);
        EXPECT_EQ(context->panelManager->getCurrentPage(), 3);
        EXPECT_NE(mapOnCurrentPage(context->panelManager), nullptr);

        // The replay opens its box in the first frame; the notice stays over it, with the input.
        runFrame(context.get(), -1);
        const std::vector<CMBox*> notices = shownBoxesWhere(null.root(), saysDamaged);
        const std::vector<CMBox*> replay = shownBoxesWhere(null.root(), saysLogfileInUse);
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(replay.size(), 1u);
        EXPECT_EQ(topShown(null.root()), notices[0]);
        EXPECT_TRUE(isInside(null.env()->getFocus(), notices[0]));
        const std::string log = TempDir::read(app / ".Vantora/Logs/log.txt");
        EXPECT_NE(log.find("Taken from its last whole copy " + path + ".previous: "), std::string::npos) << log;
        context.reset();
    }
}

// The demo run started once whole (which keeps its configuration as the last whole copy), then
// again with data/config.ini cut at half (and the general settings given put before it), on the
// null device. Keys and taps go through the device as the pilot's do, each followed by a frame.
class CutInHalf : public testing::Test {
protected:
    void SetUp() override {
        NullDevice whole;
        ASSERT_NE(startDemoRun(whole.device, app), nullptr);
    }
    void TearDown() override { context.reset(); }

    void startCut(const std::string& generalSettings = "") {
        const std::string lastSave = TempDir::read(app / "data/config.ini.previous");
        ASSERT_FALSE(lastSave.empty());
        app.write("data/config.ini", generalSettings + lastSave.substr(0, lastSave.size() / 2));
        context = std::make_unique<AppContext>(null.device, (app / "cockpit").c_str(), true);
    }
    // The cut start and its first frame, which opens the replay's box under the notice.
    void startCutAndFirstFrame() {
        startCut();
        runFrame(context.get(), -1);
        ASSERT_EQ(shownBoxesWhere(null.root(), saysDamaged).size(), 1u);
        ASSERT_EQ(shownBoxesWhere(null.root(), saysLogfileInUse).size(), 1u);
    }

    void press(irr::EKEY_CODE key) {
        postKeystroke(null.device, key);
        runFrame(context.get(), -1);
    }
    void tap(irr::gui::IGUIElement* element) {
        ASSERT_NE(element, nullptr);
        postClick(null.device, element->getAbsolutePosition().getCenter());
        runFrame(context.get(), -1);
    }
    bool keyboardIn(const std::vector<CMBox*>& boxes) {
        return boxes.size() == 1 && isInside(null.env()->getFocus(), boxes[0]);
    }

    TempDir app;
    NullDevice null;
    std::unique_ptr<AppContext> context;
};

// Return answers the notice, then the replay's box, as the OK buttons do; the keyboard then
// belongs to the page again, and the bar's keys change it.
TEST_F(CutInHalf, ReturnAnswersTheNoticeThenTheReplaysBoxAndTheKeysReachThePage) {
    ASSERT_NO_FATAL_FAILURE(startCutAndFirstFrame());
    press(irr::KEY_RETURN);
    EXPECT_TRUE(shownBoxesWhere(null.root(), saysDamaged).empty());
    EXPECT_TRUE(keyboardIn(shownBoxesWhere(null.root(), saysLogfileInUse))) << "the box beneath takes the keyboard";
    press(irr::KEY_RETURN);
    EXPECT_TRUE(shownBoxesWhere(null.root(), saysLogfileInUse).empty());
    EXPECT_EQ(null.env()->getFocus(), nullptr) << "no element left holds the keyboard";
    PanelManager* panels = context->panelManager;
    const int map = panels->getCurrentPage();
    press(irr::KEY_F8);
    EXPECT_EQ(panels->getCurrentPage(), map + 1);
    press(irr::KEY_F7);
    EXPECT_EQ(panels->getCurrentPage(), map);
}

// The notice answered with Return once took its hidden window button for the answer: the window
// went and its box stayed, drawn from freed memory at the next frame and covering the bar's keys.
// The pilot's next keys and taps, each with its frame, run on (the sanitizers watch).
TEST_F(CutInHalf, KeysAndTapsAfterTheNoticeAnsweredWithReturnRunOn) {
    ASSERT_NO_FATAL_FAILURE(startCutAndFirstFrame());
    press(irr::KEY_RETURN);
    auto* menu = dynamic_cast<Menu*>(context->panelManager->getMenu());
    ASSERT_NE(menu, nullptr);
    for (int i = 0; i < 7; ++i) {
        press(irr::KEY_F7);
        press(irr::KEY_F8);
    }
    for (int i = 0; i < 3; ++i) tap(menu->getBar().nextPage);
    // The replay's box was never answered: it still waits, over the page it was opened on.
    EXPECT_TRUE(keyboardIn(shownBoxesWhere(null.root(), saysLogfileInUse)));
    EXPECT_EQ(context->panelManager->getCurrentPage(), 3);
    EXPECT_TRUE(shownBoxesWhere(null.root(), saysDamaged).empty());
}

// A tap beside the boxes, on the bar's next-page preview they cover, leaves the keyboard with
// them: Return answers the notice, then the replay's box, and the bar's keys then reach the page.
// The tap once left the keyboard on the box's window, where Return answered nothing.
TEST_F(CutInHalf, ATapBesideTheBoxesLeavesTheKeyboardWithThem) {
    ASSERT_NO_FATAL_FAILURE(startCutAndFirstFrame());
    auto* menu = dynamic_cast<Menu*>(context->panelManager->getMenu());
    ASSERT_NE(menu, nullptr);
    tap(menu->getBar().nextPage);
    press(irr::KEY_RETURN);
    EXPECT_TRUE(shownBoxesWhere(null.root(), saysDamaged).empty());
    tap(menu->getBar().nextPage);
    EXPECT_TRUE(keyboardIn(shownBoxesWhere(null.root(), saysLogfileInUse)));
    press(irr::KEY_RETURN);
    EXPECT_TRUE(shownBoxesWhere(null.root(), saysLogfileInUse).empty());
    PanelManager* panels = context->panelManager;
    const int page = panels->getCurrentPage();
    press(irr::KEY_F8);
    EXPECT_EQ(panels->getCurrentPage(), page + 1);
}

// A first start with a server set: start opens the login window, whose loop runs the replay
// (its box) and asks a server that refuses. The notice stays over both, with the keyboard.
TEST_F(CutInHalf, TheNoticeLiesOverTheLoginWindowThatStartOpens) {
    // A loopback port bound but not listening: every connection to it is refused.
    const int refusing = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(refusing, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    ::getsockname(refusing, reinterpret_cast<sockaddr*>(&address), &length);
    ASSERT_NO_FATAL_FAILURE(
        startCut("serverRpcAddress = https://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/rpc\n"));
    UpdateManager* updates = context->updateManager;
    ASSERT_TRUE(updates->isServerConfigured());
    bool seen = false;
    const auto until = std::chrono::steady_clock::now() + waitlimits::kStart;
    updates->windowLoopHook = [&] {
        if (!seen && std::chrono::steady_clock::now() < until) {
            const std::vector<CMBox*> notices = shownBoxesWhere(null.root(), saysDamaged);
            if (shownBoxesWhere(null.root(), saysLogfileInUse).empty() || notices.size() != 1) return;
            seen = true;
            EXPECT_TRUE(updates->getLoginWindow()->isVisible());
            EXPECT_EQ(topShown(null.root()), notices[0]);
            EXPECT_TRUE(isInside(null.env()->getFocus(), notices[0]));
        }
        irr::SEvent close{};
        close.EventType = irr::EET_GUI_EVENT;
        close.GUIEvent.EventType = irr::gui::EGET_BUTTON_CLICKED;
        close.GUIEvent.Caller = updates->getUpdateGUI()->getElement("Close");
        context->eventReceiver->OnEvent(close);
    };
    // As the program's start does after building its managers.
    updates->checkInstalled();
    updates->windowLoopHook = nullptr;
    EXPECT_TRUE(seen) << "the login window's loop showed the replay's box";
    ::close(refusing);
}

}  // namespace cut_configuration_test
