#include "SystemManager.h"

#include <irrlicht.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <utility>

#include "FileSearch.h"
#include "IniFile.h"
#include "StringHelpers.h"
#include "utf8.h"

namespace {

const char* const kUserDataFolder = ".Vantora/";

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

bool isAtOrBelow(const std::string& path, const std::string& folder) {
    return path == folder || path.compare(0, folder.size() + 1, folder + "/") == 0;
}

// Most free bytes first; among equal free bytes the later entry of the list comes first (each
// sort turns the order of equal entries around), so the application folder and the home folder,
// appended last, lead the mount points of the same file system.
void sortByFreeSpace(std::list<MountPoint>& list) {
    list.reverse();
    list.sort([](const MountPoint& a, const MountPoint& b) { return a.freeBytes > b.freeBytes; });
}

std::optional<std::string> environmentHome() {
    const char* home = std::getenv("HOME");
    if (!home) return std::nullopt;
    return std::string(home);
}

std::optional<std::string> passwordEntryHome() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    if (size <= 0) size = 16384;
    std::string buffer(static_cast<size_t>(size), '\0');
    struct passwd entry;
    struct passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir)
        return std::nullopt;
    return std::string(found->pw_dir);
}

void setChooserItems(irr::gui::IGUIElement* element, const std::list<MountPoint>& list) {
    if (!element || element->getType() != irr::gui::EGUIET_COMBO_BOX) return;
    auto* chooser = static_cast<irr::gui::IGUIComboBox*>(element);
    chooser->clear();
    for (const MountPoint& entry : list) chooser->addItem(convertUtf8ToWString(entry.label).c_str());
    chooser->setSelected(0);
}

}  // namespace

MountPoint::MountPoint(std::string label_, std::string path_, uint64_t freeBytes_, uint64_t totalBytes_)
    : label(std::move(label_)), path(std::move(path_)), freeBytes(freeBytes_), totalBytes(totalBytes_) {}

void MountPoint::print() const {
    std::cout << path << ": free: " << freeBytes << ", total: " << totalBytes << std::endl;
}

bool mountpointGeq(const MountPoint& a, const MountPoint& b) {
    return a.freeBytes >= b.freeBytes;
}

uint64_t getFileSystemBlockSize(const char* path) {
    struct stat st;
    // A common block size keeps the space estimate of a move meaningful.
    if (!path || ::stat(path, &st) != 0 || st.st_blksize <= 0) return 4096;
    return static_cast<uint64_t>(st.st_blksize);
}

std::vector<MountTableEntry> parseMountTable(const std::string& text) {
    std::vector<MountTableEntry> entries;
    size_t lineStart = 0;
    while (lineStart < text.size()) {
        size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string::npos) lineEnd = text.size();
        size_t p = lineStart;
        auto nextField = [&]() {
            while (p < lineEnd && isBlank(text[p])) ++p;
            const size_t start = p;
            while (p < lineEnd && !isBlank(text[p])) ++p;
            return text.substr(start, p - start);
        };
        // The device field ends at the first blank, even when the line starts with one.
        while (p < lineEnd && !isBlank(text[p])) ++p;
        MountTableEntry entry;
        entry.mountPoint = nextField();
        entry.type = nextField();
        if (!entry.mountPoint.empty()) entries.push_back(std::move(entry));
        lineStart = lineEnd + 1;
    }
    return entries;
}

bool isExcludedMount(const MountTableEntry& entry) {
    static const char* const kernelTypes[] = {"proc", "sysfs", "devtmpfs", "devpts", "tmpfs"};
    for (const char* type : kernelTypes)
        if (entry.type == type) return true;
    for (const char* folder : {"/proc", "/sys", "/dev"})
        if (isAtOrBelow(entry.mountPoint, folder)) return true;
    // Per-user runtime folders; a mount point named /run itself may stay.
    return entry.mountPoint.compare(0, 5, "/run/") == 0;
}

SystemManager::SystemManager(const std::string& applicationFolder, SystemManagerSeams systemSeams)
    : appHome(applicationFolder), seams(std::move(systemSeams)) {
    if (appHome.empty() || (appHome.back() != '/' && appHome.back() != '\\')) appHome += "/";
    appHome = cleanPath(appHome);

    const std::string locations = appHome + "data/data.ini";
    if (fexists(locations.c_str())) {
        const IniFile ini(locations);
        imagePath = cleanPath(ini.get("", "Backgrounds") + kUserDataFolder);
        terrainPath = cleanPath(ini.get("", "Terrain") + kUserDataFolder);
        dataPath = cleanPath(ini.get("", "Data") + kUserDataFolder);
        logPath = cleanPath(ini.get("", "Logs") + kUserDataFolder);
    }
}

std::string SystemManager::getAbsolutePath(const std::string& relativePath) const {
    if (!relativePath.empty() && relativePath[0] == '/') return relativePath;
    const std::pair<const char*, const std::string*> prefixes[] = {
        {"Images/", &imagePath}, {"Terrain/", &terrainPath}, {"ChartData/", &dataPath}, {"Logs/", &logPath}};
    for (const auto& prefix : prefixes) {
        if (relativePath.rfind(prefix.first, 0) == 0) return *prefix.second + relativePath;
    }
    return appHome + relativePath;
}

bool SystemManager::savePaths() {
    const std::string file = appHome + "data/data.ini";
    IniFile ini(file);
    const std::string suffix = kUserDataFolder;
    const std::pair<const std::string*, const char*> keys[] = {
        {&imagePath, "Backgrounds"}, {&terrainPath, "Terrain"}, {&dataPath, "Data"}, {&logPath, "Logs"}};
    for (const auto& key : keys) {
        const std::string& base = *key.first;
        if (base.size() >= suffix.size() && base.compare(base.size() - suffix.size(), suffix.size(), suffix) == 0)
            ini.set("", key.second, base.substr(0, base.size() - suffix.size()));
    }
    return ini.save(file);
}

bool SystemManager::spaceOf(const std::string& path, FileSystemSpace& space) const {
    if (seams.fileSystemSpace) return seams.fileSystemSpace(path, space);
    struct statvfs info;
    if (::statvfs(path.c_str(), &info) != 0) return false;
    space.freeBytes = static_cast<uint64_t>(info.f_bsize) * static_cast<uint64_t>(info.f_bfree);
    space.totalBytes = static_cast<uint64_t>(info.f_frsize) * static_cast<uint64_t>(info.f_blocks);
    return true;
}

std::optional<std::string> SystemManager::homeFolder() const {
    std::optional<std::string> home = seams.homeVariable ? seams.homeVariable() : environmentHome();
    if (home) return home;
    return seams.passwordHome ? seams.passwordHome() : passwordEntryHome();
}

std::list<MountPoint> SystemManager::getUsableMountPoints() const {
    std::list<MountPoint> list;
    std::ifstream in(seams.mountTablePath, std::ios::binary);
    if (!in) return list;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const MountTableEntry& entry : parseMountTable(text)) {
        if (isExcludedMount(entry)) continue;
        if (::access(entry.mountPoint.c_str(), R_OK | W_OK) != 0) continue;
        FileSystemSpace space;
        if (!spaceOf(entry.mountPoint, space)) continue;
        list.emplace_back(entry.mountPoint, entry.mountPoint, space.freeBytes, space.totalBytes);
    }
    sortByFreeSpace(list);
    return list;
}

std::list<MountPoint> SystemManager::getUsableDirs() const {
    std::list<MountPoint> list = getUsableMountPoints();
    FileSystemSpace space;
    if (const std::optional<std::string> home = homeFolder()) {
        if (spaceOf(*home, space)) list.emplace_back("User home: " + *home, *home, space.freeBytes, space.totalBytes);
    }
    std::string application = appHome;
    if (!application.empty() && application.back() == '/') application.pop_back();
    if (!application.empty() && spaceOf(application, space))
        list.emplace_back(application, application, space.freeBytes, space.totalBytes);
    sortByFreeSpace(list);
    return list;
}

void SystemManager::updateUsableDirs(std::list<MountPoint>& list, int& count, std::vector<std::wstring>& freeTexts,
                                     std::vector<std::string>& paths) {
    list = getUsableDirs();
    if (list.empty()) {
        count = 0;
        return;
    }
    count = static_cast<int>(list.size());
    freeTexts.assign(list.size(), std::wstring());
    paths.assign(list.size(), std::string());
    size_t i = 0;
    for (const MountPoint& entry : list) {
        paths[i] = entry.path;
        freeTexts[i] = convertUtf8ToWString(getHumanReadableSpace(static_cast<double>(entry.freeBytes), 1000)) +
                       L" free of " +
                       convertUtf8ToWString(getHumanReadableSpace(static_cast<double>(entry.totalBytes), 1000));
        ++i;
    }
    for (irr::gui::IGUIElement* chooser : {logBox, terrainBox, imageBox, chartBox}) setChooserItems(chooser, list);
    for (irr::gui::IGUIElement* text : {logFreeText, terrainFreeText, imageFreeText, chartFreeText})
        if (text) text->setText(freeTexts[0].c_str());
}

int SystemManager::getUsableDirCount() {
    if (linuxMountPointCount == -1) linuxMountPointCount = static_cast<int>(getUsableDirs().size());
    return linuxMountPointCount;
}

void SystemManager::setLocationChoosers(irr::gui::IGUIElement* imageChooser, irr::gui::IGUIElement* imageFree,
                                        irr::gui::IGUIElement* terrainChooser, irr::gui::IGUIElement* terrainFree,
                                        irr::gui::IGUIElement* chartChooser, irr::gui::IGUIElement* chartFree,
                                        irr::gui::IGUIElement* logChooser, irr::gui::IGUIElement* logFree) {
    imageBox = imageChooser;
    imageFreeText = imageFree;
    terrainBox = terrainChooser;
    terrainFreeText = terrainFree;
    chartBox = chartChooser;
    chartFreeText = chartFree;
    logBox = logChooser;
    logFreeText = logFree;
}

uint64_t SystemManager::getSystemMemory() const {
    struct sysinfo info;
    if (::sysinfo(&info) != 0) return 262144;
    return static_cast<uint64_t>(info.totalram) * static_cast<uint64_t>(info.mem_unit);
}

int SystemManager::getCPUCoreCount() const {
    return ::get_nprocs();
}

int64_t SystemManager::getFreeSpace(const char* path) const {
    FileSystemSpace space;
    if (!path || !spaceOf(path, space)) return -1;
    return static_cast<int64_t>(space.freeBytes);
}

bool SystemManager::mkdir(const std::string& path) const {
    return ::mkdir(path.c_str(), 0770) == 0;
}
