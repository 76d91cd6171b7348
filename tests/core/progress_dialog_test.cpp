// The progress display of long work and the small dialog helpers beside it: frame throttling on
// the manual clock, Cancel by a real click (also from inside a message box's answer), hiding and
// restoring the rest of the GUI, the frame layout, the input window and the duration text.
#include <IGUIButton.h>
#include <IGUIEditBox.h>
#include <IGUIEnvironment.h>
#include <IGUIFont.h>
#include <IGUISkin.h>
#include <IGUIStaticText.h>
#include <IGUIWindow.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <cwchar>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "gui/CMBox.h"
#include "app/AppContext.h"
#include "EngineInput.h"
#include "core/EventReceiver.h"
#include "GLTestWindow.h"
#include "core/ProgressDialog.h"
#include "core/StandardDialogs.h"
#include "QuietAppFolder.h"
#include "Screenshots.h"
#include "TempDir.h"
#include "gui/WordWrap.h"
#include "common/timing.h"
#include "TestPaths.h"

namespace {

using namespace irr;

// With showDays false the hours run on past 24 instead of being carried into days.
struct DurationCase {
    std::uint64_t seconds;
    bool showDays;
    const wchar_t* text;
};

TEST(HumanReadableTime, FormatsDurations) {
    // 90061 s is 86400 + 3661, so one day and 01:01:01, or 25 hours without days. 360000 s is 100
    // hours, or 4 days and 4 hours. The day part appears only from 86400 s on.
    const DurationCase cases[] = {
        {0, true, L"00:00:00"},        {3725, true, L"01:02:05"},      {86399, true, L"23:59:59"},
        {86400, true, L"1d 00:00:00"}, {90061, true, L"1d 01:01:01"},  {90061, false, L"25:01:01"},
        {360000, false, L"100:00:00"}, {360000, true, L"4d 04:00:00"},
    };
    for (const DurationCase& c : cases)
        EXPECT_EQ(getHumanReadableTime(c.seconds, c.showDays), c.text) << c.seconds << " " << c.showDays;
}

TEST(ProgressFrame, LayoutOnASmallScreen) {
    // The button is 100 x 40 on a screen of 800 x 480. It is centred on x = 400 and starts at
    // three quarters of the height, 360. The text has the upper half, the bar the middle half of
    // the width, and the image is a square with the button's height as its side.
    const ProgressFrameLayout layout = layoutProgressFrame(core::dimension2d<u32>(800, 480), 100, 40);
    EXPECT_EQ(layout.cancelButton, core::rect<int>(350, 360, 450, 400));
    EXPECT_EQ(layout.textArea, core::rect<int>(0, 0, 800, 240));
    EXPECT_EQ(layout.bar, core::rect<int>(200, 280, 600, 300));
    EXPECT_EQ(layout.imageCentre, core::vector2d<int>(400, 240));
    EXPECT_EQ(layout.imageSize, core::dimension2d<int>(40, 40));
}

// Every character 10 pixels wide and 16 high.
class TallFont : public gui::IGUIFont {
public:
    void draw(const core::stringw&, const core::rect<s32>&, video::SColor, bool, bool,
              const core::rect<s32>*) override {}
    // Counts characters only, so a text with line breaks still measures 16 high. "Name of the
    // mark" has 16 characters and is 160 wide.
    core::dimension2d<u32> getDimension(const wchar_t* text) const override {
        return core::dimension2d<u32>(static_cast<u32>(10 * std::wcslen(text)), 16);
    }
    s32 getCharacterFromPos(const wchar_t*, s32 pixelX) const override { return pixelX / 10; }
    void setKerningWidth(s32) override {}
    void setKerningHeight(s32) override {}
    s32 getKerningWidth(const wchar_t*, const wchar_t*) const override { return 0; }
    s32 getKerningHeight() const override { return 0; }
    void setInvisibleCharacters(const wchar_t*) override {}
};

// Looks at direct children only. The type is compared too because -1 is the id an element gets
// when none is given, so the id alone need not be unique.
gui::IGUIElement* childWithId(gui::IGUIElement* parent, s32 id, gui::EGUI_ELEMENT_TYPE type) {
    for (gui::IGUIElement* child : parent->getChildren())
        if (child->getID() == id && child->getType() == type) return child;
    return nullptr;
}

TEST(InputDialog, BuildsPromptEditBoxAndButtons) {
    // Lives on the stack, so the skin must let go of it before the test returns.
    TallFont font;
    IrrlichtDevice* device = createDevice(video::EDT_NULL, core::dimension2d<u32>(800, 480));
    ASSERT_NE(device, nullptr);
    gui::IGUIEnvironment* env = device->getGUIEnvironment();
    env->getSkin()->setFont(&font, gui::EGDF_DEFAULT);

    gui::IGUIElement* window = addInputDialog(env, L"Title", L"Name of the mark", L"EDDM", true, true, 11, 12, 13);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getType(), gui::EGUIET_WINDOW);
    // The window is 600 x 240 and centred across the width of 800, with 100 left free on either
    // side; its top is at 40.
    EXPECT_EQ(window->getAbsolutePosition(), core::rect<s32>(100, 40, 700, 280));
    EXPECT_NE(window->getParent(), env->getRootGUIElement()) << "a modal window sits on the modal screen";
    EXPECT_FALSE(static_cast<gui::IGUIWindow*>(window)->getCloseButton()->isVisible());

    gui::IGUIElement* prompt = childWithId(window, -1, gui::EGUIET_STATIC_TEXT);
    ASSERT_NE(prompt, nullptr);
    // The margin is 15 on both sides, as 600 - 15 = 585. The height of 64 holds four lines of the
    // test font.
    EXPECT_EQ(prompt->getRelativePosition(), core::rect<s32>(15, 10, 585, 74));
    EXPECT_EQ(std::wstring(prompt->getText()), L"Name of the mark");
    gui::IGUIElement* edit = childWithId(window, 11, gui::EGUIET_EDIT_BOX);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->getRelativePosition(), core::rect<s32>(15, 90, 585, 110));
    EXPECT_EQ(std::wstring(edit->getText()), L"EDDM");
    gui::IGUIElement* cancel = childWithId(window, 13, gui::EGUIET_BUTTON);
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->getRelativePosition(), core::rect<s32>(15, 192, 270, 230));
    EXPECT_EQ(std::wstring(cancel->getText()), L"Cancel");
    gui::IGUIElement* ok = childWithId(window, 12, gui::EGUIET_BUTTON);
    ASSERT_NE(ok, nullptr);
    // Mirrors the Cancel button: both are 255 wide, one ending 15 from the right edge and the
    // other starting 15 from the left.
    EXPECT_EQ(ok->getRelativePosition(), core::rect<s32>(330, 192, 585, 230));
    EXPECT_EQ(std::wstring(ok->getText()), L"Ok");

    // With both flags false the window sits directly on the root and has no Cancel button, while
    // Ok is still there.
    gui::IGUIElement* plain = addInputDialog(env, L"", L"", L"", false, false, 21, 22, 23);
    EXPECT_EQ(plain->getParent(), env->getRootGUIElement());
    EXPECT_EQ(childWithId(plain, 23, gui::EGUIET_BUTTON), nullptr);
    EXPECT_NE(childWithId(plain, 22, gui::EGUIET_BUTTON), nullptr);

    // The elements go first, then the skin's reference to the font, and the device last. Dropping
    // the device with the font still set would leave the release to a later moment than the font's
    // owner intends.
    env->clear();
    env->getSkin()->setFont(nullptr, gui::EGDF_DEFAULT);
    device->drop();
}

TEST(ProgressText, AddsTheEstimateOnlyWhenThereIsOne) {
    IrrlichtDevice* device = createDevice(video::EDT_NULL, core::dimension2d<u32>(800, 480));
    ASSERT_NE(device, nullptr);
    gui::IGUIFont* font = device->getGUIEnvironment()->getBuiltInFont();
    // Sixty letters without a space, so the text can only be fitted into 200 pixels by breaking
    // inside the word.
    const std::wstring long_text(60, L'x');
    RemainingTimeCalculator remaining(0.0, 0.0, 0.5);
    const std::wstring wrapped = makeWordWrappedText(long_text, 200, font, true, true);
    // No progress has been reported yet, so there is no estimate and the text is just the wrapped
    // message.
    EXPECT_EQ(composeProgressText(long_text.c_str(), 200, font, remaining), wrapped);
    // A steady tenth per 10 s: the smoothed estimate is about 90 s at the tenth.
    for (int i = 1; i <= 10; ++i) remaining.update(0.01 * i, 1.0 * i);
    ASSERT_TRUE(remaining.hasRemainingTime());
    const std::wstring composed = composeProgressText(long_text.c_str(), 200, font, remaining);
    const std::wstring expected =
        wrapped + L"\n\nRemaining time (rough estimate):\n" +
        getHumanReadableTime(static_cast<std::uint64_t>(std::llround(remaining.getRemainingTime())), true);
    EXPECT_EQ(composed, expected);
    // The last eight characters are hh:mm:ss, and the three compared are the hours. About 90 s
    // reads close to 00:01:30, with no day part although days are asked for.
    EXPECT_EQ(composed.substr(composed.size() - 8, 3), L"00:") << "about a minute and a half";
    device->drop();
}

// A scratch application folder in which a Context starts without any dialog.
void seedAppFolder(const TempDir& dir) {
    seedQuietAppFolder(dir, false, "SensorCount = 2\nmajor = 3\nminor = 3\nseededMarker = 1\n[S1]\nFactoryIndex = 0\n");
}

// A Context on the null device in a scratch application folder, on the manual clock.
class ProgressDialogTest : public testing::Test {
protected:
    void SetUp() override {
        // The manual clock is in place before the application starts, so the times taken during
        // start-up and those in the tests come from one clock.
        scopedClock = std::make_unique<ScopedClock>(clock);
        seedAppFolder(dir);
        device = createQuietNullDevice(800, 480);
        ASSERT_NE(device, nullptr);
        // Whatever start-up queued is not ours.
        app.start(dir);
        // The same button size as in the layout test above, so its numbers hold here too: the
        // button belongs at (350,360) to (450,400).
        context->recommendedButtonWidth = 100;
        context->recommendedButtonHeight = 40;
    }
    void TearDown() override {
        // The application stops while the manual clock is still in force.
        app.stop();
        scopedClock.reset();
    }
    EventReceiver* queue() const { return context->eventReceiver; }
    gui::IGUIEnvironment* env() const { return device->getGUIEnvironment(); }
    // Searches the root's direct children and returns null once the dialog has taken its button
    // away.
    gui::IGUIButton* cancelButton() const {
        for (gui::IGUIElement* child : env()->getRootGUIElement()->getChildren())
            if (child->getType() == gui::EGUIET_BUTTON && std::wcscmp(child->getText(), L"Cancel") == 0)
                return static_cast<gui::IGUIButton*>(child);
        return nullptr;
    }
    // Goes straight to the event receiver, not through the device. The tag lets a test tell which
    // event is left in the queue.
    void queueUserEvent(s32 tag) {
        SEvent e{};
        e.EventType = EET_USER_EVENT;
        e.UserEvent.UserData1 = tag;
        queue()->OnEvent(e);
    }
    void click(core::position2d<s32> at) { postClick(device, at); }

    ManualClock clock{1000000};
    std::unique_ptr<ScopedClock> scopedClock;
    TempDir dir;
    NullDeviceApp app;
    // Both references bind to members of app and so are declared after it. Assigning device in
    // SetUp hands the device to app as well.
    IrrlichtDevice*& device = app.device;
    std::unique_ptr<Context>& context = app.context;
};

TEST_F(ProgressDialogTest, DrawsAtMostEvery50Milliseconds) {
    ProgressDialog dialog(context.get());
    gui::IGUIButton* cancel = cancelButton();
    ASSERT_NE(cancel, nullptr);
    EXPECT_FALSE(cancel->isVisible());
    // Serves as a probe: a drawn frame empties the queue, a skipped call leaves the event there.
    queueUserEvent(1);

    // A frame reads the input and places the button; a skipped call does neither.
    clock.advanceMilliSecs(30);
    EXPECT_FALSE(dialog.renderAll(L"Working", 0.1));
    EXPECT_TRUE(queue()->isEventAvailable()) << "30 ms after construction: no frame";
    EXPECT_EQ(cancel->getRelativePosition(), core::rect<s32>(0, 0, 10, 10));

    // Now 60 ms after construction, so the 50 ms have passed and this call draws.
    clock.advanceMilliSecs(30);
    EXPECT_FALSE(dialog.renderAll(L"Working", 0.2));
    EXPECT_FALSE(queue()->isEventAvailable()) << "other events are dropped";
    EXPECT_EQ(cancel->getRelativePosition(), core::rect<s32>(350, 360, 450, 400));

    queueUserEvent(2);
    // 90 ms after construction but only 30 ms after the last drawn frame: the interval counts from
    // the frame.
    clock.advanceMilliSecs(30);
    EXPECT_FALSE(dialog.renderAll(L"Working", 0.3));
    EXPECT_TRUE(queue()->isEventAvailable()) << "30 ms after the last frame: no frame";
}

TEST_F(ProgressDialogTest, CancelClickStopsTheWorkAndLeavesLaterEvents) {
    // Held by pointer so that the test can destroy it early and look for the button afterwards.
    auto dialog = std::make_unique<ProgressDialog>(context.get());
    dialog->setGUIVisible(true);
    dialog->hideOtherGUI();
    clock.advanceMilliSecs(60);
    // This frame moves the button to its real place, so the click has to come after it.
    ASSERT_FALSE(dialog->renderAll(L"Copying", 0.5));

    queueUserEvent(1);
    click(cancelButton()->getAbsolutePosition().getCenter());
    queueUserEvent(2);
    // The click waits for the next frame.
    clock.advanceMilliSecs(10);
    EXPECT_FALSE(dialog->renderAll(L"Copying", 0.5));
    clock.advanceMilliSecs(60);
    // The frame drops event 1, finds the click, returns true and stops reading there. Event 2
    // stays queued for whoever reads next.
    EXPECT_TRUE(dialog->renderAll(L"Copying", 0.6));
    ASSERT_TRUE(queue()->isEventAvailable());
    const SEvent left = queue()->popEvent();
    EXPECT_EQ(left.EventType, EET_USER_EVENT);
    EXPECT_EQ(left.UserEvent.UserData1, 2);
    EXPECT_FALSE(queue()->isEventAvailable());

    dialog->setGUIVisible(false);
    dialog->showOtherGUI();
    dialog.reset();
    EXPECT_EQ(cancelButton(), nullptr) << "the button goes with the dialog";
}

// The usual way long work starts: the pilot confirms a modal question, and the answer's callback
// runs the work. The box is hidden but still attached then; Cancel must still answer.
TEST_F(ProgressDialogTest, CancelWorksFromInsideAMessageBoxAnswer) {
    // Hidden forms the program keeps for later (sensor settings) stay; the box and dialog go.
    const auto before = env()->getRootGUIElement()->getChildren().size();
    // Not deleted by the test. The child count at the end shows that the box is gone once it has
    // been answered.
    CMBox* box = new CMBox(device, L"Update the charts now?", 0.75f, 0.75f, L"Yes", L"No");
    bool cancelled = false;
    int frames = 0;
    // Runs inside the click on Yes further down, so all the frames are drawn before that click
    // returns.
    box->setPositiveCallback([&] {
        ProgressDialog dialog(context.get());
        dialog.setGUIVisible(true);
        dialog.hideOtherGUI();
        // The limit of 20 frames ends the loop even if the cancel is never noticed.
        for (; frames < 20 && !cancelled; ++frames) {
            clock.advanceMilliSecs(60);
            cancelled = dialog.renderAll(L"Updating", frames / 20.0);
            // Posted after the third call has returned. The fourth call, with frames at 3, reports
            // it, and the loop's increment then makes 4.
            if (frames == 2) click(cancelButton()->getAbsolutePosition().getCenter());
        }
        dialog.setGUIVisible(false);
        dialog.showOtherGUI();
    });
    // Follows the first child downwards until it meets the window, whatever elements lie between
    // the box and it.
    gui::IGUIElement* window = *box->getChildren().begin();
    while (window->getType() != gui::EGUIET_WINDOW) window = *window->getChildren().begin();
    gui::IGUIButton* yes = nullptr;
    for (gui::IGUIElement* child : window->getChildren())
        if (std::wcscmp(child->getText(), L"Yes") == 0) yes = static_cast<gui::IGUIButton*>(child);
    ASSERT_NE(yes, nullptr);
    click(yes->getAbsolutePosition().getCenter());
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(frames, 4) << "the click after the third frame ends the fourth";
    EXPECT_EQ(env()->getRootGUIElement()->getChildren().size(), before);
}

TEST_F(ProgressDialogTest, PutOutProgressHidesCancelOnlyForTheFrame) {
    ProgressDialog dialog(context.get());
    IProgressOutput& output = dialog;
    dialog.setGUIVisible(true);
    clock.advanceMilliSecs(60);
    output.putOutProgress(L"Checking", 0.25);
    // The button was visible before the call and is visible again after it.
    EXPECT_TRUE(cancelButton()->isVisible());
    dialog.setGUIVisible(false);
    output.putOutProgress(L"Checking", 0.5);
    // The call puts back the earlier state and does not simply show the button: what was hidden
    // before stays hidden.
    EXPECT_FALSE(cancelButton()->isVisible());
}

TEST_F(ProgressDialogTest, HidesTheRestOfTheGUIAndRestoresExactlyThat) {
    gui::IGUIElement* a = env()->addTab(core::rect<s32>(0, 0, 10, 10));
    // Hidden by the test and not by the dialog, so showOtherGUI must leave it alone.
    gui::IGUIElement* alreadyHidden = env()->addTab(core::rect<s32>(0, 0, 10, 10));
    alreadyHidden->setVisible(false);
    gui::IGUIElement* removedMeanwhile = env()->addTab(core::rect<s32>(0, 0, 10, 10));
    auto dialog = std::make_unique<ProgressDialog>(context.get());
    dialog->setGUIVisible(true);

    dialog->hideOtherGUI();
    EXPECT_FALSE(a->isVisible());
    EXPECT_FALSE(removedMeanwhile->isVisible());
    EXPECT_TRUE(cancelButton()->isVisible()) << "the Cancel button is not part of the other GUI";
    gui::IGUIElement* later = env()->addTab(core::rect<s32>(0, 0, 10, 10));
    // A second call has to add the new element without forgetting those hidden by the first: both
    // a and later come back below.
    dialog->hideOtherGUI();
    EXPECT_FALSE(later->isVisible());
    // The work may remove an element while it is hidden.
    removedMeanwhile->remove();

    // One of the hidden elements no longer exists, so restoring must not touch it.
    dialog->showOtherGUI();
    EXPECT_TRUE(a->isVisible());
    EXPECT_TRUE(later->isVisible());
    EXPECT_FALSE(alreadyHidden->isVisible());

    dialog->hideOtherGUI();
    // Destroyed without showOtherGUI, as happens when the work leaves early.
    dialog.reset();
    EXPECT_TRUE(a->isVisible()) << "the destructor shows them again";
    EXPECT_TRUE(later->isVisible());
}

TEST_F(ProgressDialogTest, SurvivesTheGUIBeingClearedUnderIt) {
    auto dialog = std::make_unique<ProgressDialog>(context.get());
    dialog->hideOtherGUI();
    // Removes the dialog's own button along with the elements it had hidden.
    env()->clear();
    // Makes the frame due. Without this the call would be skipped and never reach the missing
    // button.
    clock.advanceMilliSecs(60);
    EXPECT_FALSE(dialog->renderAll(L"Working", 0.5));
    dialog.reset();  // ASan watches the removal of the button that is already gone
}

// Each frame runs the application's per-frame work, but a screen change waits until the work is
// done: the frame loop then processes it at once.
TEST_F(ProgressDialogTest, FramesRunTheFrameWorkButHoldScreenChanges) {
    int rebuilds = 0;
    context->addResizeCallback([&] { ++rebuilds; });
    {
        ProgressDialog dialog(context.get());
        device->getVideoDriver()->OnResize(core::dimension2d<u32>(1024, 600));
        // Thirty frames of 60 ms make 1800 ms, so the change has been pending for more than a
        // second when the dialog ends.
        for (int i = 0; i < 30; ++i) {
            clock.advanceMilliSecs(60);
            dialog.renderAll(L"Working", i / 30.0);
        }
        EXPECT_EQ(rebuilds, 0);
    }
    // Called after the dialog's scope has closed; the hold on screen changes must have ended with
    // it.
    EXPECT_EQ(context->yieldAndUpdate(), 1) << "the change was seen more than a second ago";
    EXPECT_EQ(rebuilds, 1);
}

// One frame in a real window, taken by the screenshot that the frame writes just before it is
// shown: black ground, the text, the bar filled to the fraction, the turning image, the button.
TEST(ProgressFrameDrawn, ShowsTextBarImageAndButton) {
    GLTestWindow win({800, 480});
    if (!win.ok()) SKIP_OR_FAIL_IN_CI() << GLTestWindow::skipReason();
    win.device()->getLogger()->setLogLevel(ELL_ERROR);
    TempDir dir;
    seedAppFolder(dir);
    // Links the real media folder into the scratch folder, so the waiting image can be loaded
    // without copying it.
    std::filesystem::create_directory_symlink(testpaths::sourceDir() + "/media", dir / "media");
    auto context = std::make_unique<AppContext>(win.device(), (dir / "cockpit").c_str(), true);
    context->recommendedButtonWidth = 100;
    context->recommendedButtonHeight = 40;
    {
        ProgressDialog dialog(context.get());
        dialog.setGUIVisible(true);
        dialog.hideOtherGUI();
        // This test sets no manual clock, so it lets 60 ms pass to get beyond the 50 ms between
        // frames.
        delay(60);
        // Requested before the call, so that the one frame drawn here is the one written.
        context->eventReceiver->requestScreenshot();
        EXPECT_FALSE(dialog.renderAll(L"Copying", 0.5));
    }
    const std::string shot = newestScreenshotBelow(dir.path());
    ASSERT_FALSE(shot.empty()) << "the frame wrote no screenshot";
    video::IImage* image = win.driver()->createImageFromFile(shot.c_str());
    ASSERT_NE(image, nullptr);
    // True as soon as one pixel in the rectangle is brighter than the limit; the right and lower
    // edges are not included.
    const auto bright = [&](s32 x0, s32 y0, s32 x1, s32 y1, f32 above = 120.f) {
        for (s32 y = y0; y < y1; ++y)
            for (s32 x = x0; x < x1; ++x)
                if (image->getPixel(static_cast<u32>(x), static_cast<u32>(y)).getLuminance() > above) return true;
        return false;
    };
    EXPECT_FALSE(bright(20, 420, 120, 470)) << "black ground";
    EXPECT_TRUE(bright(300, 100, 500, 140)) << "the text, centred in the upper half";
    // The bar runs from 200 to 600, so at 0.5 it is filled up to 400. The samples lie well to
    // either side of that edge and inside its rows 280 to 300.
    EXPECT_TRUE(bright(240, 286, 260, 294)) << "the bar's filled half";
    EXPECT_FALSE(bright(500, 286, 590, 294)) << "the bar's empty half";
    // The turning rings are grey, tinted light grey.
    EXPECT_TRUE(bright(380, 242, 420, 260, 60.f)) << "the waiting image around the centre";
    // The image is 40 x 40 around (400,240) and covers rows 220 to 260, so the rows sampled here
    // lie just above it.
    EXPECT_FALSE(bright(380, 200, 420, 218, 60.f)) << "no more than bh x bh";
    // Near the button's left edge, away from the centred caption. The low limit only has to tell
    // the face from the black ground.
    EXPECT_GT(image->getPixel(356, 380).getLuminance(), 20) << "the Cancel button's face";
    image->drop();
    context.reset();
}

}  // namespace
