/*
 * Checks the rules that decide which files a data package may name, where they lie and what a
 * removal lists, next to smaller rules on cache announcements, sort order and percent encoding.
 * Each descriptor starts from accepted defaults, and a case changes single keys to see whether the
 * answer turns. Folders come from a resolver that only joins strings, and the rename tests run on
 * a map instead of a file system.
 */
#include "online/PackageFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "TempDir.h"
#include "common/IniFile.h"
#include "common/sha2.h"
#include "online/ReplyRecords.h"

namespace packagefiles_test {

const std::string kSum = sha256("a");

// The overrides are set after the defaults, so a case names just the keys in which it differs from
// an accepted descriptor. Lists put '$' between entries: the fixture has two files with two
// checksums, and two mirrors with the prefixes '/p/' and '/'.
IniFile descriptor(std::map<std::string, std::string> keys) {
    IniFile d;
    const std::map<std::string, std::string> defaults = {
        {"Type", "DATA"},     {"Vendor", "Acme"}, {"Name", "DE"},         {"FileNames", "Elements.dat$Names.dat"},
        {"CheckSums", kSum + "$" + kSum},         {"Mirror", "mirror.example:8443$10.0.0.1"},
        {"MirrorPrefix", "/p/$/"},                {"Suffix", ""}};
    for (const auto& [key, value] : defaults) d.set("", key, value);
    for (const auto& [key, value] : keys) d.set("", key, value);
    return d;
}

TEST(DescriptorCheck, RefusesEveryNameOrListThatCouldLeaveItsFolder) {
    std::string upper = kSum;
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    struct Case {
        const char* what;
        std::map<std::string, std::string> keys;
        std::string packageName;
        bool ok;
    };
    // FileNames pairs with CheckSums and Mirror with MirrorPrefix, so an override keeps two
    // entries unless the count itself is the point, as in 'a$b$c' with three names against two
    // checksums.
    const Case cases[] = {
        {"the fixture", {}, "Data_DE", true},
        {"checksums in upper case", {{"CheckSums", upper + "$" + kSum}}, "Data_DE", true},
        {"terrain without a vendor", {{"Type", "TERRAIN"}, {"Vendor", ""}}, "Terrain_1", true},
        {"mirror with an IPv6 address and port", {{"Mirror", "[::1]:8443$a"}}, "Data_DE", true},
        {"file ../x", {{"FileNames", "../x$b"}}, "Data_DE", false},
        {"file /abs", {{"FileNames", "/abs$b"}}, "Data_DE", false},
        {"file a/b", {{"FileNames", "a/b$b"}}, "Data_DE", false},
        {"file a\\b", {{"FileNames", "a\\b$b"}}, "Data_DE", false},
        {"file with a line break", {{"FileNames", "a\nb$c"}}, "Data_DE", false},
        {"file .", {{"FileNames", ".$b"}}, "Data_DE", false},
        {"an empty file name", {{"FileNames", "$b"}}, "Data_DE", false},
        {"name ..", {{"Name", ".."}}, "Data_DE", false},
        {"vendor a/b", {{"Vendor", "a/b"}}, "Data_DE", false},
        {"no vendor for chart data", {{"Vendor", ""}}, "Data_DE", false},
        {"suffix /x", {{"Suffix", "/x"}}, "Data_DE", false},
        {"package name ../p", {}, "../p", false},
        {"empty package name", {}, "", false},
        {"unequal file and checksum counts", {{"FileNames", "a$b$c"}}, "Data_DE", false},
        {"a short checksum", {{"CheckSums", kSum.substr(1) + "$" + kSum}}, "Data_DE", false},
        {"a checksum that is not hex", {{"CheckSums", std::string(64, 'g') + "$" + kSum}}, "Data_DE", false},
        {"unequal mirror and prefix counts", {{"MirrorPrefix", "/"}}, "Data_DE", false},
        {"a mirror with /", {{"Mirror", "evil.example/x$a"}}, "Data_DE", false},
        {"a mirror with a user part", {{"Mirror", "u@evil.example$a"}}, "Data_DE", false},
        {"a mirror port out of range", {{"Mirror", "a:70000$b"}}, "Data_DE", false},
        {"a prefix that changes the host", {{"MirrorPrefix", ".evil.example/$/"}}, "Data_DE", false},
    };
    for (const Case& c : cases) {
        const std::string reason = packages::checkDescriptor(descriptor(c.keys), c.packageName);
        // An empty reason means accepted.
        EXPECT_EQ(reason.empty(), c.ok) << c.what << ": " << reason;
    }
}

// The base counts as a folder, with or without its closing slash, and not as a text prefix:
// 'ChartDataX' begins with the same letters and is still outside. The base itself does not count
// as under it.
TEST(DescriptorCheck, PathsStayUnderTheirBase) {
    EXPECT_TRUE(packages::isPathUnder("/d/ChartData/", "/d/ChartData/A_B/x.dat"));
    EXPECT_TRUE(packages::isPathUnder("/d/ChartData", "/d/ChartData/./x"));
    EXPECT_FALSE(packages::isPathUnder("/d/ChartData/", "/d/ChartData/../x"));
    EXPECT_FALSE(packages::isPathUnder("/d/ChartData/", "/d/ChartDataX/x"));
    EXPECT_FALSE(packages::isPathUnder("/d/ChartData/", "/d/ChartData/"));
    EXPECT_FALSE(packages::isPathUnder("/d/ChartData/", "relative/x"));
}

// The root is captured by value, so the resolver stays valid after the argument is gone.
packages::FolderResolver resolverAt(const std::string& root) {
    return [root](const std::string& relative) { return root + "/" + relative; };
}

TEST(RemovalPlan, ListsTheDescriptorTheInformationFileAndEveryFileByType) {
    const auto resolve = resolverAt("/u");
    const std::string p = "/app/data/Packages/T.ini";
    // The plan starts with the descriptor, then the information file, then the files in the order
    // of FileNames with Suffix added. Terrain paths leave the vendor out, although the fixture
    // sets one.
    const auto terrain = packages::planRemoval(
        resolve, p, descriptor({{"Type", "TERRAIN"}, {"Name", "T"}, {"FileNames", "a$b"}, {"Suffix", ".terr"}}), "T");
    EXPECT_EQ(terrain.lines, (std::vector<std::string>{p, "/u/Terrain/T.ti", "/u/Terrain/a.terr", "/u/Terrain/b.terr"}));
    EXPECT_EQ(terrain.flagFile, "/u/Terrain/dirty.ini");

    const auto background =
        packages::planRemoval(resolve, p, descriptor({{"Type", "BACKGROUND"}, {"Name", "BG"}, {"FileNames", "ifr_1$ifr_2"}}), "BG");
    EXPECT_EQ(background.lines, (std::vector<std::string>{p, "/u/Images/BG.bg", "/u/Images/Acme_Backgrounds/ifr_1",
                                                          "/u/Images/Acme_Backgrounds/ifr_2"}));
    EXPECT_EQ(background.flagFile, "/u/Images/Acme_Backgrounds/dirty.ini");

    // Vendor and Name joined by '_' give both the .sci file and the folder, here Acme_DE. Chart
    // data has no flag file, which the plan shows as an empty string.
    const auto data = packages::planRemoval(resolve, p, descriptor({}), "DE");
    EXPECT_EQ(data.lines, (std::vector<std::string>{p, "/u/ChartData/Acme_DE.sci", "/u/ChartData/Acme_DE/Elements.dat",
                                                    "/u/ChartData/Acme_DE/Names.dat"}));
    EXPECT_EQ(data.flagFile, "");

    const auto tiles = packages::planRemoval(resolve, p, descriptor({{"Type", "TILES"}, {"FileNames", "a.tl$b.tl"}}), "OSM");
    EXPECT_EQ(tiles.flagFile, "/u/Images/tileInfoDirty.ini");
}

TEST(RemovalPlan, ARefusedDescriptorOnDiskListsOnlyItself) {
    // The descriptor's own path stays in the plan, so it can still be removed, but no path is
    // built from its refused names.
    const auto plan =
        packages::planRemoval(resolverAt("/u"), "/app/data/Packages/X.ini", descriptor({{"FileNames", "../../etc$x"}}), "X");
    EXPECT_EQ(plan.lines, (std::vector<std::string>{"/app/data/Packages/X.ini"}));
    EXPECT_EQ(plan.flagFile, "");
}

struct FakeDisk {
    std::map<std::string, bool> files;  // path -> rename works
    std::vector<std::string> renamed;
    std::string log;
    // The functions hold a pointer to this object, so the disk must outlive the returned
    // operations.
    packages::RenameOps ops() {
        return {[this](const std::string& p) { return files.count(p) != 0; },
                [this](const std::string& from, const std::string& to) {
                    // at() throws for a path missing from the map, so a rename tried without a
                    // source fails the test.
                    if (!files.at(from)) return false;
                    renamed.push_back(from + ">" + to);
                    return true;
                },
                [this](const std::string& text) { log += text; }};
    }
};

TEST(DatRenames, KeepsOnlyTheLinesWhoseRenameFailedWhileTheSourceExists) {
    FakeDisk disk;
    disk.files = {{"/c/A/Elements.dat.000", true}, {"/c/A/Names.dat.000", false}};
    // Elements is renamed to its name without '.000', Missing is logged and dropped, and Names
    // stays because its source is there and the rename fails. The blank line, the path with '..',
    // the relative one and the one without '.000' show up neither in the rest nor among the
    // renames.
    const std::string rest = packages::runDatRenames(
        "/c/A/Elements.dat.000\n\n/c/A/Missing.dat.000\n/c/A/Names.dat.000\n/c/../etc/x.000\nrelative.000\n/c/A/x.dat",
        disk.ops());
    EXPECT_EQ(rest, "/c/A/Names.dat.000\n");
    EXPECT_EQ(disk.renamed, (std::vector<std::string>{"/c/A/Elements.dat.000>/c/A/Elements.dat"}));
    EXPECT_NE(disk.log.find("does not exist: /c/A/Missing.dat.000"), std::string::npos);
}

TEST(DatRenames, AListWhoseRenamesAllWorkLeavesNothing) {
    FakeDisk disk;
    disk.files = {{"/c/A/Elements.dat.000", true}};
    EXPECT_EQ(packages::runDatRenames("/c/A/Elements.dat.000", disk.ops()), "");
    EXPECT_EQ(packages::runDatRenames("", disk.ops()), "");
}

TEST(WebCacheAnnouncement, OnlyTheTokenAloneOrFollowedByAZeroByte) {
    const std::string token = "Vantora-WebCache;";
    struct Case {
        std::string bytes;
        bool accepted;
    };
    // The zero byte is added as a one-character string, because inside a literal it would end the
    // text and 'xyz' would be lost.
    const Case cases[] = {{token, true},
                          {token + std::string(1, '\0') + "xyz", true},
                          {token + "more", false},
                          {token.substr(0, token.size() - 1), false},
                          {"", false},
                          {"vantora-webcache;", false}};
    for (const Case& c : cases)
        EXPECT_EQ(packages::isWebCacheAnnouncement(c.bytes.data(), c.bytes.size()), c.accepted) << c.bytes;
}

TEST(WebCacheAnnouncement, SendersCountOnlyWhenListed) {
    // Entries are compared whole, so an address that merely begins with a listed one does not
    // count. Both comma and semicolon separate entries.
    EXPECT_TRUE(packages::isListedWebCacheHost("192.168.1.5, 127.0.0.2", "127.0.0.2"));
    EXPECT_TRUE(packages::isListedWebCacheHost("192.168.1.5;10.0.0.9", "192.168.1.5"));
    EXPECT_FALSE(packages::isListedWebCacheHost("192.168.1.5", "192.168.1.50"));
    EXPECT_FALSE(packages::isListedWebCacheHost("", "127.0.0.2"));
}

TEST(InstalledOrder, DataThenOsmThenTerrainThenTheRest) {
    std::vector<SubscriptionDataElement> list = {{"Terrain_EU", 0, 0}, {"OSM_Alps", 0, 0}, {"Data_DE", 0, 0},
                                                 {"Custom", 0, 0},     {"Data", 0, 0},     {"Data_AT", 0, 0}};
    // The comparison must be a strict weak ordering, or std::sort has undefined behaviour. Names
    // sort by group first and then alphabetically: 'Custom' goes last though its letters would put
    // it first.
    std::sort(list.begin(), list.end(), isSubscriptionDataElementLess);
    std::vector<std::string> names;
    for (const auto& e : list) names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Data", "Data_AT", "Data_DE", "OSM_Alps", "Terrain_EU", "Custom"}));
}

TEST(PercentEncoding, KeepsOnlyUnreservedBytes) {
    EXPECT_EQ(packages::percentEncode("a-b_c.d~9"), "a-b_c.d~9");
    // Encoding works on bytes, not characters: 'ü' is two bytes in UTF-8 and becomes %C3%BC. '%'
    // is encoded too, so encoding a text twice changes it again.
    EXPECT_EQ(packages::percentEncode("a b/ü?#%"), "a%20b%2F%C3%BC%3F%23%25");
}

}  // namespace packagefiles_test
