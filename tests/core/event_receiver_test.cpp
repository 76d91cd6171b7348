// The input event queue on the engine's null device: queue bound, sub-receivers, message
// overlay, the back key and the screenshot request; findGUIElement; screenshot file names.
#include <IGUIButton.h>
#include <IGUIEditBox.h>
#include <IGUIEnvironment.h>
#include <IGUIWindow.h>
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <memory>
#include <utility>
#include <vector>

#include "core/EventReceiver.h"
#include "common/IrrCompat.h"
#include "core/StandardDialogs.h"
#include "TempDir.h"

namespace {

// Irrlicht objects are reference counted and createDevice hands its caller one reference, so the
// owner gives it back with drop() rather than delete.
struct DeviceDeleter {
    void operator()(irr::IrrlichtDevice* d) const {
        if (d) d->drop();
    }
};
using DevicePtr = std::unique_ptr<irr::IrrlichtDevice, DeviceDeleter>;

// createDevice returns null on failure, so callers have to assert on the pointer before using it.
// EDT_NULL needs neither a window nor a graphics context.
DevicePtr nullDevice() {
    return DevicePtr(irr::createDevice(irr::video::EDT_NULL));
}

// Only the key code and the direction are set; a test that has to tell events apart by Char fills
// it in itself.
irr::SEvent keyEvent(irr::EKEY_CODE key, bool down) {
    irr::SEvent e{};
    e.EventType = irr::EET_KEY_INPUT_EVENT;
    e.KeyInput.Key = key;
    e.KeyInput.PressedDown = down;
    return e;
}

// ButtonStates is not set here, even for a press. A test of dragging has to add the button bit to
// the event it gets back.
irr::SEvent mouseEvent(int x, int y, irr::EMOUSE_INPUT_EVENT kind = irr::EMIE_LMOUSE_PRESSED_DOWN) {
    irr::SEvent e{};
    e.EventType = irr::EET_MOUSE_INPUT_EVENT;
    e.MouseInput.X = x;
    e.MouseInput.Y = y;
    e.MouseInput.Event = kind;
    return e;
}

// Records what it sees; takes the events it is told to.
class Recorder : public irr::IEventReceiver {
public:
    // The flag becomes the return value of OnEvent: true claims the event, false lets it travel
    // on. The event is stored before that answer, so refused events are recorded as well.
    explicit Recorder(bool take) : take(take) {}
    bool OnEvent(const irr::SEvent& event) override {
        seen.push_back(event);
        return take;
    }
    bool take;
    std::vector<irr::SEvent> seen;
};

// Empties the queue as it reads. It returns Char rather than Key, which lets a test number its
// events freely without needing a distinct key code for each.
std::vector<int> queuedKeys(EventReceiver& receiver) {
    std::vector<int> keys;
    while (receiver.isEventAvailable()) keys.push_back(receiver.popEvent().KeyInput.Char);
    return keys;
}

}  // namespace

class EventQueue : public testing::Test {
protected:
    void SetUp() override {
        device = nullDevice();
        ASSERT_TRUE(device);
        // The last argument is the queue capacity. The overflow test below counts on exactly 200.
        receiver = std::make_unique<EventReceiver>(device.get(), dir.path(), 200);
    }
    // The order of these members matters. Destruction runs backwards, so the receiver goes first,
    // while the device whose raw pointer it was given still exists; the folder goes last.
    TempDir dir;
    DevicePtr device;
    std::unique_ptr<EventReceiver> receiver;
};

TEST_F(EventQueue, FullQueueIsEmptiedBeforeTheNextEvent) {
    // Events 0 to 199 fill the queue. Event 200 finds it full, which empties it, and is then
    // stored itself, so 200 to 249 remain: 50 events.
    for (int i = 0; i < 250; ++i) {
        irr::SEvent e = keyEvent(irr::KEY_KEY_A, true);
        e.KeyInput.Char = static_cast<wchar_t>(i);
        receiver->OnEvent(e);
    }
    const std::vector<int> keys = queuedKeys(*receiver);
    ASSERT_EQ(keys.size(), 50u);
    EXPECT_EQ(keys.front(), 200);
    EXPECT_EQ(keys.back(), 249);

    // Exactly at capacity nothing is dropped yet; one more replaces all.
    for (int i = 0; i < 200; ++i) receiver->OnEvent(keyEvent(irr::KEY_KEY_B, true));
    EXPECT_EQ(receiver->getEventQueue().size(), 200u);
    receiver->OnEvent(keyEvent(irr::KEY_KEY_C, true));
    ASSERT_EQ(receiver->getEventQueue().size(), 1u);
    EXPECT_EQ(receiver->getEvent().KeyInput.Key, irr::KEY_KEY_C);
    EXPECT_TRUE(receiver->isEventAvailable());  // getEvent leaves it queued
}

TEST_F(EventQueue, EventsComeOutOldestFirstAndPassToTheGUI) {
    // False tells the engine that the event is not used up, so it goes on to the GUI although a
    // copy now sits in the queue.
    EXPECT_FALSE(receiver->OnEvent(keyEvent(irr::KEY_KEY_A, true)));
    EXPECT_FALSE(receiver->OnEvent(mouseEvent(5, 5)));
    ASSERT_TRUE(receiver->isEventAvailable());
    EXPECT_EQ(receiver->popEvent().EventType, irr::EET_KEY_INPUT_EVENT);
    EXPECT_EQ(receiver->popEvent().EventType, irr::EET_MOUSE_INPUT_EVENT);
    EXPECT_FALSE(receiver->isEventAvailable());
}

TEST_F(EventQueue, SubReceiversSeeEventsFirstAndATakenEventIsNotQueued) {
    // Sub-receivers are asked in the order they were added, and the first to return true ends the
    // round: the second takes the event, so the third is not asked.
    Recorder first(false), second(true), third(false);
    receiver->addSubEventReceiver(&first);
    receiver->addSubEventReceiver(&second);
    receiver->addSubEventReceiver(&third);
    EXPECT_TRUE(receiver->OnEvent(keyEvent(irr::KEY_KEY_A, true)));
    EXPECT_EQ(first.seen.size(), 1u);
    EXPECT_EQ(second.seen.size(), 1u);
    EXPECT_TRUE(third.seen.empty());
    EXPECT_FALSE(receiver->isEventAvailable());

    receiver->removeSubEventReceiver(&second);
    receiver->removeSubEventReceiver(&second);  // absent: nothing happens
    EXPECT_FALSE(receiver->OnEvent(keyEvent(irr::KEY_KEY_B, true)));
    // The one event seen by the third recorder is the B key; the A key was taken before its turn.
    EXPECT_EQ(third.seen.size(), 1u);
    EXPECT_TRUE(receiver->isEventAvailable());
}

TEST_F(EventQueue, KeyTableFollowsPressAndRelease) {
    receiver->OnEvent(keyEvent(irr::KEY_SHIFT, true));
    EXPECT_TRUE(receiver->isKeyDown(irr::KEY_SHIFT));
    receiver->OnEvent(keyEvent(irr::KEY_SHIFT, false));
    EXPECT_FALSE(receiver->isKeyDown(irr::KEY_SHIFT));
    // Codes past the table are queued but leave the table alone.
    EXPECT_FALSE(receiver->OnEvent(keyEvent(static_cast<irr::EKEY_CODE>(300), true)));
    // The press, the release and code 300 each left an entry; the key table and the queue are
    // filled independently.
    EXPECT_EQ(receiver->getEventQueue().size(), 3u);
}

TEST_F(EventQueue, JoystickEventsAreKeptAwayFromQueueAndSubReceivers) {
    Recorder recorder(false);
    receiver->addSubEventReceiver(&recorder);
    irr::SEvent e{};
    e.EventType = irr::EET_JOYSTICK_INPUT_EVENT;
    e.JoystickEvent.Joystick = 0;
    e.JoystickEvent.Axis[0] = 1000;
    // True means used up, although neither the queue nor a sub-receiver gets the event. Returning
    // false would pass it on.
    EXPECT_TRUE(receiver->OnEvent(e));
    EXPECT_FALSE(receiver->isEventAvailable());
    EXPECT_TRUE(recorder.seen.empty());
}

TEST_F(EventQueue, MessageOverlayTakesClicksInsideItsBoxEdgesIncluded) {
    irr::core::rect<int> box(10, 10, 100, 50);
    receiver->setMessageOverlayBox(&box);
    // Both corners of the box count as inside; x 101 is the first column beyond its right edge.
    EXPECT_TRUE(receiver->OnEvent(mouseEvent(100, 50)));
    EXPECT_TRUE(receiver->OnEvent(mouseEvent(10, 10)));
    EXPECT_FALSE(receiver->OnEvent(mouseEvent(101, 50)));
    EXPECT_FALSE(receiver->OnEvent(keyEvent(irr::KEY_KEY_A, true)));  // not a mouse event
    // A click taken by the overlay is queued all the same, unlike an event taken by a
    // sub-receiver. The return value only decides whether the GUI gets it.
    EXPECT_EQ(receiver->getEventQueue().size(), 4u);                  // all queued

    // The visible flag and the box are separate conditions. First the box is set but hidden, then
    // it is visible but missing, and in both states the click passes through.
    receiver->setMessageOverlayVisible(false);
    EXPECT_FALSE(receiver->OnEvent(mouseEvent(50, 30)));
    receiver->setMessageOverlayVisible(true);
    receiver->setMessageOverlayBox(nullptr);
    EXPECT_FALSE(receiver->OnEvent(mouseEvent(50, 30)));
}

// Whether a pointer event is the GUI's is judged as it comes, before the GUI handles it: the
// queue's copy keeps the verdict when the element is gone by the time the queue is drained.
TEST_F(EventQueue, APointerEventOverAShownElementIsQueuedAsTheGUIsAndStaysSo) {
    irr::gui::IGUIEnvironment* gui = device->getGUIEnvironment();
    irr::gui::IGUIWindow* window = gui->addWindow(irr::core::rect<irr::s32>(100, 100, 200, 160));
    irr::gui::IGUIButton* hidden = gui->addButton(irr::core::rect<irr::s32>(300, 100, 400, 160));
    hidden->setVisible(false);
    irr::core::rect<int> overlay(500, 100, 600, 160);
    receiver->setMessageOverlayBox(&overlay);
    struct Case {
        const char* where;
        irr::SEvent event;
        bool guis;
    };
    const Case cases[] = {
        {"press on the window, edge", mouseEvent(100, 160), true},
        {"release on the window", mouseEvent(150, 130, irr::EMIE_LMOUSE_LEFT_UP), true},
        {"move on the window", mouseEvent(150, 130, irr::EMIE_MOUSE_MOVED), true},
        {"press beside it", mouseEvent(201, 130), false},
        {"press on a hidden button", mouseEvent(350, 130), false},
        {"press on the message overlay, which the GUI never sees", mouseEvent(550, 130), false},
        {"a key", keyEvent(irr::KEY_KEY_A, true), false},
    };
    // The receiver is not installed on the device here, so the queue holds just these events, one
    // for each case and in the same order. The second loop pairs them up by that order.
    for (const Case& c : cases) receiver->OnEvent(c.event);
    // Removing the window before the queue is read means that a verdict worked out at pop time
    // would be false for the first three cases.
    window->remove();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        ASSERT_TRUE(receiver->isEventAvailable());
        const irr::SEvent queued = receiver->popEvent();
        // isTakenByGUI is given the event alone, so the verdict has to travel with the queued
        // copy.
        EXPECT_EQ(EventReceiver::isTakenByGUI(queued), c.guis);
        if (queued.EventType == irr::EET_MOUSE_INPUT_EVENT) {
            // Marking the event must leave its other contents readable: button state and position
            // are compared with what was sent.
            EXPECT_EQ(queued.MouseInput.isLeftPressed(), c.event.MouseInput.isLeftPressed());
            EXPECT_EQ(queued.MouseInput.X, c.event.MouseInput.X);
        }
    }
}

TEST_F(EventQueue, BackKeyClearsEditFocusFirstThenClicksTheVisibleBackButtonOnce) {
    irr::gui::IGUIEnvironment* gui = device->getGUIEnvironment();
    irr::gui::IGUIEditBox* edit = gui->addEditBox(L"", irr::core::rect<irr::s32>(0, 0, 100, 20));
    irr::gui::IGUIButton* button = gui->addButton(irr::core::rect<irr::s32>(0, 30, 100, 50));
    device->setEventReceiver(receiver.get());  // posted clicks come back through the receiver
    receiver->setBackButton(button);
    gui->setFocus(edit);
    // Setting the focus raised GUI events through the installed receiver. They are dropped so that
    // the counts below start from nothing.
    receiver->getEventQueue().clear();

    // Focus changes come back as GUI events; neither a click nor the key itself is queued.
    auto clicksAndKeys = [&] {
        // Each call drains the queue, so a pair counts only what arrived since the previous call.
        int clicks = 0, keys = 0;
        while (receiver->isEventAvailable()) {
            const irr::SEvent e = receiver->popEvent();
            if (e.EventType == irr::EET_KEY_INPUT_EVENT) ++keys;
            // The event's payload is a union: GUIEvent may be read only after the outer EventType
            // has been checked, hence the order of the conditions.
            if (e.EventType == irr::EET_GUI_EVENT && e.GUIEvent.EventType == irr::gui::EGET_BUTTON_CLICKED &&
                e.GUIEvent.Caller == button)
                ++clicks;
        }
        return std::make_pair(clicks, keys);
    };
    const irr::SEvent backUp = keyEvent(irrcompat::KEY_BROWSER_BACK, false);
    // The first release is spent on the focused edit box. The back button stays registered for the
    // next one.
    EXPECT_TRUE(receiver->OnEvent(backUp));
    EXPECT_EQ(gui->getFocus(), nullptr);
    EXPECT_EQ(receiver->getBackButton(), button);
    EXPECT_EQ(clicksAndKeys(), std::make_pair(0, 0));

    // With no edit box focused, the release turns into one click and the button is forgotten, so a
    // third release cannot click it again.
    EXPECT_TRUE(receiver->OnEvent(backUp));
    EXPECT_EQ(receiver->getBackButton(), nullptr);
    EXPECT_EQ(clicksAndKeys(), std::make_pair(1, 0));

    // No button any more: the key itself is queued.
    EXPECT_FALSE(receiver->OnEvent(backUp));
    EXPECT_EQ(clicksAndKeys(), std::make_pair(0, 1));
    // The receiver is destroyed before the device. Without this the device would keep a pointer to
    // a dead receiver while it shuts down.
    device->setEventReceiver(nullptr);
}

TEST_F(EventQueue, HiddenOrRemovedBackButtonIsDroppedWithoutAClick) {
    irr::gui::IGUIEnvironment* gui = device->getGUIEnvironment();
    irr::gui::IGUIWindow* window = gui->addWindow(irr::core::rect<irr::s32>(0, 0, 200, 200));
    irr::gui::IGUIButton* inHiddenWindow = gui->addButton(irr::core::rect<irr::s32>(0, 30, 100, 50), window);
    // Only the parent is hidden and the button's own flag is left alone, so the receiver has to
    // take the ancestors into account.
    window->setVisible(false);
    receiver->setBackButton(inHiddenWindow);
    EXPECT_FALSE(receiver->OnEvent(keyEvent(irrcompat::KEY_BROWSER_BACK, false)));
    EXPECT_EQ(receiver->getBackButton(), nullptr);
    ASSERT_EQ(receiver->getEventQueue().size(), 1u);
    EXPECT_EQ(receiver->popEvent().EventType, irr::EET_KEY_INPUT_EVENT);

    irr::gui::IGUIButton* removed = gui->addButton(irr::core::rect<irr::s32>(0, 30, 100, 50));
    // The extra reference keeps the button alive once remove() takes it out of the GUI tree, so
    // the pointer handed to the receiver is still valid. The drop() at the end gives it back.
    removed->grab();
    removed->remove();
    receiver->setBackButton(removed);
    EXPECT_FALSE(receiver->OnEvent(keyEvent(irrcompat::KEY_BROWSER_BACK, false)));
    EXPECT_EQ(receiver->getBackButton(), nullptr);
    EXPECT_EQ(receiver->popEvent().EventType, irr::EET_KEY_INPUT_EVENT);
    removed->drop();
}

TEST_F(EventQueue, InsertReleaseAsksForOneScreenshot) {
    receiver->OnEvent(keyEvent(irr::KEY_INSERT, true));
    EXPECT_FALSE(receiver->isScreenshotPending());
    // The request is made on release, so holding the key down asks for nothing.
    receiver->OnEvent(keyEvent(irr::KEY_INSERT, false));
    EXPECT_TRUE(receiver->isScreenshotPending());
    EXPECT_EQ(receiver->getEventQueue().size(), 2u);  // the key still reaches the queue
    // The null driver has no frame buffer: nothing is written, and the request is used up.
    EXPECT_EQ(receiver->takePendingScreenshot(), "");
    EXPECT_FALSE(receiver->isScreenshotPending());
    EXPECT_EQ(receiver->takePendingScreenshot(), "");
}

TEST(FindGUIElement, FindsRootAndDescendantsOnly) {
    DevicePtr device = nullDevice();
    ASSERT_TRUE(device);
    irr::gui::IGUIEnvironment* gui = device->getGUIEnvironment();
    irr::gui::IGUIElement* root = gui->getRootGUIElement();
    irr::gui::IGUIWindow* window = gui->addWindow(irr::core::rect<irr::s32>(0, 0, 200, 200));
    irr::gui::IGUIWindow* inner = gui->addWindow(irr::core::rect<irr::s32>(0, 0, 100, 100), false, nullptr, window);
    irr::gui::IGUIButton* deep = gui->addButton(irr::core::rect<irr::s32>(0, 0, 10, 10), inner);
    // No parent is given, so this button hangs directly under the root, beside the window.
    irr::gui::IGUIButton* sibling = gui->addButton(irr::core::rect<irr::s32>(0, 0, 10, 10));

    EXPECT_TRUE(findGUIElement(root, root));
    EXPECT_TRUE(findGUIElement(root, deep));
    EXPECT_TRUE(findGUIElement(window, deep));
    EXPECT_TRUE(findGUIElement(root, sibling));
    EXPECT_FALSE(findGUIElement(window, sibling));
    // The search only goes downwards: a button does not find the window that contains it.
    EXPECT_FALSE(findGUIElement(deep, inner));
    EXPECT_FALSE(findGUIElement(nullptr, deep));

    // grab() keeps the object alive after removal, so the lookup is made with a valid pointer that
    // is no longer in the tree.
    deep->grab();
    deep->remove();
    EXPECT_FALSE(findGUIElement(root, deep));
    deep->drop();
}

TEST(ScreenshotName, CountsEntriesAndSkipsTakenNames) {
    TempDir dir;
    // The first candidate is the number of entries plus one. Entries of any kind count: 1.png and
    // notes.txt make two, so 3.png comes next.
    EXPECT_EQ(nextFreeScreenshotName(dir.path()), "1.png");
    dir.write("1.png", "x");
    EXPECT_EQ(nextFreeScreenshotName(dir.path()), "2.png");
    dir.write("notes.txt", "x");
    EXPECT_EQ(nextFreeScreenshotName(dir.path() + "/"), "3.png");
    // A gap left by a deleted file would give a taken name by counting alone.
    dir.write("3.png", "x");
    dir.write("4.png", "x");
    std::remove((dir / "1.png").c_str());
    // notes.txt, 3.png and 4.png are left, so counting gives 4.png; that is taken and the number
    // moves on to 5.
    EXPECT_EQ(nextFreeScreenshotName(dir.path()), "5.png");
}

TEST(TouchFromMouse, LeftButtonActsAsFingerZero) {
    irrcompat::STouchInput touch;
    ASSERT_TRUE(irrcompat::touchFromMouse(mouseEvent(3, 4, irr::EMIE_LMOUSE_PRESSED_DOWN), &touch));
    EXPECT_EQ(touch.ID, 0);
    EXPECT_EQ(touch.X, 3);
    EXPECT_EQ(touch.Y, 4);
    EXPECT_EQ(touch.Event, irrcompat::ETIE_PRESSED_DOWN);
    irr::SEvent drag = mouseEvent(5, 6, irr::EMIE_MOUSE_MOVED);
    // A move is a touch only while the left button is held. The same move without this bit is
    // refused below.
    drag.MouseInput.ButtonStates = irr::EMBSM_LEFT;
    ASSERT_TRUE(irrcompat::touchFromMouse(drag, &touch));
    EXPECT_EQ(touch.Event, irrcompat::ETIE_MOVED);
    EXPECT_FALSE(irrcompat::touchFromMouse(mouseEvent(5, 6, irr::EMIE_MOUSE_MOVED), &touch));
    EXPECT_FALSE(irrcompat::touchFromMouse(mouseEvent(5, 6, irr::EMIE_RMOUSE_PRESSED_DOWN), &touch));
    EXPECT_FALSE(irrcompat::touchFromMouse(keyEvent(irr::KEY_KEY_A, true), &touch));
}
