// Replacing a file in one step (the new bytes, the permission rules, nothing left behind when it
// fails) and the check of names joined to a base folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "TempDir.h"
#include "common/FileReplace.h"
#include "common/RelativePath.h"

namespace {

mode_t permissions(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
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
