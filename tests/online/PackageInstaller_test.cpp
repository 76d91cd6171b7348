#include "online/PackageInstaller.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "TempDir.h"
#include "common/IniFile.h"
#include "common/sha2.h"

namespace packageinstaller_test {

class Installation : public ::testing::Test {
protected:
    Installation() {
        for (const char* folder : {"Terrain", "Images", "ChartData", "data/Packages"})
            std::filesystem::create_directories(root / folder);
        const std::string r = root.path();
        setup.resolve = [r](const std::string& relative) { return r + "/" + relative; };
        setup.datRenamesPath = root / "data/datRenames";
        setup.log = [this](const std::string& text) { log += text; };
    }

    // A finished package whose listed files are stored (temporary names) with their own names as
    // content.
    FinishedPackage finished(const std::string& packageName, const std::string& type, const std::string& names,
                             const std::string& suffix = "") {
        auto d = std::make_unique<IniFile>();
        d->set("", "Type", type);
        d->set("", "Vendor", "Acme");
        d->set("", "Name", packageName);
        d->set("", "FileNames", names);
        d->set("", "Suffix", suffix);
        d->set("", "Expires", "2027-01-01");
        std::string sums;
        for (const std::string& n : packages::descriptorList(*d, "FileNames")) sums += sha256(n) + "$";
        d->set("", "CheckSums", sums);
        FinishedPackage p{root / ("data/Packages/" + packageName + ".ini"), nullptr, {}};
        for (const std::string& path : packages::packageFilePaths(setup.resolve, *d)) {
            std::filesystem::create_directories(std::filesystem::path(path).parent_path());
            root.write(path.substr(root.path().size() + 1) + ".000", stripDir(path));
            p.files.push_back(path + ".000");
        }
        p.descriptor = std::move(d);
        return p;
    }
    static std::string stripDir(const std::string& path) { return path.substr(path.rfind('/') + 1); }
    bool exists(const std::string& relative) const { return std::filesystem::exists(root / relative); }

    TempDir root;
    InstallSetup setup;
    std::string log;
};

TEST_F(Installation, TerrainWritesItsIndexListAndTheFlag) {
    FinishedPackage p = finished("T", "TERRAIN", "100$101$x7", ".terr");
    ASSERT_TRUE(installPackage(p, setup));
    EXPECT_EQ(TempDir::read(root / "Terrain/T.ti"), "0\nN/A\n100\n101\nN/A");
    EXPECT_NE(log.find("ERROR: Invalid file index terrain file:x7"), std::string::npos);
    EXPECT_EQ(IniFile(root / "Terrain/dirty.ini").get("", "dirty"), "1");
    EXPECT_EQ(TempDir::read(root / "Terrain/100.terr"), "100.terr");
    EXPECT_FALSE(exists("Terrain/100.terr.000"));
    EXPECT_EQ(IniFile(p.path).get("", "Downloaded"), "1");
}

TEST_F(Installation, BackgroundListsTakeTheKindFromTheFirstName) {
    struct Case {
        std::string names;
        std::string text;
        bool invalidLogged;
    };
    const Case cases[] = {
        {"ifrh_12$ifrh_13", "Acme\nPlaceholder\nifrh\n0\n12\n13\nPlaceholder", false},
        {"vfr_7$vfr_x", "Acme\nPlaceholder\nvfr\n0\n7\nPlaceholder", true},
        {"ifr_123", "Acme\nPlaceholder\nifr\n0\n123\nPlaceholder", false},
        {"abc_5", "Acme\nPlaceholder\n0\n5\nPlaceholder", false},
    };
    for (const Case& c : cases) {
        log.clear();
        FinishedPackage p = finished("BG", "BACKGROUND", c.names);
        ASSERT_TRUE(installPackage(p, setup));
        EXPECT_EQ(TempDir::read(root / "Images/BG.bg"), c.text) << c.names;
        EXPECT_EQ(log.find("ERROR: Invalid file index bg file:") != std::string::npos, c.invalidLogged) << c.names;
        EXPECT_EQ(IniFile(root / "Images/Acme_Backgrounds/dirty.ini").get("", "dirty"), "1");
    }
}

TEST_F(Installation, AStoredTileReplacesTheOldFileAtOnce) {
    root.write("Images/Acme_Backgrounds/ifr_123.png", "old");
    FinishedPackage p = finished("BG", "BACKGROUND", "ifr_123", ".png");
    ASSERT_TRUE(installPackage(p, setup));
    EXPECT_EQ(TempDir::read(root / "Images/Acme_Backgrounds/ifr_123.png"), "ifr_123.png");
}

TEST_F(Installation, TilesWriteOnlyTheirFlag) {
    FinishedPackage p = finished("OSM_Alps", "TILES", "alps.tl");
    ASSERT_TRUE(installPackage(p, setup));
    EXPECT_EQ(IniFile(root / "Images/tileInfoDirty.ini").get("", "dirty"), "1");
    EXPECT_TRUE(exists("Images/alps.tl"));
    EXPECT_FALSE(exists("Images/dirty.ini"));
}

TEST_F(Installation, ChartDataWaitsForTheRenameListAndEachPackageListsOnlyItsOwnFiles) {
    root.write("data/datRenames", "/earlier/line.dat.000\n");
    FinishedPackage first = finished("DE", "DATA", "Elements.dat$Names.dat$legend.txt");
    FinishedPackage second = finished("AT", "DATA", "Elements.dat");
    ASSERT_TRUE(installPackage(first, setup));
    ASSERT_TRUE(installPackage(second, setup));
    const std::string de = root / "ChartData/Acme_DE/";
    const std::string at = root / "ChartData/Acme_AT/";
    EXPECT_EQ(TempDir::read(root / "data/datRenames"), "/earlier/line.dat.000\n" + de + "Elements.dat.000\n" + de +
                                                           "Names.dat.000\n" + at + "Elements.dat.000\n");
    EXPECT_TRUE(exists("ChartData/Acme_DE/Elements.dat.000"));
    EXPECT_TRUE(exists("ChartData/Acme_DE/legend.txt"));
    const IniFile sci(root / "ChartData/Acme_DE.sci");
    EXPECT_EQ(sci.get("", "AreaName"), "DE");
    EXPECT_EQ(sci.get("", "ChartVersion"), "0");
    EXPECT_EQ(sci.get("", "Expires"), "2027-01-01");
    EXPECT_EQ(sci.get("", "Location"), "Acme_DE");
    EXPECT_EQ(sci.get("", "Vendor"), "Acme");
    EXPECT_FALSE(exists("ChartData/dirty.ini"));
}

TEST_F(Installation, AnUnknownTypeGetsASubChartFileAndNoFlag) {
    FinishedPackage p = finished("Misc", "OTHER", "a.bin");
    ASSERT_TRUE(installPackage(p, setup));
    EXPECT_TRUE(exists("ChartData/Acme_Misc.sci"));
    EXPECT_FALSE(exists("ChartData/dirty.ini"));
}

TEST_F(Installation, ARefusedPackageDeletesItsStoredFilesAndWritesNothing) {
    FinishedPackage p = finished("DE", "DATA", "Elements.dat");
    p.descriptor->set("", "Vendor", "../x");
    EXPECT_FALSE(installPackage(p, setup));
    EXPECT_FALSE(exists("ChartData/Acme_DE/Elements.dat.000"));
    EXPECT_FALSE(exists("data/datRenames"));
    EXPECT_FALSE(exists("data/Packages/DE.ini"));
}

TEST_F(Installation, AStoredFileOutsideThePackageFolderIsRefused) {
    FinishedPackage p = finished("DE", "DATA", "Elements.dat");
    p.files.push_back(root / "data/config.ini.000");
    EXPECT_FALSE(installPackage(p, setup));
    EXPECT_FALSE(exists("data/Packages/DE.ini"));
}

TEST_F(Installation, BoundedPassesMoveEveryFileAndRecordThePackageOnlyAtTheEnd) {
    // Seven files (one chart data file among them) in passes of three: the descriptor says
    // "Downloaded" and the rename list is written only after the last file, and nothing is lost.
    PackageInstall install;
    install.package = finished("DE", "DATA", "a.txt$b.txt$c.dat$d.txt$e.txt$f.txt$g.txt");
    const std::vector<std::string> stored = install.package.files;
    std::vector<size_t> movedAfterPass;
    InstallProgress progress = InstallProgress::Moving;
    while (progress == InstallProgress::Moving && movedAfterPass.size() < 10) {
        size_t budget = 3;
        progress = continueInstall(install, setup, budget);
        movedAfterPass.push_back(install.next);
        if (progress == InstallProgress::Moving) {
            EXPECT_EQ(budget, 0u);
            EXPECT_FALSE(exists("data/Packages/DE.ini"));
            EXPECT_FALSE(exists("data/datRenames"));
            EXPECT_FALSE(exists("ChartData/Acme_DE.sci"));
        }
    }
    EXPECT_EQ(progress, InstallProgress::Installed);
    EXPECT_EQ(movedAfterPass, (std::vector<size_t>{3, 6, 7}));
    EXPECT_EQ(IniFile(root / "data/Packages/DE.ini").get("", "Downloaded"), "1");
    for (const std::string& file : stored) {
        const bool chartData = file.find("c.dat") != std::string::npos;
        EXPECT_EQ(std::filesystem::exists(file), chartData) << file;
        EXPECT_EQ(std::filesystem::exists(file.substr(0, file.size() - 4)), !chartData) << file;
    }
    EXPECT_EQ(TempDir::read(root / "data/datRenames"), root / "ChartData/Acme_DE/c.dat.000\n");
    EXPECT_TRUE(exists("ChartData/Acme_DE.sci"));

    // A refusal is decided before the first file moves, whatever the budget.
    PackageInstall refused;
    refused.package = finished("AT", "DATA", "a.txt$b.txt");
    refused.package.descriptor->set("", "Name", "a/b");
    size_t budget = 1;
    EXPECT_EQ(continueInstall(refused, setup, budget), InstallProgress::Refused);
    EXPECT_EQ(budget, 1u);
}

}  // namespace packageinstaller_test
