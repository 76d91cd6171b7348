/*
 * Turns a package's stored files into an installed package, in such an order that a run cut short
 * after the journal is written can be completed from it. continueInstall does the work: it checks,
 * writes the journal, moves files, lists delayed chart renames, saves the descriptor, writes the
 * files of the package type and removes the journal. PackageInstall carries its position from call
 * to call. installPackage drives it in one go and resumeInstallations from the journals on disk,
 * while removeOrphanedDownloads deletes stored files that neither a journal nor the rename list
 * claims.
 */
#include "online/PackageInstaller.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <utility>

#include "common/FileReplace.h"
#include "common/StringHelpers.h"

namespace {

bool digitsOnly(const std::string& text) {
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

void writeOrLog(const std::string& path, const std::string& text, const InstallSetup& setup) {
    if (!files::replaceFileAtomically(path, text)) setup.log("ERROR: could not write " + path + "\n");
}

void saveOrLog(const IniFile& ini, const std::string& path, const InstallSetup& setup) {
    if (!ini.save(path)) setup.log("ERROR: could not write " + path + "\n");
}

void flagOrLog(const std::string& path, const InstallSetup& setup) {
    if (!packages::writeFlagFile(path)) setup.log("ERROR: could not write " + path + "\n");
}

void writeSubChartInfo(const IniFile& d, const std::string& path, const InstallSetup& setup) {
    IniFile info;
    info.set("", "AreaName", d.get("", "Name"));
    info.set("", "ChartVersion", "0");
    info.set("", "Expires", d.get("", "Expires"));
    info.set("", "Location", d.get("", "Vendor") + "_" + d.get("", "Name"));
    info.set("", "Vendor", d.get("", "Vendor"));
    saveOrLog(info, path, setup);
}

}  // namespace

// The first name settles kind and prefix length for the whole list. Vendor "Acme" with "vfr_3" and
// "vfr_x" gives the lines "Acme", "Placeholder", "vfr", "0", "3" and "Placeholder"; "vfr_x" is
// logged and left out. An unknown kind omits its line but still cuts four characters from each
// name.
std::string backgroundListText(const std::string& vendor, const std::vector<std::string>& names,
                               const std::function<void(const std::string&)>& log) {
    if (names.empty()) return std::string();
    std::string kind;
    size_t prefix = 4;
    const std::string& first = names.front();
    if (first.compare(0, 3, "vfr") == 0) {
        kind = "vfr";
    } else if (first.compare(0, 4, "ifrh") == 0) {
        // "ifrh" has to be tested before "ifr", which it also starts with; its longer prefix
        // leaves "12" of "ifrh_12".
        kind = "ifrh";
        prefix = 5;
    } else if (first.compare(0, 3, "ifr") == 0) {
        kind = "ifr";
    }
    std::string text = vendor + "\nPlaceholder\n";
    if (!kind.empty()) text += kind + "\n";
    text += "0\n";
    for (const std::string& name : names) {
        if (name.size() >= prefix && digitsOnly(name.substr(prefix))) {
            text += name.substr(prefix) + "\n";
        } else {
            log("ERROR: Invalid file index bg file:" + name + "\n");
        }
    }
    return text + "Placeholder";
}

std::string terrainListText(const std::vector<std::string>& names, const std::function<void(const std::string&)>& log) {
    std::string text = "0\nN/A\n";
    for (const std::string& name : names) {
        if (digitsOnly(name)) {
            text += name + "\n";
        } else {
            log("ERROR: Invalid file index terrain file:" + name + "\n");
        }
    }
    return text + "N/A";
}

bool appendToRenameList(const std::string& listPath, const std::string& lines) {
    std::string old;
    files::readWholeFile(listPath, old);
    // Without this the first new path would be glued to an unterminated last one, and neither file
    // would be renamed.
    if (!old.empty() && old.back() != '\n') old += '\n';
    return files::replaceFileAtomically(listPath, old + lines);
}

namespace {

bool pathExists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> textLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        if (end > at) lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// path is folder + one name (not empty, ".", ".." or with a separator) + tail.
bool isOneNameIn(const std::string& folder, const std::string& path, const std::string& tail) {
    // The size test demands at least one character between folder and tail: "/p/.ini" has 7
    // characters, as many as "/p/" and ".ini" together, and is refused.
    if (folder.empty() || path.size() <= folder.size() + tail.size() || path.compare(0, folder.size(), folder) != 0 ||
        !endsWith(path, tail))
        return false;
    return packages::isSingleName(path.substr(folder.size(), path.size() - folder.size() - tail.size()));
}

// The stored files of a package that is not installed go; only temporary files below the base
// folder are deleted, whatever the list says.
void deleteStoredFiles(const std::vector<std::string>& files, const std::string& base) {
    for (const std::string& file : files)
        if (endsWith(file, ".000") && packages::isPathUnder(base, file)) ::unlink(file.c_str());
}

// The journal: the descriptor's global section, and in the section "journal" the names of the
// stored files relative to the package folder ("Files", "$"-joined, in moving order).
const char kJournalSection[] = "journal";

// Call this after the checks in continueInstall, as it cuts folder.size() characters off each path
// without comparing them. "/c/Acme_West/a.dat.000" is stored as "a.dat$"; resumeInstallations puts
// the folder and ".000" back. The descriptor's texts travel along, so resuming does not read the
// descriptor file.
bool writeJournal(const PackageInstall& install, const std::string& folder) {
    IniFile journal;
    journal.setSection("", install.package.descriptor->getSection(""));
    std::string files;
    for (const std::string& file : install.package.files) files += stripExt(file).substr(folder.size()) + "$";
    journal.set(kJournalSection, "Files", files);
    return journal.save(packages::installJournalPath(install.package.path));
}

}  // namespace

// Call it again with the same install while it returns Moving. budget is the number of files this
// call may handle and is counted down; the closing steps cost nothing. moveFailed is not reset, so
// a retry after a failed move needs a fresh PackageInstall, such as resumeInstallations builds.
// package.descriptor must not be null.
InstallProgress continueInstall(PackageInstall& install, const InstallSetup& setup, size_t& budget) {
    FinishedPackage& package = install.package;
    IniFile& d = *package.descriptor;
    const std::string name = stripExt(stripDir(package.path));
    const std::string& type = d.get("", "Type");
    const std::string base = packages::baseFolder(setup.resolve, type);
    const std::string folder = packages::packageFolder(setup.resolve, d);
    const std::string journalPath = packages::installJournalPath(package.path);
    // A resumed installation comes through here as well, since its texts were read back from a
    // file. Success is remembered, so later calls with the same install skip the checks.
    if (!install.checked) {
        // The descriptor's path names the package: its name must not lead out of the packages
        // folder, or the descriptor, its journal and its pending copy would land elsewhere.
        std::string refused = isOneNameIn(setup.packagesFolder, package.path, ".ini")
                                  ? packages::checkDescriptor(d, name)
                                  : "its descriptor " + package.path + " is not one name in " + setup.packagesFolder;
        for (const std::string& file : package.files)
            if (refused.empty() && !isOneNameIn(folder, file, ".000"))
                refused = "a stored file is not one name with \".000\" in the package folder";
        if (!refused.empty()) {
            setup.log("Package " + name + " not installed: " + refused + "\n");
            deleteStoredFiles(package.files, base);
            if (install.journaled) ::unlink(journalPath.c_str());
            return InstallProgress::Refused;
        }
        install.checked = true;
    }
    // A resumed installation must skip this: files moved by the earlier run no longer exist under
    // their stored names and would be counted as gone.
    if (!install.journaled) {
        // Every stored file must be there before the first one moves: an installation given up
        // halfway would leave files in place that the installed descriptor does not list.
        size_t gone = 0;
        for (const std::string& file : package.files)
            if (!pathExists(file)) ++gone;
        if (gone > 0) {
            setup.log("Package " + name + " not installed: " + std::to_string(gone) +
                      " of its files are gone; it is downloaded again\n");
            deleteStoredFiles(package.files, base);
            return InstallProgress::Failed;
        }
        if (!writeJournal(install, folder)) {
            // Without a journal a move cut short could not be completed: nothing moves, and the
            // package is downloaded again.
            setup.log("ERROR: could not write " + journalPath + "; package " + name + " not installed\n");
            deleteStoredFiles(package.files, base);
            return InstallProgress::Failed;
        }
        install.journaled = true;
    }

    // Chart data files stay under their temporary names until the chart container has let go of
    // the old ones; the rest replace their old files in one step each. A file already in place
    // was moved by a run that did not get to the end.
    for (; install.next < package.files.size(); ++install.next) {
        if (budget == 0) return InstallProgress::Moving;
        --budget;
        const std::string& file = package.files[install.next];
        const std::string final = stripExt(file);
        if (endsWith(final, ".dat")) {
            if (pathExists(file)) {
                install.datLines += file + "\n";
            } else if (!pathExists(final)) {
                ++install.missing;
            }
        } else if (std::rename(file.c_str(), final.c_str()) == 0) {
            std::printf("Renaming %s -> %s\n", file.c_str(), final.c_str());
        } else if (errno == ENOENT && pathExists(final)) {
            // moved before
        } else if (errno == ENOENT) {
            ++install.missing;
        } else {
            // The loop goes on after this, so the other files still move. The journal stays, and a
            // later resume tries the rest.
            setup.log("ERROR: could not rename " + file + "\n");
            install.moveFailed = true;
        }
    }
    // Missing files are handled before failed moves because no retry of a rename brings them back.
    // The package returns to the pending folder without "Downloaded", the mark that an installed
    // descriptor gets below.
    if (install.missing > 0) {
        setup.log("Package " + name + " not installed: " + std::to_string(install.missing) +
                  " of its files are gone; it is downloaded again\n");
        deleteStoredFiles(package.files, base);
        IniFile pending = d;
        pending.removeValue("", "Downloaded");
        const std::string pendingPath = packages::pendingDescriptorPath(package.path);
        ::mkdir(stripFile(pendingPath).c_str(), 0770);
        // The journal goes only when the pending descriptor is saved. Otherwise it stays as the
        // record that this package is unfinished, and the next resume gets here again.
        if (pending.save(pendingPath)) ::unlink(journalPath.c_str());
        return InstallProgress::Failed;
    }
    if (install.moveFailed) return InstallProgress::Failed;

    std::string datLines;
    {
        // Lines a run cut short has already added are not added twice.
        std::string listed;
        files::readWholeFile(setup.datRenamesPath, listed);
        const std::vector<std::string> known = textLines(listed);
        for (const std::string& line : textLines(install.datLines))
            if (std::find(known.begin(), known.end(), line) == known.end()) datLines += line + "\n";
    }
    if (!datLines.empty()) {
        if (appendToRenameList(setup.datRenamesPath, datLines)) {
            std::printf("datRenames:%s", datLines.c_str());
        } else {
            setup.log("ERROR: could not write " + setup.datRenamesPath + "\n");
            // The journal is still there, which also keeps removeOrphanedDownloads from deleting
            // the ".dat.000" files that the list does not mention yet.
            return InstallProgress::Failed;
        }
    }

    // The descriptor is saved as installed after the moves and the rename list have succeeded, and
    // the pending copy is deleted after that save, so a failure at one of these steps leaves a
    // record to continue from.
    d.set("", "Downloaded", "1");
    if (!d.save(package.path)) {
        setup.log("ERROR: could not write " + package.path + "\n");
        return InstallProgress::Failed;
    }
    ::unlink(packages::pendingDescriptorPath(package.path).c_str());
    const std::string& vendor = d.get("", "Vendor");
    const std::string& packageName = d.get("", "Name");
    const std::vector<std::string> names = packages::descriptorList(d, "FileNames");
    if (type == "BACKGROUND") {
        ::mkdir(folder.c_str(), 0770);
        // A background package without files gets an empty list file and no flag, so no rebuild is
        // asked for.
        if (names.empty()) {
            setup.log("ERROR: No files in package.\n");
            writeOrLog(base + packageName + ".bg", std::string(), setup);
        } else {
            writeOrLog(base + packageName + ".bg", backgroundListText(vendor, names, setup.log), setup);
            flagOrLog(folder + "dirty.ini", setup);
        }
    } else if (type == "DATA") {
        ::mkdir(folder.c_str(), 0770);
        writeSubChartInfo(d, base + vendor + "_" + packageName + ".sci", setup);
    } else if (type == "TERRAIN") {
        writeOrLog(base + packageName + ".ti", terrainListText(names, setup.log), setup);
        flagOrLog(base + "dirty.ini", setup);
    } else if (type == "TILES") {
        flagOrLog(base + "tileInfoDirty.ini", setup);
    } else {
        writeSubChartInfo(d, base + vendor + "_" + packageName + ".sci", setup);
    }
    ::unlink(journalPath.c_str());
    // With the journal removed last, a run cut short earlier repeats the whole sequence. That
    // works because moved files are recognised, listed lines are skipped and the other files are
    // written anew.
    return InstallProgress::Installed;
}

void resumeInstallations(const InstallSetup& setup) {
    std::vector<std::string> journals;
    std::error_code ec;
    // The names are collected before the work starts, because continueInstall removes and creates
    // entries in this same folder, which a running iterator may or may not see. A folder that
    // cannot be opened sets ec and gives an empty list.
    for (std::filesystem::directory_iterator it(setup.packagesFolder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".journal" && it->is_regular_file(ec)) journals.push_back(it->path().string());
    std::sort(journals.begin(), journals.end());
    for (const std::string& journalPath : journals) {
        const IniFile journal(journalPath);
        PackageInstall install;
        install.package.path = stripExt(journalPath) + ".ini";
        install.package.descriptor = std::make_unique<IniFile>();
        install.package.descriptor->setSection("", journal.getSection(""));
        install.journaled = true;
        const std::string folder = packages::packageFolder(setup.resolve, *install.package.descriptor);
        // An entry that is not a single name becomes an empty path, which fails isOneNameIn, so
        // the whole package is refused rather than installed without that file.
        for (const std::string& file : parseSeparatedString(journal.get(kJournalSection, "Files"), '$', false))
            install.package.files.push_back(packages::isSingleName(file) ? folder + file + ".000" : std::string());
        setup.log("Completing the installation of " + stripDir(install.package.path) + " that an earlier run began\n");
        // Without a practical limit the call does not stop at Moving. Its result is not needed
        // here: work that can still be done stays recorded in the journal or the pending
        // descriptor.
        size_t budget = std::numeric_limits<size_t>::max();
        continueInstall(install, setup, budget);
    }
}

// Run this while no package is being downloaded or waiting for its installation: its stored files
// carry the same names as left-over ones and would be deleted.
void removeOrphanedDownloads(const InstallSetup& setup) {
    const std::string& packagesFolder = setup.packagesFolder;
    std::string listed;
    files::readWholeFile(setup.datRenamesPath, listed);
    // Chart data files of installed packages may still wait in this list under their ".000" names.
    const std::vector<std::string> waiting = textLines(listed);
    std::vector<std::string> descriptors;
    for (const std::string& folder : {packagesFolder, packagesFolder + "pending/"}) {
        std::error_code ec;
        for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            if (it->path().extension() == ".ini" && it->is_regular_file(ec)) descriptors.push_back(it->path().string());
    }
    std::sort(descriptors.begin(), descriptors.end());
    for (const std::string& path : descriptors) {
        const std::string name = stripExt(stripDir(path));
        // Journals lie beside the installed descriptors, so the path is built from packagesFolder
        // even when the descriptor was found in the pending folder.
        if (pathExists(packages::installJournalPath(packagesFolder + name + ".ini"))) continue;
        const IniFile d(path);
        if (!packages::checkDescriptor(d, name).empty()) continue;
        const std::string base = packages::baseFolder(setup.resolve, d.get("", "Type"));
        for (const std::string& file : packages::packageFilePaths(setup.resolve, d)) {
            const std::string stored = file + ".000";
            if (!packages::isPathUnder(base, stored) || !pathExists(stored)) continue;
            if (std::find(waiting.begin(), waiting.end(), stored) != waiting.end()) continue;
            if (::unlink(stored.c_str()) == 0) setup.log("Removed the left-over download " + stored + "\n");
        }
    }
}

// The package is moved into the installation and back, so the caller still holds its paths and
// descriptor after a failure.
bool installPackage(FinishedPackage& package, const InstallSetup& setup) {
    PackageInstall install;
    install.package = std::move(package);
    size_t budget = std::numeric_limits<size_t>::max();
    const InstallProgress progress = continueInstall(install, setup, budget);
    package = std::move(install.package);
    return progress == InstallProgress::Installed;
}
