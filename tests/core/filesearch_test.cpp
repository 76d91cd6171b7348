/*
 * Exercises the folder walk and what is built on it (counting, searching and copying), then the
 * small path, file and text helpers. The walk calls a visitor with one read for each entry and a
 * directory change around each folder it enters; the copier follows those changes to keep its
 * target folder in step, so their balance and order matter. A reference walk made with the
 * engine's own file lists supplies the expected sequence. Tests that need an engine share a
 * fixture, which also checks that the process's working directory ends where it began.
 */
#include "core/FileSearch.h"

#include <gtest/gtest.h>
#include <irrlicht.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "FakeAppContext.h"
#include "gui/GUIUtils.h"
#include "TempDir.h"

namespace filesearch_test {

namespace {

// Writes every visitor call as one line, so whole walks can be compared.
class Recorder final : public IFileOperator {
public:
    void OnFileRead(const irr::io::path& fullPath, const irr::io::path& name, uint32_t size,
                    bool isDirectory) override {
        // A two-byte file gives a line like "read /t/B.txt | B.txt | 2 file". The size comes after
        // the last separator, which lets a test cut it out again.
        events.push_back(std::string("read ") + fullPath.c_str() + " | " + name.c_str() + " | " + std::to_string(size) +
                         (isDirectory ? " dir" : " file"));
    }
    void OnDirChange(std::string name) override { events.push_back("cd " + name); }

    std::vector<std::string> events;
};

// Asks the process itself, not the engine's file system object, and gives an empty string if the
// folder cannot be determined.
std::string currentDirectory() {
    char buffer[PATH_MAX];
    return ::getcwd(buffer, sizeof(buffer)) ? buffer : "";
}

// The walk as the engine does it when it moves its working directory into every folder and
// takes its own file list there: the reference for what a visitor must see.
void engineWalk(irr::io::IFileSystem* fileSystem, Recorder& recorder, std::string path) {
    if (!path.empty() && path.back() == '/') path.pop_back();
    // Kept as a copy, because the working directory changes on the next line and has to be put
    // back at the end.
    const irr::io::path previous = fileSystem->getWorkingDirectory();
    // A folder that cannot be entered produces no calls of its own, not even the closing "..".
    if (!fileSystem->changeWorkingDirectoryTo(path.c_str())) return;
    irr::io::IFileList* list = fileSystem->createFileList();
    for (irr::u32 i = 0; i < list->getFileCount(); ++i) {
        recorder.OnFileRead(list->getFullFileName(i), list->getFileName(i), list->getFileSize(i), list->isDirectory(i));
        const irr::io::path& name = list->getFileName(i);
        // Both special names are reported but not entered; following them would recurse without
        // end.
        if (list->isDirectory(i) && name != "." && name != "..") {
            recorder.OnDirChange(name.c_str());
            // The bare name is enough because the working directory is now the folder being
            // listed.
            engineWalk(fileSystem, recorder, name.c_str());
        }
    }
    list->drop();
    // Restored before returning, since the caller's loop goes on to enter its next folder by
    // relative name.
    fileSystem->changeWorkingDirectoryTo(previous);
    // This is also sent for the starting folder, which had no "cd" of its own, so a full walk ends
    // with one ".." more than it has entered folders.
    recorder.OnDirChange("..");
}

class FileSearchTest : public testing::Test {
protected:
    void SetUp() override {
        device = irr::createDevice(irr::video::EDT_NULL);
        ASSERT_NE(device, nullptr);
        fileSystem = device->getFileSystem();
        startDirectory = currentDirectory();
    }
    void TearDown() override {
        // Nothing here may move the process's working directory.
        EXPECT_EQ(currentDirectory(), startDirectory);
        device->drop();
    }

    // Mixed-case names, a nested and an empty folder, a link to a file and one to nothing.
    void buildTree(const TempDir& dir) {
        dir.write("src/B.txt", "bb");
        // 1304 bytes, nearly all of them zero: a copy that treated the content as a C string would
        // lose the whole file.
        dir.write("src/a.txt", std::string(1300, '\0') + "tail");
        dir.write("src/empty.bin", "");
        dir.write("src/Sub/z.dat", "zzz");
        dir.write("src/Sub/deeper/y", "y");
        std::filesystem::create_directories(dir / "src/alpha");
        std::filesystem::create_symlink(dir / "src/B.txt", dir / "src/link");
        // The link has no target, so it can be listed but not opened. A test that expects a copy
        // to succeed has to remove it first.
        std::filesystem::create_symlink(dir / "missing", dir / "src/dangling");
    }

    irr::IrrlichtDevice* device = nullptr;
    // Borrowed from the device, which owns it; it is not dropped separately and must not be used
    // after the device is gone.
    irr::io::IFileSystem* fileSystem = nullptr;
    std::string startDirectory;
};

TEST(FileExistence, OpensForReading) {
    TempDir dir;
    const std::string file = dir.write("f", "x");
    EXPECT_TRUE(fileExist(file));
    EXPECT_TRUE(fexists(file.c_str()));
    EXPECT_FALSE(fileExist(dir / "none"));
    EXPECT_FALSE(fexists((dir / "none").c_str()));
    EXPECT_FALSE(fexists(nullptr));
}

TEST_F(FileSearchTest, WalkSeesWhatTheEngineListsInEveryFolder) {
    TempDir dir;
    buildTree(dir);
    Recorder expected;
    engineWalk(fileSystem, expected, dir / "src");
    // The reference walk moves the process's working directory. It is set back explicitly, so the
    // check in TearDown judges visitFiles alone.
    ASSERT_EQ(::chdir(startDirectory.c_str()), 0);
    // Guards the comparison below: two empty recordings would also be equal.
    ASSERT_GT(expected.events.size(), 10u);

    for (const std::string& path : {dir / "src", dir / "src/"}) {
        Recorder seen;
        visitFiles(fileSystem, &seen, path);
        EXPECT_EQ(seen.events, expected.events) << path;
    }
}

TEST_F(FileSearchTest, WalkOfMissingFolderCallsNothing) {
    TempDir dir;
    Recorder seen;
    visitFiles(fileSystem, &seen, dir / "none");
    visitFiles(fileSystem, &seen, "");
    EXPECT_TRUE(seen.events.empty());
    // A value other than zero shows that countFileSize resets the total even when it finds
    // nothing.
    uint64_t bytes = 99;
    EXPECT_EQ(countFileSize(fileSystem, dir / "none", bytes), 0u);
    EXPECT_EQ(bytes, 0u);
}

TEST_F(FileSearchTest, LinkBackUpTheTreeIsReportedButNotEnteredAgain) {
    TempDir dir;
    dir.write("src/Sub/f", "f");
    // The link points to its own grandparent, so following it would lead through Sub/up/Sub/up and
    // so on.
    std::filesystem::create_directory_symlink(dir / "src", dir / "src/Sub/up");
    Recorder seen;
    visitFiles(fileSystem, &seen, dir / "src");
    // Reported paths have their links resolved, and the temporary folder may itself be reached
    // through one.
    const std::string src = std::filesystem::canonical(dir / "src").string();
    std::vector<std::string> withoutSizes;
    for (const std::string& e : seen.events) {
        const size_t size = e.rfind(" | ");
        // Folder sizes depend on the file system, so they are cut out: "read /s/f | f | 1 file"
        // becomes "read /s/f | f file". Lines for directory changes contain no separator and stay
        // as they are.
        withoutSizes.push_back(size == std::string::npos ? e : e.substr(0, size) + e.substr(e.rfind(' ')));
    }
    EXPECT_EQ(withoutSizes,
              (std::vector<std::string>{"read " + src + "/.. | .. dir", "read " + src + "/Sub | Sub dir", "cd Sub",
                                        "read " + src + "/Sub/.. | .. dir", "read " + src + "/Sub/up | up dir",
                                        "read " + src + "/Sub/f | f file", "cd ..", "cd .."}));
}

TEST_F(FileSearchTest, UnenterableFolderIsNotAnnounced) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
    TempDir dir;
    dir.write("src/locked/x", "x");
    dir.write("src/z", "z");
    ::chmod((dir / "src/locked").c_str(), 0);
    FileCopier copier;
    copier.targetDir = dir / "dst";
    visitFiles(fileSystem, &copier, dir / "src");
    ::chmod((dir / "src/locked").c_str(), 0700);
    // The file inside the locked folder could not be listed, so z is the only pair.
    ASSERT_EQ(copier.toCopy.size(), 1u);
    // Without the announcement's matching "..", z would land inside dst/locked.
    EXPECT_EQ(copier.toCopy.front().second, dir / "dst/z");
}

TEST_F(FileSearchTest, CountAddsEveryEntryAndSize) {
    TempDir dir;
    buildTree(dir);
    // The size of a folder entry differs between file systems, so it is asked for at run time.
    auto folderSize = [&](const std::string& name) {
        struct stat st;
        EXPECT_EQ(::stat((dir / name).c_str(), &st), 0);
        return static_cast<uint64_t>(st.st_size);
    };
    // src: .., B.txt, a.txt, empty.bin, Sub, alpha, link, dangling; Sub: .., z.dat, deeper;
    // deeper: .., y; alpha: ..  The link counts the size of what it points to.
    const uint64_t files = 2 + 1304 + 0 + 3 + 1 + 2 + 0;
    // The ".." entries are missing from both sums: each counts as an entry but adds no bytes.
    const uint64_t folders = folderSize("src/Sub") + folderSize("src/alpha") + folderSize("src/Sub/deeper");
    uint64_t bytes = 0;
    // 8 entries in src, 3 in Sub, 2 in deeper and 1 in alpha make 14.
    EXPECT_EQ(countFileSize(fileSystem, dir / "src", bytes), 14u);
    EXPECT_EQ(bytes, files + folders);
}

TEST_F(FileSearchTest, SearchFindsFileWithinDepthOnly) {
    TempDir dir;
    dir.write("root/a/b/target.ini", "t");
    dir.write("root/other/x", "x");
    const std::string real = std::filesystem::canonical(dir.path()).string();
    std::string result = "unchanged";
    // root (1), root/a (2), root/a/b (3).
    EXPECT_FALSE(FileSearch(fileSystem, result, "target.ini", dir / "root", 2, false));
    // A failed search leaves the caller's string as it was; the return value is what tells the
    // outcome.
    EXPECT_EQ(result, "unchanged");
    EXPECT_TRUE(FileSearch(fileSystem, result, "target.ini", dir / "root", 3, true));
    EXPECT_EQ(result, real + "/root/a/b");
    // The parent entry is searched too.
    EXPECT_TRUE(FileSearch(fileSystem, result, "x", dir / "root/a", 3, false));
    // The path taken is root/a (1), its parent root (2), then root/other (3), which just fits the
    // depth of 3.
    EXPECT_EQ(result, real + "/root/other");

    result = "unchanged";
    // The starting folder uses up one level itself, so with depth 0 or less not even a file lying
    // directly in it is found.
    EXPECT_FALSE(FileSearch(fileSystem, result, "target.ini", dir / "root/a/b", 0, false));
    EXPECT_FALSE(FileSearch(fileSystem, result, "target.ini", dir / "root/a/b", -1, false));
    EXPECT_FALSE(FileSearch(fileSystem, result, "target.ini", dir / "none", 5, false));
    EXPECT_EQ(result, "unchanged");
}

TEST(FileCopierTest, DirChangeFollowsTheWalk) {
    TempDir dir;
    struct Case {
        std::string before, name, after;
    };
    // Going up cuts the text at the last slash or backslash and does nothing cleverer: "/a/b/"
    // loses only its trailing slash, and a name without a separator becomes empty.
    const Case cases[] = {
        {"/a/b", "..", "/a"}, {"/a\\b", "..", "/a"}, {"/a/b/", "..", "/a/b"},
        {"ab", "..", ""},     {"/a/b", ".", "/a/b"}, {dir / "t", "sub", dir / "t/sub"},
    };
    for (const Case& c : cases) {
        FileCopier copier;
        copier.targetDir = c.before;
        copier.OnDirChange(c.name);
        EXPECT_EQ(copier.targetDir, c.after) << c.before << " " << c.name;
    }
    // Entering a named folder also creates it on disk, here together with its missing parent t.
    // That is how empty folders reach the copy.
    EXPECT_TRUE(std::filesystem::is_directory(dir / "t/sub"));
}

TEST_F(FileSearchTest, CopyReproducesTheTree) {
    TempDir dir;
    buildTree(dir);
    // A source that cannot be opened makes the whole copy report failure, so the link without a
    // target has to go.
    std::filesystem::remove(dir / "src/dangling");
    FakeAppContext context(device);
    for (const std::string& target : {dir / "dst", dir / "dst2/"}) {
        std::vector<std::wstring> frames;
        const FileCopyList copied =
            copyFiles(&context, dir / "src", target, [&](const std::wstring& text) { frames.push_back(text); });
        const std::string out = target.back() == '/' ? target.substr(0, target.size() - 1) : target;
        const std::string src = std::filesystem::canonical(dir / "src").string();
        // The pairs come in walk order: folders before files, and names sorted without regard to
        // case, so a.txt precedes B.txt.
        const FileCopyList expected = {
            {src + "/Sub/deeper/y", out + "/Sub/deeper/y"},
            {src + "/Sub/z.dat", out + "/Sub/z.dat"},
            {src + "/a.txt", out + "/a.txt"},
            {src + "/B.txt", out + "/B.txt"},
            {src + "/empty.bin", out + "/empty.bin"},
            {src + "/link", out + "/link"},
        };
        EXPECT_EQ(copied, expected);
        for (const auto& pair : expected) EXPECT_EQ(TempDir::read(pair.second), TempDir::read(pair.first));
        // alpha holds no files and so appears in no pair, yet the folder must exist.
        EXPECT_TRUE(std::filesystem::is_directory(out + "/alpha"));
        // 6 pairs: frames from pair 1 on.
        EXPECT_EQ(frames,
                  (std::vector<std::wstring>{L"Copying files: 17%", L"Copying files: 33%", L"Copying files: 50%",
                                             L"Copying files: 67%", L"Copying files: 83%"}));
    }
}

TEST_F(FileSearchTest, CopyFramesStartAboveOnePerCent) {
    FakeAppContext context(device);
    struct Case {
        int files;
        size_t frames;
        std::wstring first, last;
    };
    // A frame is drawn when the share is above one per cent. With 10 files, pair 0 stands at 0%
    // and pairs 1 to 9 are drawn. With 200, pair 2 is at exactly 1% and is skipped; pairs 3 (1.5%,
    // shown as 2%) to 199 (99.5%, shown as 100%) give 197 frames.
    for (const Case& c : {Case{10, 9, L"Copying files: 10%", L"Copying files: 90%"},
                          Case{200, 197, L"Copying files: 2%", L"Copying files: 100%"}}) {
        TempDir dir;
        for (int i = 0; i < c.files; ++i) dir.write("src/f" + std::to_string(1000 + i), "x");
        std::vector<std::wstring> frames;
        const FileCopyList copied =
            copyFiles(&context, dir / "src", dir / "dst", [&](const std::wstring& text) { frames.push_back(text); });
        EXPECT_EQ(copied.size(), static_cast<size_t>(c.files));
        // Asserted rather than expected, because front() and back() on an empty vector are
        // undefined.
        ASSERT_EQ(frames.size(), c.frames) << c.files;
        EXPECT_EQ(frames.front(), c.first);
        EXPECT_EQ(frames.back(), c.last);
    }
}

TEST_F(FileSearchTest, CopyDrawsThroughTheDeviceWithoutHook) {
    TempDir dir;
    for (int i = 0; i < 5; ++i) dir.write("src/f" + std::to_string(i), "x");
    FakeAppContext context(device);
    EXPECT_EQ(copyFiles(&context, dir / "src", dir / "dst").size(), 5u);
    EXPECT_TRUE(showState(device, nullptr));
    // Once the device is closed, showState returns false, which lets a caller tell that it should
    // stop.
    device->closeDevice();
    EXPECT_FALSE(showState(device, L"closing"));
}

TEST_F(FileSearchTest, CopyFailuresGiveAnEmptyList) {
    FakeAppContext context(device);
    FakeAppContext noDevice(nullptr);
    TempDir dir;
    dir.write("src/a", "a");
    dir.write("blocker", "file in the way");
    // Holds a folder but no file. An empty list therefore means either a failure or nothing to
    // copy, and the caller cannot tell which.
    std::filesystem::create_directories(dir / "empty/sub");
    dir.write("broken/a", "a");
    // z comes after a in the walk, so one file has already been copied when this one fails.
    std::filesystem::create_symlink(dir / "missing", dir / "broken/z");
    dir.write("full/a", std::string(10000, 'a'));
    std::filesystem::create_directories(dir / "fullDst");
    // The copy writes through this link into a device on which writing fails for lack of space.
    std::filesystem::create_symlink("/dev/full", dir / "fullDst/a");

    EXPECT_TRUE(copyFiles(&noDevice, dir / "src", dir / "d0").empty());
    EXPECT_TRUE(copyFiles(&context, dir / "src", dir / "blocker/sub").empty());  // target not creatable
    EXPECT_TRUE(copyFiles(&context, dir / "empty", dir / "d1").empty());         // nothing to copy
    EXPECT_TRUE(copyFiles(&context, dir / "none", dir / "d2").empty());
    EXPECT_TRUE(copyFiles(&context, dir / "broken", dir / "d3").empty());  // source cannot be opened
    EXPECT_EQ(TempDir::read(dir / "d3/a"), "a");                           // copied before it stays
    // Not every platform has this device.
    if (std::filesystem::exists("/dev/full")) {
        EXPECT_TRUE(copyFiles(&context, dir / "full", dir / "fullDst").empty());  // disk full
    }
    // Copying a folder onto itself would truncate every file it holds.
    EXPECT_TRUE(copyFiles(&context, dir / "src", dir / "src/").empty());
    EXPECT_EQ(TempDir::read(dir / "src/a"), "a");
}

TEST(MakePath, CreatesEveryMissingFolder) {
    TempDir dir;
    dir.write("file", "x");
    const std::string deep = dir / "card/.Vantora/Images";
    std::filesystem::create_directories(dir / "card/.Vantora");
    EXPECT_TRUE(makePath(deep));  // only the last folder is new
    EXPECT_TRUE(std::filesystem::is_directory(deep));
    EXPECT_TRUE(makePath(deep));  // every folder exists
    EXPECT_TRUE(makePath(dir / "n1/n2/n3/"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "n1/n2/n3"));
    struct stat st;
    ASSERT_EQ(::stat((dir / "n1").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0007, 0u);  // 0770 less the umask: nothing for others

    EXPECT_FALSE(makePath(dir / "file/a/b"));  // the last failure is "not a folder"
    // True means that the last name is present, whether as a folder or, as here, as a plain file.
    EXPECT_TRUE(makePath(dir / "file"));       // the last failure is "exists"
    EXPECT_FALSE(makePath(""));
    EXPECT_FALSE(makePath("/ab"));  // too short to be created
}

TEST(WriteStringToFile, ReplacesContent) {
    TempDir dir;
    // Longer than its replacement, so any old text left behind would show up in the comparison.
    const std::string file = dir.write("f", "old and longer");
    writeStringToFile(file, "new");
    EXPECT_EQ(TempDir::read(file), "new");
    // Writing an empty string still truncates the file and leaves it in place.
    writeStringToFile(file, "");
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(TempDir::read(file), "");
    writeStringToFile(dir / "none/f", "x");  // silently nothing
    EXPECT_FALSE(std::filesystem::exists(dir / "none"));
}

TEST(SafeSubstr, ClipsInsteadOfFailing) {
    struct Case {
        std::string text;
        size_t position, length;
        std::string expected;
    };
    // Position 99 lies past the end, where std::string::substr would throw; here the result is
    // empty. A length of 10 from position 1 is clipped to "bc".
    const Case cases[] = {
        {"abc", 1, 10, "bc"}, {"abc", 3, 1, ""},  {"abc", 0, 2, "ab"},
        {"", 0, 5, ""},       {"abc", 99, 1, ""}, {"abc", 1, 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(safeSubstr(c.text, c.position, c.length), c.expected);
        // The wide version must agree. Copying character by character is a valid conversion only
        // because the cases are plain ASCII.
        EXPECT_EQ(safeSubstr(std::wstring(c.text.begin(), c.text.end()), c.position, c.length),
                  std::wstring(c.expected.begin(), c.expected.end()));
    }
}

TEST(HumanReadableSpace, UnitsChangeAtFixedByteCounts) {
    struct Case {
        double bytes, base;
        const char* expected;
    };
    // The unit is chosen by fixed limits, 102400 and 104857600 bytes, whatever the base; the base
    // only sets the divisor. So 102399 bytes print as 102.40KB with base 1000 and 100.00KB with
    // 1024, and one byte more at base 1000 gives 0.10MB.
    const Case cases[] = {
        {0, 1000, "0.00KB"},          {512, 1000, "0.51KB"},         {102399, 1000, "102.40KB"},
        {102400, 1000, "0.10MB"},     {104857599, 1000, "104.86MB"}, {104857600, 1000, "0.10GB"},
        {5e9, 1000, "5.00GB"},        {64e9, 1000, "64.00GB"},       {102399, 1024, "100.00KB"},
        {1073741824, 1024, "1.00GB"},
    };
    for (const Case& c : cases) EXPECT_EQ(getHumanReadableSpace(c.bytes, c.base), c.expected) << c.bytes;
}

}  // namespace

}  // namespace filesearch_test
