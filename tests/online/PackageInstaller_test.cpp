/*
 * Installs packages into a temporary folder tree and looks at what is on disk afterwards. A
 * package arrives as a descriptor in memory plus stored files ending in '.000'; installing moves
 * the files to their final names, writes the information file, sets a flag or extends the rename
 * list, and saves the descriptor as downloaded. The work can be cut into passes by a budget, with
 * a journal on disk while it is under way. The later tests drop an installation halfway and run
 * the start-up steps, which have only the disk to go by.
 */
#include "online/PackageInstaller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <set>

#include "TempDir.h"
#include "common/IniFile.h"
#include "common/sha2.h"

namespace packageinstaller_test {

// The test framework builds a new fixture for each test, so folders, setup and log start fresh
// there, but the cases of a loop inside one test share them.
class Installation : public ::testing::Test {
protected:
    Installation() {
        for (const char* folder : {"Terrain", "Images", "ChartData", "data/Packages"})
            std::filesystem::create_directories(root / folder);
        // The resolver keeps its own copy of the root path, while the log function below refers to
        // this fixture, so setup must not be used after the fixture is gone.
        const std::string r = root.path();
        setup.resolve = [r](const std::string& relative) { return r + "/" + relative; };
        setup.datRenamesPath = root / "data/datRenames";
        setup.log = [this](const std::string& text) { log += text; };
        setup.packagesFolder = root / "data/Packages/";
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
        // The sums end with a '$' that the names lack: '100$101$x7' gets three sums and three
        // separators. The closing one must not count as a further, empty entry, or the two lists
        // would differ in length.
        for (const std::string& n : packages::descriptorList(*d, "FileNames")) sums += sha256(n) + "$";
        d->set("", "CheckSums", sums);
        // The descriptor stays empty for now because the loop below still reads it through d; it
        // is moved in last. Nothing is saved at this path, so a descriptor found there later was
        // written by the installation.
        FinishedPackage p{root / ("data/Packages/" + packageName + ".ini"), nullptr, {}};
        for (const std::string& path : packages::packageFilePaths(setup.resolve, *d)) {
            std::filesystem::create_directories(std::filesystem::path(path).parent_path());
            // write() wants a path below the root, but the resolver returned a full one, so the
            // root and the slash after it are cut off.
            root.write(path.substr(root.path().size() + 1) + ".000", stripDir(path));
            p.files.push_back(path + ".000");
        }
        p.descriptor = std::move(d);
        return p;
    }
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole text comes back.
    static std::string stripDir(const std::string& path) { return path.substr(path.rfind('/') + 1); }
    bool exists(const std::string& relative) const { return std::filesystem::exists(root / relative); }

    TempDir root;
    InstallSetup setup;
    std::string log;
};

TEST_F(Installation, TerrainWritesItsIndexListAndTheFlag) {
    // 'x7' is not a number: it is logged and left out of the index list, yet the package still
    // installs.
    FinishedPackage p = finished("T", "TERRAIN", "100$101$x7", ".terr");
    ASSERT_TRUE(installPackage(p, setup));
    EXPECT_EQ(TempDir::read(root / "Terrain/T.ti"), "0\nN/A\n100\n101\nN/A");
    EXPECT_NE(log.find("ERROR: Invalid file index terrain file:x7"), std::string::npos);
    EXPECT_EQ(IniFile(root / "Terrain/dirty.ini").get("", "dirty"), "1");
    EXPECT_EQ(TempDir::read(root / "Terrain/100.terr"), "100.terr");
    EXPECT_FALSE(exists("Terrain/100.terr.000"));
    // finished() does not set this key, so the value comes from the installation.
    EXPECT_EQ(IniFile(p.path).get("", "Downloaded"), "1");
}

TEST_F(Installation, BackgroundListsTakeTheKindFromTheFirstName) {
    struct Case {
        std::string names;
        std::string text;
        bool invalidLogged;
    };
    // The first name up to its underscore gives the kind, and the digits after the underscore give
    // the index. 'ifrh_12$ifrh_13' yields the line 'ifrh' and the indexes 12 and 13. 'abc' is no
    // known kind, so its line is missing altogether rather than empty. 'vfr_x' has no index and is
    // only logged.
    const Case cases[] = {
        {"ifrh_12$ifrh_13", "Acme\nPlaceholder\nifrh\n0\n12\n13\nPlaceholder", false},
        {"vfr_7$vfr_x", "Acme\nPlaceholder\nvfr\n0\n7\nPlaceholder", true},
        {"ifr_123", "Acme\nPlaceholder\nifr\n0\n123\nPlaceholder", false},
        {"abc_5", "Acme\nPlaceholder\n0\n5\nPlaceholder", false},
    };
    for (const Case& c : cases) {
        // The log gathers text across cases, so an error from the case before would otherwise
        // count for this one.
        log.clear();
        FinishedPackage p = finished("BG", "BACKGROUND", c.names);
        ASSERT_TRUE(installPackage(p, setup));
        EXPECT_EQ(TempDir::read(root / "Images/BG.bg"), c.text) << c.names;
        EXPECT_EQ(log.find("ERROR: Invalid file index bg file:") != std::string::npos, c.invalidLogged) << c.names;
        EXPECT_EQ(IniFile(root / "Images/Acme_Backgrounds/dirty.ini").get("", "dirty"), "1");
    }
}

TEST_F(Installation, AStoredTileReplacesTheOldFileAtOnce) {
    // The old tile has the final name and the new one waits beside it with '.000', so the move has
    // to replace an existing file.
    root.write("Images/Acme_Backgrounds/ifr_123.png", "old");
    FinishedPackage p = finished("BG", "BACKGROUND", "ifr_123", ".png");
    ASSERT_TRUE(installPackage(p, setup));
    EXPECT_EQ(TempDir::read(root / "Images/Acme_Backgrounds/ifr_123.png"), "ifr_123.png");
}

TEST_F(Installation, TilesWriteOnlyTheirFlag) {
    FinishedPackage p = finished("OSM_Alps", "TILES", "alps.tl");
    ASSERT_TRUE(installPackage(p, setup));
    // The tile flag has a name of its own directly in Images, not the dirty.ini that terrain and
    // backgrounds use in their folders.
    EXPECT_EQ(IniFile(root / "Images/tileInfoDirty.ini").get("", "dirty"), "1");
    EXPECT_TRUE(exists("Images/alps.tl"));
    EXPECT_FALSE(exists("Images/dirty.ini"));
}

TEST_F(Installation, ChartDataWaitsForTheRenameListAndEachPackageListsOnlyItsOwnFiles) {
    // A line from an earlier installation is already waiting; the new lines must be appended,
    // since overwriting the list would lose that rename.
    root.write("data/datRenames", "/earlier/line.dat.000\n");
    FinishedPackage first = finished("DE", "DATA", "Elements.dat$Names.dat$legend.txt");
    FinishedPackage second = finished("AT", "DATA", "Elements.dat");
    ASSERT_TRUE(installPackage(first, setup));
    ASSERT_TRUE(installPackage(second, setup));
    const std::string de = root / "ChartData/Acme_DE/";
    const std::string at = root / "ChartData/Acme_AT/";
    // Only the .dat files are listed, and they keep their temporary names until the list is worked
    // off; legend.txt is moved at once. The lines follow the order of installation, and the second
    // package does not repeat those of the first.
    EXPECT_EQ(TempDir::read(root / "data/datRenames"), "/earlier/line.dat.000\n" + de + "Elements.dat.000\n" + de +
                                                           "Names.dat.000\n" + at + "Elements.dat.000\n");
    EXPECT_TRUE(exists("ChartData/Acme_DE/Elements.dat.000"));
    EXPECT_TRUE(exists("ChartData/Acme_DE/legend.txt"));
    const IniFile sci(root / "ChartData/Acme_DE.sci");
    EXPECT_EQ(sci.get("", "AreaName"), "DE");
    // The descriptor carries no version key, and the chart version then reads 0.
    EXPECT_EQ(sci.get("", "ChartVersion"), "0");
    EXPECT_EQ(sci.get("", "Expires"), "2027-01-01");
    EXPECT_EQ(sci.get("", "Location"), "Acme_DE");
    EXPECT_EQ(sci.get("", "Vendor"), "Acme");
    EXPECT_FALSE(exists("ChartData/dirty.ini"));
}

TEST_F(Installation, AnUnknownTypeGetsASubChartFileAndNoFlag) {
    // A type that is not known is placed like chart data, in the folder and .sci file named after
    // vendor and name.
    FinishedPackage p = finished("Misc", "OTHER", "a.bin");
    ASSERT_TRUE(installPackage(p, setup));
    EXPECT_TRUE(exists("ChartData/Acme_Misc.sci"));
    EXPECT_FALSE(exists("ChartData/dirty.ini"));
}

TEST_F(Installation, ARefusedPackageDeletesItsStoredFilesAndWritesNothing) {
    FinishedPackage p = finished("DE", "DATA", "Elements.dat");
    // The vendor changes only after the files were stored, so the stored file lies in a folder the
    // descriptor no longer points to. It must be deleted all the same.
    p.descriptor->set("", "Vendor", "../x");
    EXPECT_FALSE(installPackage(p, setup));
    EXPECT_FALSE(exists("ChartData/Acme_DE/Elements.dat.000"));
    EXPECT_FALSE(exists("data/datRenames"));
    EXPECT_FALSE(exists("data/Packages/DE.ini"));
}

TEST_F(Installation, AStoredFileOutsideThePackageFolderIsRefused) {
    FinishedPackage p = finished("DE", "DATA", "Elements.dat");
    // One listed file outside the package's folder is enough to refuse the whole package, even
    // though the other one is in its place.
    p.files.push_back(root / "data/config.ini.000");
    EXPECT_FALSE(installPackage(p, setup));
    EXPECT_FALSE(exists("data/Packages/DE.ini"));
}

// An installation that does not happen leaves no new file: a descriptor path that leaves the
// packages folder, a stored name that is more than one name, and a stored file gone before the
// first move are all found before anything moves. Only temporary files below the base folder
// are deleted, whatever the list names.
TEST_F(Installation, AnInstallationThatDoesNotHappenLeavesNoNewFile) {
    struct Case {
        const char* what;
        std::string path;                  // the descriptor path, below the root
        std::vector<std::string> stored;   // below the package folder
        std::vector<std::string> missing;  // listed in stored, not on disk
        InstallProgress expected;
    };
    const Case cases[] = {
        {"a name that climbs out of the packages folder", "data/Packages/../X.ini", {"a.000"}, {}, InstallProgress::Refused},
        {"a name with a folder", "data/Packages/sub/X.ini", {"a.000"}, {}, InstallProgress::Refused},
        {"a stored name through a folder that is not there (the fuzzer's input)", "data/Packages/X.ini",
         {"W./../etc/x.000", "a.000"}, {"W./../etc/x.000"}, InstallProgress::Refused},
        {"a stored name outside the base folder", "data/Packages/X.ini", {"a.000", "../../data/keep.000"}, {},
         InstallProgress::Refused},
        {"a stored file gone before the first move", "data/Packages/X.ini", {"a.000", "b.000"}, {"b.000"},
         InstallProgress::Failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one root, so both folders are rebuilt each time. 'sub' has to exist, so
        // that the name with a folder is refused for its form and not because the target is
        // missing.
        std::filesystem::remove_all(root / "ChartData");
        std::filesystem::remove_all(root / "data");
        std::filesystem::create_directories(root / "data/Packages/sub");
        root.write("data/keep.000", "not the package's");
        auto d = std::make_unique<IniFile>();
        // The descriptor itself is acceptable, which leaves the path or the stored names as the
        // cause of each outcome.
        d->setFromString(("Type = DATA\nVendor = Acme\nName = X\nFileNames = a$b$\nCheckSums = " + sha256("a") + "$" +
                          sha256("b") + "$\n")
                             .c_str());
        const std::string folder = root / "ChartData/Acme_X/";
        std::filesystem::create_directories(folder);
        FinishedPackage p{root / c.path, std::move(d), {}};
        for (const std::string& name : c.stored) {
            // The name is appended as it stands, so '../../data/keep.000' leads from
            // ChartData/Acme_X to data/keep.000 below the root.
            p.files.push_back(folder + name);
            // Files meant to be missing are not written, and neither are names that leave the
            // folder; writing those would overwrite keep.000, whose survival is checked below.
            if (std::find(c.missing.begin(), c.missing.end(), name) == c.missing.end() &&
                packages::isPathUnder(folder, folder + name))
                root.write("ChartData/Acme_X/" + name, name);
        }
        // The snapshot is taken once the case is set up and holds regular files only, so a new
        // empty folder would not be reported.
        std::set<std::string> before;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root.path()))
            if (entry.is_regular_file()) before.insert(entry.path().string());

        PackageInstall install;
        install.package = std::move(p);
        // With this budget a single call could finish the installation, so the result does not
        // come from running out of moves.
        size_t budget = std::numeric_limits<size_t>::max();
        EXPECT_EQ(continueInstall(install, setup, budget), c.expected);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root.path()))
            if (entry.is_regular_file()) EXPECT_EQ(before.count(entry.path().string()), 1u) << "new: " << entry.path();
        EXPECT_FALSE(exists("ChartData/Acme_X/a"));
        EXPECT_FALSE(exists("ChartData/Acme_X/a.000")) << "the stored file goes";
        // In one case this file is in the package's own list, and it still has to stay because it
        // lies outside the base folder.
        EXPECT_TRUE(exists("data/keep.000"));
        EXPECT_NE(log.find("Package X not installed: "), std::string::npos) << log;
        log.clear();
    }
}

TEST_F(Installation, BoundedPassesMoveEveryFileAndRecordThePackageOnlyAtTheEnd) {
    // Seven files (one chart data file among them) in passes of three: the descriptor says
    // "Downloaded" and the rename list is written only after the last file, and nothing is lost.
    PackageInstall install;
    install.package = finished("DE", "DATA", "a.txt$b.txt$c.dat$d.txt$e.txt$f.txt$g.txt");
    const std::vector<std::string> stored = install.package.files;
    std::vector<size_t> movedAfterPass;
    InstallProgress progress = InstallProgress::Moving;
    // The limit of ten passes ends the loop if an installation never gets beyond Moving.
    while (progress == InstallProgress::Moving && movedAfterPass.size() < 10) {
        size_t budget = 3;
        progress = continueInstall(install, setup, budget);
        movedAfterPass.push_back(install.next);
        if (progress == InstallProgress::Moving) {
            // The call counts the budget down through the reference, and an unfinished pass has to
            // use it up.
            EXPECT_EQ(budget, 0u);
            EXPECT_TRUE(exists("data/Packages/DE.journal"));
            EXPECT_FALSE(exists("data/Packages/DE.ini"));
            EXPECT_FALSE(exists("data/datRenames"));
            EXPECT_FALSE(exists("ChartData/Acme_DE.sci"));
        }
    }
    EXPECT_EQ(progress, InstallProgress::Installed);
    EXPECT_FALSE(exists("data/Packages/DE.journal"));
    // next counts the files dealt with so far, not those of the pass. The third pass has one file
    // left and completes the installation in the same call. c.dat counts as well, although it
    // keeps its temporary name.
    EXPECT_EQ(movedAfterPass, (std::vector<size_t>{3, 6, 7}));
    EXPECT_EQ(IniFile(root / "data/Packages/DE.ini").get("", "Downloaded"), "1");
    for (const std::string& file : stored) {
        const bool chartData = file.find("c.dat") != std::string::npos;
        // For each file exactly one of the two names may exist: c.dat still has '.000', the others
        // have lost these four characters.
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
    // The budget is untouched, which shows that the refusal came before any move was charged.
    EXPECT_EQ(budget, 1u);
}

// A terrain update of 200 tiles over an installed version, moved 50 files a pass as the frame
// cycle does, with the run killed after some passes: the next start completes the update (or,
// killed before the first move, leaves the old version), and no temporary file stays.
class InterruptedInstallation : public Installation {
protected:
    static constexpr int kTiles = 200;

    // The text holds both version and tile number, so an old tile and a tile in the wrong place
    // can both be told from the right one.
    std::string tileText(int version, int tile) const {
        return "terrain v" + std::to_string(version) + " tile " + std::to_string(tile);
    }
    // The descriptor of the given version; its files are 1000.terr ... 1199.terr.
    IniFile descriptor(int version) const {
        IniFile d;
        std::string names, sums;
        for (int t = 0; t < kTiles; ++t) {
            names += std::to_string(1000 + t) + "$";
            // The sums belong to the real tile texts, so a descriptor of version 2 matches no tile
            // of version 1.
            sums += sha256(tileText(version, t)) + "$";
        }
        d.set("", "Type", "TERRAIN");
        d.set("", "Name", "Alps");
        d.set("", "Version", std::to_string(version));
        d.set("", "Suffix", ".terr");
        d.set("", "FileNames", names);
        d.set("", "CheckSums", sums);
        return d;
    }
    // Version 1 is installed; version 2 has arrived (stored under temporary names) and waits in
    // the pending folder.
    FinishedPackage arrivedUpdate() {
        IniFile installed = descriptor(1);
        installed.set("", "Downloaded", "1");
        EXPECT_TRUE(installed.save(root / "data/Packages/Terrain_Alps.ini"));
        std::filesystem::create_directories(root / "data/Packages/pending");
        EXPECT_TRUE(descriptor(2).save(root / "data/Packages/pending/Terrain_Alps.ini"));
        // The package points at the path where version 1 is listed, so finishing the installation
        // replaces that descriptor.
        FinishedPackage p{root / "data/Packages/Terrain_Alps.ini", std::make_unique<IniFile>(descriptor(2)), {}};
        for (int t = 0; t < kTiles; ++t) {
            const std::string tile = "Terrain/" + std::to_string(1000 + t) + ".terr";
            // The old tile and its successor lie side by side, which lets a run that is cut short
            // leave both versions in the folder.
            root.write(tile, tileText(1, t));
            p.files.push_back(root.write(tile + ".000", tileText(2, t)));
        }
        return p;
    }
    // The version every tile on disk belongs to (0: a mix or a tile that matches neither).
    int tileVersion() const {
        // -1 means no tile has been compared yet. If the first tile is version 1 and the second
        // version 2, the second differs from found and the answer is 0.
        int found = -1;
        for (int t = 0; t < kTiles; ++t) {
            const std::string text = TempDir::read(root / ("Terrain/" + std::to_string(1000 + t) + ".terr"));
            const int v = text == tileText(1, t) ? 1 : text == tileText(2, t) ? 2 : 0;
            if (found == -1) found = v;
            if (v != found) return 0;
        }
        return found;
    }
    std::vector<std::string> leftovers() const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root.path()))
            if (entry.path().extension() == ".000") found.push_back(entry.path().string());
        return found;
    }
    // What the program does at start, in its order (the deferred chart renames, between the two,
    // have nothing to do here).
    void nextStart() {
        // Resuming has to come first: it still needs the stored files of an unfinished
        // installation, which the clean-up would take for leftovers.
        resumeInstallations(setup);
        removeOrphanedDownloads(setup);
    }
};

TEST_F(InterruptedInstallation, AKilledUpdateIsCompletedAtTheNextStartOrWasNeverBegun) {
    struct Case {
        int passes;  // passes of 50 files before the kill; -1: killed before the package's first pass
        int version;
    };
    // The journal decides the outcome. With -1 the loop below does not run, no journal exists and
    // version 1 stays. With 0 the journal is written but no file moved, and the update is still
    // completed. With 3 there are 150 of 200 tiles in place, so no case finishes before the kill.
    for (const Case c : {Case{-1, 1}, Case{0, 2}, Case{1, 2}, Case{2, 2}, Case{3, 2}}) {
        SCOPED_TRACE("killed after " + std::to_string(c.passes) + " passes");
        std::filesystem::remove_all(root / "Terrain");
        std::filesystem::remove_all(root / "data");
        std::filesystem::create_directories(root / "data/Packages");
        {
            // The installation lives only in this block, so the next start knows nothing but what
            // is on disk.
            PackageInstall install;
            install.package = arrivedUpdate();
            for (int pass = 0; pass <= c.passes; ++pass) {
                size_t budget = pass == 0 ? 0 : 50;  // pass 0 writes the journal and moves nothing
                ASSERT_EQ(continueInstall(install, setup, budget), InstallProgress::Moving);
            }
            // With no pass after the journal, all tiles are still version 1 and there is no mix to
            // find.
            if (c.passes > 0) {
                EXPECT_EQ(tileVersion(), 0) << "the kill leaves a mix of old and new tiles";
            }
        }
        nextStart();
        EXPECT_EQ(tileVersion(), c.version);
        EXPECT_EQ(leftovers(), std::vector<std::string>());
        EXPECT_FALSE(exists("data/Packages/Terrain_Alps.journal"));
        const IniFile listed(root / "data/Packages/Terrain_Alps.ini");
        EXPECT_EQ(listed.get("", "Version"), std::to_string(c.version));
        EXPECT_EQ(listed.get("", "Downloaded"), "1");
        // Completed: the update no longer waits; never begun: it is downloaded again.
        EXPECT_EQ(exists("data/Packages/pending/Terrain_Alps.ini"), c.version == 1);
        if (c.version == 2) {
            const std::string ti = TempDir::read(root / "Terrain/Alps.ti");
            // The eleven characters are '0', 'N/A' and '1000', each with its line break: 2 + 4 +
            // 5.
            EXPECT_EQ(ti.substr(0, 11), "0\nN/A\n1000\n");
            // There is one line break per tile and two for the lines before them, 202 in all; the
            // closing 'N/A' has none.
            EXPECT_EQ(std::count(ti.begin(), ti.end(), '\n'), kTiles + 2);
            EXPECT_TRUE(exists("Terrain/dirty.ini"));
        }
    }
}

TEST_F(InterruptedInstallation, ALeftOverDownloadGoesButAChartFileWaitingForItsRenameStays) {
    // A chart package whose new Elements.dat waits, listed, for the charts to be unloaded, and
    // whose legend.txt download was cut short by the kill.
    IniFile chart;
    chart.set("", "Type", "DATA");
    chart.set("", "Vendor", "Acme");
    chart.set("", "Name", "DE");
    // legend.txt must be listed here, since this is what makes its temporary file one of the
    // package's own.
    chart.set("", "FileNames", "Elements.dat$legend.txt$");
    chart.set("", "CheckSums", sha256("e") + "$" + sha256("l") + "$");
    chart.set("", "Downloaded", "1");
    ASSERT_TRUE(chart.save(root / "data/Packages/Data_DE.ini"));
    const std::string waiting = root.write("ChartData/Acme_DE/Elements.dat.000", "e");
    // The list holds the full path of the waiting file, and this entry is all that sets it apart
    // from the cut-off download beside it.
    root.write("data/datRenames", waiting + "\n");
    root.write("ChartData/Acme_DE/legend.txt.000", "cut sh");
    // A temporary file of some other owner (the tile updater) is none of ours.
    root.write("Images/12/34.png.000", "tile");
    nextStart();
    EXPECT_TRUE(std::filesystem::exists(waiting));
    EXPECT_FALSE(exists("ChartData/Acme_DE/legend.txt.000"));
    EXPECT_TRUE(exists("Images/12/34.png.000"));
}

TEST_F(InterruptedInstallation, AnUpdateWhoseStoredFilesWereLostIsDownloadedAgain) {
    {
        PackageInstall install;
        install.package = arrivedUpdate();
        // Sixty moves reach only the first tiles, so tile 1100 is still stored under its temporary
        // name when the run ends.
        size_t budget = 60;
        ASSERT_EQ(continueInstall(install, setup, budget), InstallProgress::Moving);
    }
    // Neither stored nor in place: the update cannot be completed from what is on disk.
    std::filesystem::remove(root / "Terrain/1100.terr.000");
    std::filesystem::remove(root / "Terrain/1100.terr");
    nextStart();
    EXPECT_FALSE(exists("data/Packages/Terrain_Alps.journal"));
    EXPECT_EQ(leftovers(), std::vector<std::string>());
    // The pending descriptor has to survive, because it is what brings the update back as a
    // download.
    EXPECT_EQ(IniFile(root / "data/Packages/pending/Terrain_Alps.ini").get("", "Version"), "2");
    EXPECT_NE(log.find("it is downloaded again"), std::string::npos);
}

TEST_F(InterruptedInstallation, AMoveThatFailsKeepsTheJournalForTheNextStart) {
    PackageInstall install;
    install.package = arrivedUpdate();
    // A folder where a tile belongs: the rename over it fails.
    std::filesystem::remove(root / "Terrain/1150.terr");
    std::filesystem::create_directories(root / "Terrain/1150.terr/x");
    // The budget does not stop this pass, so the failure can only come from the blocked tile.
    size_t budget = std::numeric_limits<size_t>::max();
    EXPECT_EQ(continueInstall(install, setup, budget), InstallProgress::Failed);
    EXPECT_EQ(IniFile(root / "data/Packages/Terrain_Alps.ini").get("", "Version"), "1") << "not listed as installed";
    // Some tiles are already replaced at this point, so journal and stored file must stay for the
    // next start to finish the job. A failure found before the first move deletes the stored files
    // instead.
    EXPECT_TRUE(exists("data/Packages/Terrain_Alps.journal"));
    EXPECT_TRUE(exists("Terrain/1150.terr.000"));
    // The old tile is gone for good, but the stored one is enough to complete the update once
    // nothing blocks its name.
    std::filesystem::remove_all(root / "Terrain/1150.terr");
    nextStart();
    EXPECT_EQ(tileVersion(), 2);
    EXPECT_EQ(leftovers(), std::vector<std::string>());
    EXPECT_EQ(IniFile(root / "data/Packages/Terrain_Alps.ini").get("", "Version"), "2");
}

}  // namespace packageinstaller_test
