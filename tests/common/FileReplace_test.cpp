// Replacing a file in one step (the new bytes, the permission rules, nothing left behind when it
// fails, the previous copy of a whole file) and the check of names joined to a base folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "TempDir.h"
#include "common/FileReplace.h"
#include "common/RelativePath.h"

namespace {

mode_t permissions(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

ino_t inode(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

size_t entries(const std::string& folder) {
    size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder)) n += e.is_regular_file() ? 1 : 0;
    return n;
}

}  // namespace

TEST(FileReplace, NewBytesAndPermissionRules) {
    TempDir dir;
    const mode_t mask = ::umask(022);
    const std::string path = dir / "list.bg";

    ASSERT_TRUE(files::replaceFileAtomically(path, std::string("a\0b", 3), 0640));
    EXPECT_EQ(TempDir::read(path), std::string("a\0b", 3));
    EXPECT_EQ(permissions(path), 0640u);

    ::chmod(path.c_str(), 0600);
    ASSERT_TRUE(files::replaceFileAtomically(path, "kept", 0644, true));
    EXPECT_EQ(TempDir::read(path), "kept");
    EXPECT_EQ(permissions(path), 0600u);  // the replaced file's own bits

    ASSERT_TRUE(files::replaceFileAtomically(path, "", 0644));
    EXPECT_EQ(TempDir::read(path), "");
    EXPECT_EQ(permissions(path), 0644u);
    EXPECT_EQ(entries(dir.path()), 1u);  // no temporary file left over
    ::umask(mask);
}

TEST(FileReplace, FailureLeavesTheTargetAndNoTemporaryFile) {
    TempDir dir;
    EXPECT_FALSE(files::replaceFileAtomically(dir / "missing/folder/x", "text"));

    const std::string folder = dir / "sub";
    std::filesystem::create_directory(folder);
    EXPECT_FALSE(files::replaceFileAtomically(folder, "text"));  // a folder is not replaced by a file
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(entries(dir.path()), 0u);
}

// A file noted whole is kept as the previous copy when it is replaced, and the file replacing it
// counts as whole in its turn; a file changed since (cut in place) or never noted whole never
// takes the place of the copy kept before.
TEST(FileReplace, TheReplacedWholeFileIsKeptAsThePreviousCopy) {
    TempDir dir;
    const std::string path = dir / "config.ini";
    const std::string previous = files::previousCopyPath(path);
    EXPECT_EQ(previous, path + ".previous");
    EXPECT_FALSE(files::noteWholeFile(path));  // nothing there yet

    ASSERT_TRUE(files::replaceFileAtomically(path, "v1\n\n", 0600));
    ASSERT_TRUE(files::replaceFileAtomically(path, "v2\n\n"));
    EXPECT_FALSE(std::filesystem::exists(previous)) << "v1 was never noted whole";

    ASSERT_TRUE(files::noteWholeFile(path));
    const ino_t v2 = inode(path);
    ASSERT_TRUE(files::replaceFileAtomically(path, "v3\n\n"));
    EXPECT_EQ(TempDir::read(previous), "v2\n\n");
    EXPECT_EQ(inode(previous), v2);  // the very file that was replaced, not a copy
    ASSERT_TRUE(files::replaceFileAtomically(path, "v4\n\n"));
    EXPECT_EQ(TempDir::read(previous), "v3\n\n");
    EXPECT_EQ(TempDir::read(path), "v4\n\n");

    // Cut in place (the same file, shorter): the copy is not its second name, and the cut file is
    // not kept over it.
    ASSERT_EQ(::truncate(path.c_str(), 2), 0);
    EXPECT_EQ(TempDir::read(previous), "v3\n\n");
    ASSERT_TRUE(files::replaceFileAtomically(path, "v5\n\n"));
    EXPECT_EQ(TempDir::read(previous), "v3\n\n");
    // Nor is the file that replaced it, until it is noted whole itself.
    ASSERT_TRUE(files::replaceFileAtomically(path, "v6\n\n"));
    EXPECT_EQ(TempDir::read(previous), "v3\n\n");
    EXPECT_EQ(entries(dir.path()), 2u);  // no temporary file left over

    // Through a symbolic link the file it points to is replaced; the link itself is never kept.
    const std::string link = dir / "link.ini";
    std::filesystem::create_symlink(path, link);
    ASSERT_TRUE(files::noteWholeFile(link));
    ASSERT_TRUE(files::replaceFileAtomically(link, "v7\n\n"));
    EXPECT_FALSE(std::filesystem::exists(files::previousCopyPath(link)));
}

TEST(RelativePath, OnlyNamesThatStayInsideTheirFolder) {
    struct Case {
        const char* name;
        bool contained;
    } cases[] = {
        {"index.hti", true},       {"pages/a b.hti", true},  {"Germany/EDxx", true},   {"a/..b/c", true},
        {"", false},               {"/etc/passwd", false},   {"../x", false},          {"a/../../x", false},
        {"a/..", false},           {"..", false},            {"a\\..\\x", false},      {"a\\b", false},
        {"line\nbreak", false},    {"del\x7f", false},
    };
    for (const Case& c : cases) EXPECT_EQ(files::isContainedRelativePath(c.name), c.contained) << c.name;
}
