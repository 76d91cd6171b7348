#include "online/PackageInstaller.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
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

std::string backgroundListText(const std::string& vendor, const std::vector<std::string>& names,
                               const std::function<void(const std::string&)>& log) {
    if (names.empty()) return std::string();
    std::string kind;
    size_t prefix = 4;
    const std::string& first = names.front();
    if (first.compare(0, 3, "vfr") == 0) {
        kind = "vfr";
    } else if (first.compare(0, 4, "ifrh") == 0) {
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
    if (!old.empty() && old.back() != '\n') old += '\n';
    return files::replaceFileAtomically(listPath, old + lines);
}

InstallProgress continueInstall(PackageInstall& install, const InstallSetup& setup, size_t& budget) {
    FinishedPackage& package = install.package;
    IniFile& d = *package.descriptor;
    const std::string name = stripExt(stripDir(package.path));
    const std::string& type = d.get("", "Type");
    const std::string base = packages::baseFolder(setup.resolve, type);
    const std::string folder = packages::packageFolder(setup.resolve, d);
    if (!install.checked) {
        std::string refused = packages::checkDescriptor(d, name);
        for (const std::string& file : package.files)
            if (refused.empty() && (!endsWith(file, ".000") || !packages::isPathUnder(folder, file)))
                refused = "a stored file lies outside the package folder";
        if (!refused.empty()) {
            setup.log("Package " + name + " not installed: " + refused + "\n");
            for (const std::string& file : package.files) ::unlink(file.c_str());
            return InstallProgress::Refused;
        }
        install.checked = true;
    }

    // Chart data files stay under their temporary names until the chart container has let go of
    // the old ones; the rest replace their old files in one step each.
    for (; install.next < package.files.size(); ++install.next) {
        if (budget == 0) return InstallProgress::Moving;
        --budget;
        const std::string& file = package.files[install.next];
        const std::string final = stripExt(file);
        if (endsWith(final, ".dat")) {
            install.datLines += file + "\n";
        } else if (std::rename(file.c_str(), final.c_str()) == 0) {
            std::printf("Renaming %s -> %s\n", file.c_str(), final.c_str());
        } else {
            setup.log("ERROR: could not rename " + file + "\n");
        }
    }
    const std::string& datLines = install.datLines;
    if (!datLines.empty()) {
        if (appendToRenameList(setup.datRenamesPath, datLines)) {
            std::printf("datRenames:%s", datLines.c_str());
        } else {
            setup.log("ERROR: could not write " + setup.datRenamesPath + "\n");
        }
    }

    d.set("", "Downloaded", "1");
    saveOrLog(d, package.path, setup);
    const std::string& vendor = d.get("", "Vendor");
    const std::string& packageName = d.get("", "Name");
    const std::vector<std::string> names = packages::descriptorList(d, "FileNames");
    if (type == "BACKGROUND") {
        ::mkdir(folder.c_str(), 0770);
        if (names.empty()) {
            setup.log("ERROR: No files in package.\n");
            writeOrLog(base + packageName + ".bg", std::string(), setup);
            return InstallProgress::Installed;
        }
        writeOrLog(base + packageName + ".bg", backgroundListText(vendor, names, setup.log), setup);
        flagOrLog(folder + "dirty.ini", setup);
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
    return InstallProgress::Installed;
}

bool installPackage(FinishedPackage& package, const InstallSetup& setup) {
    PackageInstall install;
    install.package = std::move(package);
    size_t budget = std::numeric_limits<size_t>::max();
    const InstallProgress progress = continueInstall(install, setup, budget);
    package = std::move(install.package);
    return progress == InstallProgress::Installed;
}
