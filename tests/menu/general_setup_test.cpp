// The general setup dialog: its form text, a cancel that leaves the settings file byte for byte,
// a confirmation that saves and reloads, and a save that fails.
#include <irrlicht.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <string>
#include <vector>

#include "GuiTreeSearch.h"
#include "ModalFormClicks.h"
#include "QuietAppFolder.h"
#include "common/IniFile.h"
#include "menu/GeneralSetup.h"
#include "panels/PanelManager.h"

namespace {

// Each entry reads key, label, options or default value, and type, parted by commas and ended by a
// semicolon; a comma or semicolon inside a field carries a backslash. The font options are the
// section names in alphabetical order: Roboto comes first in the input but second in the result.
// The second argument is appended unchanged at the end.
TEST(GeneralSetupSpec, IsTheFormTextPieceByPiece) {
    IniFile fonts;
    fonts.setFromString("[Roboto]\nFile = Roboto.fnt\n[Heebo Medium]\nFile = HeeboMedium.fnt\n");
    const std::wstring expected =
        L"terrainDetailLevel,Terrain Detail Level: ,LOW\\;MEDIUM\\;HIGH,ONE_OF;"
        L"blacklist,Irrelevant airspace blacklist: ,,STRING;"
        L"font,Font: ,Heebo Medium\\;Roboto,ONE_OF;"
        L"drawFPS,Draw Frames/Second,0,BOOLEAN;"
        L"inputColor,Color of input devices,0\\,255\\,0\\,160,COLOR_RGBA;"
        L"fontOffset,Font size (<0 smaller\\, >0 greater than default size): ,-8\\;-7\\;-6\\;-5\\;-4\\;-3\\;-2\\;-1\\;0"
        L"\\;1\\;2\\;3\\;4\\;5\\;6\\;7\\;8,ONE_OF;"
        L"useColoredButtons,Use colored menu buttons,0,BOOLEAN;"
        L"messagesDisabled,Disable general messages and warnings (not recommended),0,BOOLEAN;"
        L"preLandingReminder,Pre Landing Reminder:,,STRING;"
        L"trafficWarningAlitude,Altitude Difference for Traffic Warning [feet]:,10000,INT;"
        L"enableTrafficWarnings,Enable Traffic Warnings,1,BOOLEAN;"
        L"deriveVerticalSpeedFromPressure,Derive vertical speed from pressure sensor if available,0,BOOLEAN;"
        L"screenMode,Screen Orientation (restart required if changed): ,Auto\\;Landscape\\;Portrait\\;Dynamic,ONE_OF;"
        L"skinMode,Skin Mode / GUI Style: ,Dark\\;Light\\;Modern Dark,ONE_OF;"
        L"trackMode,Track/Bearing Reference: ,True North\\;Magnetic North,ONE_OF;"
        L"iaqSensitivity,Air quality / CO warning sensitivity:,high\\;medium\\;low,ONE_OF;"
        L"UNITS;";
    EXPECT_EQ(makeGeneralSetupSpec(fonts, L"UNITS;"), expected);
    // Without a font list the font entry has no options (the form then offers one empty one).
    EXPECT_NE(makeGeneralSetupSpec(IniFile(), L"").find(L"font,Font: ,,ONE_OF;"), std::wstring::npos);
}

// The number is the position in the form's option list. The match is exact, case included, so
// "landscape", an empty text and an unknown word fall back to 0, which is Auto.
TEST(GeneralSetupSpec, ScreenModePreference) {
    const std::pair<const char*, int> cases[] = {{"Auto", 0}, {"Landscape", 1}, {"Portrait", 2}, {"Dynamic", 3},
                                                 {"landscape", 0}, {"", 0}, {"Sideways", 0}};
    for (const auto& c : cases) EXPECT_EQ(screenModePreferenceOf(c.first), c.second) << c.first;
}

// Gives each test its own folder and program. The folder is declared before the program, so it
// outlives it on destruction. The clock takes effect only while a ScopedClock installs it, and its
// sleep hook is how a test acts inside the dialog's blocking loop.
struct GeneralSetupDialog : ::testing::Test {
    TempDir dir;
    NullDeviceApp app;
    HookedClock clock{1000ull * 1000 * 1000};
    std::string config;
    void SetUp() override {
        // unusedKey is not a field of the form; it is there to show that a save keeps settings the
        // dialog does not know.
        seedQuietAppFolder(dir, true, std::string(quietConfig) + "screenMode = Auto\nunusedKey = kept\n");
        app.device = createQuietNullDevice(1280, 720);
        app.start(dir, false);
        config = dir / "data/config.ini";
    }
    // Runs the dialog, answering it with the button of the skin style once it shows.
    bool runAnswering(const char* style) {
        ScopedClock scoped(clock);
        bool clicked = false;
        int frames = 0;
        // runGeneralSetup() returns only when the dialog ends, so the click has to come from this
        // hook, which runs whenever the loop sleeps. It tries again on each sleep until the button
        // is found.
        clock.onSleep = [&] {
            if (!clicked) clicked = clickButton(*app.context, style);
            // Ends a dialog that ignores its answer by closing the device at the 500th sleep, so
            // the test fails on the frame count below and does not hang.
            if (++frames == 500) app.device->closeDevice();
        };
        const bool result = runGeneralSetup(app.context.get());
        // The hook refers to locals of this function, so it must not outlive the call.
        clock.onSleep = nullptr;
        EXPECT_TRUE(clicked);
        EXPECT_LT(frames, 500);
        return result;
    }
};

TEST_F(GeneralSetupDialog, CancelLeavesTheFileByteForByte) {
    const std::string before = TempDir::read(config);
    // The starting value is noted because the dialog has to restore it, whichever it was.
    const bool accepting = app.context->panelManager->isAcceptMessagesEnabled();
    EXPECT_FALSE(runAnswering("cancellation"));
    EXPECT_EQ(TempDir::read(config), before);
    EXPECT_EQ(app.context->panelManager->isAcceptMessagesEnabled(), accepting);
    // The lock has to be released on the way out through cancel as well.
    EXPECT_FALSE(app.context->isResizeLocked());
}

TEST_F(GeneralSetupDialog, ConfirmSavesTheSettingsWithTheirKeys) {
    EXPECT_TRUE(runAnswering("confirmation"));
    const IniFile saved(config);
    EXPECT_EQ(saved.get("", "trafficWarningAlitude"), "10000");
    EXPECT_EQ(saved.get("", "enableTrafficWarnings"), "1");
    // A choice is saved as the text of its option, not as its position.
    EXPECT_EQ(saved.get("", "screenMode"), "Auto");
    // A colour is saved as one key per component; 255 is the second part of 0,255,0,160.
    EXPECT_EQ(saved.get("", "inputColor.G"), "255");
    EXPECT_EQ(saved.get("", "unusedKey"), "kept");
    EXPECT_FALSE(app.context->isResizeLocked());
    // Unchanged orientation: no restart message.
    EXPECT_TRUE(boxesStartingWith(app.device->getGUIEnvironment()->getRootGUIElement(), L"Please restart").empty());
}

// A changed orientation asks for a restart; message acceptance that was off before the dialog
// stays off after it (and off while it runs).
TEST_F(GeneralSetupDialog, AChangedOrientationAsksForARestartAndMessagesStayOff) {
    PanelManager* panels = app.context->panelManager;
    panels->setAcceptMessagesEnabled(false);
    ScopedClock scoped(clock);
    bool clicked = false, acceptedMeanwhile = false;
    int frames = 0;
    clock.onSleep = [&] {
        // Once true it stays true, so a single sleep with acceptance switched on is enough to fail
        // the check after the dialog.
        acceptedMeanwhile = acceptedMeanwhile || panels->isAcceptMessagesEnabled();
        if (!clicked) {
            std::vector<irr::gui::IGUIElement*> all;
            collect(app.device->getGUIEnvironment()->getRootGUIElement(), all);
            for (irr::gui::IGUIElement* e : all) {
                if (e->getType() != irr::gui::EGUIET_COMBO_BOX) continue;
                auto* combo = static_cast<irr::gui::IGUIComboBox*>(e);
                // The form's boxes carry no name here, so the orientation box is known by its four
                // options with Landscape at index 1.
                if (combo->getItemCount() == 4 && std::wstring(combo->getItem(1)) == L"Landscape")
                    combo->setSelected(1);
            }
            // Confirms after the selection within the same hook call, so the dialog never sees the
            // confirmation with the old orientation.
            clicked = clickButton(*app.context, "confirmation");
        }
        if (++frames == 500) app.device->closeDevice();
    };
    EXPECT_TRUE(runGeneralSetup(app.context.get()));
    clock.onSleep = nullptr;
    EXPECT_EQ(IniFile(config).get("", "screenMode"), "Landscape");
    EXPECT_FALSE(boxesSaying(app.device->getGUIEnvironment()->getRootGUIElement(),
                             L"Please restart Vantora to apply the screen orientation changes.")
                     .empty());
    EXPECT_FALSE(acceptedMeanwhile);
    EXPECT_FALSE(panels->isAcceptMessagesEnabled()) << "acceptance was off before the dialog";
}

// The temperature option reads "Celsius"; the file keeps the value older versions wrote.
TEST_F(GeneralSetupDialog, TemperatureOptionIsSpeltRightAndStoredAsBefore) {
    std::vector<std::wstring> options;
    ScopedClock scoped(clock);
    bool clicked = false;
    clock.onSleep = [&] {
        // After the click the form is on its way out and its options have been collected, so later
        // sleeps do nothing.
        if (clicked) return;
        std::vector<irr::gui::IGUIElement*> all;
        collect(app.device->getGUIEnvironment()->getRootGUIElement(), all);
        // Gathers the options of each combo box in the form, as the test needs only to know
        // whether a spelling is offered somewhere.
        for (irr::gui::IGUIElement* e : all)
            if (e->getType() == irr::gui::EGUIET_COMBO_BOX) {
                auto* combo = static_cast<irr::gui::IGUIComboBox*>(e);
                for (irr::u32 k = 0; k < combo->getItemCount(); ++k) options.push_back(combo->getItem(k));
            }
        clicked = clickButton(*app.context, "confirmation");
    };
    EXPECT_TRUE(runGeneralSetup(app.context.get()));
    clock.onSleep = nullptr;
    EXPECT_NE(std::find(options.begin(), options.end(), L"Celsius"), options.end());
    EXPECT_EQ(std::find(options.begin(), options.end(), L"Celcius"), options.end());
    // The shown text and the stored text differ on purpose, so the option has to be mapped back to
    // its stored value on saving.
    EXPECT_EQ(IniFile(config).get("", "TEMPERATURE"), "Celcius");
}

TEST_F(GeneralSetupDialog, FailedSaveIsReportedAndNothingReloads) {
    // A folder in the settings file's place: no save can succeed, not even as the super-user.
    std::filesystem::remove(config);
    // SetUp() has already started the program from the real file, so only the dialog's save meets
    // the folder.
    std::filesystem::create_directory(config);
    // The dialog was confirmed, yet the result is false: true stands for saved settings, not for
    // the button pressed.
    EXPECT_FALSE(runAnswering("confirmation"));
    // The failed save must not have replaced the folder with a file.
    EXPECT_TRUE(std::filesystem::is_directory(config));
    EXPECT_FALSE(
        boxesStartingWith(app.device->getGUIEnvironment()->getRootGUIElement(), L"Error: Could not save").empty());
    EXPECT_FALSE(app.context->isResizeLocked());
}

}  // namespace
