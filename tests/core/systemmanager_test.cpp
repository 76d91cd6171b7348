/*
 * Constructs SystemManager objects over folders of a TempDir and checks what a start reads,
 * writes, refuses and reports. Much of the tested work happens in the constructor: it checks the
 * memory, reads data/data.ini, writes default data and works through data/remList.txt, so a test
 * lays out its files first, then constructs the manager, then looks at getters and the disk.
 * Answers that depend on the machine come through a SystemManagerSeams value, filled by startSeams
 * and overridden by fixtureSeams or the test itself. Tests that involve the GUI create an Irrlicht
 * device with the null driver and drop it last.
 */
#include "core/SystemManager.h"

#include <gtest/gtest.h>
#include <irrlicht.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "gui/BMFontLoader.h"
#include "gui/FlexibleFont.h"
#include "gui/FlexibleFontManager.h"
#include "common/IniFile.h"
#include "gui/Skin.h"
#include "TempDir.h"

namespace {

// A start on a machine with enough memory; the home folder as given (nullopt: HOME unset), so no
// test ever writes into the real home folder.
SystemManagerSeams startSeams(std::optional<std::string> home = std::nullopt) {
    // Seams not assigned below, such as fileSystemSpace, keep whatever SystemManagerSeams gives
    // them by default.
    SystemManagerSeams seams;
    // A mount table that cannot be opened yields no mount points, so the mounts of the machine
    // running the tests never show up in a result.
    seams.mountTablePath = "/nonexistent-mount-table";
    // Captured by value, because the manager may call this after startSeams has returned and its
    // parameter is gone.
    seams.homeVariable = [home] { return home; };
    // With this empty too, a test that passes no home has none at all, and user data then falls
    // back to the application folder.
    seams.passwordHome = [] { return std::optional<std::string>(); };
    // Well above the 999000000 bytes that the MemoryCheck cases show to be enough, so the start
    // goes on.
    seams.installedMemory = [] { return std::optional<uint64_t>(4000000000ull); };
    // A refusal nobody expected fails the running test and then returns, so the test process
    // survives. Tests that expect a refusal replace this seam.
    seams.exitProgram = [](int status, const std::wstring&) { ADD_FAILURE() << "start refused, status " << status; };
    return seams;
}

// Mount points and folders of the fixture with the free and total bytes statvfs reports.
SystemManagerSeams fixtureSeams(const std::string& mountTable, const std::map<std::string, FileSystemSpace>& spaces,
                                std::optional<std::string> home = std::nullopt,
                                std::optional<std::string> passwordHome = std::nullopt) {
    SystemManagerSeams seams = startSeams(home);
    seams.mountTablePath = mountTable;
    seams.homeVariable = [home] { return home; };
    seams.passwordHome = [passwordHome] { return passwordHome; };
    // Looks the path up by its exact spelling, so a key must be written the way the manager asks
    // for it, without a trailing slash. A path missing from the map plays a failed statvfs, which
    // keeps that folder out of the candidates.
    seams.fileSystemSpace = [spaces](const std::string& path, FileSystemSpace& space) {
        const auto found = spaces.find(path);
        if (found == spaces.end()) return false;
        space = found->second;
        return true;
    };
    return seams;
}

// Keeps the list order, so comparing the result checks the sorting as well as the content.
std::vector<std::string> labels(const std::list<MountPoint>& list) {
    std::vector<std::string> out;
    for (const MountPoint& m : list) out.push_back(m.label);
    return out;
}

TEST(SystemManagerPaths, RelativePathsMapToTheirLocation) {
    TempDir dir;
    const std::string d = dir.path();
    // Each key holds the parent folder and the manager appends .Vantora/ to it. The doubled
    // slashes in Data must come back as single ones: d//data// turns into d/data/.Vantora/.
    dir.write("app/data/data.ini", "Backgrounds = " + d + "/card/\nData = " + d + "//data//\nLogs = " + d +
                                       "/x/\nTerrain = " + d + "/terrain/\n");
    // Passed without a trailing slash; getAppHome still has to end in exactly one.
    const SystemManager manager(dir / "app", startSeams());
    const std::string app = dir / "app/";
    EXPECT_EQ(manager.getAppHome(), app);
    EXPECT_EQ(manager.getImagePath(), d + "/card/.Vantora/");
    EXPECT_EQ(manager.getDataPath(), d + "/data/.Vantora/");

    struct Case {
        std::string relative, absolute;
    };
    // The first path component picks the location: Images goes to Backgrounds, ChartData to Data,
    // and both Logs and Exports to Logs. It must match as a whole and in case, so Imagesfoo and
    // images/x stay in the application folder. An empty path gives that folder itself, and an
    // absolute path comes back unchanged.
    const Case cases[] = {
        {"Images/osm/1.png", d + "/card/.Vantora/Images/osm/1.png"},
        {"Terrain/N47E008.hgt", d + "/terrain/.Vantora/Terrain/N47E008.hgt"},
        {"ChartData/Elements.dat", d + "/data/.Vantora/ChartData/Elements.dat"},
        {"Logs/flight.log", d + "/x/.Vantora/Logs/flight.log"},
        {"Exports/flight.gpx", d + "/x/.Vantora/Exports/flight.gpx"},
        {"data/config.ini", app + "data/config.ini"},
        {"", app},
        {"Imagesfoo", app + "Imagesfoo"},
        {"images/x", app + "images/x"},
        {"/tmp/x", "/tmp/x"},
    };
    for (const Case& c : cases) EXPECT_EQ(manager.getAbsolutePath(c.relative), c.absolute) << c.relative;
}

TEST(SystemManagerPaths, WithoutDataIniTheLocationsAreTheApplicationFolder) {
    TempDir dir;
    dir.write("data/3.3_data_created", "");  // not a first start: data.ini is not written
    // Two trailing slashes are reduced to one in getAppHome.
    const SystemManager manager(dir.path() + "//", startSeams());
    EXPECT_EQ(manager.getAppHome(), dir.path() + "/");
    EXPECT_EQ(manager.getImagePath(), dir.path() + "/.Vantora/");
    EXPECT_EQ(manager.getLogPath(), dir.path() + "/.Vantora/");
    // The user-data folders are made on this start too, although the flag file says it is not the
    // first one.
    EXPECT_TRUE(std::filesystem::is_directory(dir / ".Vantora/Logs"));
}

TEST(SystemManagerPaths, SavePathsKeepsOtherKeys) {
    TempDir dir;
    const std::string old = dir / "old/";
    const std::string file =
        dir.write("data/data.ini", "Backgrounds = " + old + "\nData = " + old + "\nLogs = " + old +
                                       "\nTerrain = " + old + "\nVendor = Vantora\n\n[Account]\nuser = pilot\n");
    SystemManager manager(dir.path(), startSeams());
    // Setters take the path including the user-data folder, while data.ini stores its parent:
    // card/.Vantora/ is saved as card/.
    manager.setImagePath(dir / "card/.Vantora/");
    manager.setTerrainPath(dir / "t/.Vantora/");
    manager.setDataPath("/somewhere/else/");  // not a user data folder: the key stays
    // Without the user-data folder nothing is left of this path, so Logs must read back empty,
    // whereas the rejected Data path above leaves its old value in the file.
    manager.setLogPath(".Vantora/");
    // The getter follows the setter at once; the file changes only when savePaths is called.
    EXPECT_EQ(manager.getImagePath(), dir / "card/.Vantora/");  // nothing written yet
    EXPECT_EQ(IniFile(file).get("", "Backgrounds"), old);
    ASSERT_TRUE(manager.savePaths());

    const IniFile saved(file);
    EXPECT_EQ(saved.get("", "Backgrounds"), dir / "card/");
    EXPECT_EQ(saved.get("", "Terrain"), dir / "t/");
    EXPECT_EQ(saved.get("", "Data"), old);
    EXPECT_EQ(saved.get("", "Logs"), "");
    EXPECT_EQ(saved.get("", "Vendor"), "Vantora");
    EXPECT_EQ(saved.get("Account", "user"), "pilot");

    // The next start reads the saved locations back.
    const SystemManager next(dir.path(), startSeams());
    // Shows that the parent folder written by savePaths and the suffix added on reading fit
    // together, both in the getter and in getAbsolutePath.
    EXPECT_EQ(next.getImagePath(), dir / "card/.Vantora/");
    EXPECT_EQ(next.getAbsolutePath("Terrain/a"), dir / "t/.Vantora/Terrain/a");
}

TEST(SystemManagerPaths, SavePathsReportsFailure) {
    TempDir dir;
    // This start creates the data folder and its files, so the folder has to be replaced after the
    // construction, not before.
    SystemManager manager(dir.path(), startSeams());
    // There is no data folder to write into any more.
    std::filesystem::remove_all(dir / "data");
    // A plain file in place of the folder makes any write below it fail, even for root, whom
    // missing permissions would not stop.
    dir.write("data", "");
    manager.setImagePath(dir / "card/.Vantora/");
    EXPECT_FALSE(manager.savePaths());
}

TEST(MountTable, ParsesMountPointAndType) {
    // Covers tabs and runs of blanks between fields, an empty line, a leading blank, a line with
    // too few fields and a last line without a line feed. Three fields are enough for an entry, as
    // the last line shows.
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
    // The octal escape \040, which the kernel writes for a blank in a mount point, is passed
    // through undecoded.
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
    // Either the type or the path is enough to exclude a mount: proc on /mnt/y falls by its type,
    // ext4 on /run/user/1000 by its path. The path has to lie below the excluded folder, so /run
    // itself, /running and /device remain usable.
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

// Gives the candidate tests real folders on disk, while their sizes come from the map passed to
// fixtureSeams. The folder called missing is deliberately not among them, so a mount entry that
// names it fails the access check.
class Candidates : public testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"app", "home", "bindA", "bindB", "big", "small", "run/user", "tmpfs", "nospace"})
            std::filesystem::create_directories(dir / name);
    }
    // Returns the path of the written table, ready to be the mountTable argument of fixtureSeams.
    std::string table(const std::string& text) { return dir.write("mounts", text); }

    TempDir dir;
};

TEST_F(Candidates, MountPointsMostFreeFirstAndLaterEqualFirst) {
    // The slash binds tighter than the plus, so each dir / name is a finished path before the line
    // is put together. Only the second and third fields matter here; the device is a dummy.
    const std::string mounts = table("d " + dir / "bindA" + " ext4 rw 0 0\n" +    // equal to bindB
                                     "d " + dir / "small" + " ext4 rw 0 0\n" +    //
                                     "d " + dir / "missing" + " ext4 rw 0 0\n" +  // access fails
                                     "d " + dir / "tmpfs" + " tmpfs rw 0 0\n" +   // kernel memory
                                     "d " + dir / "nospace" + " ext4 rw 0 0\n" +  // statvfs fails
                                     "d " + dir / "big" + " ext4 rw 0 0\n" +      //
                                     "d " + dir / "bindB" + " ext4 rw 0 0\n");
    // The folders tmpfs and missing get the most free bytes, 5000, so they would head the list if
    // their exclusion did not work. The folder nospace has no entry, which makes its query fail.
    const std::map<std::string, FileSystemSpace> spaces = {
        {dir / "bindA", {500, 1000}}, {dir / "bindB", {500, 1000}},  {dir / "small", {10, 1000}},
        {dir / "big", {900, 2000}},   {dir / "tmpfs", {5000, 9000}}, {dir / "missing", {5000, 9000}},
    };
    const SystemManager manager(dir / "app", fixtureSeams(mounts, spaces));
    const std::list<MountPoint> points = manager.getUsableMountPoints();
    // Sorted by free bytes: 900, 500, 500, 10. For the two equal ones the later table line wins,
    // so bindB stands before bindA.
    EXPECT_EQ(labels(points), (std::vector<std::string>{dir / "big", dir / "bindB", dir / "bindA", dir / "small"}));
    EXPECT_EQ(points.front().path, dir / "big");
    EXPECT_EQ(points.front().freeBytes, 900u);
    EXPECT_EQ(points.front().totalBytes, 2000u);

    // A table that cannot be read gives an empty list, not an error.
    const SystemManager noTable(dir / "app", fixtureSeams(dir / "none", spaces));
    EXPECT_TRUE(noTable.getUsableMountPoints().empty());
}

TEST_F(Candidates, AllCandidatesOfOneFileSystemLeadWithTheApplicationFolder) {
    const std::string mounts = table("d " + dir / "bindA" + " ext4 rw 0 0\n" + "d " + dir / "bindB" + " ext4 rw 0 0\n" +
                                     "d " + dir / "big" + " ext4 rw 0 0\n");
    // Four folders report the same 500 of 1000 bytes, as folders of one file system do, so only
    // the rule for equal entries decides their order.
    const std::map<std::string, FileSystemSpace> spaces = {
        {dir / "bindA", {500, 1000}}, {dir / "bindB", {500, 1000}}, {dir / "big", {900, 1000}},
        {dir / "home", {500, 1000}},  {dir / "app", {500, 1000}},
    };
    const SystemManager manager(dir / "app/", fixtureSeams(mounts, spaces, dir / "home"));
    // The application folder and the home folder join the mount points here. Only big, with 900
    // free bytes, comes before them, and the equal bind mounts appear in table order, the reverse
    // of what getUsableMountPoints returns.
    const std::list<MountPoint> dirs = manager.getUsableDirs();
    EXPECT_EQ(labels(dirs), (std::vector<std::string>{dir / "big", dir / "app", "User home: " + dir / "home",
                                                      dir / "bindA", dir / "bindB"}));
    auto home = std::next(dirs.begin(), 2);
    // The prefix "User home: " belongs to the label alone; the path stays usable as a folder name.
    EXPECT_EQ(home->path, dir / "home");
}

TEST_F(Candidates, HomeComesFromTheVariableThenThePasswordEntry) {
    const std::string mounts = table("");
    const std::map<std::string, FileSystemSpace> spaces = {{dir / "home", {7, 8}}, {dir / "pw", {7, 8}}};
    struct Case {
        std::optional<std::string> variable, password;
        std::vector<std::string> expected;
    };
    // The password entry counts only when the variable is unset. In the last case the variable is
    // set but its folder has no size, and the result is an empty list instead of a fallback to the
    // password entry.
    const Case cases[] = {
        {dir / "home", dir / "pw", {"User home: " + dir / "home"}},
        {std::nullopt, dir / "pw", {"User home: " + dir / "pw"}},
        {std::nullopt, std::nullopt, {}},
        {dir / "gone", dir / "pw", {}},  // statvfs of the home folder fails
    };
    for (const Case& c : cases) {
        // The application folder gives no entry of its own: statvfs fails for it.
        const SystemManager manager(dir / "app", fixtureSeams(mounts, spaces, c.variable, c.password));
        EXPECT_EQ(labels(manager.getUsableDirs()), c.expected);
    }
}

TEST_F(Candidates, ChoosersShowTheCandidatesAndTheirFreeSpace) {
    // The null driver needs no display but still provides a working GUI environment with real
    // elements.
    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
    ASSERT_NE(device, nullptr);
    irr::gui::IGUIEnvironment* gui = device->getGUIEnvironment();
    const irr::core::rect<irr::s32> area(0, 0, 100, 20);
    irr::gui::IGUIComboBox* boxes[4];
    irr::gui::IGUIStaticText* texts[4];
    for (int i = 0; i < 4; ++i) {
        boxes[i] = gui->addComboBox(area);
        // The stale item and text show later whether an update replaced the old content or merely
        // added to it.
        boxes[i]->addItem(L"stale");
        texts[i] = gui->addStaticText(L"stale", area);
    }

    // The sizes are formatted in decimal units: 5000000000 bytes become 5.00GB and 1000 bytes
    // 1.00KB. The application folder has more free space and therefore comes first.
    const std::map<std::string, FileSystemSpace> spaces = {{dir / "app", {5000000000ull, 64000000000ull}},
                                                           {dir / "home", {1000, 2000}}};
    SystemManager manager(dir / "app", fixtureSeams(table(""), spaces, dir / "home"));
    manager.setLocationChoosers(boxes[0], texts[0], boxes[1], texts[1], boxes[2], texts[2], boxes[3], texts[3]);
    std::list<MountPoint> list;
    // The outputs start with wrong content on purpose, since updateUsableDirs has to overwrite the
    // count and the texts, not extend them.
    int count = -1;
    std::vector<std::wstring> freeTexts{L"old"};
    std::vector<std::string> paths;
    manager.updateUsableDirs(list, count, freeTexts, paths);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(paths, (std::vector<std::string>{dir / "app", dir / "home"}));
    EXPECT_EQ(freeTexts, (std::vector<std::wstring>{L"5.00GB free of 64.00GB", L"1.00KB free of 2.00KB"}));
    // The four choosers receive the same items, select the first and show its free space next to
    // it.
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(boxes[i]->getItemCount(), 2u);
        EXPECT_EQ(boxes[i]->getSelected(), 0);
        EXPECT_EQ(std::wstring(boxes[i]->getItem(1)), L"User home: " + std::wstring(paths[1].begin(), paths[1].end()));
        EXPECT_EQ(std::wstring(texts[i]->getText()), L"5.00GB free of 64.00GB");
    }

    // No candidate at all: the choosers keep what they show.
    SystemManager empty(dir / "app", fixtureSeams(table(""), {}));
    empty.setLocationChoosers(boxes[0], texts[0], boxes[1], texts[1], boxes[2], texts[2], boxes[3], texts[3]);
    empty.updateUsableDirs(list, count, freeTexts, paths);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(list.empty());
    // The outputs are cleared, yet the boxes still hold the two items from the first manager.
    EXPECT_EQ(boxes[0]->getItemCount(), 2u);
    EXPECT_EQ(std::wstring(texts[3]->getText()), L"5.00GB free of 64.00GB");
    device->drop();
}

TEST_F(Candidates, CountIsTakenOnce) {
    // Shared between the test and the lambda, so the answer can still be changed after the seams
    // have been handed to the manager.
    auto spaceWorks = std::make_shared<bool>(true);
    SystemManagerSeams seams = fixtureSeams(table("d " + dir / "big" + " ext4 rw 0 0\n"), {}, dir / "home");
    seams.fileSystemSpace = [spaceWorks](const std::string&, FileSystemSpace& space) {
        space = {1, 2};
        return *spaceWorks;
    };
    SystemManager manager(dir / "app", seams);
    // The three are the mount point big, the application folder and the home folder; this seam
    // answers for whatever path it is asked.
    EXPECT_EQ(manager.getUsableDirCount(), 3);
    *spaceWorks = false;
    // The list is built anew on each call and follows the changed answer, while the count below
    // stays at the 3 found the first time.
    EXPECT_TRUE(manager.getUsableDirs().empty());
    EXPECT_EQ(manager.getUsableDirCount(), 3);
}

TEST(SystemQueries, AnswerForTheRunningMachine) {
    TempDir dir;
    SystemManagerSeams seams = startSeams();
    // Without this seam the manager asks the operating system for the real amount.
    seams.installedMemory = nullptr;
    seams.exitProgram = [](int, const std::wstring&) {};  // the queries are asked all the same
    const SystemManager manager(dir.path(), seams);
    // 262144 is the amount assumed when the query fails, so only a larger figure proves that the
    // machine answered.
    EXPECT_GT(manager.getSystemMemory(), 262144u);
    EXPECT_GE(manager.getCPUCoreCount(), 1);
    EXPECT_GE(manager.getFreeSpace(dir.path().c_str()), 0);
    // Failure is -1, which keeps it apart from a full file system with 0 bytes free.
    EXPECT_EQ(manager.getFreeSpace((dir / "none").c_str()), -1);
    EXPECT_TRUE(manager.mkdir(dir / "one"));
    EXPECT_FALSE(manager.mkdir(dir / "one"));        // exists
    EXPECT_FALSE(manager.mkdir(dir / "two/three"));  // no parents are made
    EXPECT_GT(getFileSystemBlockSize(dir.path().c_str()), 0u);
    // A path that cannot be queried gets 4096 as its block size, so a caller does not receive
    // zero.
    EXPECT_EQ(getFileSystemBlockSize((dir / "none").c_str()), 4096u);
    // Only the free bytes, the third argument, are compared: 5 against 5 is true although the
    // totals are 9 and 1. Equal counts as true, which goes with later equal entries being placed
    // first.
    EXPECT_TRUE(mountpointGeq(MountPoint("a", "a", 5, 9), MountPoint("b", "b", 5, 1)));
    EXPECT_FALSE(mountpointGeq(MountPoint("a", "a", 4, 9), MountPoint("b", "b", 5, 1)));
}

// Every file and folder below root, relative to it.
std::set<std::string> treeOf(const std::string& root) {
    // A sorted set, because the directory iterator promises no order.
    std::set<std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        entries.insert(std::filesystem::relative(entry.path(), root).string());
    return entries;
}

unsigned permissionsOf(const std::string& path) {
    struct stat st;
    // Keeps the nine permission bits. A file that cannot be queried gives 0, which differs from
    // the modes the tests expect.
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

TEST(FirstStart, WritesTheDefaultDataOnceAndTheFlagLast) {
    TempDir dir;
    std::filesystem::create_directories(dir / "home");
    const std::string app = dir / "app/";
    std::filesystem::create_directories(app);
    // A leftover that the first start removes; it must be absent from the tree compared below.
    dir.write("app/data/recent", "last destinations");
    {
        const SystemManager manager(app, startSeams(dir / "home"));
        EXPECT_EQ(manager.getImagePath(), dir / "home/.Vantora/");
        EXPECT_EQ(manager.getLogPath(), dir / "home/.Vantora/");
    }
    // The whole tree is compared, so an unexpected extra file fails the test just as a missing one
    // does.
    EXPECT_EQ(treeOf(app),
              (std::set<std::string>{"data", "data/Packages", "data/calibration.ini", "data/config.ini",
                                     "data/extSensorConfig.ini", "data/hotspot.ini", "data/aircrafts.ini",
                                     "data/data.ini", "data/3.3_data_created", "customElements", "Screenshots"}));
    EXPECT_EQ(treeOf(dir / "home"), (std::set<std::string>{".Vantora", ".Vantora/Images", ".Vantora/Terrain",
                                                           ".Vantora/ChartData", ".Vantora/Logs"}));

    EXPECT_EQ(TempDir::read(app + "data/calibration.ini"),
              "AccLenBias = 0.0\nGyroBias.X = 0.0\nGyroBias.Y = 0.0\nGyroBias.Z = 0.0\n"
              "rateCalibEpochTime = 0\nrestCalibEpochTime = 0\n");
    EXPECT_EQ(TempDir::read(app + "data/extSensorConfig.ini"),
              "RS232BaudRate = 4800\nRS232Device = /dev/ttyUSB0\nbtAddress = \nbtDevice = \nmode = 0\n");
    EXPECT_EQ(TempDir::read(app + "data/hotspot.ini"), "Key = your wlan code\nSSID = ssid of your hotspot\n");
    // The file holds the WLAN key, so only its owner may read or write it.
    EXPECT_EQ(permissionsOf(app + "data/hotspot.ini"), 0600u);
    EXPECT_EQ(TempDir::read(app + "data/aircrafts.ini"),
              "aircraftCount = 1\ncurrentAircraft = 0\n\n[A0]\nListCount = 0\nName = Default\nVbe = 55\nVbg = 60\n"
              "Vfe = 100\nVne = 200\nVno = 120\nVs = 55\nVso = 45\nVsse = -1\ninverseGlideRatio = 9.35\n"
              "icaoAddress = -1\n");
    EXPECT_EQ(TempDir::read(app + "data/3.3_data_created"), "");
    const IniFile config(app + "data/config.ini");
    EXPECT_EQ(config.get("", "PanelCount"), "311");
    const IniFile locations(app + "data/data.ini");
    EXPECT_EQ(locations.get("", "Vendor"), "Vantora");
    // The file stores the home folder itself; the getters above returned it with the user-data
    // folder appended.
    for (const char* key : {"Backgrounds", "Terrain", "Data", "Logs"})
        EXPECT_EQ(locations.get("", key), dir / "home/") << key;
    // Only the owner's bits are checked, because the others may depend on the umask of the test
    // run.
    EXPECT_EQ(permissionsOf(app + "data") & 0700u, 0700u);

    // The next start finds the flag and writes none of it again.
    dir.write("app/data/calibration.ini", "mine\n");
    std::filesystem::remove(app + "data/hotspot.ini");
    std::filesystem::remove(app + "data/config.ini");
    // A different home is passed here, and getImagePath below still returns the old one: once
    // data.ini exists, it decides and not HOME.
    const SystemManager again(app, startSeams(dir / "gone"));
    EXPECT_EQ(TempDir::read(app + "data/calibration.ini"), "mine\n");
    EXPECT_FALSE(std::filesystem::exists(app + "data/hotspot.ini"));
    EXPECT_FALSE(std::filesystem::exists(app + "data/config.ini"));
    EXPECT_EQ(again.getImagePath(), dir / "home/.Vantora/");
}

TEST(FirstStart, NewDataVersionKeepsAircraftAndLocations) {
    TempDir dir;
    dir.write("app/data/aircrafts.ini", "aircraftCount = 2\n");
    dir.write("app/data/data.ini", "Backgrounds = " + dir / "card/" + "\n");
    dir.write("app/data/config.ini", "major = 3\nminor = 2\nfont = Mine\n");
    dir.write("app/data/calibration.ini", "AccLenBias = 0.7\n");
    // The flag of another data version does not count, so this start writes the default data
    // again, sparing aircrafts.ini and data.ini.
    dir.write("app/data/2.9_data_created", "");
    // Here recent is a folder, in the previous test it was a file; both have to go.
    std::filesystem::create_directories(dir / "app/data/recent");
    std::filesystem::create_directories(dir / "card");
    const SystemManager manager(dir / "app", startSeams(dir / "home"));

    EXPECT_EQ(TempDir::read(dir / "app/data/aircrafts.ini"), "aircraftCount = 2\n");
    EXPECT_EQ(TempDir::read(dir / "app/data/data.ini"), "Backgrounds = " + dir / "card/" + "\n");
    EXPECT_EQ(IniFile(dir / "app/data/config.ini").get("", "font"), "Heebo Medium");
    EXPECT_EQ(IniFile(dir / "app/data/calibration.ini").get("", "AccLenBias"), "0.0");
    EXPECT_FALSE(std::filesystem::exists(dir / "app/data/recent"));
    EXPECT_TRUE(std::filesystem::exists(dir / "app/data/3.3_data_created"));
    // The home folder is offered but stays untouched, since the existing data.ini already names a
    // location.
    EXPECT_FALSE(std::filesystem::exists(dir / "home/.Vantora"));
    EXPECT_EQ(manager.getImagePath(), dir / "card/.Vantora/");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "card/.Vantora/Images"));
}

TEST(FirstStart, WithoutHomeTheUserDataGoesToTheApplicationFolder) {
    TempDir dir;
    std::filesystem::create_directories(dir / "app");
    // Neither the variable nor the password entry gives a home, so the application folder is
    // written to data.ini as the location.
    const SystemManager manager(dir / "app", startSeams(std::nullopt));
    EXPECT_EQ(IniFile(dir / "app/data/data.ini").get("", "Terrain"), dir / "app/");
    EXPECT_EQ(manager.getTerrainPath(), dir / "app/.Vantora/");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "app/.Vantora/Terrain"));
}

TEST(FirstStart, DataThatCannotBeWrittenIsTriedAgainNextStart) {
    TempDir dir;
    // With a file in the folder's place neither the defaults nor the flag can be written, and the
    // missing flag is what makes the next start try again.
    dir.write("app/data", "a file where the data folder belongs");
    { const SystemManager manager(dir / "app", startSeams()); }
    EXPECT_FALSE(std::filesystem::exists(dir / "app/data/3.3_data_created"));

    std::filesystem::remove(dir / "app/data");
    { const SystemManager manager(dir / "app", startSeams()); }
    EXPECT_TRUE(std::filesystem::exists(dir / "app/data/3.3_data_created"));
    EXPECT_TRUE(std::filesystem::exists(dir / "app/data/config.ini"));
}

TEST(FirstStart, OneFailedDefaultFileStillEndsTheFirstStart) {
    // Otherwise every later start would write the default settings over the pilot's again.
    TempDir dir;
    // A folder of that name makes writing this one file fail, while its neighbours can still be
    // written.
    std::filesystem::create_directories(dir / "app/data/hotspot.ini");  // cannot be written
    { const SystemManager manager(dir / "app", startSeams()); }
    EXPECT_TRUE(std::filesystem::exists(dir / "app/data/3.3_data_created"));
    // If the flag were missing, the next start would replace this file with the defaults and the
    // key mine would be lost.
    dir.write("app/data/config.ini", "major = 3\nminor = 3\nmine = 1\n");
    { const SystemManager manager(dir / "app", startSeams()); }
    EXPECT_EQ(IniFile(dir / "app/data/config.ini").get("", "mine"), "1");
}

TEST(StandardConfig, WritesVersionThreeThree) {
    TempDir dir;
    const std::string app = dir / "app/";
    SystemManager manager(app, startSeams());
    // The constructor has already written a standard config, so an older one is put in its place
    // to show that writeStandardConfig replaces it.
    dir.write("app/data/config.ini", "major = 2\nminor = 9\nPanelCount = 3\n");
    ASSERT_TRUE(manager.writeStandardConfig());
    const IniFile config(app + "data/config.ini");
    EXPECT_EQ(config.get("", "major"), "3");
    EXPECT_EQ(config.get("", "minor"), "3");
    EXPECT_EQ(config.get("", "PanelCount"), "311");
    EXPECT_EQ(config.get("P310", "FactoryName").empty(), false);

    // A failed write is reported and leaves the old file.
    dir.write("app/data/config.ini", "major = 2\n");
    std::filesystem::rename(app + "data/config.ini", dir / "kept.ini");
    // A folder now occupies the file's name, so the write cannot succeed.
    std::filesystem::create_directories(app + "data/config.ini");
    EXPECT_FALSE(manager.writeStandardConfig());
}

TEST(DeletionList, OnlyInsideTheApplicationOrAUserDataFolder) {
    TempDir dir;
    const std::string app = dir / "app";
    dir.write("app/data/data.ini", "Backgrounds = " + dir / "card/" + "\nTerrain = " + dir / "card/" +
                                       "\nData = " + dir / "card/" + "\nLogs = " + dir / "card/" + "\n");
    const SystemManager manager(app, startSeams());
    struct Case {
        std::string line;
        bool deletable;
    };
    // A line is deletable only if it is absolute and names something below the application folder
    // or below a .Vantora folder; those folders themselves are not. Any of the listed paths with a
    // .. component is refused, even app/../app/data/x, which leads back inside. Doubled slashes do
    // no harm.
    const Case cases[] = {
        {app + "/data/Packages/old.json", true},
        {app + "//customElements/x.dat", true},
        {dir / "card/.Vantora/Images/osm/1.png", true},
        {dir / "card/.Vantora/ChartData", true},
        {app + "/data/../../outside.txt", false},
        {dir / "card/.Vantora/../secret", false},
        {app + "/../app/data/x", false},
        {dir / "outside.txt", false},
        {dir / "app2/data/x", false},  // only shares the beginning of the name
        {app, false},
        {app + "/", false},
        {dir / "card/.Vantora", false},
        // Data moved away from a location is listed below that location's user-data folder.
        {dir / "elsewhere/.Vantora/Images/1.png", true},
        {dir / "elsewhere/.Vantora", false},
        {dir / "elsewhere/.VantoraX/Images/1.png", false},
        {dir / "elsewhere/.Vantora/../../etc/x", false},
        {dir / "card/notes.txt", false},
        {"data/remList.txt", false},
        {"./data/x", false},
        {"", false},
        {"/", false},
        {"/etc/passwd", false},
    };
    for (const Case& c : cases) EXPECT_EQ(manager.isDeletable(c.line), c.deletable) << c.line;
}

TEST(DeletionList, DeletesListedFilesLineByLineThenTheList) {
    TempDir dir;
    const std::string app = dir / "app/";
    // With the flag present this is not a first start, so the data folder holds little more than
    // the files laid out here.
    dir.write("app/data/3.3_data_created", "");
    for (const char* name : {"a", "b", "c", "kept"}) dir.write(std::string("app/data/") + name, "x");
    std::filesystem::create_directories(app + "data/emptyFolder");
    dir.write("app/data/fullFolder/file", "x");
    const std::string outside = dir.write("outside", "x");
    // A line that is blank, refused or names nothing must not end the run: b stands last, after
    // all of those and without a line feed, and still has to be deleted.
    dir.write("app/data/remList.txt", app + "data/a\n\n" + app + "data/c\r\n" + app + "data/emptyFolder\n" + app +
                                          "data/fullFolder\n" + outside + "\n" + app + "data/../outside\n" + app +
                                          "data/missing\n" + app + "data/b");
    // The list is worked through during construction, so the results can be checked right away.
    const SystemManager manager(app, startSeams());
    for (const char* gone : {"a", "b", "emptyFolder", "remList.txt"})
        EXPECT_FALSE(std::filesystem::exists(app + "data/" + gone)) << gone;
    // "c" followed by a carriage return names another file; a folder with content stays.
    for (const char* kept : {"c", "kept", "fullFolder/file"})
        EXPECT_TRUE(std::filesystem::exists(app + "data/" + kept)) << kept;
    EXPECT_TRUE(std::filesystem::exists(outside));
}

TEST(MemoryCheck, TooLittleMemoryRefusesTheStart) {
    struct Case {
        std::optional<uint64_t> memory;
        bool refused;
        std::wstring installed;
        // Defaults to true, so only the case that skips the check has to name it.
        bool checked = true;
    };
    // The limit is inclusive: 999000000 bytes pass and 998999999 do not. The message divides by a
    // million and cuts off the rest, so it says 998, and 262144 bytes become 0.
    const Case cases[] = {
        {999000000ull, false, L""},
        {4000000000ull, false, L""},
        {998999999ull, true, L"998"},
        {std::nullopt, true, L"0"},  // a failed query counts as 262144 bytes
        // A tool that only writes a folder's files asks for no check: nothing refused, and no
        // figure printed that was never measured.
        {1000ull, false, L"", false},
    };
    for (const Case& c : cases) {
        // A new folder for each case; otherwise the flag written by an accepted start would still
        // be there when a refused one is checked.
        TempDir dir;
        std::filesystem::create_directories(dir / "app");
        SystemManagerSeams seams = startSeams();
        seams.installedMemory = [c] { return c.memory; };
        seams.checkMemory = c.checked;
        // Stays -1 unless the seam is called, which is how a refusal is recognised below.
        int exitStatus = -1;
        std::wstring reason;
        // This seam returns, so the constructor carries on after a refusal, and it must even then
        // not write the default data.
        seams.exitProgram = [&](int status, const std::wstring& text) {
            exitStatus = status;
            reason = text;
        };
        // The amount is printed by the constructor, so capturing has to begin before it and end
        // after it.
        testing::internal::CaptureStdout();
        const SystemManager manager(dir / "app", seams);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(printed.find("actualRam: ") != std::string::npos, c.checked) << printed;
        EXPECT_EQ(exitStatus != -1, c.refused);
        EXPECT_EQ(std::filesystem::exists(dir / "app/data/3.3_data_created"), !c.refused);
        if (!c.refused) continue;
        EXPECT_NE(exitStatus, 0);
        EXPECT_EQ(reason, L"Error: Not enough memory (" + c.installed +
                              L"MB RAM) installed.\nAt least 999MB RAM are required to run \"Vantora\".");
    }
}

TEST(MemoryCheck, MessageStaysOnScreenUntilTheWindowCloses) {
    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
    ASSERT_NE(device, nullptr);
    // The message is shown for as long as the device runs. Nobody can close a window of the null
    // driver, so without this call the constructor would not come back.
    device->closeDevice();  // the user closes the window at once
    TempDir dir;
    SystemManagerSeams seams = startSeams();
    seams.installedMemory = [] { return std::optional<uint64_t>(1000); };
    int exitStatus = -1;
    seams.exitProgram = [&](int status, const std::wstring&) { exitStatus = status; };
    {
        // Lives in its own block, so that it is destroyed before the device is dropped.
        const SystemManager manager(dir / "app", seams, device);
        EXPECT_NE(exitStatus, -1);
        EXPECT_NE(exitStatus, 0);
        // A refused start ends before the skin is created.
        EXPECT_EQ(manager.getSkin(), nullptr);
    }
    device->drop();
}

TEST(StartUpWithDevice, InstallsTheSkinAndGivesTheEngineSkinBack) {
    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
    ASSERT_NE(device, nullptr);
    irr::gui::IGUIEnvironment* gui = device->getGUIEnvironment();
    TempDir dir;
    {
        // The block ends the manager while the device still exists, because giving back the skin
        // needs the GUI environment.
        SystemManager manager(dir / "app", startSeams(), device);
        ASSERT_NE(manager.getSkin(), nullptr);
        // The cast brings both sides to the same base class, so the comparison is between pointers
        // to one type.
        EXPECT_EQ(static_cast<irr::gui::IGUISkin*>(manager.getSkin()), gui->getSkin());

        // Only a manual orientation asks for the notice.
        const size_t before = gui->getRootGUIElement()->getChildren().size();
        manager.setScreenModePreference(SystemManager::SMP_AUTO);
        EXPECT_EQ(gui->getRootGUIElement()->getChildren().size(), before);
        for (auto mode : {SystemManager::SMP_LANDSCAPE, SystemManager::SMP_PORTRAIT, SystemManager::SMP_DYNAMIC})
            manager.setScreenModePreference(mode);
        // Each of the three manual modes adds an element of its own to the root; a second notice
        // does not replace the first.
        EXPECT_EQ(gui->getRootGUIElement()->getChildren().size(), before + 3);
    }
    // After the manager is gone the environment has a skin of the classic Windows type again.
    EXPECT_EQ(gui->getSkin()->getType(), irr::gui::EGST_WINDOWS_CLASSIC);
    device->drop();
}

TEST(LoadFFont, FindsTheFontByNameInTheFontList) {
    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
    ASSERT_NE(device, nullptr);
    TempDir dir;
    // Only Roboto is complete: Gone names a file that does not exist and Empty has no File key.
    dir.write("app/media/sdff/fonts.ini",
              "[Roboto]\nFile = Roboto.fnt\nRegular = 0.25\n\n[Gone]\nFile = Gone.fnt\n\n[Empty]\nRegular = 1\n");
    // A font needs its page image and a space glyph to load.
    dir.write("app/media/sdff/Roboto.fnt",
              "info face=\"Roboto\" size=42\npage id=0 file=\"Roboto.png\"\nchar id=32 xadvance=8\n");
    irr::video::IImage* page =
        device->getVideoDriver()->createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2d<irr::u32>(4, 4));
    ASSERT_TRUE(device->getVideoDriver()->writeImageToFile(page, (dir / "app/media/sdff/Roboto.png").c_str()));
    // Images from createImage belong to the caller, who has to release them.
    page->drop();
    SystemManager manager(dir / "app", startSeams());
    {
        // Created in an inner block so that the fonts are released before the device is dropped.
        FlexibleFontManager fonts(device);
        BMFontLoader* loader = new BMFontLoader(&fonts);
        fonts.addFontLoader(loader);
        // Gives up the reference held since new; the font manager keeps its own and goes on using
        // the loader.
        loader->drop();

        FlexibleFont* font = LoadFFont(&manager, &fonts, "Roboto");
        ASSERT_NE(font, nullptr);
        // The value of Regular in the font list becomes the default fatness of the font.
        EXPECT_FLOAT_EQ(font->getDefaultFatness(), 0.25f);
        EXPECT_EQ(font->getDefaultMaterialType(), fonts.getSDFFMaterialType());
        EXPECT_EQ(LoadFFont(&manager, &fonts, "Roboto"), font);  // from the cache
        // Heebo Medium has no section in this list, so the three names fail for three different
        // reasons, each with a null result.
        for (const char* missing : {"Gone", "Empty", "Heebo Medium"})
            EXPECT_EQ(LoadFFont(&manager, &fonts, missing), nullptr) << missing;
        EXPECT_EQ(LoadFFont(&manager, nullptr, "Roboto"), nullptr);
    }
    device->drop();
}

}  // namespace
