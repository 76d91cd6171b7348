// The GNSS source-choice screen on the null device, driven by queued GUI events, with a fake
// device service: the internal choice, an external device passing and failing its check, the
// search without Bluetooth, and a screen change that abandons the screen.
#include "fusion/SourceChoiceScreen.h"

#include <gtest/gtest.h>
#include <irrlicht.h>
#include <sys/stat.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FolderContext.h"
#include "GuiTreeSearch.h"
#include "TempDir.h"
#include "common/IniFile.h"
#include "common/timing.h"
#include "core/EventReceiver.h"
#include "core/IExternalDevices.h"
#include "fusion/InternalSensorFusion.h"

namespace sourcechoice_test {

// The devices of the screen: what the test lets the connection check answer, and what it was asked.
class FakeChoice : public IExternalDeviceChoice {
public:
    explicit FakeChoice(irr::gui::IGUIListBox* list) : list(list) {}
    // Adds a row only when the file already names a device, and selects it, so a test that starts
    // from a stored device has a current entry. The row text is fixed and does not carry the
    // stored name.
    void initFromExtConfig(IniFile& file) override {
        if (!file.get("", "btDevice").empty()) {
            list->addItem(L"stored");
            list->setSelected(0);
        }
    }
    void storeExtConfig(IniFile& file) override { file.set("", "btDevice", "checked unit"); }
    void runDiscovery() override { ++*discoveries; }
    bool runConnectionCheck(std::string& name, std::string& address) override {
        ++*checks;
        if (!*passes) return false;
        name = "checked unit";
        address = "CC:DD";
        return true;
    }
    irr::gui::IGUIListBox* list;
    // These three pointers lead to members of FakeDevices, so the tests can read the counts and
    // change the answer without holding this object. runDiscovery and runConnectionCheck
    // dereference them, so createChoice must set them before it hands the object out.
    int* discoveries = nullptr;
    int* checks = nullptr;
    bool* passes = nullptr;
};

class FakeDevices : public IExternalDevices {
public:
    IRawSource* createExternalSource(bool, const std::string&, const std::string&, ThreadInfo*, int, int,
                                     int) override {
        return nullptr;
    }
    std::unique_ptr<IExternalDeviceChoice> createChoice(Context*, irr::gui::IGUIListBox* list) override {
        auto choice = std::make_unique<FakeChoice>(list);
        choice->discoveries = &discoveries;
        choice->checks = &checks;
        choice->passes = &passes;
        // The hook runs while the screen is still being set up. Tests look up buttons by text from
        // inside it, so they depend on the screen having created those buttons before it asks for
        // the choice.
        if (onScreen) onScreen(list);
        return choice;
    }
    int discoveries = 0, checks = 0;
    bool passes = true;
    std::function<void(irr::gui::IGUIListBox*)> onScreen;
};

// Member order matters: context and receiver are built from the device and the folder, so those
// two come first, and reverse destruction lets them outlive both users.
struct Screen : ::testing::Test {
    ManualClock clock{50000000};
    ScopedClock scoped{clock};
    TempDir dir;
    std::unique_ptr<irr::IrrlichtDevice, void (*)(irr::IrrlichtDevice*)> device{
        irr::createDevice(irr::video::EDT_NULL, irr::core::dimension2du(800, 480)),
        [](irr::IrrlichtDevice* d) { d->drop(); }};
    FolderContext context{device.get(), dir.path()};
    EventReceiver receiver{device.get(), dir.path(), 64};
    // SetUp passes ownership to the context; this pointer stays behind so that tests can set
    // answers and read counts.
    FakeDevices* devices = new FakeDevices();
    std::string file = dir.path() + "/data/extSensorConfig.ini";

    void SetUp() override {
        ASSERT_EQ(::mkdir((dir.path() + "/data").c_str(), 0700), 0);
        context.eventReceiver = &receiver;
        context.externalDevices.reset(devices);
    }
    // The receiver is declared after the context and so destroyed before it; clearing the pointer
    // here keeps the context from holding a dangling one.
    void TearDown() override { context.eventReceiver = nullptr; }

    // Returns the first element in the whole GUI tree with exactly this text, or null. Visibility
    // is not checked, so hidden elements are found too.
    irr::gui::IGUIElement* find(const wchar_t* text) {
        std::vector<irr::gui::IGUIElement*> all;
        collect(device->getGUIEnvironment()->getRootGUIElement(), all);
        for (irr::gui::IGUIElement* e : all) {
            if (e->getText() != nullptr && std::wstring(e->getText()) == text) return e;
        }
        return nullptr;
    }
    // Puts the event straight into the receiver's queue, so it has no effect until the screen's
    // loop takes it out.
    void queue(irr::gui::IGUIElement* caller, irr::gui::EGUI_EVENT_TYPE type) {
        irr::SEvent event;
        event.EventType = irr::EET_GUI_EVENT;
        event.GUIEvent.Caller = caller;
        event.GUIEvent.Element = nullptr;
        event.GUIEvent.EventType = type;
        receiver.getEventQueue().push_back(event);
    }
    void click(const wchar_t* button) {
        irr::gui::IGUIElement* e = find(button);
        ASSERT_NE(e, nullptr);
        queue(e, irr::gui::EGET_BUTTON_CLICKED);
    }
    // setChecked changes the state without raising an event, so the event a real click would send
    // is queued by hand.
    void check(const wchar_t* box) {
        irr::gui::IGUIElement* e = find(box);
        ASSERT_NE(e, nullptr);
        static_cast<irr::gui::IGUICheckBox*>(e)->setChecked(true);
        queue(e, irr::gui::EGET_CHECKBOX_CHANGED);
    }
};

TEST_F(Screen, InternalGnssIsStoredAsModeZero) {
    devices->onScreen = [&](irr::gui::IGUIListBox*) { click(L"Ok"); };
    SourceChoice choice;
    // Starts as true so that the false expected below must have been written by the screen.
    choice.externalEnabled = true;
    ASSERT_TRUE(runSourceChoiceScreen(&context, nullptr, choice));
    EXPECT_FALSE(choice.externalEnabled);
    EXPECT_EQ(devices->checks, 0);
    EXPECT_EQ(IniFile(file).get("", "mode"), "0");
    // The screen is gone.
    EXPECT_EQ(find(L"Ok"), nullptr);
}

TEST_F(Screen, AnExternalDeviceIsTakenOnlyWhenItsCheckPasses) {
    {
        IniFile stored;
        stored.set("", "mode", "1");
        stored.set("", "btDevice", "old unit");
        ASSERT_TRUE(stored.save(file));
    }
    devices->passes = false;
    // All three events are queued before the screen handles the first, so they act in this order:
    // external source, search, then OK with a check that answers false.
    devices->onScreen = [&](irr::gui::IGUIListBox* list) {
        check(L"External gps (via bluetooth)");
        click(L"Start Discovery");
        click(L"Ok");  // its check fails: the screen stays
    };
    // Between passes, once the check has failed: the device answers now, and the pilot presses OK
    // again.
    context.onFrameWork = [&] {
        // True on one pass only, because passes flips at once. The first OK makes checks 1 and
        // fails, this queues the second OK, and that one makes checks 2 and closes the screen.
        if (devices->checks == 1 && !devices->passes) {
            devices->passes = true;
            click(L"Ok");
        }
    };
    SourceChoice choice;
    ASSERT_TRUE(runSourceChoiceScreen(&context, nullptr, choice));
    EXPECT_EQ(devices->discoveries, 1);
    EXPECT_EQ(devices->checks, 2);
    EXPECT_TRUE(choice.externalEnabled);
    EXPECT_TRUE(choice.deviceKnown);
    EXPECT_EQ(choice.deviceName, "checked unit");
    EXPECT_EQ(choice.deviceAddress, "CC:DD");
    const IniFile stored(file);
    EXPECT_EQ(stored.get("", "mode"), "1");
    EXPECT_EQ(stored.get("", "btDevice"), "checked unit");
}

TEST_F(Screen, WithoutTheSensorLinksTheSearchSaysThereIsNoBluetooth) {
    context.externalDevices.reset();
    // The reset above destroyed the fake, so the pointer must not be used any more.
    devices = nullptr;
    bool searched = false;
    context.onFrameWork = [&] {
        // The first pass only queues the search and returns, giving the screen a chance to handle
        // it before the next pass looks for the message.
        if (!searched) {
            searched = true;
            click(L"Start Discovery");
            return;
        }
        EXPECT_EQ(boxesSaying(device->getGUIEnvironment()->getRootGUIElement(),
                              L"Error: Bluetooth® not available or switched off.")
                      .size(),
                  1u);
        click(L"Ok");
    };
    SourceChoice choice;
    ASSERT_TRUE(runSourceChoiceScreen(&context, nullptr, choice));
    EXPECT_FALSE(choice.externalEnabled);
}

TEST_F(Screen, AScreenChangeAbandonsTheScreenAndTheEngineShowsItAgain) {
    {
        IniFile stored;
        stored.set("", "mode", "0");
        ASSERT_TRUE(stored.save(file));
    }
    context.frameWorkAnswer = 2;
    InternalSensorFusion engine(&context, nullptr, nullptr, dir.path() + "/calibration.ini", FusionSettings(), true,
                                false, nullptr);
    std::string message;
    int duration = 0;
    bool warning = false;
    EXPECT_FALSE(engine.Update(message, duration, warning));
    EXPECT_EQ(find(L"Ok"), nullptr);
    EXPECT_EQ(IniFile(file).get("", "mode"), "0");
    // Not started: the next call shows the screen again.
    context.frameWorkAnswer = 0;
    bool shown = false;
    // Setting the flag from the hook proves that the second Update built a new screen, since the
    // hook runs only when a choice is created.
    devices->onScreen = [&](irr::gui::IGUIListBox*) {
        shown = true;
        context.frameWorkAnswer = 2;  // abandon again, so no thread starts here
    };
    EXPECT_FALSE(engine.Update(message, duration, warning));
    EXPECT_TRUE(shown);
}

}  // namespace sourcechoice_test
