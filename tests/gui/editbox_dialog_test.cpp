// The text-entry dialog on the null device: its layout, the answers by OK, cancel and Enter, the
// parent-first event path, multi-line growth, and the blocking variant with its per-frame work.
#include <IGUIButton.h>
#include <IGUIEditBox.h>
#include <IGUIEnvironment.h>
#include <IGUIWindow.h>
#include <IrrlichtDevice.h>
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <string>
#include <vector>

#include "gui/EditBoxDialog.h"
#include "FakeAppContext.h"
#include "gui/GUI.h"

namespace editbox_dialog_test {

namespace {

using namespace irr;

// Drives the dialog through posted mouse and key events and compares what comes back with what the
// user would have done. Events enter at the device, pass the application's receiver and reach the
// focused or clicked element; the dialog's answer then lands in a list of Answer records or, for
// the blocking variant, in the return value and the caller's string. The fixture owns the device,
// while a dialog belongs to the GUI root, so tests look it up there after creating it and must not
// use its members once it has answered.
struct Answer {
    EditBoxDialog* dialog;
    std::wstring text;
    bool accepted;
};

class RecordingCallback : public IEditBoxDialogCallback {
public:
    void OnResult(EditBoxDialog* dialog, const wchar_t* text, bool accepted) override {
        // The text is copied into a wstring, so the record stays valid after the dialog and its
        // edit box are gone. The dialog pointer is kept for comparison only.
        answers.push_back({dialog, text, accepted});
    }
    std::vector<Answer> answers;
};

// The application's event receiver as the dialog sees it through the root: it counts the GUI
// events that reach it and may use the button clicks.
class AppReceiver : public IEventReceiver {
public:
    // Counting comes before the decision to use a click, so a click that is swallowed is counted
    // too. Everything that is not a GUI event returns false; otherwise the posted mouse and key
    // input would stop here and never reach the GUI.
    bool OnEvent(const SEvent& event) override {
        if (event.EventType != EET_GUI_EVENT) return false;
        if (event.GUIEvent.EventType == gui::EGET_EDITBOX_ENTER) ++enterEvents;
        if (event.GUIEvent.EventType == gui::EGET_BUTTON_CLICKED) ++clickEvents;
        return useClicks && event.GUIEvent.EventType == gui::EGET_BUTTON_CLICKED;
    }
    int enterEvents = 0;
    int clickEvents = 0;
    bool useClicks = false;
};

class EditBoxDialogTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(device, nullptr);
        device->setEventReceiver(&receiver);
    }
    // The device goes first, while the receiver it points to is still alive as a member of the
    // fixture. The null check matters because TearDown also runs after the assertion in SetUp has
    // failed.
    void TearDown() override {
        if (device) device->drop();
    }
    gui::IGUIEnvironment* env() const { return device->getGUIEnvironment(); }
    gui::IGUIElement* root() const { return env()->getRootGUIElement(); }

    // The dialog hangs below the root; the creator holds no pointer.
    EditBoxDialog* findDialog() const {
        // The first match wins, so tests keep at most one dialog open at a time. The pointer
        // returned carries no reference of its own.
        for (gui::IGUIElement* child : root()->getChildren()) {
            if (auto* dialog = dynamic_cast<EditBoxDialog*>(child)) return dialog;
        }
        return nullptr;
    }

    void post(const SEvent& event) { device->postEventFromUser(event); }
    // A button reports its click on release, and only after a press, so both events are posted at
    // the same point. The centre is read once, before the press, so the release does not touch the
    // element again.
    void mouseClick(gui::IGUIElement* element) {
        SEvent event{};
        event.EventType = EET_MOUSE_INPUT_EVENT;
        event.MouseInput.X = element->getAbsolutePosition().getCenter().X;
        event.MouseInput.Y = element->getAbsolutePosition().getCenter().Y;
        event.MouseInput.Event = EMIE_LMOUSE_PRESSED_DOWN;
        event.MouseInput.ButtonStates = EMBSM_LEFT;
        post(event);
        event.MouseInput.Event = EMIE_LMOUSE_LEFT_UP;
        event.MouseInput.ButtonStates = 0;
        post(event);
    }
    // The character travels with the key code because the edit box inserts the character, while
    // keys such as Return are recognised by their code. The release that follows must not cause a
    // second action.
    void key(EKEY_CODE code, wchar_t character) {
        SEvent event{};
        event.EventType = EET_KEY_INPUT_EVENT;
        event.KeyInput.Key = code;
        event.KeyInput.Char = character;
        event.KeyInput.PressedDown = true;
        post(event);
        event.KeyInput.PressedDown = false;
        post(event);
    }

    // The expected rectangles below depend on this size of 1280 by 720.
    IrrlichtDevice* device = createDevice(video::EDT_NULL, core::dimension2d<u32>(1280, 720));
    AppReceiver receiver;
    RecordingCallback callback;
};

TEST_F(EditBoxDialogTest, BuildsTheWindowInTheUpperHalfWithTheGivenTexts) {
    new EditBoxDialog(&callback, device, L"Name of the flight plan", L"OK", nullptr, L"abc", true, false, L'\u00b7',
                      nullptr);
    EditBoxDialog* dialog = findDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getReferenceCount(), 1) << "only the root holds the dialog";
    EXPECT_EQ(dialog->getRelativePosition(), core::rect<int>(0, 0, 1280, 720));
    EXPECT_EQ(dialog->getID(), -1);

    // Default area 320, 36, 960, 360; a 16:9 window fills its height, centred across.
    gui::IGUIElement* window = dialog->getWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->getType(), gui::EGUIET_WINDOW);
    // The default area is 324 high, and 324 * 16 / 9 is 576 wide. Centred on x = 640 that gives
    // 640 - 288 = 352 to 640 + 288 = 928.
    EXPECT_EQ(window->getAbsolutePosition(), core::rect<int>(352, 36, 928, 360));
    EXPECT_EQ(window->getAbsolutePosition(), calcRatioRect(core::rect<int>(320, 36, 960, 360), 1.77778));
    // The static cast relies on the type check just above, which ends the test if the element is
    // not a window.
    auto* engineWindow = static_cast<gui::IGUIWindow*>(window);
    EXPECT_FALSE(engineWindow->getDrawTitlebar());
    EXPECT_FALSE(engineWindow->getCloseButton()->isVisible());
    EXPECT_FALSE(engineWindow->isDraggable());

    gui::IGUIEditBox* edit = dialog->getEditBox();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->getID(), -3);
    // Key events go to the focused element, so without this focus the user would have to click
    // into the box before typing.
    EXPECT_EQ(env()->getFocus(), edit);
    EXPECT_FALSE(edit->isPasswordBox());
    EXPECT_EQ(std::wstring(dialog->getOkButton()->getText()), L"OK");
    EXPECT_EQ(std::wstring(dialog->getCancelButton()->getText()), L"") << "no text: unlabelled, not \"Cancel\"";
    // Cancel at the lower left, OK at the lower right, both below the edit box.
    EXPECT_LT(dialog->getCancelButton()->getAbsolutePosition().LowerRightCorner.X,
              dialog->getOkButton()->getAbsolutePosition().UpperLeftCorner.X);
    EXPECT_GT(dialog->getOkButton()->getAbsolutePosition().UpperLeftCorner.Y,
              edit->getAbsolutePosition().LowerRightCorner.Y);
    bool titleFound = false;
    for (gui::IGUIElement* child : window->getChildren()) {
        titleFound |=
            child->getType() == gui::EGUIET_STATIC_TEXT && std::wstring(child->getText()) == L"Name of the flight plan";
    }
    EXPECT_TRUE(titleFound);

    // The cursor stands at the end of the initial text.
    key(KEY_KEY_X, L'x');
    EXPECT_EQ(std::wstring(edit->getText()), L"abcx");
    EXPECT_TRUE(callback.answers.empty());
}

TEST_F(EditBoxDialogTest, AGivenAreaPlacesTheWindow) {
    core::rect<int> area(100, 100, 500, 400);
    new EditBoxDialog(&callback, device, nullptr, nullptr, nullptr, nullptr, false, false, L'*', &area);
    EditBoxDialog* dialog = findDialog();
    ASSERT_NE(dialog, nullptr);
    // This area is 400 by 300, narrower than 16:9: filling its height would need about 533 px of
    // width. It therefore takes the opposite case to the default area, which is wider than 16:9.
    EXPECT_EQ(dialog->getWindow()->getAbsolutePosition(), calcRatioRect(area, 1.77778));
    EXPECT_EQ(std::wstring(dialog->getEditBox()->getText()), L"");
}

TEST_F(EditBoxDialogTest, OkAndCancelClicksAnswerOnceAndRemoveTheDialog) {
    for (bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        // The list is shared by both rounds, so it is emptied to make the count of one hold for
        // each round alone.
        callback.answers.clear();
        new EditBoxDialog(&callback, device, L"Title", L"OK", L"Cancel", L"EDDF", true, false, L'\u00b7', nullptr);
        EditBoxDialog* dialog = findDialog();
        ASSERT_NE(dialog, nullptr);
        key(KEY_KEY_1, L'1');
        mouseClick(ok ? static_cast<gui::IGUIElement*>(dialog->getOkButton()) : dialog->getCancelButton());
        ASSERT_EQ(callback.answers.size(), 1u);
        EXPECT_EQ(callback.answers[0].dialog, dialog);
        // Cancel reports the typed text as well; only the accepted flag tells the two answers
        // apart.
        EXPECT_EQ(callback.answers[0].text, L"EDDF1");
        EXPECT_EQ(callback.answers[0].accepted, ok);
        EXPECT_EQ(findDialog(), nullptr);
        EXPECT_TRUE(root()->getChildren().empty());
        // Further input finds no dialog to answer.
        key(KEY_RETURN, L'\r');
        EXPECT_EQ(callback.answers.size(), 1u);
    }
}

TEST_F(EditBoxDialogTest, EnterAcceptsASingleLineAndReachesTheParentTwice) {
    std::vector<Answer> answers;
    // This constructor takes a callable instead of a callback object. The lambda holds the local
    // list by reference, so the dialog must be gone before the test returns.
    new EditBoxDialog(
        [&](EditBoxDialog* d, const wchar_t* text, bool accepted) {
            answers.push_back({d, text, accepted});
        },
        device, L"Title", L"OK", L"Cancel", L"geheim", true, true, L'\u00b7', nullptr);
    EditBoxDialog* dialog = findDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->getEditBox()->isPasswordBox());
    key(KEY_KEY_2, L'2');
    key(KEY_RETURN, L'\r');
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].text, L"geheim2") << "a password dialog reports the real text";
    EXPECT_TRUE(answers[0].accepted);
    // A single press of Enter shows up twice at the application's receiver, so code there that
    // acts on this event has to tolerate the repeat.
    EXPECT_EQ(receiver.enterEvents, 2);
    EXPECT_EQ(findDialog(), nullptr);
}

TEST_F(EditBoxDialogTest, MultiLineEnterBreaksTheLineAndTheDialogGrows) {
    new EditBoxDialog(&callback, device, L"Remarks", L"OK", L"Cancel", L"line", true, false, L'\u00b7', nullptr);
    EditBoxDialog* dialog = findDialog();
    ASSERT_NE(dialog, nullptr);
    gui::IGUIElement* window = dialog->getWindow();
    // The rectangles are copied before the call, since the getters afterwards give the moved
    // positions.
    const core::rect<int> windowBefore = window->getRelativePosition();
    const core::rect<int> editBefore = dialog->getEditBox()->getRelativePosition();
    const core::rect<int> okBefore = dialog->getOkButton()->getRelativePosition();
    const core::rect<int> cancelBefore = dialog->getCancelButton()->getRelativePosition();
    const int h = editBefore.getHeight();
    ASSERT_GT(h, 10);

    dialog->enableMultLineEditing(2.0f);
    EXPECT_TRUE(dialog->getEditBox()->isMultiLineEnabled());
    EXPECT_TRUE(dialog->getEditBox()->isWordWrapEnabled());
    // A factor of 2 adds one old height h. The window grows by the same h and both buttons move
    // down by it, so the gaps between box, buttons and lower edge stay as they were.
    EXPECT_EQ(dialog->getEditBox()->getRelativePosition().getHeight(), 2 * h);
    EXPECT_EQ(dialog->getEditBox()->getRelativePosition().UpperLeftCorner, editBefore.UpperLeftCorner);
    EXPECT_EQ(window->getRelativePosition().getHeight(), windowBefore.getHeight() + h);
    EXPECT_EQ(window->getRelativePosition().UpperLeftCorner, windowBefore.UpperLeftCorner);
    EXPECT_EQ(dialog->getOkButton()->getRelativePosition(), okBefore + core::position2d<int>(0, h));
    EXPECT_EQ(dialog->getCancelButton()->getRelativePosition(), cancelBefore + core::position2d<int>(0, h));

    // A factor below one shrinks by the same rule, rounding half away from zero.
    const int h2 = 2 * h;
    const int shrink = static_cast<int>(h2 * 0.5 + 0.5);
    // The factor applies to the current height, not to the first one. With h = 40 the box stands
    // at 80, shrink is int(40.5) = 40, and the height returns to 40.
    dialog->enableMultLineEditing(0.5f);
    EXPECT_EQ(dialog->getEditBox()->getRelativePosition().getHeight(), h2 - shrink);

    key(KEY_RETURN, L'\r');
    key(KEY_KEY_X, L'x');
    EXPECT_EQ(std::wstring(dialog->getEditBox()->getText()), L"line\nx");
    EXPECT_TRUE(callback.answers.empty());
    // No answer has closed the dialog here, so the test takes it away itself.
    dialog->remove();
}

TEST_F(EditBoxDialogTest, AParentThatUsesTheClickKeepsTheDialogOpen) {
    new EditBoxDialog(&callback, device, L"Title", L"OK", L"Cancel", L"", true, false, L'\u00b7', nullptr);
    EditBoxDialog* dialog = findDialog();
    ASSERT_NE(dialog, nullptr);
    // The parent sees the click before the dialog acts on it. When the parent returns true, the
    // dialog must neither answer nor close, and the second click shows that it still works
    // afterwards.
    receiver.useClicks = true;
    mouseClick(dialog->getOkButton());
    EXPECT_EQ(receiver.clickEvents, 1);
    EXPECT_TRUE(callback.answers.empty());
    EXPECT_EQ(findDialog(), dialog);
    receiver.useClicks = false;
    mouseClick(dialog->getOkButton());
    EXPECT_EQ(callback.answers.size(), 1u);
}

// How the blocking variant ends: the test's per-frame work acts in the third pass.
enum class Ending { Ok, Cancel, DeviceStops, DialogTakenAway };

// The last two fields are what the blocking call must return and what the caller's string must
// hold afterwards.
struct BlockingCase {
    const char* name;
    Ending ending;
    bool result;
    const wchar_t* text;
};

class StartEditBoxDialog : public EditBoxDialogTest, public testing::WithParamInterface<BlockingCase> {};

TEST_P(StartEditBoxDialog, DrawsFramesWithTheFrameWorkUntilAnswered) {
    const BlockingCase& c = GetParam();
    FakeAppContext context(device);
    int draws = 0;
    // The call below blocks, so the input that ends it has to come from inside its own frame loop.
    // A failed assertion in this lambda leaves only the lambda, not the test.
    context.onModalFrameWork = [&] {
        // Two passes go by without an answer to show that the loop keeps running. The counter
        // already includes the current pass, so the third one acts.
        if (context.modalFrameWorkCalls < 3) return;
        EditBoxDialog* dialog = findDialog();
        ASSERT_NE(dialog, nullptr);
        // The new text is set for every ending, so only an accepted answer may carry it to the
        // caller. The other endings must leave the old text, not the new or the initial one.
        dialog->getEditBox()->setText(L"new text");
        switch (c.ending) {
            case Ending::Ok:
                mouseClick(dialog->getOkButton());
                break;
            case Ending::Cancel:
                mouseClick(dialog->getCancelButton());
                break;
            case Ending::DeviceStops:
                // The dialog is still open when the device stops, so the blocking call has to
                // remove it on its way out.
                device->closeDevice();
                break;
            case Ending::DialogTakenAway:
                // Removal gives no answer, so the loop must notice by other means that its dialog
                // has gone.
                dialog->remove();
                break;
        }
    };
    std::wstring text = L"old text";
    const bool result = startEditBoxDialog(text, video::SColor(0xFF102030), &context, L"Title", L"OK", L"Cancel",
                                           L"initial", true, false, L'\u00b7', [&] { ++draws; });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(context.modalFrameWorkCalls, 3) << "one pass of the application's work per frame";
    EXPECT_EQ(draws, 3);
    EXPECT_EQ(findDialog(), nullptr) << "no dialog is left to answer into the finished call";
    EXPECT_TRUE(root()->getChildren().empty());
}

INSTANTIATE_TEST_SUITE_P(Endings, StartEditBoxDialog,
                         testing::Values(BlockingCase{"Ok", Ending::Ok, true, L"new text"},
                                         BlockingCase{"Cancel", Ending::Cancel, false, L"old text"},
                                         BlockingCase{"DeviceStops", Ending::DeviceStops, false, L"old text"},
                                         BlockingCase{"DialogTakenAway", Ending::DialogTakenAway, false, L"old text"}),
                         [](const testing::TestParamInfo<BlockingCase>& p) { return std::string(p.param.name); });

// A null context offers no device to run frames on, so the call must return without waiting and
// leave the string untouched.
TEST(StartEditBoxDialogWithoutApplication, ReturnsFalseAtOnce) {
    std::wstring text = L"kept";
    EXPECT_FALSE(
        startEditBoxDialog(text, video::SColor(0xFF000000), nullptr, L"", L"", L"", L"", true, false, L'*', [] {}));
    EXPECT_EQ(text, L"kept");
}

}  // namespace

}  // namespace editbox_dialog_test
