#pragma once
// Installing a package whose files have all arrived: its stored files move into place (chart
// data files wait for the next load of the charts, through "data/datRenames"), the descriptor
// records it as installed, and the small information files and flags tell the chart container,
// the background charts, the terrain service and the tile updater about the new data.
#include <functional>
#include <string>

#include "online/PackageDownloader.h"
#include "online/PackageFiles.h"

struct InstallSetup {
    packages::FolderResolver resolve;
    // "data/datRenames".
    std::string datRenamesPath;
    // File and console log.
    std::function<void(const std::string&)> log;
    // "data/Packages/", resolved: a package is installed only when its descriptor path is this
    // folder, one name and ".ini" (empty: every package is refused).
    std::string packagesFolder;
};

// The texts of the list files.
std::string backgroundListText(const std::string& vendor, const std::vector<std::string>& fileNames,
                               const std::function<void(const std::string&)>& log);
std::string terrainListText(const std::vector<std::string>& fileNames,
                            const std::function<void(const std::string&)>& log);

// A finished package on its way into place: the frame cycle moves a bounded number of its files
// per pass, so a package of thousands of files never holds up one frame. The package counts as
// installed (its descriptor says "Downloaded") only once every file is in place.
//
// Before the first file moves, a journal (installJournalPath) records the descriptor and the
// files to move, so that a run killed midway is completed at the next start
// (resumeInstallations): every stored file was verified before the journal was written, and a
// move is one rename, so each file is either still stored or already in place. A package is thus
// all old (journal not yet written: the stored files are left-overs) or, once completed, all new.
struct PackageInstall {
    FinishedPackage package;
    size_t next = 0;  // files moved so far
    bool checked = false;
    bool journaled = false;
    size_t missing = 0;         // listed files neither stored nor in place
    bool moveFailed = false;    // a rename failed: the journal stays for the next start
    std::string datLines;
};

// Failed: the package could not be put in place. When its files were lost, its descriptor waits
// in the pending folder to be downloaded again; otherwise its journal stays and the next start
// completes it.
enum class InstallProgress { Refused, Moving, Installed, Failed };

// Moves at most budget more files (the budget shrinks by what was moved); once all are in place,
// records the package as installed and writes its list, information and flag files. Refused as
// installPackage says.
InstallProgress continueInstall(PackageInstall& install, const InstallSetup& setup, size_t& budget);

// At start, before anything reads the package folders: completes every installation whose
// journal lies in setup.packagesFolder (a run was killed or lost power while it moved files).
void resumeInstallations(const InstallSetup& setup);

// At start, after resumeInstallations and the deferred renames: removes the temporary files
// (".000") that downloads cut short by an earlier run left beside the files of the packages
// described in setup.packagesFolder (installed and pending). A chart file still listed in the
// rename list and the files of a package whose journal remains are kept.
void removeOrphanedDownloads(const InstallSetup& setup);

// Installs one finished package at once. False when it was refused (its descriptor path is not
// one name in the packages folder, its descriptor fails the checks, or a stored file is not one
// name with ".000" in its package folder): then its stored files are deleted and nothing is
// written. A stored file that is gone before the first move fails the installation the same way,
// with nothing moved or written: the package is downloaded again.
// Write failures of list, information and flag files are logged; the package still counts as
// installed, as the flag makes the owner rebuild from what is on disk.
bool installPackage(FinishedPackage& package, const InstallSetup& setup);

// Appends the lines (each ended by '\n') to the rename list, rewriting it atomically.
bool appendToRenameList(const std::string& listPath, const std::string& lines);
