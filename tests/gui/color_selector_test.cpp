// The colour picker on the null device: its geometry, what select() shows, typing into the
// number fields and moving the sliders (through the engine's own controls and events), Ok and
// Cancel, the focus guard, and the clean-up.
#include <IGUIButton.h>
#include <IGUIEditBox.h>
#include <IGUIScrollBar.h>
#include <IGUIStaticText.h>
#include <IGUIWindow.h>
#include <gtest/gtest.h>

#include <cwchar>
#include <memory>
#include <string>

#include "gui/ColorSelector.h"
#include "gui/Drawer2D.h"
#include "EngineInput.h"
#include "FakeAppContext.h"
#include "GLTestWindow.h"

using namespace irr;

namespace {

// Hands every event the environment passes to the application on to the picker, as an owner
// does.
struct Forwarder : IEventReceiver {
    // Stays null until the picker exists and is set back to null before it is destroyed, so an
    // event posted outside that span is ignored.
    ColorSelector* selector = nullptr;
    // Returning false leaves the event unconsumed, so the engine goes on to deliver raw mouse and
    // key events to the GUI controls. Returning true would stop the clicks and keystrokes the
    // tests post before they reached a button or edit box.
    bool OnEvent(const SEvent& event) override {
        if (selector) selector->processEvent(event);
        return false;
    }
};

// A 1280 x 720 screen and buttons of 100 x 40: the window is 600 x 320 at (340, 200).
struct PickerFixture {
    // Hooks up the event path the tests rely on: device or GUI environment to forwarder to picker.
    // The receiver is installed first, and the forwarder learns of the picker only after its
    // constructor has finished, so processEvent is not called on a half-built object.
    explicit PickerFixture(bool modal = true, core::dimension2d<u32> screen = {1280, 720})
        : device(screen), context(device.device) {
        device.device->setEventReceiver(&forwarder);
        picker = std::make_unique<ColorSelector>(&context, nullptr, video::SColor(0xFFFFFFFF), modal);
        forwarder.selector = picker.get();
    }
    // Cuts the event path before the members go away. Without this, an event raised during
    // teardown could reach a picker or forwarder that has already been destroyed.
    ~PickerFixture() {
        forwarder.selector = nullptr;
        device.device->setEventReceiver(nullptr);
    }
    std::wstring text(unsigned int channel) const { return picker->getNumberField(channel)->getText(); }
    s32 slider(unsigned int channel) const { return picker->getSlider(channel)->getPos(); }
    // Replaces the field's text by typing, one key at a time, into the focused field.
    void type(unsigned int channel, const std::wstring& keys) {
        gui::IGUIEditBox* field = picker->getNumberField(channel);
        // Emptied first so the new characters do not append to what the previous case left behind.
        // The keys that follow go to whichever element holds the focus, so the focus has to be set
        // before the loop.
        field->setText(L"");
        device.env()->setFocus(field);
        for (wchar_t c : keys) {
            SEvent key{};
            key.EventType = EET_KEY_INPUT_EVENT;
            key.KeyInput.Char = c;
            key.KeyInput.Key = KEY_KEY_A;  // any printable key code; the character is what counts
            key.KeyInput.PressedDown = true;
            device.device->postEventFromUser(key);
        }
    }
    // Sets the slider as a drag would and lets it report the change.
    void slide(unsigned int channel, s32 pos) {
        gui::IGUIScrollBar* bar = picker->getSlider(channel);
        // setPos moves the bar without telling anyone, so the change event has to be built by
        // hand. Sent to the parent, it climbs the element tree to the environment, which passes it
        // to the forwarder and so to processEvent.
        bar->setPos(pos);
        SEvent changed{};
        changed.EventType = EET_GUI_EVENT;
        changed.GUIEvent.Caller = bar;
        changed.GUIEvent.EventType = gui::EGET_SCROLL_BAR_CHANGED;
        bar->getParent()->OnEvent(changed);  // the way the scroll bar itself sends it
    }
    // Uses the absolute rectangle because mouse events carry screen coordinates. The element must
    // be visible at its centre, or the click lands on something else.
    void click(gui::IGUIElement* element) { postClick(device.device, element->getAbsolutePosition().getCenter()); }

    // The declaration order matters: members are destroyed in reverse, so the picker goes first,
    // while the context and device it was built on are still alive.
    NullDevice device;
    FakeAppContext context;
    Forwarder forwarder;
    std::unique_ptr<ColorSelector> picker;
};

// Pins the layout in pixels. The window is centred: (1280 - 600) / 2 = 340 and (720 - 320) / 2 =
// 200. Control rectangles are relative to their parent, whereas the window and swatch are checked
// in screen coordinates.
TEST(ColorSelector, WindowAndControlGeometry) {
    PickerFixture f;
    ASSERT_NE(f.device.device, nullptr);
    gui::IGUIWindow* window = f.picker->getWindow();
    EXPECT_FALSE(f.picker->isVisible());
    f.picker->select(true);
    EXPECT_EQ(window->getAbsolutePosition(), core::rect<s32>(340, 200, 940, 520));
    // f = 600, g = 320, v = 280; rows 10-50, 70-110, 130-170, 190-230.
    struct Row {
        // Channels are numbered red, green, blue, alpha, which differs from the SColor
        // constructor, where alpha comes first.
        unsigned int channel;
        s32 top, bottom;
        const wchar_t* label;
    } rows[] = {{0, 10, 50, L"R: "}, {1, 70, 110, L"G: "}, {2, 130, 170, L"B: "}, {3, 190, 230, L"A: "}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.channel);
        EXPECT_EQ(f.picker->getLabel(r.channel)->getRelativePosition(), core::rect<s32>(200, r.top, 250, r.bottom));
        EXPECT_EQ(std::wstring(f.picker->getLabel(r.channel)->getText()), r.label);
        EXPECT_EQ(f.picker->getNumberField(r.channel)->getRelativePosition(),
                  core::rect<s32>(250, r.top, 300, r.bottom));
        // Label, field and slider share their edges at x = 250 and x = 300, so a change to one
        // width moves its neighbour. Rows are 40 high and start 60 apart.
        EXPECT_EQ(f.picker->getSlider(r.channel)->getRelativePosition(), core::rect<s32>(300, r.top, 550, r.bottom));
        // With a maximum of 255, a slider position is the channel value itself and needs no
        // scaling.
        EXPECT_EQ(f.picker->getSlider(r.channel)->getMax(), 255);
    }
    EXPECT_EQ(f.picker->getOkButton()->getRelativePosition(), core::rect<s32>(360, 250, 480, 290));
    EXPECT_EQ(f.picker->getCancelButton()->getRelativePosition(), core::rect<s32>(120, 250, 240, 290));
    EXPECT_EQ(std::wstring(f.picker->getOkButton()->getText()), L"Ok");
    EXPECT_EQ(std::wstring(f.picker->getCancelButton()->getText()), L"Cancel");
    // The square in the column left of the labels, beside the red, green and blue rows.
    EXPECT_EQ(f.picker->getSwatchRect(), core::rect<s32>(440, 265, 490, 315));
}

// The 600 pixels used on a wide screen do not fit into 500, so the window runs from edge to edge.
// The height stays 320 and is still centred, from 200 to 520.
TEST(ColorSelector, NarrowScreenGivesTheFullWidth) {
    PickerFixture f(true, {500, 720});
    ASSERT_NE(f.device.device, nullptr);
    f.picker->select(true);
    EXPECT_EQ(f.picker->getWindow()->getAbsolutePosition(), core::rect<s32>(0, 200, 500, 520));
}

TEST(ColorSelector, SelectShowsTheChannelsAndHidesAlphaForOpaqueColours) {
    PickerFixture f;
    ASSERT_NE(f.device.device, nullptr);
    // Alpha is the first argument, so 128 shows up in channel 3 and 255 in channel 0.
    f.picker->setColor(video::SColor(128, 255, 0, 0));
    f.picker->select(true);
    EXPECT_TRUE(f.picker->isVisible());
    EXPECT_EQ(f.text(0), L"255");
    EXPECT_EQ(f.text(1), L"0");
    EXPECT_EQ(f.text(2), L"0");
    EXPECT_EQ(f.text(3), L"128");
    EXPECT_EQ(f.slider(0), 255);
    EXPECT_EQ(f.slider(3), 128);
    EXPECT_TRUE(f.picker->getSlider(3)->isVisible());
    EXPECT_EQ(f.device.env()->getFocus(), f.picker->getWindow());

    f.click(f.picker->getOkButton());
    EXPECT_FALSE(f.picker->isVisible());
    EXPECT_TRUE(f.picker->lastSuccess());

    // The argument decides whether alpha can be edited. The colour still carries alpha 128 from
    // the first round, and passing false must turn it into 255 by the time it is read after Ok,
    // with red, green and blue unchanged.
    f.picker->select(false);
    EXPECT_FALSE(f.picker->getLabel(3)->isVisible());
    EXPECT_FALSE(f.picker->getNumberField(3)->isVisible());
    EXPECT_FALSE(f.picker->getSlider(3)->isVisible());
    EXPECT_FALSE(f.picker->lastSuccess()) << "reset by select";
    f.click(f.picker->getOkButton());
    EXPECT_TRUE(f.picker->lastSuccess());
    EXPECT_EQ(f.picker->getColor(), video::SColor(255, 255, 0, 0));
}

// Covers how typed text becomes a channel value: leading blanks are skipped, reading stops at the
// first character that is not a digit, text without a number counts as 0, and the result is
// clamped to 0-255. The eleven-digit case exceeds 32 bits and must still end at 255 instead of
// wrapping round.
TEST(ColorSelector, TypedNumbersSetSliderAndChannel) {
    struct Case {
        const wchar_t* typed;
        s32 value;
    } cases[] = {
        {L"300", 255}, {L"abc", 0}, {L" 42x", 42}, {L"17", 17}, {L"-5", 0}, {L"99999999999", 255}, {L"007", 7},
    };
    PickerFixture f;
    ASSERT_NE(f.device.device, nullptr);
    f.picker->setColor(video::SColor(255, 1, 2, 3));
    f.picker->select(true);
    for (const Case& c : cases) {
        // Narrows the wide text character by character, which works because the cases hold only
        // ASCII.
        SCOPED_TRACE(std::string(c.typed, c.typed + std::wcslen(c.typed)));
        // No Enter key is sent, so slider and colour must follow from the character keys alone.
        // The field itself is not rewritten: after "300" it still reads "300" while the slider
        // stands at 255.
        f.type(0, c.typed);
        EXPECT_EQ(f.text(0), c.typed) << "the text stays as typed";
        EXPECT_EQ(f.slider(0), c.value);
        EXPECT_EQ(static_cast<s32>(f.picker->getColor().getRed()), c.value);
        EXPECT_EQ(f.picker->getColor().getGreen(), 2u) << "other channels untouched";
    }
    f.type(3, L"64");
    EXPECT_EQ(f.picker->getColor().getAlpha(), 64u);
}

TEST(ColorSelector, SlidersWriteTheirNumber) {
    PickerFixture f;
    ASSERT_NE(f.device.device, nullptr);
    f.picker->setColor(video::SColor(255, 10, 20, 30));
    f.picker->select(true);
    struct Case {
        unsigned int channel;
        s32 pos;
        // The expected colour builds on the rows before it, since the picker is not reset between
        // them. Green goes from 20 to 17 first, then blue to 255, red to 0 and alpha to 100, so
        // reordering the rows means recomputing these values.
        video::SColor after;
    } cases[] = {
        {1, 17, video::SColor(255, 10, 17, 30)},
        {2, 255, video::SColor(255, 10, 17, 255)},
        {0, 0, video::SColor(255, 0, 17, 255)},
        {3, 100, video::SColor(100, 0, 17, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        f.slide(c.channel, c.pos);
        EXPECT_EQ(f.text(c.channel), std::to_wstring(c.pos));
        EXPECT_EQ(f.picker->getColor(), c.after);
    }
}

// Cancel does not restore the old colour: green was 20, is moved to 99 and stays 99. A caller
// therefore has to look at lastSuccess before using getColor.
TEST(ColorSelector, CancelClosesWithoutSuccessButKeepsTheEditedValue) {
    PickerFixture f;
    ASSERT_NE(f.device.device, nullptr);
    f.picker->setColor(video::SColor(255, 10, 20, 30));
    f.picker->select(true);
    f.slide(1, 99);
    f.click(f.picker->getCancelButton());
    EXPECT_FALSE(f.picker->isVisible());
    EXPECT_FALSE(f.picker->lastSuccess());
    EXPECT_EQ(f.picker->getColor().getGreen(), 99u);

    // Events from elsewhere change nothing.
    gui::IGUIButton* other = f.device.env()->addButton(core::rect<s32>(0, 0, 50, 50));
    f.picker->select(true);
    // The click lands at (25, 25), well outside the window, and must neither close the picker nor
    // count as one of its own buttons.
    f.click(other);
    EXPECT_TRUE(f.picker->isVisible());
}

TEST(ColorSelector, RenderTakesTheFocusBackIntoTheWindow) {
    PickerFixture f(false);
    ASSERT_NE(f.device.device, nullptr);
    gui::IGUIEditBox* outside = f.device.env()->addEditBox(L"", core::rect<s32>(0, 0, 100, 30));
    f.picker->select(true);
    f.device.env()->setFocus(outside);
    // Confirms that the focus really left the window; otherwise the check after render would pass
    // without render having done anything.
    ASSERT_EQ(f.device.env()->getFocus(), outside);
    f.picker->render();
    EXPECT_EQ(f.device.env()->getFocus(), f.picker->getWindow());

    f.device.env()->setFocus(f.picker->getNumberField(2));
    f.picker->render();
    EXPECT_EQ(f.device.env()->getFocus(), f.picker->getNumberField(2)) << "controls inside may keep it";

    // Leaves no element focused at all, which render has to treat like a focus outside the window.
    f.device.env()->removeFocus(f.picker->getNumberField(2));
    f.picker->render();
    EXPECT_EQ(f.device.env()->getFocus(), f.picker->getWindow()) << "nothing focused";

    // A closed picker leaves the focus alone.
    f.picker->processEvent([&] {
        SEvent e{};
        e.EventType = EET_GUI_EVENT;
        e.GUIEvent.Caller = f.picker->getCancelButton();
        e.GUIEvent.EventType = gui::EGET_BUTTON_CLICKED;
        return e;
    }());
    f.device.env()->setFocus(outside);
    f.picker->render();
    EXPECT_EQ(f.device.env()->getFocus(), outside);
}

TEST(ColorSelector, DestructionTakesTheWindowOutOfTheTree) {
    // Both modes must add exactly one child to the root and remove it again, whatever lies beneath
    // that child.
    for (bool modal : {true, false}) {
        SCOPED_TRACE(modal);
        NullDevice device;
        ASSERT_NE(device.device, nullptr);
        FakeAppContext context(device.device);
        const size_t before = device.root()->getChildren().size();
        {
            ColorSelector picker(&context, nullptr, video::SColor(0xFFFFFFFF), modal);
            EXPECT_EQ(device.root()->getChildren().size(), before + 1);
        }
        EXPECT_EQ(device.root()->getChildren().size(), before);
        // Also safe when the tree was cleared first.
        ColorSelector picker(&context, nullptr, video::SColor(0xFFFFFFFF), modal);
        // Clears the tree while the picker still exists. Its destructor runs afterwards, at the
        // end of the loop body, and before those of the context and device.
        device.env()->clear();
    }
}

// --- on a real OpenGL window ---

TEST(ColorSelectorRendering, SwatchBlendsTheColourOverTheBackground) {
    GLTestWindow win({640, 400});
    if (!win.ok()) SKIP_OR_FAIL_IN_CI() << GLTestWindow::skipReason();
    video::IVideoDriver* driver = win.driver();
    // The flag affects only textures created later, so it has to be set before addTexture.
    driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, false);
    Drawer2D::initStaticVars();
    auto drawer = std::make_unique<Drawer2D>(win.device());
    // Supplies a real Drawer2D for the swatch. The context only borrows the pointer; the
    // unique_ptr outside owns the drawer.
    struct Context : FakeAppContext {
        Context(IrrlichtDevice* device, Drawer2D* drawerIn) : FakeAppContext(device), drawer(drawerIn) {}
        Drawer2D* getDrawer() override { return drawer; }
        Drawer2D* drawer;
    } context(win.device(), drawer.get());
    video::IImage* picture = driver->createImage(video::ECF_A8R8G8B8, core::dimension2d<u32>(16, 16));
    picture->fill(video::SColor(255, 255, 255, 255));
    video::ITexture* white = driver->addTexture("white", picture);
    // Releases the reference that createImage handed out. The texture belongs to the driver and is
    // not dropped here.
    picture->drop();

    ColorSelector picker(&context, white, video::SColor(128, 255, 0, 0), false);
    picker.select(true);
    const core::rect<s32> swatch = picker.getSwatchRect();
    const core::position2d<s32> middle = swatch.getCenter();
    // The frame is cleared to black, so any white mixed into the swatch can only come from the
    // texture. With alpha 128, green and blue become 255 * (255 - 128) / 255 = 127, while red
    // stays 255. The black pixel three to the left shows that the background ends at the swatch.
    ASSERT_TRUE(driver->beginScene(true, true, video::SColor(255, 0, 0, 0)));
    picker.render();
    // Half-transparent red over white.
    win.expectPixels({{"swatch middle", middle.X, middle.Y, video::SColor(255, 255, 127, 127)},
                      {"left of the swatch", swatch.UpperLeftCorner.X - 3, middle.Y, video::SColor(255, 0, 0, 0)}});
    // The pixels are read before this call because the back buffer's contents are undefined once
    // the buffers have been swapped.
    driver->endScene();

    picker.select(false);  // opaque: the background no longer shows
    ASSERT_TRUE(driver->beginScene(true, true, video::SColor(255, 0, 0, 0)));
    picker.render();
    win.expectPixels({{"opaque swatch", middle.X, middle.Y, video::SColor(255, 255, 0, 0)}});
    driver->endScene();
    // The drawer has to be gone before the static state is initialised again, which leaves a fresh
    // start for later tests in the same process.
    drawer.reset();
    Drawer2D::initStaticVars();
}

}  // namespace
