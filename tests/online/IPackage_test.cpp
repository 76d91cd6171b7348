#include "online/IPackage.h"

#include <gtest/gtest.h>

#include <memory>

#include "common/IniFile.h"

namespace {

IniFile iniOf(const char* text) {
    IniFile ini;
    ini.setFromString(text);
    return ini;
}

TEST(PackageDescriptor, LeafReadsEveryKeyAndAppendsTheSuffix) {
    const IniFile ini = iniOf(
        "Name=Terrain EU\nVersion=12\nType=TERRAIN\nVendor=Vantora\nSize=1000\nSizeMult=3\nSuffix=.gz\n"
        "Mirror=https://a/$https://b/\nMirrorPrefix=p1$p2\nFileNames=f1$f2\nCheckSums=c1$c2\nExtra=ignored\n");
    LeafPackage leaf(&ini);
    EXPECT_EQ(leaf.getName(), "Terrain EU");
    EXPECT_EQ(leaf.getVersion(), 12u);
    EXPECT_EQ(leaf.getType(), IPackage::TERRAIN);
    EXPECT_EQ(leaf.getVendor(), "Vantora");
    EXPECT_EQ(leaf.getDownloadSize(), 1000u);
    EXPECT_EQ(leaf.getRequiredSpace(), 3000u);
    ASSERT_EQ(leaf.getFileNameCount(), 2u);
    EXPECT_EQ(leaf.getFileName(1), "f2.gz");
    EXPECT_EQ(leaf.getChecksum(1), "c2");
    ASSERT_EQ(leaf.getMirrorCount(), 2);
    EXPECT_EQ(leaf.getMirror(1), "https://b/");
    EXPECT_EQ(leaf.getPrefixForMirror(0), "p1");
    EXPECT_EQ(leaf.getParent(), nullptr);
    EXPECT_EQ(leaf.getChildrenCount(), 0u);
    EXPECT_EQ(leaf.getChild(0), nullptr);
}

TEST(PackageDescriptor, MissingAndBadNumbersReadAsDefaults) {
    const IniFile ini = iniOf("Version=7abc\nSize=x12\n");
    LeafPackage leaf(&ini);
    EXPECT_EQ(leaf.getName(), "");
    EXPECT_EQ(leaf.getVersion(), 7u);
    EXPECT_EQ(leaf.getDownloadSize(), 0u);
    EXPECT_EQ(leaf.getRequiredSpace(), 0u);  // no SizeMult
    EXPECT_EQ(leaf.getType(), IPackage::META);
}

TEST(PackageDescriptor, TypeWordsAreExactAndCaseSensitive) {
    const struct {
        const char* word;
        IPackage::Type type;
        const char* written;
    } cases[] = {{"TERRAIN", IPackage::TERRAIN, "TERRAIN"}, {"BACKGROUND", IPackage::BACKGROUND, "BACKGROUND"},
                 {"DATA", IPackage::DATA, "DATA"},          {"TILES", IPackage::META, "META"},
                 {"terrain", IPackage::META, "META"},       {"", IPackage::META, "META"}};
    for (const auto& c : cases) {
        EXPECT_EQ(StringToPkgType(c.word), c.type) << c.word;
        EXPECT_EQ(PkgTypeToString(StringToPkgType(c.word)), c.written) << c.word;
    }
    EXPECT_EQ(PkgTypeToString(static_cast<IPackage::Type>(42)), "META");
}

TEST(PackageDescriptor, ListRules) {
    const struct {
        const char* value;
        std::vector<std::string> entries;
    } cases[] = {{"", {}}, {"a", {"a"}}, {"a$", {"a"}}, {"a$$b", {"a", "", "b"}}, {"$a", {"", "a"}}, {"a$b$$", {"a", "b", ""}}};
    for (const auto& c : cases) EXPECT_EQ(splitPackageList(c.value), c.entries) << c.value;
    // An empty last entry is lost when written and read again.
    EXPECT_EQ(splitPackageList(joinPackageList({"a", ""})), (std::vector<std::string>{"a"}));
}

TEST(PackageDescriptor, MismatchedListsAreReportedAndKeptAsRead) {
    const IniFile ini = iniOf("Mirror=m1$m2\nMirrorPrefix=p1\nFileNames=f1\nCheckSums=\n");
    testing::internal::CaptureStdout();
    LeafPackage leaf(&ini);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("ERROR: Prefix and mirror amount must be equal.\n"), std::string::npos);
    EXPECT_NE(out.find("ERROR: FileName and CheckSum amount must be equal.\n"), std::string::npos);
    EXPECT_EQ(leaf.getMirrorCount(), 2);
    // Past the shorter list: empty, not a read past the end.
    EXPECT_EQ(leaf.getPrefixForMirror(1), "");
    EXPECT_EQ(leaf.getChecksum(0), "");
    EXPECT_EQ(leaf.getFileName(5), "");
    EXPECT_EQ(leaf.getMirror(-1), "");
}

TEST(PackageDescriptor, WrittenAndReadBackKeepsEverything) {
    const IniFile leafIni = iniOf(
        "Name=L\nVersion=3\nType=BACKGROUND\nVendor=V\nSize=10\nSizeMult=2\nSuffix=.x\nMirror=m1$m2\n"
        "MirrorPrefix=p1$p2\nFileNames=a$b\nCheckSums=ca$cb\n");
    LeafPackage leaf(&leafIni);
    IniFile written;
    leaf.writeToIni(&written);
    EXPECT_EQ(written.toString(), leafIni.toString());

    const IniFile groupIni = iniOf("Name=G\nType=META\nChildren=z$a$m\n");
    MetaPackage group(&groupIni);
    IniFile groupWritten;
    group.writeToIni(&groupWritten);
    MetaPackage back(&groupWritten);
    EXPECT_EQ(back.getChildNames(), (std::vector<std::string>{"z", "a", "m"}));
    EXPECT_EQ(groupWritten.get("", "Version"), "0");
}

TEST(PackageDescriptor, LinkingSetsChildrenAndParentsAndSkipsUnknownNames) {
    const IniFile a = iniOf("Name=A\nChildren=leaf$missing$leaf\n");
    const IniFile z = iniOf("Name=Z\nChildren=leaf$\n");
    const IniFile e = iniOf("Name=E\nChildren=\n");
    const IniFile l = iniOf("Name=leaf\n");
    std::map<std::string, std::unique_ptr<IPackage>> owned;
    owned["A"] = std::make_unique<MetaPackage>(&a);
    owned["Z"] = std::make_unique<MetaPackage>(&z);
    owned["E"] = std::make_unique<MetaPackage>(&e);
    owned["leaf"] = std::make_unique<LeafPackage>(&l);
    std::map<std::string, IPackage*> table;
    for (auto& p : owned) table[p.first] = p.second.get();
    linkPackages(&table);
    ASSERT_EQ(owned["A"]->getChildrenCount(), 2u);  // a name given twice gives two entries
    EXPECT_EQ(owned["A"]->getChild(1), owned["leaf"].get());
    EXPECT_EQ(owned["A"]->getChild(2), nullptr);
    EXPECT_EQ(owned["Z"]->getChildrenCount(), 1u);
    EXPECT_EQ(owned["E"]->getChildrenCount(), 0u);
    // Named by two groups: the group whose name sorts last is the parent.
    EXPECT_EQ(owned["leaf"]->getParent(), owned["Z"].get());
}

TEST(PackageDescriptor, MonthNames) {
    EXPECT_EQ(getNameOfMonth(0), "???");
    EXPECT_EQ(getNameOfMonth(13), "???");
    EXPECT_EQ(getNameOfMonth(1), "January");
    EXPECT_EQ(getNameOfMonth(12), "December");
}

}  // namespace
