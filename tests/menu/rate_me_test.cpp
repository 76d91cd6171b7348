// The feedback prompt: the start count in its settings file, and the feedback box's way through
// too short feedback, a failed send and a successful one.
#include <irrlicht.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineInput.h"
#include "GuiTreeSearch.h"
#include "TempDir.h"
#include "common/IniFile.h"
#include "common/timing.h"
#include "gui/EditBoxDialog.h"
#include "menu/RateMeManager.h"

using namespace irr;

namespace {

// Plays the user of the feedback prompt: the open dialog is found by walking the GUI tree from the
// root, filled with text and handed a click on one of its own buttons. The send callback given to
// the manager records each text and returns a flag the test controls, which decides whether a send
// fails or succeeds. The dialog is looked up afresh after each answer, since the prompt may have
// put up a new one. Start counting is tested separately, through the settings file and clocks with
// fixed times.
EditBoxDialog* feedbackBox(gui::IGUIElement* root) {
    std::vector<gui::IGUIElement*> all;
    collect(root, all);
    EditBoxDialog* found = nullptr;
    for (gui::IGUIElement* e : all)
        if (auto* dialog = dynamic_cast<EditBoxDialog*>(e)) found = dialog;  // the newest
    return found;
}

// The text is set before the click because the dialog's answer is taken while OnEvent runs.
void answer(EditBoxDialog* dialog, const wchar_t* text, bool send) {
    dialog->getEditBox()->setText(text);
    SEvent click{};
    click.EventType = EET_GUI_EVENT;
    click.GUIEvent.EventType = gui::EGET_BUTTON_CLICKED;
    click.GUIEvent.Caller = send ? dialog->getOkButton() : dialog->getCancelButton();
    dialog->OnEvent(click);
}

int promptCount(gui::IGUIElement* root) {
    std::vector<gui::IGUIElement*> all;
    collect(root, all);
    int n = 0;
    for (gui::IGUIElement* e : all) n += dynamic_cast<RateMeGUIElement*>(e) != nullptr ? 1 : 0;
    return n;
}

TEST(RateMeManager, CountsStartsAndStampsTheFirstOnce) {
    TempDir dir;
    const std::string path = dir / "rateMe.ini";
    ManualClock clock(0, 1700000123);
    ScopedClock scoped(clock);
    { RateMeManager first(path, 20, 20, 5, 40, nullptr, [] {}, [](const std::string&) { return true; }); }
    EXPECT_EQ(IniFile(path).get("", "launchTimes"), "1");
    EXPECT_EQ(IniFile(path).get("", "firstLaunchUnixTime"), "1700000123");
    ManualClock later(0, 1800000000);
    ScopedClock laterScope(later);
    // A second manager on the same file stands for the next start of the program: the constructor
    // itself counts, so 1 becomes 2. The clock now says 1800000000, yet the first start's stamp
    // must stay.
    RateMeManager second(path, 20, 20, 5, 40, nullptr, [] {}, [](const std::string&) { return true; });
    EXPECT_EQ(second.getLaunchTimes(), 2u);
    EXPECT_EQ(IniFile(path).get("", "launchTimes"), "2");
    EXPECT_EQ(IniFile(path).get("", "firstLaunchUnixTime"), "1700000123");
}

TEST(RateMeManager, FeedbackBoxKeepsTheTextUntilItIsSent) {
    NullDevice null;
    TempDir dir;
    const std::string path = dir / "rateMe.ini";
    std::vector<std::string> sent;
    // Captured by reference in the callback below, so changing it later changes the result of the
    // next send.
    bool arrives = false;
    RateMeManager manager(path, 20, 20, 5, 40, null.device, [] {}, [&](const std::string& text) {
        sent.push_back(text);
        return arrives;
    });
    // Read after the constructor has written its start count, so the comparison at the end covers
    // the prompt alone.
    const std::string stored = TempDir::read(path);
    gui::IGUIElement* root = null.root();

    manager.showProvideFeedback(nullptr);
    ASSERT_NE(feedbackBox(root), nullptr);
    EXPECT_EQ(feedbackBox(root)->getEditBox()->getID(), -5);
    // Nine characters (eleven UTF-8 bytes) are too short.
    answer(feedbackBox(root), L"Grüße 123", true);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(boxesSaying(root, L"Feedback too short (less than 10 characters).").size(), 1u);
    ASSERT_NE(feedbackBox(root), nullptr);
    EXPECT_EQ(std::wstring(feedbackBox(root)->getEditBox()->getText()), L"Grüße 123");

    // Ten characters are the least that pass. The callback is reached but returns false, so the
    // text must still be in the box afterwards.
    answer(feedbackBox(root), L"Grüße 1234", true);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], "Grüße 1234");
    EXPECT_EQ(boxesSaying(root, L"Error while sending feedback. Please check your internet connection.").size(), 1u);
    EXPECT_EQ(std::wstring(feedbackBox(root)->getEditBox()->getText()), L"Grüße 1234");

    arrives = true;
    answer(feedbackBox(root), L"Works well, thank you", true);
    const auto success = boxesSaying(root, L"Feedback successfully sent. Thank you for your feedback.");
    ASSERT_EQ(success.size(), 1u);
    // The prompt is checked to be gone only after the success message has been confirmed.
    success[0]->OnPositive();
    EXPECT_EQ(promptCount(root), 0);

    // Cancel ends a prompt at once; the file is never touched by the prompt.
    manager.showProvideFeedback(nullptr);
    answer(feedbackBox(root), L"never mind", false);
    EXPECT_EQ(promptCount(root), 0);
    // The two are the failed send and the successful one; the cancelled text was not sent.
    EXPECT_EQ(sent.size(), 2u);
    EXPECT_EQ(TempDir::read(path), stored);
}

}  // namespace
