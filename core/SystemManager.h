#pragma once
// The program's view of the machine: the application folder, the four user-data locations and
// the small system queries (memory, processors, free space) the rest of the program asks for.
#include <cstdint>
#include <functional>
#include <list>
#include <optional>
#include <string>
#include <vector>

namespace irr {
namespace gui {
class IGUIElement;
}
}  // namespace irr

// One place where the user data folder may live.
class MountPoint {
public:
    MountPoint(std::string label, std::string path, uint64_t freeBytes, uint64_t totalBytes);
    void print() const;

    std::string label;  // UTF-8, shown in the location choosers
    std::string path;   // the folder, without a trailing "/"
    uint64_t freeBytes;
    uint64_t totalBytes;
};

// True when a has at least as many free bytes as b: the order of every candidate list.
bool mountpointGeq(const MountPoint& a, const MountPoint& b);

// The preferred I/O block size of the file system holding path; 4096 when it cannot be examined.
uint64_t getFileSystemBlockSize(const char* path);

// Free and total bytes of one file system.
struct FileSystemSpace {
    uint64_t freeBytes = 0;
    uint64_t totalBytes = 0;
};

// Where the location queries look; an empty function means the running system's own.
struct SystemManagerSeams {
    std::string mountTablePath = "/proc/mounts";
    // The HOME variable; nullopt when it is unset.
    std::function<std::optional<std::string>()> homeVariable;
    // The home folder of the running user's password entry; nullopt when there is none.
    std::function<std::optional<std::string>()> passwordHome;
    // statvfs of a folder: free = block size x free blocks, total = fragment size x blocks.
    std::function<bool(const std::string& path, FileSystemSpace& space)> fileSystemSpace;
};

// One line of the mount table: the mount point and the file-system type exactly as written
// (escape sequences are kept).
struct MountTableEntry {
    std::string mountPoint;
    std::string type;
};
std::vector<MountTableEntry> parseMountTable(const std::string& text);
// Kernel and memory-only file systems, and mounts below /proc, /sys, /dev and /run/, never hold
// user data.
bool isExcludedMount(const MountTableEntry& entry);

class SystemManager {
public:
    // Settles the application folder (a "/" is appended) and reads the four locations from
    // data/data.ini when it exists. Start-up (memory check, skin, first-start data, the location
    // dialog, deferred deletions, folder creation) will complete this constructor.
    explicit SystemManager(const std::string& applicationFolder, SystemManagerSeams seams = SystemManagerSeams());
    SystemManager(const SystemManager&) = delete;
    SystemManager& operator=(const SystemManager&) = delete;

    std::string getAppHome() const { return appHome; }
    std::string getImagePath() const { return imagePath; }
    std::string getTerrainPath() const { return terrainPath; }
    std::string getDataPath() const { return dataPath; }
    std::string getLogPath() const { return logPath; }
    // Nothing is written until savePaths.
    void setImagePath(const std::string& path) { imagePath = path; }
    void setTerrainPath(const std::string& path) { terrainPath = path; }
    void setDataPath(const std::string& path) { dataPath = path; }
    void setLogPath(const std::string& path) { logPath = path; }

    // "Images/", "Terrain/", "ChartData/" and "Logs/" paths resolve below their location's user
    // data folder, other relative paths below the application folder; absolute paths stay.
    std::string getAbsolutePath(const std::string& relativePath) const;

    // Writes the four locations to data/data.ini, keeping every other key; false when the file
    // could not be written (the previous file then stays as it was).
    bool savePaths();

    // Writable mounted file systems, most free space first.
    std::list<MountPoint> getUsableMountPoints() const;
    // The mount points plus the home folder and the application folder, most free space first.
    std::list<MountPoint> getUsableDirs() const;
    // Refills list, the free-space texts and folders of every candidate, and the four choosers
    // (first entry selected). An empty candidate list only sets count to 0.
    void updateUsableDirs(std::list<MountPoint>& list, int& count, std::vector<std::wstring>& freeTexts,
                          std::vector<std::string>& paths);
    // The number of candidates, counted on the first call only.
    int getUsableDirCount();

    // The location dialog hands over its choosers and the free-space texts beside them.
    void setLocationChoosers(irr::gui::IGUIElement* imageChooser, irr::gui::IGUIElement* imageFree,
                             irr::gui::IGUIElement* terrainChooser, irr::gui::IGUIElement* terrainFree,
                             irr::gui::IGUIElement* chartChooser, irr::gui::IGUIElement* chartFree,
                             irr::gui::IGUIElement* logChooser, irr::gui::IGUIElement* logFree);

    // Installed memory in bytes; 262144 when it cannot be queried.
    uint64_t getSystemMemory() const;
    int getCPUCoreCount() const;
    // Free bytes of the file system holding path; -1 on failure.
    int64_t getFreeSpace(const char* path) const;
    // Creates one folder (mode 0770); false when it existed or could not be made.
    bool mkdir(const std::string& path) const;

private:
    bool spaceOf(const std::string& path, FileSystemSpace& space) const;
    std::optional<std::string> homeFolder() const;

    irr::gui::IGUIElement* logBox = nullptr;
    irr::gui::IGUIElement* logFreeText = nullptr;
    irr::gui::IGUIElement* terrainBox = nullptr;
    irr::gui::IGUIElement* terrainFreeText = nullptr;
    irr::gui::IGUIElement* imageFreeText = nullptr;
    irr::gui::IGUIElement* imageBox = nullptr;
    irr::gui::IGUIElement* chartFreeText = nullptr;
    irr::gui::IGUIElement* chartBox = nullptr;

    std::string appHome;
    std::string imagePath;
    std::string terrainPath;
    std::string dataPath;
    std::string logPath;

    SystemManagerSeams seams;
    // The program has one SystemManager, so this is counted once per run.
    int linuxMountPointCount = -1;
};
