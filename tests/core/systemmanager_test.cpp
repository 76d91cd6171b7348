#include "SystemManager.h"

#include <gtest/gtest.h>
#include <irrlicht.h>

#include <filesystem>
#include <map>
#include <memory>

#include "IniFile.h"
#include "TempDir.h"

namespace {

// Mount points and folders of the fixture with the free and total bytes statvfs reports.
SystemManagerSeams fixtureSeams(const std::string& mountTable, const std::map<std::string, FileSystemSpace>& spaces,
                                std::optional<std::string> home = std::nullopt,
                                std::optional<std::string> passwordHome = std::nullopt) {
    SystemManagerSeams seams;
    seams.mountTablePath = mountTable;
    seams.homeVariable = [home] { return home; };
    seams.passwordHome = [passwordHome] { return passwordHome; };
    seams.fileSystemSpace = [spaces](const std::string& path, FileSystemSpace& space) {
        const auto found = spaces.find(path);
        if (found == spaces.end()) return false;
        space = found->second;
        return true;
    };
    return seams;
}

std::vector<std::string> labels(const std::list<MountPoint>& list) {
    std::vector<std::string> out;
    for (const MountPoint& m : list) out.push_back(m.label);
    return out;
}

TEST(SystemManagerPaths, RelativePathsMapToTheirLocation) {
    TempDir dir;
    dir.write("app/data/data.ini",
              "Backgrounds = /media/card/\nData = /mnt/data//\nLogs = /var/x/\nTerrain = /media/terrain/\n");
    const SystemManager manager(dir / "app");
    const std::string app = dir / "app/";
    EXPECT_EQ(manager.getAppHome(), app);
    EXPECT_EQ(manager.getImagePath(), "/media/card/.Vantora/");
    EXPECT_EQ(manager.getDataPath(), "/mnt/data/.Vantora/");

    struct Case {
        std::string relative, absolute;
    };
    const Case cases[] = {
        {"Images/osm/1.png", "/media/card/.Vantora/Images/osm/1.png"},
        {"Terrain/N47E008.hgt", "/media/terrain/.Vantora/Terrain/N47E008.hgt"},
        {"ChartData/Elements.dat", "/mnt/data/.Vantora/ChartData/Elements.dat"},
        {"Logs/flight.log", "/var/x/.Vantora/Logs/flight.log"},
        {"data/config.ini", app + "data/config.ini"},
        {"", app},
        {"Imagesfoo", app + "Imagesfoo"},
        {"images/x", app + "images/x"},
        {"/tmp/x", "/tmp/x"},
    };
    for (const Case& c : cases) EXPECT_EQ(manager.getAbsolutePath(c.relative), c.absolute) << c.relative;
}

TEST(SystemManagerPaths, WithoutDataIniTheLocationsStayUnset) {
    TempDir dir;
    const SystemManager manager(dir.path() + "//");
    EXPECT_EQ(manager.getAppHome(), dir.path() + "/");
    EXPECT_EQ(manager.getImagePath(), "");
    EXPECT_EQ(manager.getLogPath(), "");
}

TEST(SystemManagerPaths, SavePathsKeepsOtherKeys) {
    TempDir dir;
    const std::string file = dir.write("data/data.ini",
                                       "Backgrounds = /old/\nData = /old/\nLogs = /old/\nTerrain = /old/\n"
                                       "Vendor = Vantora\n\n[Account]\nuser = pilot\n");
    SystemManager manager(dir.path());
    manager.setImagePath("/media/card/.Vantora/");
    manager.setTerrainPath("/media/t/.Vantora/");
    manager.setDataPath("/somewhere/else/");  // not a user data folder: the key stays
    manager.setLogPath(".Vantora/");
    EXPECT_EQ(manager.getImagePath(), "/media/card/.Vantora/");  // nothing written yet
    EXPECT_EQ(IniFile(file).get("", "Backgrounds"), "/old/");
    ASSERT_TRUE(manager.savePaths());

    const IniFile saved(file);
    EXPECT_EQ(saved.get("", "Backgrounds"), "/media/card/");
    EXPECT_EQ(saved.get("", "Terrain"), "/media/t/");
    EXPECT_EQ(saved.get("", "Data"), "/old/");
    EXPECT_EQ(saved.get("", "Logs"), "");
    EXPECT_EQ(saved.get("", "Vendor"), "Vantora");
    EXPECT_EQ(saved.get("Account", "user"), "pilot");

    // The next start reads the saved locations back.
    const SystemManager next(dir.path());
    EXPECT_EQ(next.getImagePath(), "/media/card/.Vantora/");
    EXPECT_EQ(next.getAbsolutePath("Terrain/a"), "/media/t/.Vantora/Terrain/a");
}

TEST(SystemManagerPaths, SavePathsReportsFailure) {
    TempDir dir;
    SystemManager manager(dir.path());  // there is no data folder to write into
    manager.setImagePath("/media/card/.Vantora/");
    EXPECT_FALSE(manager.savePaths());
}

TEST(MountTable, ParsesMountPointAndType) {
    const std::string text =
        "/dev/vda / ext4 rw,relatime 0 0\n"
        "proc /proc proc rw 0 0\n"
        "/dev/sdb1\t/media/pilot/MY\\040CARD  vfat\trw 0 0\n"
        "server:/x    /mnt/nfs   nfs4 rw 0 0\n"
        "\n"
        " /lead/blank ext4 rw 0 0\n"
        "one-field-only\n"
        "/dev/sdc1 /media/last exfat";
    const std::vector<MountTableEntry> entries = parseMountTable(text);
    std::vector<std::string> seen;
    for (const MountTableEntry& e : entries) seen.push_back(e.mountPoint + " " + e.type);
    EXPECT_EQ(seen, (std::vector<std::string>{"/ ext4", "/proc proc", "/media/pilot/MY\\040CARD vfat", "/mnt/nfs nfs4",
                                              "/lead/blank ext4", "/media/last exfat"}));
    EXPECT_TRUE(parseMountTable("").empty());
    EXPECT_EQ(parseMountTable("a /b c 0 0\n").size(), 1u);  // the line feed ends the table without an entry
}

TEST(MountTable, KernelAndRuntimeMountsAreExcluded) {
    struct Case {
        std::string mountPoint, type;
        bool excluded;
    };
    const Case cases[] = {
        {"/", "ext4", false},
        {"/media/card", "vfat", false},
        {"/run", "ext4", false},
        {"/run/user/1000", "ext4", true},
        {"/running", "ext4", false},
        {"/proc", "proc", true},
        {"/sys/fs/cgroup", "cgroup2", true},
        {"/dev/mqueue", "mqueue", true},
        {"/device", "ext4", false},
        {"/dev", "devtmpfs", true},
        {"/dev/pts", "devpts", true},
        {"/tmp", "tmpfs", true},
        {"/mnt/x", "sysfs", true},
        {"/mnt/y", "proc", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isExcludedMount({c.mountPoint, c.type}), c.excluded) << c.mountPoint << " " << c.type;
}

class Candidates : public testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"app", "home", "bindA", "bindB", "big", "small", "run/user", "tmpfs", "nospace"})
            std::filesystem::create_directories(dir / name);
    }
    std::string table(const std::string& text) { return dir.write("mounts", text); }

    TempDir dir;
};

TEST_F(Candidates, MountPointsMostFreeFirstAndLaterEqualFirst) {
    const std::string mounts = table("d " + dir / "bindA" + " ext4 rw 0 0\n" +    // equal to bindB
                                     "d " + dir / "small" + " ext4 rw 0 0\n" +    //
                                     "d " + dir / "missing" + " ext4 rw 0 0\n" +  // access fails
                                     "d " + dir / "tmpfs" + " tmpfs rw 0 0\n" +   // kernel memory
                                     "d " + dir / "nospace" + " ext4 rw 0 0\n" +  // statvfs fails
                                     "d " + dir / "big" + " ext4 rw 0 0\n" +      //
                                     "d " + dir / "bindB" + " ext4 rw 0 0\n");
    const std::map<std::string, FileSystemSpace> spaces = {
        {dir / "bindA", {500, 1000}}, {dir / "bindB", {500, 1000}},  {dir / "small", {10, 1000}},
        {dir / "big", {900, 2000}},   {dir / "tmpfs", {5000, 9000}}, {dir / "missing", {5000, 9000}},
    };
    const SystemManager manager(dir / "app", fixtureSeams(mounts, spaces));
    const std::list<MountPoint> points = manager.getUsableMountPoints();
    EXPECT_EQ(labels(points), (std::vector<std::string>{dir / "big", dir / "bindB", dir / "bindA", dir / "small"}));
    EXPECT_EQ(points.front().path, dir / "big");
    EXPECT_EQ(points.front().freeBytes, 900u);
    EXPECT_EQ(points.front().totalBytes, 2000u);

    const SystemManager noTable(dir / "app", fixtureSeams(dir / "none", spaces));
    EXPECT_TRUE(noTable.getUsableMountPoints().empty());
}

TEST_F(Candidates, AllCandidatesOfOneFileSystemLeadWithTheApplicationFolder) {
    const std::string mounts = table("d " + dir / "bindA" + " ext4 rw 0 0\n" + "d " + dir / "bindB" + " ext4 rw 0 0\n" +
                                     "d " + dir / "big" + " ext4 rw 0 0\n");
    const std::map<std::string, FileSystemSpace> spaces = {
        {dir / "bindA", {500, 1000}}, {dir / "bindB", {500, 1000}}, {dir / "big", {900, 1000}},
        {dir / "home", {500, 1000}},  {dir / "app", {500, 1000}},
    };
    const SystemManager manager(dir / "app/", fixtureSeams(mounts, spaces, dir / "home"));
    const std::list<MountPoint> dirs = manager.getUsableDirs();
    EXPECT_EQ(labels(dirs), (std::vector<std::string>{dir / "big", dir / "app", "User home: " + dir / "home",
                                                      dir / "bindA", dir / "bindB"}));
    auto home = std::next(dirs.begin(), 2);
    EXPECT_EQ(home->path, dir / "home");
}

TEST_F(Candidates, HomeComesFromTheVariableThenThePasswordEntry) {
    const std::string mounts = table("");
    const std::map<std::string, FileSystemSpace> spaces = {{dir / "home", {7, 8}}, {dir / "pw", {7, 8}}};
    struct Case {
        std::optional<std::string> variable, password;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {dir / "home", dir / "pw", {"User home: " + dir / "home"}},
        {std::nullopt, dir / "pw", {"User home: " + dir / "pw"}},
        {std::nullopt, std::nullopt, {}},
        {dir / "gone", dir / "pw", {}},  // statvfs of the home folder fails
    };
    for (const Case& c : cases) {
        // "/" as application folder gives no entry of its own.
        const SystemManager manager("/", fixtureSeams(mounts, spaces, c.variable, c.password));
        EXPECT_EQ(labels(manager.getUsableDirs()), c.expected);
    }
}

TEST_F(Candidates, ChoosersShowTheCandidatesAndTheirFreeSpace) {
    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
    ASSERT_NE(device, nullptr);
    irr::gui::IGUIEnvironment* gui = device->getGUIEnvironment();
    const irr::core::rect<irr::s32> area(0, 0, 100, 20);
    irr::gui::IGUIComboBox* boxes[4];
    irr::gui::IGUIStaticText* texts[4];
    for (int i = 0; i < 4; ++i) {
        boxes[i] = gui->addComboBox(area);
        boxes[i]->addItem(L"stale");
        texts[i] = gui->addStaticText(L"stale", area);
    }

    const std::map<std::string, FileSystemSpace> spaces = {{dir / "app", {5000000000ull, 64000000000ull}},
                                                           {dir / "home", {1000, 2000}}};
    SystemManager manager(dir / "app", fixtureSeams(table(""), spaces, dir / "home"));
    manager.setLocationChoosers(boxes[0], texts[0], boxes[1], texts[1], boxes[2], texts[2], boxes[3], texts[3]);
    std::list<MountPoint> list;
    int count = -1;
    std::vector<std::wstring> freeTexts{L"old"};
    std::vector<std::string> paths;
    manager.updateUsableDirs(list, count, freeTexts, paths);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(paths, (std::vector<std::string>{dir / "app", dir / "home"}));
    EXPECT_EQ(freeTexts, (std::vector<std::wstring>{L"5.00GB free of 64.00GB", L"1.00KB free of 2.00KB"}));
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(boxes[i]->getItemCount(), 2u);
        EXPECT_EQ(boxes[i]->getSelected(), 0);
        EXPECT_EQ(std::wstring(boxes[i]->getItem(1)), L"User home: " + std::wstring(paths[1].begin(), paths[1].end()));
        EXPECT_EQ(std::wstring(texts[i]->getText()), L"5.00GB free of 64.00GB");
    }

    // No candidate at all: the choosers keep what they show.
    SystemManager empty("/", fixtureSeams(table(""), {}));
    empty.setLocationChoosers(boxes[0], texts[0], boxes[1], texts[1], boxes[2], texts[2], boxes[3], texts[3]);
    empty.updateUsableDirs(list, count, freeTexts, paths);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(boxes[0]->getItemCount(), 2u);
    EXPECT_EQ(std::wstring(texts[3]->getText()), L"5.00GB free of 64.00GB");
    device->drop();
}

TEST_F(Candidates, CountIsTakenOnce) {
    auto spaceWorks = std::make_shared<bool>(true);
    SystemManagerSeams seams = fixtureSeams(table("d " + dir / "big" + " ext4 rw 0 0\n"), {}, dir / "home");
    seams.fileSystemSpace = [spaceWorks](const std::string&, FileSystemSpace& space) {
        space = {1, 2};
        return *spaceWorks;
    };
    SystemManager manager(dir / "app", seams);
    EXPECT_EQ(manager.getUsableDirCount(), 3);
    *spaceWorks = false;
    EXPECT_TRUE(manager.getUsableDirs().empty());
    EXPECT_EQ(manager.getUsableDirCount(), 3);
}

TEST(SystemQueries, AnswerForTheRunningMachine) {
    TempDir dir;
    const SystemManager manager(dir.path());
    EXPECT_GT(manager.getSystemMemory(), 262144u);
    EXPECT_GE(manager.getCPUCoreCount(), 1);
    EXPECT_GE(manager.getFreeSpace(dir.path().c_str()), 0);
    EXPECT_EQ(manager.getFreeSpace((dir / "none").c_str()), -1);
    EXPECT_TRUE(manager.mkdir(dir / "one"));
    EXPECT_FALSE(manager.mkdir(dir / "one"));        // exists
    EXPECT_FALSE(manager.mkdir(dir / "two/three"));  // no parents are made
    EXPECT_GT(getFileSystemBlockSize(dir.path().c_str()), 0u);
    EXPECT_EQ(getFileSystemBlockSize((dir / "none").c_str()), 4096u);
    EXPECT_TRUE(mountpointGeq(MountPoint("a", "a", 5, 9), MountPoint("b", "b", 5, 1)));
    EXPECT_FALSE(mountpointGeq(MountPoint("a", "a", 4, 9), MountPoint("b", "b", 5, 1)));
}

}  // namespace
