// The first start's location dialog: the pilot picks where background charts, terrain, chart data
// and logs live; the choice lands in data/data.ini and the user-data folders are made there. Input
// is posted through the device while the dialog's own loop runs, as the pilot would make it.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <chrono>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "CockpitFolder.h"
#include "gui/Drawer2D.h"
#include "EngineInput.h"
#include "GLTestWindow.h"
#include "gui/GUI.h"
#include "common/IniFile.h"
#include "core/SystemManager.h"
#include "TempDir.h"
#include "TestFonts.h"
#include "TestPaths.h"
#include "WaitLimits.h"
#include "XWindowClient.h"  // last: see there

namespace location_dialog_test {

namespace fs = std::filesystem;
using namespace irr;

namespace {

// Decimal gigabytes: a free space of 8 * GB has to read "8.00GB" in the dialog, so the unit is
// 1000^3 and not 1024^3.
constexpr uint64_t GB = 1000000000ull;

// Any element below root whose text is exactly text.
gui::IGUIElement* findByText(gui::IGUIElement* root, const wchar_t* text) {
    // The root itself is compared first, then its children depth first. An element may have no
    // text at all, and wcscmp must not be given null.
    if (root->getText() && std::wcscmp(root->getText(), text) == 0) return root;
    for (gui::IGUIElement* child : root->getChildren())
        if (gui::IGUIElement* found = findByText(child, text)) return found;
    return nullptr;
}

// Widens char by char without decoding, so the result matches the dialog's text only for plain
// ASCII paths.
std::wstring wide(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

// Mouse events carry screen coordinates, hence the absolute position and not the one relative to
// the parent.
core::position2d<s32> centreOf(gui::IGUIElement* element) {
    return element->getAbsolutePosition().getCenter();
}

// Opens the chooser with a click and clicks the entry in its list.
void chooseEntry(IrrlichtDevice* device, gui::IGUIElement* chooser, s32 index) {
    // A fatal assertion leaves only this helper; the step that called it goes on with its next
    // line.
    ASSERT_NE(chooser, nullptr);
    postClick(device, centreOf(chooser));
    // An Irrlicht combo box has its list box as a child only while it is open, so the list can be
    // looked up only after the click.
    gui::IGUIListBox* list = nullptr;
    for (gui::IGUIElement* child : chooser->getChildren())
        if (child->getType() == gui::EGUIET_LIST_BOX) list = static_cast<gui::IGUIListBox*>(child);
    ASSERT_NE(list, nullptr) << "the click did not open the list";
    const core::rect<s32> area = list->getAbsolutePosition();
    const s32 x = area.getCenter().X;
    // Walks down the middle column pixel by pixel until the list itself reports the wanted entry,
    // so neither row height nor scroll position has to be known. The first hit is the top pixel of
    // the row; two pixels further down the click is clear of the border to the entry above.
    for (s32 y = area.UpperLeftCorner.Y; y < area.LowerRightCorner.Y; ++y) {
        if (list->getItemAt(x, y) != index) continue;
        postClick(device, core::position2d<s32>(x, y + 2));
        return;
    }
    FAIL() << "entry " << index << " is not in the list";
}

// An application folder with the program's media, three candidate locations of known free space
// (a card, the home folder and the application folder) and no data/data.ini yet.
class LocationDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir / "app");
        fs::create_directory_symlink(testpaths::sourceDir() + "/media", dir / "app/media");
        for (const char* folder : {"card", "home"}) fs::create_directories(dir / folder);
        // One line in the format of /proc/mounts: device, mount point, file system, options. This
        // is how the card becomes a candidate; the home folder comes from homeVariable and the
        // application folder from the constructor's argument.
        dir.write("mounts", "/dev/sdb1 " + dir / "card" + " ext4 rw 0 0\n");
        // Free space first, then the total: {8 * GB, 32 * GB} is shown as "8.00GB free of
        // 32.00GB".
        spaces = {
            {dir / "card", {8 * GB, 32 * GB}}, {dir / "home", {5 * GB, 64 * GB}}, {dir / "app", {2 * GB, 4 * GB}}};
    }

    // Replaces what SystemManager would ask the real machine. The lambdas hold this and read
    // spaces, steps and passes when they are called, so a test may change those up to the moment
    // it constructs the manager, and the fixture has to outlive it.
    SystemManagerSeams seams() {
        SystemManagerSeams s;
        s.mountTablePath = dir / "mounts";
        const std::string home = dir / "home";
        // The path is captured by value, since the local string is gone once seams() has returned.
        s.homeVariable = [home] { return std::optional<std::string>(home); };
        // No home from the user database, so the account running the test cannot bring in a folder
        // of its own.
        s.passwordHome = [] { return std::optional<std::string>(); };
        // A path not in the map is reported as failed, which keeps every location but the scripted
        // ones out of the choice.
        s.fileSystemSpace = [this](const std::string& path, FileSystemSpace& space) {
            const auto found = spaces.find(path);
            if (found == spaces.end()) return false;
            space = found->second;
            return true;
        };
        s.installedMemory = [] { return std::optional<uint64_t>(4 * GB); };
        s.exitProgram = [](int status, const std::wstring&) { ADD_FAILURE() << "start refused, status " << status; };
        // Each pass runs the step scripted for it; a dialog that outlives its script is closed.
        s.locationDialogPass = [this](int pass, IGUIDefinition& dialog) {
            // Counted before the script is looked at, so passes also shows runs beyond it. With
            // two steps, passes 0 and 1 are scripted and a pass 2 would be a failure.
            ++passes;
            if (static_cast<size_t>(pass) < steps.size()) {
                steps[static_cast<size_t>(pass)](dialog);
            } else {
                ADD_FAILURE() << "the dialog is still open after its script";
                // Closing the device ends the dialog's loop; without this a dialog that ignores
                // its OK button would hang the test.
                null.device->closeDevice();
            }
        };
        return s;
    }

    // Reads the file from disk on each call, so it shows what was really saved. The keys stand
    // outside any section, hence the empty section name.
    std::string location(const char* key) const { return IniFile(dir / "app/data/data.ini").get("", key); }

    // Declared before the device, so it is destroyed after it: the folder outlives whatever the
    // device still has open there.
    TempDir dir;
    NullDevice null;
    std::map<std::string, FileSystemSpace> spaces;
    // The index is the number of the pass. All steps must be pushed before the SystemManager is
    // constructed, because its constructor runs the dialog to the end.
    std::vector<std::function<void(IGUIDefinition&)>> steps;
    int passes = 0;
};

// Picks a different mix for each kind of data, so that a list wired to the wrong key or text shows
// up: images stay on entry 0 (card), terrain and logs take 1 (home), charts take 2 (application
// folder).
TEST_F(LocationDialogTest, ChosenLocationsAreSavedAndTheirFoldersMade) {
    // Candidates, most free first: the card, the home folder, the application folder.
    steps.push_back([&](IGUIDefinition& dialog) {
        EXPECT_TRUE(dialog.getElement("okButton")->getParent()->isVisible());
        auto* images = static_cast<gui::IGUIComboBox*>(dialog.getElement("imageBox"));
        // The items are read by index below, so a wrong count has to stop this step first.
        ASSERT_EQ(images->getItemCount(), 3u);
        EXPECT_STREQ(images->getItem(0), wide(dir / "card").c_str());
        EXPECT_STREQ(images->getItem(1), (L"User home: " + wide(dir / "home")).c_str());
        EXPECT_STREQ(images->getItem(2), wide(dir / "app").c_str());
        for (const char* id : {"imageBox", "terrainBox", "chartBox", "logBox"})
            EXPECT_EQ(static_cast<gui::IGUIComboBox*>(dialog.getElement(id))->getSelected(), 0) << id;
        EXPECT_STREQ(dialog.getElement("logFreeText")->getText(), L"8.00GB free of 32.00GB");

        chooseEntry(null.device, dialog.getElement("terrainBox"), 1);
        chooseEntry(null.device, dialog.getElement("chartBox"), 2);
        chooseEntry(null.device, dialog.getElement("logBox"), 1);
    });
    // Looks at the texts one pass after the clicks, then confirms. The OK click has to end the
    // loop, as there is no third step.
    steps.push_back([&](IGUIDefinition& dialog) {
        // Each free-space text follows its own list.
        EXPECT_STREQ(dialog.getElement("imageFreeText")->getText(), L"8.00GB free of 32.00GB");
        EXPECT_STREQ(dialog.getElement("terrainFreeText")->getText(), L"5.00GB free of 64.00GB");
        EXPECT_STREQ(dialog.getElement("chartFreeText")->getText(), L"2.00GB free of 4.00GB");
        EXPECT_STREQ(dialog.getElement("logFreeText")->getText(), L"5.00GB free of 64.00GB");
        postClick(null.device, centreOf(dialog.getElement("okButton")));
    });

    // Returns only after the dialog has closed; everything below checks what it left behind.
    const SystemManager manager(dir / "app", seams(), null.device);

    EXPECT_EQ(passes, 2);
    EXPECT_TRUE(null.root()->getChildren().empty()) << "the dialog is gone";
    // A receiver still registered here would be called with later events although the dialog no
    // longer exists.
    EXPECT_EQ(null.device->getEventReceiver(), nullptr);
    EXPECT_EQ(location("Vendor"), "Vantora");
    // data.ini keeps the bare location with a trailing slash; the getters add ".Vantora/" to it.
    // "card/" is saved and "card/.Vantora/" is what getImagePath returns.
    EXPECT_EQ(location("Backgrounds"), dir / "card/");
    EXPECT_EQ(location("Terrain"), dir / "home/");
    EXPECT_EQ(location("Data"), dir / "app/");
    EXPECT_EQ(location("Logs"), dir / "home/");
    EXPECT_EQ(manager.getImagePath(), dir / "card/.Vantora/");
    EXPECT_EQ(manager.getDataPath(), dir / "app/.Vantora/");
    // The first folder of the relative path decides the location: "Logs/..." goes to the home
    // folder chosen for logs, not to the card or the application folder.
    EXPECT_EQ(manager.getAbsolutePath("Logs/log.txt"), dir / "home/.Vantora/Logs/log.txt");
    for (const char* folder :
         {"card/.Vantora/Images", "home/.Vantora/Terrain", "app/.Vantora/ChartData", "home/.Vantora/Logs"})
        EXPECT_TRUE(fs::is_directory(dir / folder)) << folder;
    // Only the kinds of data chosen for a location get a folder there.
    EXPECT_FALSE(fs::exists(dir / "card/.Vantora/Terrain"));
    EXPECT_FALSE(fs::exists(dir / "home/.Vantora/Images"));
    EXPECT_TRUE(fs::exists(dir / "app/data/3.3_data_created"));
}

// The card is preselected in the lists, so finding home under all four keys afterwards proves that
// closing the window discards the selections instead of saving them.
TEST_F(LocationDialogTest, OkWithoutAChoiceAsksAgainAndClosingFallsBackToHome) {
    steps.push_back([&](IGUIDefinition& dialog) {
        // The engine's list cannot be emptied by hand; a list without a selection is still refused.
        static_cast<gui::IGUIComboBox*>(dialog.getElement("chartBox"))->setSelected(-1);
        postClick(null.device, centreOf(dialog.getElement("okButton")));
    });
    steps.push_back([&](IGUIDefinition& dialog) {
        // Searched from the GUI root, so the message is found whether or not it hangs below the
        // dialog's own window.
        EXPECT_NE(findByText(null.root(), L"Please select a location."), nullptr);
        EXPECT_TRUE(dialog.getElement("okButton")->isVisible());
        EXPECT_TRUE(dialog.getElement("okButton")->getParent()->isVisible()) << "the dialog stays";
        // A refused OK must not leave a data.ini behind: the next start would take it for a
        // finished choice and not ask again.
        EXPECT_FALSE(fs::exists(dir / "app/data/data.ini"));
        null.device->closeDevice();  // the pilot closes the window
    });

    const SystemManager manager(dir / "app", seams(), null.device);

    EXPECT_EQ(passes, 2);
    for (const char* key : {"Backgrounds", "Terrain", "Data", "Logs"}) EXPECT_EQ(location(key), dir / "home/") << key;
    EXPECT_EQ(manager.getTerrainPath(), dir / "home/.Vantora/");
    EXPECT_TRUE(fs::is_directory(dir / "home/.Vantora/ChartData"));
    EXPECT_FALSE(fs::exists(dir / "card/.Vantora"));
}

// No steps are scripted here, so any pass of the dialog would fail the test and close the device,
// besides raising passes above 0.
TEST_F(LocationDialogTest, NothingToChooseFromFallsBackToHomeWithoutTheDialog) {
    // arrange runs after the folders and spaces have been restored and spoils just one thing, so
    // the cases do not depend on their order.
    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"no candidate location", [&] { spaces.clear(); }},
        {"no screen definition", [&] { fs::remove(dir / "app/media"); }},
        {"a chooser missing from the definition",
         [&] {
             // Removes the link only, not the media folder it points to. The write below then puts
             // a single file into a real app/media, leaving the source tree untouched.
             fs::remove(dir / "app/media");
             std::string definition = TempDir::read(testpaths::sourceDir() + "/media/GUI/location.gui");
             const size_t at = definition.find("Id = chartBox");
             ASSERT_NE(at, std::string::npos);
             // Both texts are 13 characters long, so only the one letter changes and the rest of
             // the definition stays as it is.
             definition.replace(at, 13, "Id = chartBix");
             dir.write("app/media/GUI/location.gui", definition);
         }},
    };
    // The first case empties spaces, so a copy is needed to restore it for the others.
    const std::map<std::string, FileSystemSpace> allSpaces = spaces;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Also deletes the data.ini of the case before, which would otherwise make this a later
        // start without any dialog. remove_all deletes the media link without following it.
        fs::remove_all(dir / "app");
        fs::remove_all(dir / "home");
        fs::create_directories(dir / "app");
        fs::create_directories(dir / "home");
        fs::create_directory_symlink(testpaths::sourceDir() + "/media", dir / "app/media");
        spaces = allSpaces;
        c.arrange();
        passes = 0;
        { const SystemManager manager(dir / "app", seams(), null.device); }
        EXPECT_EQ(passes, 0);
        EXPECT_EQ(location("Backgrounds"), dir / "home/");
        EXPECT_EQ(location("Logs"), dir / "home/");
        EXPECT_TRUE(fs::exists(dir / "app/data/3.3_data_created"));
    }
}

TEST_F(LocationDialogTest, ShownOnlyOnAFirstStartWithoutDataIni) {
    // The card stands in the file beforehand, while every fallback would give home, so the value
    // below shows that the saved location was kept.
    dir.write("app/data/data.ini", "Backgrounds = " + dir / "card/" + "\n");
    { const SystemManager manager(dir / "app", seams(), null.device); }
    EXPECT_EQ(passes, 0);
    EXPECT_EQ(location("Backgrounds"), dir / "card/");
    EXPECT_TRUE(null.root()->getChildren().empty()) << "no dialog waits hidden in the GUI";
}

// The dialog as the pilot sees it, in a real window: the screenshot key works in the dialog too,
// and its picture shows the window on black with the lists and the OK button.
TEST(LocationDialogDrawn, WindowWithListsAndOkButtonOnBlack) {
    GLTestWindow win({1024, 768});
    if (!win.ok()) SKIP_OR_FAIL_IN_CI() << GLTestWindow::skipReason();
    win.device()->getLogger()->setLogLevel(ELL_ERROR);
    TempDir dir;
    fs::create_directories(dir / "app");
    fs::create_directories(dir / "home");
    fs::create_directory_symlink(testpaths::sourceDir() + "/media", dir / "app/media");
    Drawer2D::initStaticVars();
    Drawer2D drawer(win.device());
    FlexibleFontManager* fonts = makeFontManager(win.device());

    SystemManagerSeams seams;
    // There is no such file, so the mount table adds no candidate; with the space query succeeding
    // for home alone, the lists hold exactly one entry.
    seams.mountTablePath = dir / "none";
    const std::string home = dir / "home";
    seams.homeVariable = [home] { return std::optional<std::string>(home); };
    seams.passwordHome = [] { return std::optional<std::string>(); };
    seams.fileSystemSpace = [home](const std::string& path, FileSystemSpace& space) {
        space = {5 * GB, 64 * GB};
        return path == home;
    };
    seams.installedMemory = [] { return std::optional<uint64_t>(4 * GB); };
    seams.exitProgram = [](int, const std::wstring&) { ADD_FAILURE() << "start refused"; };
    seams.fontManager = fonts;
    std::map<std::string, core::rect<s32>> placed;
    // Pass 1 notes the positions and asks for the screenshot, pass 3 confirms; pass 2 lies between
    // them so that the dialog is still there when its frame is saved. The positions must be taken
    // here, as the elements are gone once the constructor returns.
    seams.locationDialogPass = [&](int pass, IGUIDefinition& dialog) {
        if (pass == 1) {
            for (const char* id : {"imageBox", "okButton", "Text"})
                placed[id] = dialog.getElement(id)->getAbsolutePosition();
            SEvent key{};
            key.EventType = EET_KEY_INPUT_EVENT;
            key.KeyInput.Key = KEY_INSERT;
            // Only the release of the key is posted; that alone has to trigger the screenshot.
            key.KeyInput.PressedDown = false;
            win.device()->postEventFromUser(key);
        }
        if (pass == 3) postClick(win.device(), centreOf(dialog.getElement("okButton")));
        // Ends the loop if the OK click had no effect, so a failure cannot become an endless run.
        if (pass > 20) win.device()->closeDevice();
    };
    { const SystemManager manager(dir / "app", seams, win.device(), &drawer); }
    // Gives back this test's own reference, after the manager that was handed the font manager has
    // been destroyed.
    fonts->drop();
    EXPECT_EQ(IniFile(dir / "app/data/data.ini").get("", "Logs"), home + "/") << "the one candidate, confirmed";

    const std::string shot = dir / "app/Screenshots/1.png";
    ASSERT_TRUE(fs::exists(shot)) << "the dialog's frame wrote no screenshot";
    video::IImage* image = win.driver()->createImageFromFile(shot.c_str());
    ASSERT_NE(image, nullptr);
    const auto at = [&](s32 x, s32 y) { return image->getPixel(static_cast<u32>(x), static_cast<u32>(y)); };
    // Some pixel of the area differs clearly from the colour at the probe: text or an edge.
    const auto marked = [&](const core::rect<s32>& area, video::SColor ground) {
        // The right and bottom borders are excluded. Luminance runs from 0 to 255: on a ground of
        // 200 a pixel of 139 counts (difference 61), one of 140 does not.
        for (s32 y = area.UpperLeftCorner.Y; y < area.LowerRightCorner.Y; ++y)
            for (s32 x = area.UpperLeftCorner.X; x < area.LowerRightCorner.X; ++x)
                if (std::abs(static_cast<int>(at(x, y).getLuminance()) - static_cast<int>(ground.getLuminance())) > 60)
                    return true;
        return false;
    };
    // A 4:3 screen: the 16:9 window leaves black bands above and below.
    const core::rect<s32> ok = placed["okButton"];
    const core::rect<s32> chooser = placed["imageBox"];
    const core::rect<s32> label = placed["Text"];
    // A name missing from placed would yield an empty rectangle, and the probes below would then
    // read arbitrary places.
    ASSERT_GT(ok.getWidth(), 20);
    // A 16:9 window 1024 wide is 576 high, which leaves (768 - 576) / 2 = 96 rows of black above
    // and below; rows 20 and 750 lie well inside these bands.
    GLTestWindow::expectColour(at(20, 20), video::SColor(0xFF000000), "black above the window");
    GLTestWindow::expectColour(at(1000, 750), video::SColor(0xFF000000), "black below the window");
    // Probed 20 pixels left of the OK button, where the window's bare background is; it serves as
    // the ground for the label too.
    const video::SColor windowGround = at(ok.UpperLeftCorner.X - 20, ok.getCenter().Y);
    EXPECT_GT(windowGround.getLuminance(), 20.f) << "the window is drawn";
    // Six pixels inside the left edge: past the border, but before the centred caption.
    const video::SColor buttonFace = at(ok.UpperLeftCorner.X + 6, ok.getCenter().Y);
    EXPECT_TRUE(marked(ok, buttonFace)) << "OK on the button";
    EXPECT_TRUE(marked(label, windowGround)) << "the explanation";
    EXPECT_TRUE(marked(chooser, at(chooser.UpperLeftCorner.X + 3, chooser.getCenter().Y))) << "the chosen location";
    image->drop();
}

// The built program in a folder of its own without data/data.ini: the first start stops at the
// location dialog (the screenshot key shows it there) before anything is written, and closing the
// window puts the user data into the home folder and ends the program cleanly.
TEST(LocationDialogRun, FirstStartAsksBeforeWritingTheLocations) {
    if (!std::getenv("DISPLAY")) SKIP_OR_FAIL_IN_CI() << "needs an X display (run the suite under xvfb-run)";
    const std::string program = builtCockpitProgram();
    if (program.empty()) SKIP_OR_FAIL_IN_CI() << "the cockpit program is not built next to the test folder";
    XLib x;
    ASSERT_TRUE(x.load()) << "X library functions not found";
    // Must run before the program and before this test's own connection, since both need a display
    // to connect to.
    PrivateXServer xserver;
    ASSERT_TRUE(xserver.start()) << "could not start a virtual X server of the test's own";
    TempDir app;
    seedCockpitFolder(app, program, testpaths::sourceDir());
    ASSERT_FALSE(fs::exists(app / "data/data.ini"));

    ProgramRun run;
    ASSERT_TRUE(run.start(app.path(), {"1280", "720"}));
    // A virtual X server may refuse connections for a moment while it resets after a client left.
    Display* opened = nullptr;
    // Up to 50 attempts 100 ms apart, so about five seconds before giving up.
    for (int attempt = 0; attempt < 50 && !opened; ++attempt) {
        opened = x.openDisplay(nullptr);
        if (!opened) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // unique_ptr does not call its deleter for null, so a failed connection reaches the assertion
    // below without closing anything.
    std::unique_ptr<Display, int (*)(Display*)> connection(opened, x.closeDisplay);
    Display* display = connection.get();
    ASSERT_NE(display, nullptr);

    // Until a screenshot appears, press the screenshot key now and then.
    const std::string shot = app / "Screenshots/1.png";
    Window window = 0;
    // Event times must move forward: the first press is at 1000 with its release at 1050, the next
    // pair at 1100 and 1150.
    Time time = 1000;
    const auto end = std::chrono::steady_clock::now() + waitlimits::kStart;
    // Three ways out: the screenshot is there, the program has ended (poll is negative only while
    // it runs), or the time is up. The assertion after the loop tells the first from the others.
    while (!fs::exists(shot) && run.poll() < 0 && std::chrono::steady_clock::now() < end) {
        // The window may not exist yet in the first rounds, so it is looked up again until found.
        if (!window) window = findProgramWindow(x, display);
        if (window) {
            sendKey(x, display, window, XK_Insert, true, time);
            sendKey(x, display, window, XK_Insert, false, time + 50);
            time += 100;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    ASSERT_TRUE(fs::exists(shot)) << TempDir::read(app / "output.txt");
    EXPECT_EQ(run.poll(), -1) << "the dialog waits for the pilot";
    EXPECT_FALSE(fs::exists(app / "data/data.ini"));
    EXPECT_EQ(windowTitle(x, display, window).find("FPS:"), std::string::npos) << "no frame loop yet";

    sendCloseRequest(x, display, window);
    const auto exitBy = std::chrono::steady_clock::now() + waitlimits::kAnswer;
    while (run.poll() < 0 && std::chrono::steady_clock::now() < exitBy)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Closed only after the wait, as the close request was sent over this connection.
    connection.reset();
    EXPECT_EQ(run.poll(), 0) << TempDir::read(app / "output.txt");
    // The run's home folder is its application folder.
    EXPECT_EQ(IniFile(app / "data/data.ini").get("", "Backgrounds"), app.path() + "/");
    EXPECT_TRUE(fs::is_directory(app / ".Vantora/Logs"));
    // This text shows that the home folder was reached through the closed dialog and not by
    // skipping it.
    EXPECT_NE(TempDir::read(app / "output.txt").find("No location was chosen"), std::string::npos);

    // The null driver opens no window but can still decode images. The picture is read only now
    // because the file may already exist while the program is still writing it; after its end it
    // is complete.
    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
    ASSERT_NE(device, nullptr);
    video::IImage* image = device->getVideoDriver()->createImageFromFile(shot.c_str());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getDimension(), core::dimension2d<u32>(1280, 720));
    EXPECT_GT(image->getPixel(640, 400).getLuminance(), 20.f) << "the dialog's window, not a black frame";
    image->drop();
    device->drop();
}

}  // namespace

}  // namespace location_dialog_test
