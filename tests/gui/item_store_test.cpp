// The file item store on a temporary tree: what a listing holds, the size and date texts (dates
// checked against find's own rendering), the sort orders, places, and folder changes that never
// touch the process's working directory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BrowserTreeKit.h"
#include "common/ConstantLanguagePhrases.h"
#include "gui/FileSystemItemOrganizer.h"

namespace {

using browserkit::TreeFixture;
using Item = IItemOrganizer::Item;

std::vector<std::string> names(const std::vector<Item*>& items) {
    std::vector<std::string> out;
    for (const Item* item : items) out.push_back(item->name);
    return out;
}

const Item* find(const std::vector<Item*>& items, const std::string& name) {
    for (const Item* item : items)
        if (item->name == name) return item;
    return nullptr;
}

TEST(FileItemStore, SizeTextsAtTheUnitThresholds) {
    TreeFixture f;
    const struct {
        long long bytes;
        const wchar_t* text;
    } cases[] = {
        {0, L"0.00KB"},          {102399, L"102.40KB"},     {102400, L"0.10MB"},
        {104857599, L"104.86MB"}, {104857600, L"0.10GB"},
    };
    for (const auto& c : cases) browserkit::sparseFile(f.tree / ("s" + std::to_string(c.bytes)), c.bytes);
    FileSystemItemOrganizer store(f.tree.path());
    const std::vector<Item*> items = store.ls(IItemOrganizer::NAME, true);
    for (const auto& c : cases) {
        const Item* item = find(items, "s" + std::to_string(c.bytes));
        ASSERT_NE(item, nullptr) << c.bytes;
        EXPECT_EQ(item->fields[IItemOrganizer::SIZE], c.text) << c.bytes;
        EXPECT_EQ(store.getSize(item->index), static_cast<uint64_t>(c.bytes));
    }
}

TEST(FileItemStore, DatesReadAsFindPrintsThemInLocalTime) {
    TreeFixture f;
    // 7 March 2021, 09:05:59 in the pinned zone (UTC+5:30), and a date before the epoch's year 2000.
    const time_t times[] = {1615088159, 946684799, 0};
    for (size_t i = 0; i < 3; ++i) {
        const std::string path = f.tree.write("f" + std::to_string(i), "x");
        browserkit::setModified(path, times[i]);
    }
    FileSystemItemOrganizer store(f.tree.path());
    const std::vector<Item*> items = store.ls(IItemOrganizer::NAME, true);
    EXPECT_EQ(find(items, "f0")->fields[IItemOrganizer::MODIFIED], L"2021-03-07 09:05");
    for (size_t i = 0; i < 3; ++i) {
        const std::string name = "f" + std::to_string(i);
        std::string expected =
            browserkit::run("find '" + f.tree.path() + "' -name " + name + " -printf '%TY-%Tm-%Td %TH:%TM'");
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(find(items, name)->fields[IItemOrganizer::MODIFIED], std::wstring(expected.begin(), expected.end()));
    }
}

TEST(FileItemStore, ListsEverythingButDotAndDotDot) {
    TreeFixture f;
    f.mkdir("empty");
    f.mkdir("sub");
    f.tree.write(".hidden", "h");
    f.tree.write("plan.ini", "p");
    ASSERT_EQ(symlink((f.tree / "nowhere").c_str(), (f.tree / "dangling").c_str()), 0);
    FileSystemItemOrganizer store(f.tree.path());
    testing::internal::CaptureStderr();
    ASSERT_TRUE(store.cd("."));  // the listing again, to hear what it says about the broken link
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("stat64 error (2): "), std::string::npos) << errors;

    std::vector<Item*> items = store.ls(IItemOrganizer::NAME, true);
    EXPECT_EQ(names(items), (std::vector<std::string>{"empty", "sub", ".hidden", "dangling", "plan.ini"}));
    EXPECT_TRUE(find(items, "sub")->isFolder);
    EXPECT_EQ(find(items, "sub")->fields[IItemOrganizer::SIZE], L"");
    const Item* broken = find(items, "dangling");
    EXPECT_FALSE(broken->isFolder);
    EXPECT_EQ(broken->fields[IItemOrganizer::SIZE], L"0.00KB");
    EXPECT_EQ(broken->fields[IItemOrganizer::MODIFIED], itemTimeText(0));
    EXPECT_EQ(store.ls(IItemOrganizer::NAME, true), items) << "the same items, not copies";

    ASSERT_TRUE(store.cd("empty"));
    EXPECT_TRUE(store.ls(IItemOrganizer::NAME, true).empty());
}

TEST(FileItemStore, SortOrdersKeepFoldersFirst) {
    TreeFixture f;
    f.mkdir("Zed");
    f.mkdir("alpha");
    browserkit::sparseFile(f.tree / "b", 500);
    browserkit::sparseFile(f.tree / "a", 500);
    browserkit::sparseFile(f.tree / "C", 20);
    browserkit::sparseFile(f.tree / "d", 9000);
    browserkit::setModified(f.tree / "a", 3000);
    browserkit::setModified(f.tree / "b", 1000);
    browserkit::setModified(f.tree / "C", 4000);
    browserkit::setModified(f.tree / "d", 2000);
    FileSystemItemOrganizer store(f.tree.path());
    using V = std::vector<std::string>;
    // C.UTF-8 collates by code point: capitals first.
    const struct {
        uint32_t field;
        bool ascending;
        V order;
    } cases[] = {
        {IItemOrganizer::NAME, true, V{"Zed", "alpha", "C", "a", "b", "d"}},
        {IItemOrganizer::NAME, false, V{"alpha", "Zed", "d", "b", "a", "C"}},
        // equal sizes stay in ascending name order either way
        {IItemOrganizer::SIZE, true, V{"Zed", "alpha", "C", "a", "b", "d"}},
        {IItemOrganizer::SIZE, false, V{"d", "a", "b", "C"}},
        {IItemOrganizer::MODIFIED, true, V{"b", "d", "a", "C"}},
        {IItemOrganizer::MODIFIED, false, V{"C", "a", "d", "b"}},
    };
    for (const auto& c : cases) {
        V got = names(store.ls(c.field, c.ascending));
        // Folders of equal size or time have no fixed order among themselves.
        if (c.order.size() == 4) {
            ASSERT_EQ(got.size(), 6u);
            EXPECT_EQ(V(got.begin(), got.begin() + 2) == V({"Zed", "alpha"}) ||
                          V(got.begin(), got.begin() + 2) == V({"alpha", "Zed"}),
                      true);
            got.erase(got.begin(), got.begin() + 2);
        }
        EXPECT_EQ(got, c.order) << c.field << " " << c.ascending;
    }
}

TEST(FileItemStore, FolderChangesStayInsideTheStore) {
    TreeFixture f;
    f.mkdir("sub");
    f.tree.write("sub/inner.txt", "i");
    f.tree.write("top.txt", "t");
    FileSystemItemOrganizer store(f.tree.path());
    char real[4096];
    ASSERT_NE(realpath(f.tree.path().c_str(), real), nullptr);
    const std::string root = real;
    EXPECT_EQ(store.pwd(), root);

    ASSERT_TRUE(store.cd("sub"));
    EXPECT_EQ(store.pwd(), root + "/sub");
    EXPECT_EQ(names(store.ls(0, true)), std::vector<std::string>{"inner.txt"});
    EXPECT_EQ(store.getAbsolutePath("inner.txt"), root + "/sub/inner.txt");
    EXPECT_TRUE(store.doesExist("inner.txt"));
    EXPECT_TRUE(store.doesExist("../top.txt"));
    EXPECT_FALSE(store.doesExist("top.txt"));

    EXPECT_FALSE(store.cd("missing"));
    EXPECT_FALSE(store.cd(root + "/top.txt"));
    EXPECT_EQ(store.pwd(), root + "/sub");
    EXPECT_EQ(names(store.ls(0, true)), std::vector<std::string>{"inner.txt"});

    EXPECT_TRUE(store.mkdir("made"));
    EXPECT_FALSE(store.mkdir("made"));
    EXPECT_FALSE(store.mkdir("inner.txt"));
    EXPECT_FALSE(store.mkdir("no/such/parent"));
    struct stat st;
    ASSERT_EQ(stat((f.tree / "sub/made").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0770u & ~[] { mode_t m = umask(0); umask(m); return m; }());

    ASSERT_TRUE(store.cd(".."));
    EXPECT_EQ(store.pwd(), root);
    ASSERT_TRUE(store.cd("/"));
    EXPECT_EQ(store.pwd(), "/");
    EXPECT_EQ(store.getAbsolutePath("tmp"), "//tmp");
    EXPECT_EQ(browserkit::currentDirectory(), f.startCwd);
}

TEST(FileItemStore, PlacesAndLabels) {
    TreeFixture f;
    {
        FileSystemItemOrganizer store(f.tree.path());
        ASSERT_EQ(store.getPlaces().size(), 2u);
        EXPECT_EQ(store.getPlaces()[0].label, L"Home");
        EXPECT_EQ(store.getPlaces()[0].path, f.tree.path());
        EXPECT_EQ(store.getPlaces()[1].label, L"/");
        EXPECT_EQ(store.getPlaces()[1].path, "/");
        EXPECT_EQ(store.getItemFieldLabels(), (std::vector<std::wstring>{L"Name", L"Size", L"Modified"}));
        const ConstantLanguagePhrases german({{L"File::SIZE", L"Größe"}, {L"Place::HOME", L"Persönlich"}});
        store.setLanguage(&german);
        EXPECT_EQ(store.getItemFieldLabels(), (std::vector<std::wstring>{L"Name", L"Größe", L"Modified"}));
        EXPECT_EQ(store.getPlaces()[0].label, L"Persönlich");
    }
    browserkit::ScopedEnv noHome("HOME", nullptr);
    FileSystemItemOrganizer store(f.tree.path());
    const std::string passwdHome = browserkit::run("getent passwd $(id -u) | cut -d: -f6 | tr -d '\\n'");
    EXPECT_EQ(store.getPlaces()[0].path, passwdHome);
}

}  // namespace
