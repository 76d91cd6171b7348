// The move-data window of the package manager, driven through its own window loop on the null
// device: terrain moves to another location by a rename on one file system, and by a copy across
// file systems whose old files are queued for deletion at the next start.
#include <gtest/gtest.h>
#include <irrlicht.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "GuiTreeSearch.h"
#include "QuietAppFolder.h"
#include "TempDir.h"
#include "common/IniFile.h"
#include "core/Context.h"
#include "gui/CMBox.h"
#include "gui/GUI.h"
#include "online/UpdateManager.h"

namespace movedata_test {

namespace fs = std::filesystem;

// HOME for the lifetime of the object: the move window offers the home folder as a location.
class ScopedHome {
public:
    explicit ScopedHome(const std::string& home) {
        if (const char* old = std::getenv("HOME")) saved = old;
        setenv("HOME", home.c_str(), 1);
    }
    ~ScopedHome() {
        if (saved)
            setenv("HOME", saved->c_str(), 1);
        else
            unsetenv("HOME");
    }

private:
    std::optional<std::string> saved;
};

// A folder on /dev/shm (a memory file system), removed afterwards; empty path when there is none.
class ShmDir {
public:
    ShmDir() {
        std::string pattern = "/dev/shm/vantora-move-XXXXXX";
        if (char* made = mkdtemp(pattern.data())) path = made;
    }
    ~ShmDir() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
    std::string path;
};

dev_t deviceOf(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_dev : 0;
}

std::map<std::string, std::string> filesBelow(const std::string& folder) {
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file()) files[fs::relative(it->path(), folder).string()] = TempDir::read(it->path().string());
    return files;
}

struct MoveRun {
    std::wstring firstBox, secondBox, lastBox;
    int passes = 0;
};

// Opens the package window, ticks terrain, picks the home location, presses Move and answers
// every box with yes until a box says how it ended.
MoveRun moveTerrainHome(Context& context) {
    UpdateManager* um = context.updateManager;
    MoveRun run;
    irr::gui::IGUIElement* root = context.device->getGUIEnvironment()->getRootGUIElement();
    auto post = [&](irr::gui::IGUIElement* caller, irr::gui::EGUI_EVENT_TYPE type) {
        irr::SEvent e{};
        e.EventType = irr::EET_GUI_EVENT;
        e.GUIEvent.EventType = type;
        e.GUIEvent.Caller = caller;
        context.eventReceiver->OnEvent(e);
    };
    auto close = [&] { post(um->getUpdateGUI()->getElement("Close"), irr::gui::EGET_BUTTON_CLICKED); };
    um->windowLoopHook = [&] {
        if (++run.passes > 50) return close();
        if (run.passes == 1) {
            GUI* g = um->getMoveGUI();
            static_cast<irr::gui::IGUICheckBox*>(g->getElement("TerrainC"))->setChecked(true);
            auto* list = static_cast<irr::gui::IGUIComboBox*>(g->getElement("cLocList"));
            for (irr::u32 i = 0; i < list->getItemCount(); ++i)
                if (std::wstring(list->getItem(i)).rfind(L"User home: ", 0) == 0) list->setSelected(static_cast<irr::s32>(i));
            post(list, irr::gui::EGET_COMBO_BOX_CHANGED);
            post(g->getElement("Move"), irr::gui::EGET_BUTTON_CLICKED);
            return;
        }
        // The box's message: its one text that is not a button's.
        std::wstring text;
        const std::vector<CMBox*> boxes = shownBoxesWhere(root, [&](const std::wstring& t) {
            if (t.empty() || t == L"Yes" || t == L"No" || t == L"OK") return false;
            text = t;
            return true;
        });
        if (boxes.empty()) return;
        if (run.firstBox.empty())
            run.firstBox = text;
        else if (run.secondBox.empty())
            run.secondBox = text;
        run.lastBox = text;
        boxes.front()->OnPositive();
        if (text.rfind(L"Files successfully", 0) == 0 || text.rfind(L"Error", 0) == 0) close();
    };
    um->startGUI();
    um->windowLoopHook = nullptr;
    return run;
}

class MoveDataWindow : public testing::Test {
protected:
    void SetUp() override {
        seedQuietAppFolder(app);
        nullApp.device = createQuietNullDevice(1280, 720);
        ASSERT_NE(nullApp.device, nullptr);
    }
    // Starts the program and gives it three terrain files.
    Context& start() {
        Context& context = nullApp.start(app);
        terrain = context.getPath("Terrain/");
        for (const char* name : {"100.terr", "101.terr", "sub/7.terr"}) {
            fs::create_directories(fs::path(terrain + name).parent_path());
            std::ofstream(terrain + name, std::ios::binary) << "terrain tile " << name;
        }
        before = filesBelow(terrain);
        return context;
    }
    std::string savedTerrainLocation() {
        IniFile ini(app / "data/data.ini");
        return ini.get("", "Terrain");
    }

    TempDir app;
    NullDeviceApp nullApp;
    std::string terrain;
    std::map<std::string, std::string> before;
};

TEST_F(MoveDataWindow, OnOneFileSystemTheFolderIsRenamedAndTheLocationSaved) {
    TempDir home;
    ASSERT_EQ(deviceOf(home.path()), deviceOf(app.path()));
    ScopedHome scoped(home.path());
    Context& context = start();
    const MoveRun run = moveTerrainHome(context);
    EXPECT_EQ(run.firstBox, L"Do you really want to move terrain data to:\nUser home: " +
                                std::wstring(home.path().begin(), home.path().end()));
    EXPECT_EQ(run.lastBox, L"Files successfully moved.");
    const std::string moved = home / ".Vantora/Terrain/";
    EXPECT_EQ(filesBelow(moved), before);
    EXPECT_FALSE(fs::exists(terrain)) << "a rename leaves nothing behind";
    EXPECT_EQ(savedTerrainLocation(), home.path() + "/");
    EXPECT_EQ(context.getPath("Terrain/"), moved) << "the program reads terrain from the new place at once";
    EXPECT_FALSE(fs::exists(app / "data/remList.txt"));
}

TEST_F(MoveDataWindow, AcrossFileSystemsTheFilesAreCopiedAndTheOldOnesQueuedForDeletion) {
    ShmDir home;
    if (home.path.empty() || deviceOf(home.path) == deviceOf(app.path()))
        GTEST_SKIP() << "no memory file system at /dev/shm beside the test folder's";
    ScopedHome scoped(home.path);
    Context& context = start();
    const MoveRun run = moveTerrainHome(context);
    EXPECT_EQ(run.secondBox.rfind(L"Moving accross filesystems may take a long time.", 0), 0u) << run.passes;
    EXPECT_EQ(run.lastBox, L"Files successfully copied.\nOld files will be deleted on next start.");
    EXPECT_EQ(filesBelow(home.path + "/.Vantora/Terrain/"), before);
    EXPECT_EQ(filesBelow(terrain), before) << "the old files stay until the next start";
    EXPECT_EQ(savedTerrainLocation(), home.path + "/");
    EXPECT_EQ(context.getPath("Terrain/"), home.path + "/.Vantora/Terrain/");
    // Every old file is listed once for deletion, and only those.
    std::ifstream list(app / "data/remList.txt");
    std::map<std::string, int> listed;
    for (std::string line; std::getline(list, line);) ++listed[line];
    std::map<std::string, int> expected;
    for (const auto& entry : before) expected[terrain + entry.first] = 1;
    EXPECT_EQ(listed, expected);

    // The next start deletes them, and terrain is read from the new place.
    nullApp.stop();
    nullApp.device = createQuietNullDevice(1280, 720);
    Context& again = nullApp.start(app);
    EXPECT_EQ(filesBelow(terrain), (std::map<std::string, std::string>{}));
    EXPECT_EQ(again.getPath("Terrain/"), home.path + "/.Vantora/Terrain/");
    EXPECT_EQ(filesBelow(again.getPath("Terrain/")), before);
}

}  // namespace movedata_test
