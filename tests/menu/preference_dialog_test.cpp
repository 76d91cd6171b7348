// The preferences dialog on the program's context: the stored choice applied without asking, the
// dialog's checks before it stores a choice, the menu's read-only agreement box, and a click on a
// profile's description.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "EngineInput.h"
#include "GuiTreeSearch.h"
#include "ModalFormClicks.h"
#include "QuietAppFolder.h"
#include "common/IniFile.h"
#include "gui/AMLBox.h"
#include "menu/PreferenceDialog.h"
#include "menu/RateMeManager.h"
#include "menu/UsageProfiles.h"
#include "online/VantoraAppTracker.h"

using namespace irr;

namespace {

// Runs the blocking startPreferenceDialog by hooking the clock it sleeps on: a sleep counts as a
// frame and runs the current entry of steps, which finds widgets by their text, posts events or
// answers message boxes. Afterwards the tests read the outcome from data/preferences.ini and from
// the context. One device and application serve the whole suite, so SetUp removes the stored file,
// while the style and profile left in the context carry over from test to test. Names, previews
// and option tables are checked by direct calls, without the dialog.
struct PreferenceDialogTest : ::testing::Test {
    static TempDir* dir;
    static NullDeviceApp* app;
    static void SetUpTestSuite() {
        dir = new TempDir;
        seedQuietAppFolder(*dir);
        app = new NullDeviceApp;
        app->device = createQuietNullDevice(1280, 720);
        app->start(*dir, false);
    }
    static void TearDownTestSuite() {
        // The application goes first, while the folder it works in still exists.
        delete app;
        delete dir;
    }

    Context& context = *app->context;
    std::string path = *dir / "data/preferences.ini";
    HookedClock clock{1000ull * 1000 * 1000};
    // Steps run one after the other whenever the dialog waits for its next frame; each returns
    // true once it is done.
    std::vector<std::function<bool()>> steps;
    size_t done = 0;
    int frames = 0;

    void SetUp() override {
        std::filesystem::remove(path);
        clock.onSleep = [this] {
            ++frames;
            // At most one step runs per frame, and one that returns false is tried again at the
            // next. That lets a step wait for a message box to appear without knowing how many
            // frames it takes.
            if (done < steps.size() && steps[done]()) ++done;
            // Compared with == so that a stuck script is reported once, though frames goes on
            // counting. Closing the device is what ends the dialog's loop; without it the test
            // would hang.
            if (frames == 500) {
                ADD_FAILURE() << "the dialog did not close; step " << done;
                context.device->closeDevice();
            }
        };
    }
    void run(bool automatic, bool afterReload) {
        // The hooked clock is in force only during this call, so onSleep cannot run a step outside
        // the dialog.
        ScopedClock scoped(clock);
        startPreferenceDialog(&context, automatic, afterReload);
    }

    gui::IGUIElement* root() { return context.device->getGUIEnvironment()->getRootGUIElement(); }
    // A label the dialog broke into lines to fit its box, as one line.
    static std::wstring oneLine(std::wstring label) {
        // The label is a copy, so the element keeps its line breaks; "a\nb" is compared as "a b".
        for (wchar_t& c : label)
            if (c == L'\n') c = L' ';
        return label;
    }
    // The whole label must match, so "IFR" does not find "IFR high". Returns nullptr when there is
    // no such box, which the tests also use to tell whether the dialog is up. Visibility is not
    // looked at.
    gui::IGUICheckBox* box(const wchar_t* text) {
        std::vector<gui::IGUIElement*> all;
        collect(root(), all);
        for (gui::IGUIElement* e : all)
            if (e->getType() == gui::EGUIET_CHECK_BOX && e->getText() && std::wstring(text) == oneLine(e->getText()))
                return static_cast<gui::IGUICheckBox*>(e);
        return nullptr;
    }
    // The event enters through the device, so it takes the way of a real one through the program's
    // event receiver instead of going straight to the dialog.
    void post(gui::IGUIElement* caller, gui::EGUI_EVENT_TYPE type) {
        SEvent event{};
        event.EventType = EET_GUI_EVENT;
        event.GUIEvent.Caller = caller;
        event.GUIEvent.EventType = type;
        context.device->postEventFromUser(event);
    }
    // A click on the box as the engine reports it: toggled, then the change event.
    void tick(const wchar_t* text) {
        gui::IGUICheckBox* b = box(text);
        ASSERT_NE(b, nullptr) << "no box " << std::string(text, text + wcslen(text));
        // This is a toggle: ticking a checked box clears it, so a caller that wants it checked
        // must look first if a stored choice may have set it.
        b->setChecked(!b->isChecked());
        post(b, gui::EGET_CHECKBOX_CHANGED);
    }
    // The dialog's own "Ok" (hidden windows of other screens have one too).
    void ok() {
        std::vector<gui::IGUIElement*> all;
        collect(root(), all);
        for (gui::IGUIElement* e : all) {
            if (e->getType() != gui::EGUIET_BUTTON || !e->getText() || std::wstring(L"Ok") != e->getText()) continue;
            bool shown = true;
            // An element keeps its own visible flag when a window above it is hidden, so the whole
            // chain of parents has to be visible.
            for (gui::IGUIElement* up = e; up; up = up->getParent()) shown = shown && up->isVisible();
            if (shown) return post(e, gui::EGET_BUTTON_CLICKED);
        }
        ADD_FAILURE() << "no Ok button shown";
    }
    // Answers the shown message box with the text; false while none is shown.
    bool answer(const wchar_t* text) {
        // False leaves the calling step pending, so it is tried again until the box is up. The box
        // is answered by a direct call, not by a posted click.
        std::vector<CMBox*> boxes = boxesSaying(root(), text);
        if (boxes.empty()) return false;
        boxes.front()->OnPositive();
        return true;
    }
};
TempDir* PreferenceDialogTest::dir = nullptr;
NullDeviceApp* PreferenceDialogTest::app = nullptr;

TEST_F(PreferenceDialogTest, StoredAcceptedChoiceAppliesWithoutAFrame) {
    struct Case {
        const char* file;
        bool afterReload;
        bool shown;
    };
    const Case cases[] = {
        {"settings = 3\nstyle = 1\nacceptEULA = 1\nremember = 1\n", false, false},
        {"settings = 3\nstyle = 1\nacceptEULA = 1\nremember = 0\n", true, false},
        // Not remembered: only a reload applies it silently; the start asks.
        {"settings = 3\nstyle = 1\nacceptEULA = 1\nremember = 0\n", false, true},
        // Never accepted: always asked.
        {"settings = 3\nstyle = 1\nremember = 1\n", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.afterReload ? " after reload" : " at start"));
        dir->write("data/preferences.ini", c.file);
        // Differs from the stored style 1, so finding the light style afterwards proves that the
        // stored choice was applied, silently or through the dialog.
        context.setStyle2D(ChartStyle::STYLE_DARK);
        // SetUp runs once per test, not per case, so the counters are reset here.
        frames = 0;
        done = 0;
        steps = {[&] {
            if (box(L"I accept the license agreement") == nullptr) return false;
            // The stored acceptance may have checked the box already, and a plain tick would then
            // withdraw it.
            if (!box(L"I accept the license agreement")->isChecked()) tick(L"I accept the license agreement");
            ok();
            return true;
        }};
        run(true, c.afterReload);
        // The hook counts a frame at each wait, so zero frames means the choice was applied
        // without the dialog ever waiting for the user.
        EXPECT_EQ(frames > 0, c.shown);
        EXPECT_EQ(context.getStyle2D(), ChartStyle::STYLE_LIGHT);
        EXPECT_EQ(box(L"VFR"), nullptr) << "the dialog's window stays";
    }
}

TEST_F(PreferenceDialogTest, ConfirmingNeedsProfileStyleAndAgreement) {
    // Each Ok but the last meets one missing choice: first the profile, then the style, then the
    // agreement. The dialog stays open after a refusal and keeps what was chosen so far, so each
    // round adds just one thing.
    steps = {
        [&] {
            EXPECT_TRUE(box(L"I accept the license agreement")->isEnabled());
            // SetUp removed the stored file, so nothing may be preselected.
            for (const wchar_t* b : {L"Custom", L"VFR", L"IFR high", L"Dark", L"Light"})
                EXPECT_FALSE(box(b)->isChecked());
            ok();
            return true;
        },
        [&] { return answer(L"Error: Please select your profile."); },
        [&] {
            tick(L"IFR");
            tick(L"VFR");  // the group is exclusive: IFR goes
            ok();
            return true;
        },
        [&] {
            EXPECT_FALSE(box(L"IFR")->isChecked());
            return answer(L"Error: Please select your preferred style.");
        },
        [&] {
            tick(L"Light with background charts");
            ok();
            return true;
        },
        [&] { return answer(L"Error: Please accept the license agreement."); },
        [&] {
            // The agreement's text opens over the dialog and closes with its button.
            post(buttonSaying(root(), L"License"), gui::EGET_BUTTON_CLICKED);
            return true;
        },
        [&] {
            std::vector<gui::IGUIElement*> all;
            collect(root(), all);
            for (gui::IGUIElement* e : all) {
                auto* box = dynamic_cast<AMLBox*>(e);
                if (box == nullptr) continue;
                SEvent click{};
                click.EventType = EET_GUI_EVENT;
                click.GUIEvent.EventType = gui::EGET_BUTTON_CLICKED;
                click.GUIEvent.Caller = box->getButton();
                // Handed straight to the agreement box, with its own button as the caller, unlike
                // the clicks posted through the device.
                box->OnEvent(click);
                return true;
            }
            return false;
        },
        [&] {
            // Three confirmations have been refused by now, and none of them may have created the
            // file.
            EXPECT_FALSE(std::filesystem::exists(path)) << "nothing stored before a valid confirmation";
            tick(L"I accept the license agreement");
            ok();
            return true;
        },
    };
    run(true, false);
    // If the dialog closed early, the remaining steps and their checks would silently not run; the
    // count rules that out.
    EXPECT_EQ(done, steps.size());
    const IniFile stored(path);
    // Choices are stored as numbers: VFR is profile 2, and light with background charts is style
    // 2. The remember box was never ticked, hence its 0.
    EXPECT_EQ(stored.get("", "settings"), "2");
    EXPECT_EQ(stored.get("", "style"), "2");
    EXPECT_EQ(stored.get("", "acceptEULA"), "1");
    EXPECT_EQ(stored.get("", "remember"), "0");
    EXPECT_EQ(context.getStyle2D(), ChartStyle::STYLE_LIGHT_TILES);
    ASSERT_NE(context.appTracker, nullptr);
    EXPECT_EQ(context.appTracker->getAdditionalField(28), "VFR");
}

TEST_F(PreferenceDialogTest, FromTheMenuTheAgreementIsShownNotChangedAndOddValuesPreselect) {
    // Both numbers lie past the last valid choice. Profile 7 preselects IFR high and is written
    // back as 4; style 3 preselects light with background charts and is written back as 2.
    dir->write("data/preferences.ini", "settings = 7\nstyle = 3\nacceptEULA = 1\nremember = 1\n");
    steps = {[&] {
        EXPECT_FALSE(box(L"I accept the license agreement")->isEnabled());
        EXPECT_TRUE(box(L"I accept the license agreement")->isChecked());
        EXPECT_TRUE(box(L"IFR high")->isChecked());
        EXPECT_TRUE(box(L"Light with background charts")->isChecked());
        EXPECT_TRUE(box(L"Remember my choice (do not ask at start)")->isChecked());
        // The box came up checked from the file, so this tick clears it and 0 is stored.
        tick(L"Remember my choice (do not ask at start)");
        ok();
        return true;
    }};
    run(false, false);
    EXPECT_EQ(done, steps.size());
    const IniFile stored(path);
    EXPECT_EQ(stored.get("", "settings"), "4");
    EXPECT_EQ(stored.get("", "style"), "2");
    EXPECT_EQ(stored.get("", "remember"), "0");
}

TEST_F(PreferenceDialogTest, ClickInADescriptionTogglesItsProfile) {
    steps = {
        [&] {
            std::vector<gui::IGUIElement*> all;
            collect(root(), all);
            for (gui::IGUIElement* e : all) {
                // Searching backwards from position 0 can match only at the start, so a text that
                // mentions the words further on is not taken.
                if (!e->getText() || std::wstring(e->getText()).rfind(L"Like VFR", 0) != 0) continue;
                // A click at a screen position, not a checkbox event: the dialog itself has to
                // work out which profile the description belongs to.
                postClick(context.device, e->getAbsolutePosition().getCenter());
                return true;
            }
            ADD_FAILURE() << "no description of the glider profile";
            // Done even on failure, so that the failure is added once and not again at each frame.
            return true;
        },
        [&] {
            EXPECT_TRUE(box(L"UL/Glider")->isChecked());
            tick(L"Dark");
            tick(L"I accept the license agreement");
            ok();
            return true;
        },
    };
    run(true, false);
    EXPECT_EQ(IniFile(path).get("", "settings"), "1");
    EXPECT_EQ(context.appTracker->getAdditionalField(28), "UL/Glider");
}

TEST(UsageProfiles, NamesPreviewsAndStoredProfile) {
    EXPECT_EQ(optSettingsToString(IPanel::DEFAULT), "Custom");
    EXPECT_EQ(optSettingsToString(IPanel::IFR_HIGH), "IFR high");
    EXPECT_EQ(optSettingsToString(static_cast<IPanel::OptimizedSettings>(5)), "");
    // The table is flat, with five profiles per style, and a picture's index is style * 5 +
    // profile: style 2 with profile 4 is entry 14. In style 0, profiles 3 and 4 share one picture.
    EXPECT_STREQ(usageprofiles::previews[2 * 5 + 4], "screen15.png");
    EXPECT_STREQ(usageprofiles::previews[0 * 5 + 3], usageprofiles::previews[0 * 5 + 4]);
    EXPECT_EQ(getPreviewTex(nullptr, ChartStyle::STYLE_DARK, IPanel::DEFAULT), nullptr);
    // The tables: a few cells that tell the profiles apart.
    using usageprofiles::map2DOptions;
    using usageprofiles::profileOptionValue;
    // The last argument is the profile's number: "lowIFR" is on for 3 and off for 4, which is IFR
    // high.
    EXPECT_TRUE(profileOptionValue(map2DOptions, 24, "lowIFR", 3));
    EXPECT_FALSE(profileOptionValue(map2DOptions, 24, "lowIFR", 4));
    EXPECT_TRUE(profileOptionValue(map2DOptions, 24, "glider", 1));
    EXPECT_FALSE(profileOptionValue(map2DOptions, 24, "airspaces", 3));
    EXPECT_TRUE(profileOptionValue(usageprofiles::map3DOptions, 10, "renderTunnel", 2));
    EXPECT_FALSE(profileOptionValue(map2DOptions, 24, "terrainEnable", 0));
}

TEST_F(PreferenceDialogTest, ProfilePreferenceKeepsTheOtherKeysAndPreviewsLoad) {
    dir->write("data/preferences.ini", "settings = 3\nstyle = 1\nacceptEULA = 1\nremember = 1\n");
    // Only the profile changes, from 3 to 0; the other keys must survive the rewrite of the file.
    EXPECT_TRUE(setProfilePreference(&context, IPanel::DEFAULT));
    const IniFile stored(path);
    EXPECT_EQ(stored.get("", "settings"), "0");
    EXPECT_EQ(stored.get("", "style"), "1");
    EXPECT_EQ(stored.get("", "acceptEULA"), "1");
    EXPECT_EQ(stored.get("", "remember"), "1");
    EXPECT_EQ(getPreviewTex(&context, static_cast<ChartStyle::Style2D>(3), IPanel::DEFAULT), nullptr);
    // The profile needs a range check of its own: in style 0, profile 5 would give index 0 * 5 + 5
    // = 5, which is a valid entry but the first picture of style 1.
    EXPECT_EQ(getPreviewTex(&context, ChartStyle::STYLE_DARK, static_cast<IPanel::OptimizedSettings>(5)), nullptr);
}

// Every picture the dialog can ask for is there and loads, at the size it was drawn for.
TEST_F(PreferenceDialogTest, EveryPreviewPictureLoads) {
    for (int s = 0; s < usageprofiles::styleCount; ++s) {
        for (int p = 0; p < usageprofiles::profileCount; ++p) {
            const char* name = usageprofiles::previews[s * usageprofiles::profileCount + p];
            SCOPED_TRACE(name);
            EXPECT_NE(
                getPreviewTex(&context, static_cast<ChartStyle::Style2D>(s), static_cast<IPanel::OptimizedSettings>(p)),
                nullptr);
            // The null driver's textures keep no pixels: the picture itself is decoded here.
            video::IImage* image = context.device->getVideoDriver()->createImageFromFile(
                context.getPath(std::string("media/") + name).c_str());
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(image->getDimension(), core::dimension2du(320, 240));
            // An image from a create function belongs to the caller and has to be dropped.
            image->drop();
        }
    }
}

}  // namespace
