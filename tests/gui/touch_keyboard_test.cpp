// The on-screen keyboard on the null device: where its keys lie for the program's layouts, the
// key events it posts to the device (auto-repeat, shift once, the replacement of a key pressed
// while the pointer is still held), and one frame of it in a real window. The frame is saved as
// touch_keyboard.png in the folder VANTORA_SCREENSHOT_DIR names, for a look.
#include <IGUIEditBox.h>
#include <IGUIEnvironment.h>
#include <ILogger.h>
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "gui/Drawer2D.h"
#include "EngineInput.h"
#include "FakeAppContext.h"
#include "gui/FlexibleFont.h"
#include "GLTestWindow.h"
#include "gui/InputSystem.h"
#include "gui/KeyInput.h"
#include "gui/KeyboardLayouts.h"
#include "TestFonts.h"
#include "gui/TouchKeyboard.h"
#include "common/timing.h"
#include "TestPaths.h"

using namespace irr;

namespace {

constexpr size_t fullLayout = 0, keypadLayout = 1;

// The context with the program's media folder, and the font and drawer a test gives it.
class KeyboardContext : public FakeAppContext {
public:
    explicit KeyboardContext(IrrlichtDevice* device) : FakeAppContext(device, testpaths::sourceDir()) {}
    Drawer2D* getDrawer() override { return drawer; }
    FlexibleFont* getFlexibleFont() override { return font; }
    void setSoftInputVisibility(bool visible) override { softInput.push_back(visible); }
    Drawer2D* drawer = nullptr;
    FlexibleFont* font = nullptr;
    std::vector<bool> softInput;
};

// The key events that reach the device, written compactly: the character (or "#code/char" for
// the others) and "+" for down, "-" for up. They go on to the GUI.
class KeyRecorder : public IEventReceiver {
public:
    bool OnEvent(const SEvent& event) override {
        if (event.EventType != EET_KEY_INPUT_EVENT) return false;
        const SEvent::SKeyInput& k = event.KeyInput;
        std::string text = k.Char >= 32 && k.Char < 127 ? std::string(1, static_cast<char>(k.Char))
                                                        : "#" + std::to_string(k.Key) + "/" + std::to_string(k.Char);
        keys.push_back(text + (k.PressedDown ? "+" : "-"));
        shifted.push_back(k.Shift);
        downTimes.push_back(k.PressedDown ? getSecs() : -1.0);
        return false;
    }
    void clear() {
        keys.clear();
        shifted.clear();
        downTimes.clear();
    }
    std::vector<std::string> keys;
    std::vector<bool> shifted;
    std::vector<double> downTimes;  // -1 for releases
};

SEvent mouseEvent(EMOUSE_INPUT_EVENT type, s32 x, s32 y, bool leftHeld) {
    SEvent e{};
    e.EventType = EET_MOUSE_INPUT_EVENT;
    e.MouseInput.Event = type;
    e.MouseInput.X = x;
    e.MouseInput.Y = y;
    e.MouseInput.ButtonStates = leftHeld ? EMBSM_LEFT : 0;
    return e;
}

const TouchKey& keyAt(const TouchKeyboard& keyboard, size_t row, size_t index) {
    auto it = keyboard.getKeys().at(row).begin();
    std::advance(it, static_cast<long>(index));
    return *it;
}

class TouchKeyboardTest : public testing::Test {
protected:
    void make(size_t layout, core::dimension2d<u32> size = core::dimension2d<u32>(1280, 720)) {
        null = std::make_unique<NullDevice>(size);
        ASSERT_NE(null->device, nullptr);
        null->device->getLogger()->setLogLevel(ELL_ERROR);
        null->device->setEventReceiver(&recorder);
        context = std::make_unique<KeyboardContext>(null->device);
        keyboard = std::make_unique<TouchKeyboard>(context.get(), video::SColor(0xFFC8C8C8), keyBoardDefs.at(layout));
    }
    void TearDown() override {
        keyboard.reset();
        context.reset();
        null.reset();
    }

    // The middle of a key.
    core::position2d<s32> centre(size_t row, size_t index) const {
        return keyAt(*keyboard, row, index).getRectangle().getCenter();
    }
    bool mouse(EMOUSE_INPUT_EVENT type, core::position2d<s32> at, bool leftHeld) {
        return keyboard->processEvent(mouseEvent(type, at.X, at.Y, leftHeld));
    }
    void press(size_t row, size_t index) { mouse(EMIE_LMOUSE_PRESSED_DOWN, centre(row, index), true); }
    void release(size_t row, size_t index) { mouse(EMIE_LMOUSE_LEFT_UP, centre(row, index), false); }
    void tap(size_t row, size_t index) {
        press(row, index);
        release(row, index);
    }

    std::unique_ptr<NullDevice> null;
    KeyRecorder recorder;
    std::unique_ptr<KeyboardContext> context;
    std::unique_ptr<TouchKeyboard> keyboard;
};

// --- geometry ---

struct KeyRect {
    size_t row, index;
    core::rect<s32> area;
};

struct GeometryCase {
    const char* name;
    size_t layout;
    u32 width, height;
    s32 top;
    std::vector<KeyRect> keys;
};

void PrintTo(const GeometryCase& c, std::ostream* os) {
    *os << c.name;
}

class KeyGeometry : public TouchKeyboardTest, public testing::WithParamInterface<GeometryCase> {};

// The recommended button height is 40 px, so a row is at most 60 px high and the keyboard at
// most half the screen. Edges are rounded half away from zero.
TEST_P(KeyGeometry, KeysTileTheBottomOfTheScreen) {
    const GeometryCase& c = GetParam();
    make(c.layout, core::dimension2d<u32>(c.width, c.height));
    EXPECT_EQ(keyboard->getTop(), c.top);
    for (const KeyRect& k : c.keys) {
        EXPECT_EQ(keyAt(*keyboard, k.row, k.index).getRectangle(), k.area) << "row " << k.row << " key " << k.index;
    }
    // Every key of the layout is there, and neighbours share their edges.
    const KeyboardDefinition& layout = keyBoardDefs[c.layout];
    ASSERT_EQ(keyboard->getKeys().size(), layout.rows.size());
    for (size_t r = 0; r < layout.rows.size(); ++r) {
        ASSERT_EQ(keyboard->getKeys()[r].size(), layout.rows[r].size());
        const TouchKey* previous = nullptr;
        for (const TouchKey& key : keyboard->getKeys()[r]) {
            if (previous) {
                EXPECT_EQ(key.getRectangle().UpperLeftCorner.X, previous->getRectangle().LowerRightCorner.X);
                EXPECT_EQ(key.getRectangle().UpperLeftCorner.Y, previous->getRectangle().UpperLeftCorner.Y);
            }
            previous = &key;
        }
        if (r > 0) {
            EXPECT_EQ(keyAt(*keyboard, r, 0).getRectangle().UpperLeftCorner.Y,
                      keyAt(*keyboard, r - 1, 0).getRectangle().LowerRightCorner.Y);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, KeyGeometry,
    testing::Values(
        // 60 px rows, 128 px keys; the space bar is four keys wide, Enter two.
        GeometryCase{"full_1280x720",
                     fullLayout,
                     1280,
                     720,
                     420,
                     {{0, 0, {0, 420, 128, 480}},
                      {0, 9, {1152, 420, 1280, 480}},
                      {4, 0, {0, 660, 128, 720}},
                      {4, 3, {384, 660, 896, 720}},
                      {4, 4, {896, 660, 1152, 720}},
                      {4, 5, {1152, 660, 1280, 720}}}},
        // Half the screen in five rows of 55.5 px from 277.5 (rounded to 278); 100.2 px keys.
        GeometryCase{"full_1002x555",
                     fullLayout,
                     1002,
                     555,
                     278,
                     {{0, 0, {0, 278, 100, 334}},
                      {0, 4, {401, 278, 501, 334}},
                      {0, 9, {902, 278, 1002, 334}},
                      {1, 0, {0, 334, 100, 389}},
                      {2, 0, {0, 389, 100, 445}},
                      {3, 0, {0, 445, 100, 500}},
                      {4, 2, {200, 500, 301, 556}},
                      {4, 3, {301, 500, 701, 556}},
                      {4, 4, {701, 500, 902, 556}},
                      {4, 5, {902, 500, 1002, 556}}}},
        // Four keys between margins of two keys: 160 px keys from x 320.
        GeometryCase{"keypad_1280x720",
                     keypadLayout,
                     1280,
                     720,
                     480,
                     {{0, 0, {320, 480, 480, 540}}, {0, 3, {800, 480, 960, 540}}, {3, 3, {800, 660, 960, 720}}}},
        // 125.25 px keys after a margin of 250.5 px (rounded to 251); 60 px rows.
        GeometryCase{"keypad_1002x555",
                     keypadLayout,
                     1002,
                     555,
                     315,
                     {{0, 0, {251, 315, 376, 375}},
                      {0, 1, {376, 315, 501, 375}},
                      {0, 2, {501, 315, 626, 375}},
                      {0, 3, {626, 315, 752, 375}},
                      {3, 3, {626, 495, 752, 555}}}}),
    [](const testing::TestParamInfo<GeometryCase>& p) { return std::string(p.param.name); });

TEST_F(TouchKeyboardTest, IconKeysGetTheirPicturesFromTheMediaFolder) {
    make(fullLayout);
    EXPECT_NE(keyAt(*keyboard, 4, 5).getOverrideTexture(), nullptr) << "Backspace";
    EXPECT_NE(keyAt(*keyboard, 4, 0).getOverrideTexture(), nullptr) << "Shift";
    EXPECT_EQ(keyAt(*keyboard, 0, 0).getOverrideTexture(), nullptr) << "a text key";
}

// --- events ---

TEST_F(TouchKeyboardTest, PressAndReleasePostOneKeyEventEachAndTheKeyboardKeepsItsClicks) {
    make(fullLayout);
    EXPECT_FALSE(mouse(EMIE_LMOUSE_PRESSED_DOWN, centre(1, 0), true)) << "used on the keyboard";
    EXPECT_EQ(recorder.keys, (std::vector<std::string>{"q+"}));
    EXPECT_FALSE(mouse(EMIE_MOUSE_MOVED, centre(1, 0) + core::position2d<s32>(10, 5), true));
    EXPECT_EQ(recorder.keys.size(), 1u) << "moving on a held key changes nothing";
    EXPECT_FALSE(mouse(EMIE_LMOUSE_LEFT_UP, centre(1, 0), false));
    EXPECT_EQ(recorder.keys, (std::vector<std::string>{"q+", "q-"}));

    // The event carries the key code of the layout.
    EXPECT_EQ(keyAt(*keyboard, 1, 0).getEvent().Key, KEY_KEY_Q);
    // Not a mouse event: passed on untouched.
    SEvent key{};
    key.EventType = EET_KEY_INPUT_EVENT;
    EXPECT_TRUE(keyboard->processEvent(key));
    EXPECT_EQ(recorder.keys.size(), 2u);
}

TEST_F(TouchKeyboardTest, EventsAboveTheKeyboardPassButStillLetAHeldKeyGo) {
    make(fullLayout);
    press(1, 0);
    EXPECT_TRUE(mouse(EMIE_MOUSE_MOVED, {64, keyboard->getTop() - 1}, true));
    EXPECT_EQ(recorder.keys, (std::vector<std::string>{"q+", "q-"}));
    EXPECT_FALSE(keyAt(*keyboard, 1, 0).isPressed());
    EXPECT_FALSE(mouse(EMIE_MOUSE_MOVED, {64, keyboard->getTop()}, false)) << "the top row belongs to the keyboard";
}

TEST_F(TouchKeyboardTest, SlidingOntoANeighbourReleasesTheKeyWithoutPressingTheNeighbour) {
    make(fullLayout);
    press(1, 0);
    mouse(EMIE_MOUSE_MOVED, centre(1, 1), true);
    EXPECT_EQ(recorder.keys, (std::vector<std::string>{"q+", "q-"}));
    EXPECT_FALSE(keyAt(*keyboard, 1, 1).isPressed());
    release(1, 1);
    for (const std::string& k : recorder.keys) EXPECT_NE(k, "w+");
    // Only a new press types it.
    tap(1, 1);
    EXPECT_EQ(recorder.keys.at(recorder.keys.size() - 2), "w+");
}

// Frames every 16 ms while a key is held: the first repeat 0.77 s after the press, then ever
// shorter gaps down to the 0.1 s interval (seven frames of 16 ms, 0.112 s).
TEST_F(TouchKeyboardTest, AHeldKeyRepeatsFasterAndFaster) {
    ManualClock clock;
    ScopedClock useClock(clock);
    make(fullLayout);
    press(2, 0);
    for (int frame = 0; frame < 125; ++frame) {  // 2 s
        clock.advanceMilliSecs(16);
        keyboard->render();
    }
    const std::vector<double> expected{0.0, 0.768, 1.168, 1.392, 1.504, 1.616, 1.728, 1.84, 1.952};
    ASSERT_EQ(recorder.downTimes.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(recorder.downTimes[i], expected[i], 1e-9) << "key-down " << i;
        EXPECT_EQ(recorder.keys[i], "a+");
    }
    release(2, 0);
    EXPECT_EQ(recorder.keys.back(), "a-");
    clock.advanceSecs(2.0);
    keyboard->render();
    EXPECT_EQ(recorder.keys.back(), "a-") << "a released key does not repeat";
}

TEST_F(TouchKeyboardTest, ShiftActsOnceAfterItsRelease) {
    make(fullLayout);
    const TouchKey& q = keyAt(*keyboard, 1, 0);
    press(4, 0);
    keyboard->render();
    EXPECT_EQ(q.getEvent().Char, L'q') << "holding Shift changes nothing";
    release(4, 0);
    keyboard->render();
    EXPECT_EQ(q.getEvent().Char, L'Q');
    EXPECT_EQ(keyAt(*keyboard, 0, 4).getEvent().Char, L'/') << "the shifted 5";

    recorder.clear();
    tap(1, 1);
    EXPECT_EQ(recorder.keys, (std::vector<std::string>{"W+", "W-"}));
    EXPECT_EQ(recorder.shifted, (std::vector<bool>{true, true}));
    keyboard->render();
    EXPECT_EQ(q.getEvent().Char, L'q') << "back to lower case";
    EXPECT_FALSE(q.getEvent().Shift);

    // Two releases of Shift switch it off again.
    tap(4, 0);
    tap(4, 0);
    keyboard->render();
    EXPECT_EQ(q.getEvent().Char, L'q');
}

struct ReplaceCase {
    const char* name;
    size_t row, index;
    std::vector<std::string> expected;  // after the second press
};

void PrintTo(const ReplaceCase& c, std::ostream* os) {
    *os << c.name;
}

class ReplaceRule : public TouchKeyboardTest, public testing::WithParamInterface<ReplaceCase> {};

// "a" is pressed and, with the pointer still reported held, a second key: keys are handled top
// row first. The template Backspace is #8/0, the Backspace key itself #8/8.
TEST_P(ReplaceRule, APressWhileStillHeldReplacesTheCharacterTypedBefore) {
    const ReplaceCase& c = GetParam();
    make(fullLayout);
    press(2, 0);
    recorder.clear();
    press(c.row, c.index);
    EXPECT_EQ(recorder.keys, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Keys, ReplaceRule,
                         testing::Values(ReplaceCase{"letter", 2, 1, {"a-", "#8/0+", "#8/0-", "s+"}},
                                         ReplaceCase{"digit_above", 0, 0, {"#8/0+", "#8/0-", "1+", "a-"}},
                                         ReplaceCase{"space", 4, 3, {"a-", "#8/0+", "#8/0-", " +"}},
                                         ReplaceCase{"backspace", 4, 5, {"a-", "#8/8+"}},
                                         ReplaceCase{"enter", 4, 4, {"a-", "#13/1+"}},
                                         ReplaceCase{"shift", 4, 0, {"a-", "#16/0+"}},
                                         ReplaceCase{"left", 4, 1, {"a-", "#37/0+"}},
                                         ReplaceCase{"right", 4, 2, {"a-", "#39/0+"}}),
                         [](const testing::TestParamInfo<ReplaceCase>& p) { return std::string(p.param.name); });

TEST_F(TouchKeyboardTest, AReplacingKeyHeldDownRepeatsItsCharacter) {
    ManualClock clock;
    ScopedClock useClock(clock);
    make(fullLayout);
    press(2, 0);
    press(2, 1);
    recorder.clear();
    clock.advanceSecs(0.8);
    keyboard->render();
    EXPECT_EQ(recorder.keys, (std::vector<std::string>{"s+"})) << "the repeat adds, it does not replace";
}

TEST_F(TouchKeyboardTest, TypesIntoTheFocusedEditBox) {
    make(fullLayout);
    gui::IGUIEditBox* box = null->env()->addEditBox(L"", core::rect<s32>(10, 10, 300, 40), true, nullptr, STRING_EDIT);
    null->env()->setFocus(box);
    tap(2, 0);  // a
    tap(4, 0);  // Shift
    keyboard->render();
    tap(3, 0);  // Z
    keyboard->render();
    tap(3, 0);  // z
    EXPECT_STREQ(box->getText(), L"aZz");
    // "c", then "v" while the pointer is still held: the c is replaced.
    press(3, 2);
    press(3, 3);
    release(3, 3);
    EXPECT_STREQ(box->getText(), L"aZzv");
    tap(4, 5);  // Backspace
    tap(4, 1);  // left
    tap(4, 3);  // space
    EXPECT_STREQ(box->getText(), L"aZ z");
}

TEST_F(TouchKeyboardTest, SelectingOrDeselectingLetsHeldKeysGoQuietly) {
    ManualClock clock;
    ScopedClock useClock(clock);
    make(keypadLayout);
    press(0, 0);
    keyboard->OnDeSelect();
    EXPECT_FALSE(keyAt(*keyboard, 0, 0).isPressed());
    keyboard->OnSelect();
    clock.advanceSecs(2.0);
    keyboard->render();
    EXPECT_EQ(recorder.keys, (std::vector<std::string>{"7+"})) << "no release posted, no repeat";
    EXPECT_FALSE(keyAt(*keyboard, 0, 0).mousePressedDownOutside());
}

TEST_F(TouchKeyboardTest, EachLayoutServesItsOwnEditBoxes) {
    make(keypadLayout);
    EXPECT_TRUE(keyboard->isPreferredInput(INT_EDIT));
    EXPECT_TRUE(keyboard->isPreferredInput(DOUBLE_EDIT));
    EXPECT_FALSE(keyboard->isPreferredInput(STRING_EDIT));
    EXPECT_FALSE(keyboard->isPreferredInput(NO_EDIT));
}

TEST(HardwareKeys, LetEveryEventPassAndOnlyAskForThePlatformKeyboard) {
    NullDevice null;
    KeyboardContext context(null.device);
    KeyInput keys(&context, false);
    EXPECT_FALSE(keys.isPreferredInput(INT_EDIT));
    keys.setPreferred(true);
    for (int id : {INT_EDIT, DOUBLE_EDIT, STRING_EDIT, TERMINAL_EDIT, 7}) EXPECT_TRUE(keys.isPreferredInput(id)) << id;
    keys.OnSelect();
    EXPECT_TRUE(keys.processEvent(mouseEvent(EMIE_LMOUSE_PRESSED_DOWN, 100, 700, true)));
    SEvent key{};
    key.EventType = EET_KEY_INPUT_EVENT;
    EXPECT_TRUE(keys.processEvent(key));
    keys.OnDeSelect();
    EXPECT_EQ(context.softInput, (std::vector<bool>{true, false}));
}

// --- one real frame ---

TEST(TouchKeyboardFrame, DrawsKeysLabelsIconsPreviewAndSideAreas) {
    GLTestWindow win({640, 480});
    if (!win.ok()) SKIP_OR_FAIL_IN_CI() << GLTestWindow::skipReason();
    // The held key repeats on the program clock: on the system clock a slow frame (a busy machine)
    // let it type a second "w" into the box before the frame was read.
    ManualClock clock;
    ScopedClock useClock(clock);
    IrrlichtDevice* device = win.device();
    device->getLogger()->setLogLevel(ELL_ERROR);
    video::IVideoDriver* driver = win.driver();
    Drawer2D::initStaticVars();
    auto drawer = std::make_unique<Drawer2D>(device);
    FlexibleFontManager* fonts = makeFontManager(device);
    KeyboardContext context(device);
    context.drawer = drawer.get();
    context.font = loadCommittedFont(fonts);
    ASSERT_NE(context.font, nullptr);
    const core::vector2d<f32> fontScale = context.font->getDefaultScale();

    gui::IGUIEnvironment* env = device->getGUIEnvironment();
    gui::IGUIEditBox* box = env->addEditBox(L"EDDF", core::rect<s32>(10, 10, 200, 40), true, nullptr, STRING_EDIT);
    env->setFocus(box);

    const video::SColor background(0xFF202020), keyColour(0xFFC8C8C8);
    const video::SColor pressedColour(0xFF969696), edgeColour(0xFF646464);
    // The overlay: the key colour at alpha 200 over the background.
    const auto blend = [&](u32 over, u32 under) { return (over * 200 + under * 55) / 255; };
    const video::SColor overlay(255, blend(200, 32), blend(200, 32), blend(200, 32));

    // 48 px rows from y 240, 64 px keys.
    auto full = std::make_unique<TouchKeyboard>(&context, keyColour, keyBoardDefs[fullLayout]);
    ASSERT_EQ(full->getTop(), 240);
    full->processEvent(mouseEvent(EMIE_LMOUSE_PRESSED_DOWN, 96, 312, true));  // w held
    ASSERT_TRUE(driver->beginScene(true, true, background));
    full->render();
    const std::vector<u32> frame = win.backBuffer();
    ASSERT_FALSE(frame.empty());
    const auto at = [&](s32 x, s32 y) { return video::SColor(frame[static_cast<u32>(y) * 640 + static_cast<u32>(x)]); };
    const auto any = [&](core::rect<s32> area, auto test) {
        for (s32 y = area.UpperLeftCorner.Y; y < area.LowerRightCorner.Y; ++y)
            for (s32 x = area.UpperLeftCorner.X; x < area.LowerRightCorner.X; ++x)
                if (test(at(x, y))) return true;
        return false;
    };
    const auto near = [](video::SColor c, video::SColor want, int tolerance) {
        return std::abs(static_cast<int>(c.getRed()) - static_cast<int>(want.getRed())) <= tolerance &&
               std::abs(static_cast<int>(c.getGreen()) - static_cast<int>(want.getGreen())) <= tolerance &&
               std::abs(static_cast<int>(c.getBlue()) - static_cast<int>(want.getBlue())) <= tolerance;
    };
    const auto dark = [](video::SColor c) { return c.getRed() < 60 && c.getGreen() < 60 && c.getBlue() < 60; };

    win.expectPixels({
        {"q: key colour", 5, 292, keyColour},
        {"w held: three quarters", 69, 292, pressedColour},
        {"Backspace key beside its icon", 578, 460, keyColour},
        {"no side area without a margin", 2, 460, keyColour},
        {"preview strip", 3, 236, overlay},
        {"above the strip", 3, 150, background},
    });
    EXPECT_TRUE(any({0, 289, 4, 335}, [&](video::SColor c) { return near(c, edgeColour, 12); })) << "outline of q";
    EXPECT_TRUE(any({16, 292, 48, 332}, dark)) << "the q label in black";
    // Small, its thin stroke blends with the key at its soft edges: the ink comes at least two
    // thirds of the way from the key colour to the edge colour.
    const auto towardsEdge = [&](video::SColor c) {
        const int most = static_cast<int>(keyColour.getRed()) -
                         2 * (static_cast<int>(keyColour.getRed()) - static_cast<int>(edgeColour.getRed())) / 3;
        return static_cast<int>(c.getRed()) <= most && static_cast<int>(c.getGreen()) <= most &&
               static_cast<int>(c.getBlue()) <= most && !dark(c);
    };
    EXPECT_TRUE(any({3, 243, 22, 262}, towardsEdge)) << "the shifted ! small in the corner of the 1";
    EXPECT_TRUE(any({590, 440, 626, 472}, dark)) << "the Backspace icon";
    EXPECT_FALSE(any({4, 222, 270, 239}, dark)) << "the preview text is centred";
    EXPECT_TRUE(any({290, 222, 350, 239}, dark)) << "the preview shows EDDF in black";

    if (const char* folder = std::getenv("VANTORA_SCREENSHOT_DIR")) {
        video::IImage* image = driver->createImage(video::ECF_A8R8G8B8, driver->getScreenSize());
        std::memcpy(image->lock(), frame.data(), frame.size() * 4);
        image->unlock();
        driver->writeImageToFile(image, (std::string(folder) + "/touch_keyboard.png").c_str());
        image->drop();
    }
    driver->endScene();
    EXPECT_EQ(context.font->getDefaultScale(), fontScale) << "the font's scale is given back";

    // The keypad (60 px rows, 80 px keys) between side areas of two keys in the overlay colour; a password
    // box gets no preview.
    box->setPasswordBox(true);
    auto pad = std::make_unique<TouchKeyboard>(&context, keyColour, keyBoardDefs[keypadLayout]);
    ASSERT_EQ(pad->getTop(), 240);
    ASSERT_TRUE(driver->beginScene(true, true, background));
    pad->render();
    win.expectPixels({
        {"left side area", 5, 400, overlay},
        {"first key", 165, 400, keyColour},
        {"right side area", 635, 400, overlay},
        {"no preview for passwords", 5, 236, background},
    });
    driver->endScene();

    full.reset();
    pad.reset();
    env->clear();
    fonts->drop();
    drawer.reset();
    Drawer2D::initStaticVars();
}

}  // namespace
