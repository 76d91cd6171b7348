// The message box on the null device: its layout, the answers by click, back key and screen
// change with the events its parent sees and the callbacks, its removal (also when others remove
// it first), and one drawn frame in a real window.
#include "gui/CMBox.h"

#include <IGUIButton.h>
#include <IGUIEnvironment.h>
#include <IGUIFont.h>
#include <IGUISkin.h>
#include <IGUIStaticText.h>
#include <IGUIWindow.h>
#include <IrrlichtDevice.h>
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "gui/BMFontLoader.h"
#include "gui/Drawer2D.h"
#include "EngineInput.h"
#include "gui/FlexibleFont.h"
#include "gui/FlexibleFontManager.h"
#include "GLTestWindow.h"
#include "gui/GUIUtils.h"
#include "common/IniFile.h"
#include "common/IrrCompat.h"
#include "ProgramLook.h"
#include "gui/Skin.h"
#include "common/StringHelpers.h"
#include "TestFonts.h"
#include "gui/WordWrap.h"

namespace cmbox_test {

namespace {

using namespace irr;

// Every character 10 pixels wide, every line 10 high; an empty text is one empty line, as with
// the engine's fonts.
class LineFont : public gui::IGUIFont {
public:
    void draw(const core::stringw&, const core::rect<s32>&, video::SColor, bool, bool,
              const core::rect<s32>*) override {}
    core::dimension2d<u32> getDimension(const wchar_t* text) const override {
        u32 lines = 1, width = 0, longest = 0;
        for (const wchar_t* c = text; *c; ++c) {
            if (*c == L'\n') {
                ++lines;
                width = 0;
            } else {
                longest = std::max(longest, width += 10);
            }
        }
        return core::dimension2d<u32>(longest, 10 * lines);
    }
    s32 getCharacterFromPos(const wchar_t*, s32 pixelX) const override { return pixelX / 10; }
    void setKerningWidth(s32) override {}
    void setKerningHeight(s32) override {}
    s32 getKerningWidth(const wchar_t*, const wchar_t*) const override { return 0; }
    s32 getKerningHeight() const override { return 0; }
    void setInvisibleCharacters(const wchar_t*) override {}
};

struct Heard {
    gui::EGUI_EVENT_TYPE type;
    const void* caller;
    const void* element;
};

// The application's receiver behind the root: records the GUI events that reach it, may use
// the button clicks, and may act on an event.
class AppReceiver : public IEventReceiver {
public:
    bool OnEvent(const SEvent& event) override {
        if (event.EventType != EET_GUI_EVENT) return false;
        heard.push_back({event.GUIEvent.EventType, event.GUIEvent.Caller, event.GUIEvent.Element});
        if (onEvent) onEvent(event);
        return useClicks && event.GUIEvent.EventType == gui::EGET_BUTTON_CLICKED;
    }
    // Only the message-box answers, in order.
    std::vector<Heard> answers() const {
        std::vector<Heard> out;
        for (const Heard& h : heard)
            if (h.type == gui::EGET_MESSAGEBOX_YES || h.type == gui::EGET_MESSAGEBOX_NO) out.push_back(h);
        return out;
    }
    std::vector<Heard> heard;
    bool useClicks = false;
    std::function<void(const SEvent&)> onEvent;
};

void findAll(gui::IGUIElement* element, gui::EGUI_ELEMENT_TYPE type, std::vector<gui::IGUIElement*>& out) {
    for (gui::IGUIElement* child : element->getChildren()) {
        if (child->getType() == type) out.push_back(child);
        findAll(child, type, out);
    }
}

gui::IGUIElement* findOne(gui::IGUIElement* element, gui::EGUI_ELEMENT_TYPE type) {
    std::vector<gui::IGUIElement*> found;
    findAll(element, type, found);
    return found.empty() ? nullptr : found.front();
}

gui::IGUIButton* buttonLabelled(gui::IGUIElement* root, const wchar_t* label) {
    std::vector<gui::IGUIElement*> buttons;
    findAll(root, gui::EGUIET_BUTTON, buttons);
    for (gui::IGUIElement* b : buttons)
        if (b->isVisible() && std::wcscmp(b->getText(), label) == 0) return static_cast<gui::IGUIButton*>(b);
    return nullptr;
}

class MessageBoxTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(device, nullptr);
        device->setEventReceiver(&app);
        gui::IGUISkin* skin = env()->getSkin();
        skin->setFont(&font, gui::EGDF_DEFAULT);
        skin->setSize(gui::EGDS_TEXT_DISTANCE_X, 8);
    }
    void TearDown() override {
        if (!device) return;
        env()->clear();
        env()->getSkin()->setFont(nullptr, gui::EGDF_DEFAULT);
        device->setEventReceiver(nullptr);
        device->drop();
    }
    gui::IGUIEnvironment* env() const { return device->getGUIEnvironment(); }
    gui::IGUIElement* root() const { return env()->getRootGUIElement(); }

    CMBox* open(const wchar_t* text, const wchar_t* positive, const wchar_t* negative, float w = 0.75f, float h = 0.75f,
                bool modal = true) {
        CMBox* box = new CMBox(device, text, w, h, positive, negative, -1, -1, modal);
        return box;
    }
    void click(core::position2d<s32> at) { postClick(device, at); }
    void click(gui::IGUIButton* button) {
        ASSERT_NE(button, nullptr);
        click(button->getAbsolutePosition().getCenter());
    }
    void key(EKEY_CODE code, bool down) {
        SEvent e{};
        e.EventType = EET_KEY_INPUT_EVENT;
        e.KeyInput.Key = code;
        e.KeyInput.PressedDown = down;
        device->postEventFromUser(e);
    }

    LineFont font;  // outlives the device's skin, which holds a reference while set
    IrrlichtDevice* device = createDevice(video::EDT_NULL, core::dimension2d<u32>(1280, 720));
    AppReceiver app;
};

struct LayoutCase {
    const char* name;
    std::wstring text;
    float width, height;
    const wchar_t* positive;
    const wchar_t* negative;
    core::rect<s32> window, text_area, positiveButton, negativeButton;  // empty: no such button
};

std::wstring words(int count) {
    std::wstring text;
    for (int i = 0; i < count; ++i) text += i ? L" word" : L"word";
    return text;
}

class MessageBoxLayout : public MessageBoxTest, public testing::WithParamInterface<LayoutCase> {};

// 1280 x 720: u = 960, smallest button height 47, margin 19, text distance 8.
const LayoutCase layoutCases[] = {
    // 200 words wrap 18 to a line (890 px) into 12 lines, cut to the 76 px that a quarter of the
    // height leaves; the buttons are capped at a third of the screen.
    {"LongTextIsCutAndButtonsCapped",
     words(200),
     0.75f,
     0.25f,
     L"Yes",
     L"No",
     {176, 270, 1104, 450},
     {11, 19, 917, 95},
     {483, 114, 909, 161},
     {19, 114, 445, 161}},
    // A short text narrows the box, but never below two standard buttons (121 px) and a margin.
    {"ShortTextKeepsButtonsUsable",
     L"Saved",
     0.75f,
     0.75f,
     L"OK",
     nullptr,
     {491, 303, 789, 417},
     {11, 19, 288, 29},
     {89, 48, 209, 95},
     {}},
    {"EmptyTextStillHasAWideEnoughButton",
     L"",
     0.75f,
     0.75f,
     L"OK",
     nullptr,
     {491, 303, 789, 417},
     {11, 19, 288, 29},
     {89, 48, 209, 95},
     {}},
    // A negative text without a positive one: no button at all; the box follows the text.
    {"NoPositiveTextNoButtons",
     L"Hello world",
     0.5f,
     0.75f,
     nullptr,
     L"No",
     {566, 303, 714, 417},
     {11, 19, 137, 29},
     {},
     {}},
};

TEST_P(MessageBoxLayout, PlacesWindowTextAndButtons) {
    const LayoutCase& c = GetParam();
    open(c.text.c_str(), c.positive, c.negative, c.width, c.height);
    ASSERT_EQ(root()->getChildren().size(), 1u);
    gui::IGUIElement* window = findOne(root(), gui::EGUIET_WINDOW);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getAbsolutePosition(), c.window);
    gui::IGUIElement* text = findOne(window, gui::EGUIET_STATIC_TEXT);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getRelativePosition(), c.text_area);
    EXPECT_FALSE(static_cast<gui::IGUIStaticText*>(text)->isWordWrapEnabled());

    std::vector<gui::IGUIElement*> buttons;
    findAll(window, gui::EGUIET_BUTTON, buttons);
    buttons.erase(std::remove_if(buttons.begin(), buttons.end(), [](gui::IGUIElement* b) { return !b->isVisible(); }),
                  buttons.end());
    const size_t expected = (c.positive ? 1u : 0u) + (c.positive && c.negative ? 1u : 0u);
    ASSERT_EQ(buttons.size(), expected);
    if (c.positive) {
        gui::IGUIButton* positive = buttonLabelled(window, c.positive);
        ASSERT_NE(positive, nullptr);
        EXPECT_EQ(positive->getRelativePosition(), c.positiveButton);
        EXPECT_EQ(env()->getFocus(), positive);
    } else {
        EXPECT_EQ(env()->getFocus(), window);
    }
    if (c.positive && c.negative) {
        gui::IGUIButton* negative = buttonLabelled(window, c.negative);
        ASSERT_NE(negative, nullptr);
        EXPECT_EQ(negative->getRelativePosition(), c.negativeButton);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MessageBoxLayout, testing::ValuesIn(layoutCases),
                         [](const testing::TestParamInfo<LayoutCase>& param) { return param.param.name; });

TEST_F(MessageBoxTest, WrappedTextIsShownAsWrapped) {
    // 300 px of text width (30 columns): the long word is hyphenated, the trailing line feed goes.
    const std::wstring message = L"abcdefghijklmnopqrstuvwxyzabcdefghij end\n";
    open(message.c_str(), L"OK", nullptr, 338.f / 1280.f);
    gui::IGUIElement* text = findOne(root(), gui::EGUIET_STATIC_TEXT);
    ASSERT_NE(text, nullptr);
    const std::wstring shown = text->getText();
    EXPECT_EQ(shown, makeWordWrappedText(message, 300, &font, true, true));
    EXPECT_NE(shown.find(L"-\n"), std::wstring::npos) << "hyphenated";
    EXPECT_NE(shown.back(), L'\n');
}

TEST_F(MessageBoxTest, ModalBoxCoversTheScreenAndAPlainOneDoesNot) {
    open(L"Modal", L"OK", nullptr);
    gui::IGUIElement* modalBox = *root()->getChildren().getLast();
    EXPECT_EQ(modalBox->getRelativePosition(), core::rect<s32>(0, 0, 1280, 720));
    // A click beside the window lands in the box, never on what lies below.
    EXPECT_NE(findOne(root(), gui::EGUIET_MODAL_SCREEN), nullptr);
    EXPECT_NE(root()->getElementFromPoint(core::position2d<s32>(5, 5)), root());
    env()->clear();

    gui::IGUIButton* below = env()->addButton(core::rect<s32>(0, 0, 100, 100), nullptr, 7, L"Below");
    open(L"Plain", L"OK", nullptr, 0.75f, 0.75f, false);
    gui::IGUIElement* plainBox = *root()->getChildren().getLast();
    // The engine's smallest element: 1 x 1 pixels at the corner, and it takes no click there.
    EXPECT_EQ(plainBox->getRelativePosition(), core::rect<s32>(0, 0, 1, 1));
    EXPECT_EQ(root()->getElementFromPoint(core::position2d<s32>(0, 0)), below);
    EXPECT_EQ(findOne(root(), gui::EGUIET_MODAL_SCREEN), nullptr);
    EXPECT_EQ(root()->getElementFromPoint(core::position2d<s32>(50, 50)), below);
    // The window is not clipped away by the empty box: its button takes the click.
    click(buttonLabelled(root(), L"OK"));
    ASSERT_EQ(app.answers().size(), 1u);
    EXPECT_EQ(app.answers()[0].type, gui::EGET_MESSAGEBOX_YES);
}

struct ClickCase {
    const wchar_t* negative;
    const wchar_t* press;
    gui::EGUI_EVENT_TYPE answer;
};

class MessageBoxClick : public MessageBoxTest, public testing::WithParamInterface<ClickCase> {};

TEST_P(MessageBoxClick, ParentHearsClickThenAnswerThenCallbackThenRemoval) {
    CMBox* box = open(L"Continue?", L"Yes", GetParam().negative);
    gui::IGUIButton* pressed = buttonLabelled(root(), GetParam().press);
    ASSERT_NE(pressed, nullptr);
    std::vector<std::string> calls;
    bool attachedDuringCallback = false;
    size_t answersBeforeCallback = 0;
    const auto record = [&](const char* which) {
        calls.push_back(which);
        attachedDuringCallback = box->getParent() == root();
        answersBeforeCallback = app.answers().size();
    };
    box->setPositiveCallback([&] { record("positive"); });
    box->setNegativeCallback([&] { record("negative"); });

    click(pressed);

    // The click reaches the parent before the box acts on it.
    ASSERT_GE(app.heard.size(), 2u);
    const auto clickAt = std::find_if(app.heard.begin(), app.heard.end(), [&](const Heard& h) {
        return h.type == gui::EGET_BUTTON_CLICKED && h.caller == pressed;
    });
    ASSERT_NE(clickAt, app.heard.end());
    ASSERT_EQ(app.answers().size(), 1u);
    const Heard answer = app.answers()[0];
    EXPECT_LT(clickAt - app.heard.begin(), std::find_if(app.heard.begin(), app.heard.end(), [](const Heard& h) {
                                               return h.type == gui::EGET_MESSAGEBOX_YES ||
                                                      h.type == gui::EGET_MESSAGEBOX_NO;
                                           }) - app.heard.begin());
    EXPECT_EQ(answer.type, GetParam().answer);
    EXPECT_EQ(answer.caller, box);
    EXPECT_EQ(answer.element, pressed);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], GetParam().answer == gui::EGET_MESSAGEBOX_YES ? "positive" : "negative");
    EXPECT_EQ(answersBeforeCallback, 1u) << "the event goes out before the callback runs";
    EXPECT_TRUE(attachedDuringCallback) << "the callback runs before the box is removed";
    EXPECT_TRUE(root()->getChildren().empty());
}

INSTANTIATE_TEST_SUITE_P(Buttons, MessageBoxClick,
                         testing::Values(ClickCase{nullptr, L"Yes", gui::EGET_MESSAGEBOX_YES},
                                         ClickCase{L"No", L"Yes", gui::EGET_MESSAGEBOX_YES},
                                         ClickCase{L"No", L"No", gui::EGET_MESSAGEBOX_NO}));

struct BackCase {
    const wchar_t* positive;
    const wchar_t* negative;
    int answers;  // message-box events sent
    gui::EGUI_EVENT_TYPE answer;
};

class MessageBoxBackKey : public MessageBoxTest, public testing::WithParamInterface<BackCase> {};

TEST_P(MessageBoxBackKey, ReleaseClosesPressDoesNothing) {
    open(L"Back?", GetParam().positive, GetParam().negative);
    key(irrcompat::KEY_BROWSER_BACK, true);
    EXPECT_EQ(root()->getChildren().size(), 1u);
    EXPECT_TRUE(app.answers().empty());
    key(irrcompat::KEY_BROWSER_BACK, false);
    EXPECT_TRUE(root()->getChildren().empty());
    ASSERT_EQ(app.answers().size(), static_cast<size_t>(GetParam().answers));
    if (GetParam().answers) {
        EXPECT_EQ(app.answers()[0].type, GetParam().answer);
    }
}

INSTANTIATE_TEST_SUITE_P(Boxes, MessageBoxBackKey,
                         testing::Values(BackCase{L"OK", nullptr, 1, gui::EGET_MESSAGEBOX_YES},
                                         BackCase{L"Yes", L"No", 1, gui::EGET_MESSAGEBOX_NO},
                                         BackCase{nullptr, L"No", 0, gui::EGET_MESSAGEBOX_YES}));

TEST_F(MessageBoxTest, ScreenChangeClosesAtTheNextEventEvenOneTheParentUses) {
    CMBox* box = open(L"Resize", L"Yes", L"No");
    int positive = 0, negative = 0;
    box->setPositiveCallback([&] { ++positive; });
    box->setNegativeCallback([&] { ++negative; });
    device->getVideoDriver()->OnResize(core::dimension2d<u32>(1024, 600));
    // Nothing happens before the box notices the change after a frame.
    key(KEY_KEY_A, true);
    EXPECT_EQ(root()->getChildren().size(), 1u);
    env()->drawAll();
    EXPECT_EQ(root()->getChildren().size(), 1u) << "the box waits for an event";
    // The application uses the click: it is no answer, but the pending close happens, declining.
    app.useClicks = true;
    click(buttonLabelled(root(), L"Yes"));
    EXPECT_EQ(positive, 0);
    EXPECT_EQ(negative, 1);
    EXPECT_TRUE(root()->getChildren().empty());
}

TEST_F(MessageBoxTest, ScreenChangeIgnoredWhenSwitchedOff) {
    CMBox* box = open(L"Resize", L"OK", nullptr);
    box->setCloseOnScreenResize(false);
    device->getVideoDriver()->OnResize(core::dimension2d<u32>(1024, 600));
    env()->drawAll();
    key(KEY_KEY_A, true);
    EXPECT_EQ(root()->getChildren().size(), 1u);
}

TEST_F(MessageBoxTest, WindowIsKeptOnTheScreen) {
    open(L"Stay", L"OK", nullptr);
    gui::IGUIElement* window = findOne(root(), gui::EGUIET_WINDOW);
    ASSERT_NE(window, nullptr);
    const s32 width = window->getRelativePosition().getWidth();
    window->setRelativePosition(core::rect<s32>(-50, -20, width - 50, 100));
    env()->drawAll();
    EXPECT_EQ(window->getAbsolutePosition().UpperLeftCorner, core::position2d<s32>(0, 0));
    EXPECT_EQ(window->getAbsolutePosition().getWidth(), width);
}

// Whoever hears the answer may remove the box at once; the callback still runs and nothing is
// touched after it is gone (ASan watches).
TEST_F(MessageBoxTest, ListenerRemovingTheBoxFirstIsSafe) {
    CMBox* box = open(L"Gone", L"OK", nullptr);
    int called = 0;
    box->setPositiveCallback([&] { ++called; });
    app.onEvent = [](const SEvent& e) {
        if (e.GUIEvent.EventType == gui::EGET_MESSAGEBOX_YES) e.GUIEvent.Caller->remove();
    };
    click(buttonLabelled(root(), L"OK"));
    EXPECT_EQ(called, 1);
    EXPECT_TRUE(root()->getChildren().empty());
}

TEST_F(MessageBoxTest, OwnerRemovingAnOpenBoxEndsIt) {
    CMBox* box = open(L"Taken away", L"Yes", L"No");
    int called = 0;
    box->setPositiveCallback([&] { ++called; });
    const core::position2d<s32> where = buttonLabelled(root(), L"Yes")->getAbsolutePosition().getCenter();
    box->remove();
    EXPECT_TRUE(root()->getChildren().empty());
    EXPECT_EQ(env()->getFocus(), nullptr) << "the keyboard is not left on its button";
    // Input after it is gone reaches nothing of it.
    click(where);
    key(irrcompat::KEY_BROWSER_BACK, false);
    EXPECT_EQ(called, 0);
    EXPECT_TRUE(app.answers().empty());
}

// Return answers the box that has the keyboard: the newest one, over an older box still open;
// then the older one, and then the keyboard belongs to no element.
TEST_F(MessageBoxTest, ReturnAnswersTheTopBoxAndHandsTheKeyboardToTheOneBeneath) {
    CMBox* older = open(L"Older", L"OK", nullptr);
    CMBox* newer = open(L"Newer", L"Yes", L"No");
    const auto keyboardIn = [&](CMBox* box) { return env()->getFocus() != nullptr && box->isMyChild(env()->getFocus()); };
    EXPECT_TRUE(keyboardIn(newer));
    key(KEY_RETURN, true);
    key(KEY_RETURN, false);
    ASSERT_EQ(app.answers().size(), 1u);
    EXPECT_EQ(app.answers()[0].caller, newer);
    EXPECT_EQ(app.answers()[0].type, gui::EGET_MESSAGEBOX_YES);
    ASSERT_EQ(root()->getChildren().size(), 1u);
    EXPECT_TRUE(keyboardIn(older));
    key(KEY_RETURN, true);
    key(KEY_RETURN, false);
    ASSERT_EQ(app.answers().size(), 2u);
    EXPECT_EQ(app.answers()[1].caller, older);
    EXPECT_TRUE(root()->getChildren().empty());
    EXPECT_EQ(env()->getFocus(), nullptr);
}

// A tap outside the box's window, on the screen behind it or beside the window on the box's own
// cover, or on the window itself of a box as large as the screen (the sensor details), leaves the
// keyboard with the box: Return still answers it, also after several taps, and the box beneath a
// newer one keeps the keyboard for itself once the newer one is answered.
class MessageBoxTapOutside : public MessageBoxTest, public testing::WithParamInterface<float> {};

TEST_P(MessageBoxTapOutside, LeavesTheKeyboardWithTheBox) {
    const float size = GetParam();
    gui::IGUIButton* behind = env()->addButton(core::rect<s32>(1100, 600, 1250, 700), root(), -1, L"Behind");
    CMBox* older = open(L"Older", L"OK", nullptr, size, size);
    CMBox* newer = open(L"Newer", L"Yes", L"No", size, size);
    const auto keyboardIn = [&](CMBox* box) { return env()->getFocus() != nullptr && box->isMyChild(env()->getFocus()); };
    for (const core::position2d<s32>& at : {core::position2d<s32>(1175, 650), core::position2d<s32>(5, 5),
                                            core::position2d<s32>(1175, 650)}) {
        SCOPED_TRACE(at.X);
        click(at);
        EXPECT_TRUE(keyboardIn(newer));
    }
    EXPECT_NE(env()->getFocus(), behind);
    key(KEY_RETURN, true);
    key(KEY_RETURN, false);
    ASSERT_EQ(app.answers().size(), 1u);
    EXPECT_EQ(app.answers()[0].caller, newer);
    EXPECT_EQ(app.answers()[0].type, gui::EGET_MESSAGEBOX_YES);
    click(core::position2d<s32>(1175, 650));
    EXPECT_TRUE(keyboardIn(older));
    key(KEY_RETURN, true);
    key(KEY_RETURN, false);
    ASSERT_EQ(app.answers().size(), 2u);
    EXPECT_EQ(app.answers()[1].caller, older);
}

INSTANTIATE_TEST_SUITE_P(Sizes, MessageBoxTapOutside, testing::Values(0.75f, 1.0f));

// The window taken away, by its hidden close button (Return while that button has the keyboard)
// or by anyone removing it or its modal screen, takes the box with it: nothing covers the screen
// any more, the next frames draw nothing of it (the sanitizers watch for its freed window), the
// keyboard is free, and no answer or callback comes.
TEST_F(MessageBoxTest, TheWindowTakenAwayTakesTheBoxAndTheKeyboardWithIt) {
    enum class Way { CloseButton, WindowRemoved, ModalScreenRemoved };
    for (const Way way : {Way::CloseButton, Way::WindowRemoved, Way::ModalScreenRemoved}) {
        SCOPED_TRACE(static_cast<int>(way));
        app.heard.clear();
        CMBox* box = open(L"Taken away", L"Yes", L"No");
        int called = 0;
        box->setPositiveCallback([&] { ++called; });
        box->setNegativeCallback([&] { ++called; });
        auto* window = static_cast<gui::IGUIWindow*>(findOne(root(), gui::EGUIET_WINDOW));
        ASSERT_NE(window, nullptr);
        switch (way) {
            case Way::CloseButton:
                env()->setFocus(window->getCloseButton());
                ASSERT_EQ(env()->getFocus(), window->getCloseButton());
                key(KEY_RETURN, true);
                key(KEY_RETURN, false);
                break;
            case Way::WindowRemoved:
                window->remove();
                break;
            case Way::ModalScreenRemoved:
                window->getParent()->remove();
                break;
        }
        EXPECT_TRUE(root()->getChildren().empty());
        env()->drawAll();
        env()->drawAll();
        EXPECT_EQ(env()->getFocus(), nullptr);
        EXPECT_TRUE(app.answers().empty());
        EXPECT_EQ(called, 0);
    }
}

// A callback with a loop of its own may let the back key reach the hidden box: one answer only.
TEST_F(MessageBoxTest, AnswersOnceEvenWhenTheCallbackFeedsItEvents) {
    CMBox* box = open(L"Once", L"Yes", L"No");
    int positive = 0, negative = 0;
    box->setPositiveCallback([&] {
        ++positive;
        key(irrcompat::KEY_BROWSER_BACK, false);
    });
    box->setNegativeCallback([&] { ++negative; });
    box->setNegativeCallback(nullptr);  // an empty function does nothing
    click(buttonLabelled(root(), L"Yes"));
    EXPECT_EQ(positive, 1);
    EXPECT_EQ(negative, 0);
    EXPECT_EQ(app.answers().size(), 1u);
}

TEST(MessageBoxAtShutdown, UnansweredBoxGoesWithTheEnvironment) {
    IrrlichtDevice* device = createDevice(video::EDT_NULL, core::dimension2d<u32>(640, 480));
    ASSERT_NE(device, nullptr);
    new CMBox(device, L"Left open", 0.75f, 0.75f, L"OK", nullptr);
    EXPECT_EQ(device->getGUIEnvironment()->getRootGUIElement()->getChildren().size(), 1u);
    device->drop();  // the sanitizer reports a leak or a double release
}

TEST(BringToFrontRecursive, RaisesTheWholeChain) {
    IrrlichtDevice* device = createDevice(video::EDT_NULL, core::dimension2d<u32>(640, 480));
    ASSERT_NE(device, nullptr);
    gui::IGUIEnvironment* env = device->getGUIEnvironment();
    gui::IGUIElement* outer = env->addTab(core::rect<s32>(0, 0, 100, 100));
    env->addTab(core::rect<s32>(0, 0, 100, 100));
    gui::IGUIElement* inner = env->addTab(core::rect<s32>(0, 0, 50, 50), outer);
    env->addTab(core::rect<s32>(0, 0, 50, 50), outer);
    bringToFrontRecursive(inner);
    EXPECT_EQ(*outer->getChildren().getLast(), inner);
    EXPECT_EQ(*env->getRootGUIElement()->getChildren().getLast(), outer);
    device->drop();
}

// The box in a real window with the program's skin and font: the window is drawn in the skin's
// window colour over the background, with the text and the button on it.
TEST(MessageBoxDrawn, ShowsWindowTextAndButton) {
    GLTestWindow win({1280, 720});
    if (!win.ok()) SKIP_OR_FAIL_IN_CI() << GLTestWindow::skipReason();
    IrrlichtDevice* device = win.device();
    device->getLogger()->setLogLevel(ELL_ERROR);
    gui::IGUIEnvironment* env = device->getGUIEnvironment();
    ProgramLook look(device);
    ASSERT_NE(look.font, nullptr);
    Skin* skin = look.skin;

    new CMBox(device, L"Terrain data is missing for this area.", 0.5f, 0.5f, L"OK", nullptr);
    gui::IGUIElement* window = findOne(env->getRootGUIElement(), gui::EGUIET_WINDOW);
    ASSERT_NE(window, nullptr);
    const core::rect<s32> box = window->getAbsolutePosition();
    const core::rect<s32> text = findOne(window, gui::EGUIET_STATIC_TEXT)->getAbsolutePosition();
    const core::rect<s32> button = buttonLabelled(window, L"OK")->getAbsolutePosition();

    // Something other than the skin's own colours lies below the box (the map, say).
    const video::SColor background(0xFF0060C0);
    ASSERT_TRUE(device->getVideoDriver()->beginScene(true, true, background));
    env->drawAll();
    const video::SColor windowColour = win.pixel(box.UpperLeftCorner.X + 4, box.getCenter().Y);
    win.expectPixels({{"beside the box", box.UpperLeftCorner.X - 20, box.getCenter().Y, background}});
    GLTestWindow::expectColour(windowColour, skin->getWindowColor()[0], "the window in the skin's colour", 0x10);
    // White glyphs in the text area and a button face that differs from the window.
    bool textSeen = false;
    for (s32 y = text.UpperLeftCorner.Y; y < text.LowerRightCorner.Y && !textSeen; ++y)
        for (s32 x = text.UpperLeftCorner.X; x < text.LowerRightCorner.X && !textSeen; x += 2)
            textSeen = win.pixel(x, y).getRed() > 200;
    EXPECT_TRUE(textSeen);
    const video::SColor face = win.pixel(button.UpperLeftCorner.X + 6, button.getCenter().Y);
    EXPECT_NE(face.color, windowColour.color) << "the button is drawn on the window";
    device->getVideoDriver()->endScene();

    env->clear();
}

}  // namespace

}  // namespace cmbox_test
