#pragma once
// The program's view of the machine: the start-up that must happen before anything reads a
// setting (application folder, memory check, application skin, first-start data, deferred
// deletions), the application folder, the four user-data locations and the small system queries
// (memory, processors, free space) the rest of the program asks for.
#include <cstdint>
#include <functional>
#include <list>
#include <optional>
#include <string>
#include <vector>

namespace irr {
class IrrlichtDevice;
namespace gui {
class IGUIElement;
}
}  // namespace irr
class Context;
class Drawer2D;
class FlexibleFont;
class FlexibleFontManager;
class GUI;
class IGUIDefinition;
class Skin;
class SystemManager;

// Default settings files written on the first start of a data version; NUL-terminated, every line
// ends with a line feed, written byte for byte.
extern const char* const standardCalibrationINI;
extern const char* const standardExtSensorConfigINI;
extern const char* const standardHotspotINI;
extern const char* const standardAircraftsINI;

// Loads a distance-field font by its name in "media/sdff/fonts.ini"; null when the list, the
// entry or the font file is missing. The font stays in the manager's cache.
FlexibleFont* LoadFFont(SystemManager* systemManager, FlexibleFontManager* fontManager, std::string fontName);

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

// The file below the application folder whose presence says that this data version's first-start
// files were written ("data/<major>.<minor>_data_created").
std::string firstStartFlagFile();

// The preferred I/O block size of the file system holding path; 4096 when it cannot be examined.
uint64_t getFileSystemBlockSize(const char* path);

// Free and total bytes of one file system.
struct FileSystemSpace {
    uint64_t freeBytes = 0;
    uint64_t totalBytes = 0;
};

// Where start-up and the location queries look; an empty function means the running system's own.
struct SystemManagerSeams {
    std::string mountTablePath = "/proc/mounts";
    // The HOME variable; nullopt when it is unset. The first start puts the user data there.
    std::function<std::optional<std::string>()> homeVariable;
    // The home folder of the running user's password entry; nullopt when there is none.
    std::function<std::optional<std::string>()> passwordHome;
    // statvfs of a folder: free = block size x free blocks, total = fragment size x blocks.
    std::function<bool(const std::string& path, FileSystemSpace& space)> fileSystemSpace;

    // Start-up:
    // Installed memory in bytes; nullopt when the query fails. Empty: sysinfo.
    std::function<std::optional<uint64_t>()> installedMemory;
    // False: no memory check at all (tools that only write a folder's files; the program checks
    // the machine it runs on when it starts).
    bool checkMemory = true;
    // Ends the program after a refused start, with the reason that was on screen. Empty: exit
    // with the status. When it returns, the constructor returns at once.
    std::function<void(int status, const std::wstring& reason)> exitProgram;

    // Start-up without a Context (tests, tools):
    // The first start shows the location dialog only when this is set (otherwise the user data
    // goes to the home folder at once); it runs at the start of every pass of the dialog's loop,
    // before the pass takes its events, with the dialog's screen.
    std::function<void(int pass, IGUIDefinition& dialog)> locationDialogPass;
    // The fonts of the location dialog and of the memory message; none: the skin's font.
    FlexibleFontManager* fontManager = nullptr;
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
    enum ScreenModePreference { SMP_AUTO = 0, SMP_LANDSCAPE = 1, SMP_PORTRAIT = 2, SMP_DYNAMIC = 3 };

    // The whole start-up: the application folder from the working directory and the program path
    // (null: the working directory), the memory check (too little memory shows a message until
    // the window is closed and ends the program), the application skin, the first-start data with
    // the location dialog, the deferred deletions and the user-data folders. drawer is handed to
    // the skin.
    SystemManager(Context* context, Drawer2D* drawer, const char* programPath,
                  SystemManagerSeams seams = SystemManagerSeams());
    // The same start-up without a Context, in the given application folder (a "/" is appended).
    // A null device means no skin and nothing on screen; the location dialog appears only with a
    // device and seams.locationDialogPass.
    SystemManager(const std::string& applicationFolder, SystemManagerSeams seams, irr::IrrlichtDevice* device = nullptr,
                  Drawer2D* drawer = nullptr);
    // Removes the location dialog, gives the GUI environment its engine skin back and deletes the
    // application skin.
    ~SystemManager();
    SystemManager(const SystemManager&) = delete;
    SystemManager& operator=(const SystemManager&) = delete;

    // The application skin, installed in the GUI environment; null without a device.
    Skin* getSkin() const { return skin; }
    // The desktop cannot turn its screen: anything but automatic shows a notice.
    void setScreenModePreference(ScreenModePreference preference);
    // Replaces data/config.ini with the standard configuration (version 3.3); false when it could
    // not be written (the old file then stays).
    bool writeStandardConfig();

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
    // data folder ("Exports/", the exported tracks, beside "Logs/"), other relative paths below
    // the application folder; absolute paths stay.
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

    // Replaces the four choosers and the free-space texts beside them that updateUsableDirs fills
    // (at start-up those of the location dialog).
    void setLocationChoosers(irr::gui::IGUIElement* imageChooser, irr::gui::IGUIElement* imageFree,
                             irr::gui::IGUIElement* terrainChooser, irr::gui::IGUIElement* terrainFree,
                             irr::gui::IGUIElement* chartChooser, irr::gui::IGUIElement* chartFree,
                             irr::gui::IGUIElement* logChooser, irr::gui::IGUIElement* logFree);

    // Whether a line of data/remList.txt may be deleted: the list is outside input, so only an
    // absolute path without ".." below the application folder or one of the four user-data
    // folders.
    bool isDeletable(const std::string& listedPath) const;

    // Installed memory in bytes; 262144 when it cannot be queried.
    uint64_t getSystemMemory() const;
    int getCPUCoreCount() const;
    // Free bytes of the file system holding path; -1 on failure.
    int64_t getFreeSpace(const char* path) const;
    // Creates one folder (mode 0770); false when it existed or could not be made.
    bool mkdir(const std::string& path) const;

private:
    void startUp(Drawer2D* drawer);
    // Builds the location dialog from media/GUI/location.gui, hidden; removes it again.
    void buildLocationDialog();
    void removeLocationDialog();
    // Lets the user choose the four locations: chosen gets the folders for backgrounds, terrain,
    // chart data and logs, each ending with "/". False when nothing was chosen (no candidate, an
    // incomplete screen definition, or the window closed first).
    bool runLocationDialog(std::vector<std::string>& chosen);
    // Writes data/data.ini with the four locations (each ending with "/") and creates the
    // user-data folders there; false when data.ini could not be written.
    bool writeLocations(const std::string& backgrounds, const std::string& terrain, const std::string& data,
                        const std::string& logs);
    int recommendedButtonWidth() const;
    int recommendedButtonHeight() const;
    // False when the start was refused (the exit seam returned).
    bool checkMemory();
    void createFirstStartData(const std::string& flagFile);
    // Every location in the home folder (the application folder when there is none).
    bool chooseDefaultLocations();
    void readLocations();
    void processDeletionList();
    FlexibleFontManager* fontManager() const;
    bool spaceOf(const std::string& path, FileSystemSpace& space) const;
    std::optional<std::string> homeFolder() const;

    GUI* locationGUI = nullptr;
    irr::gui::IGUIElement* locationWindow = nullptr;
    irr::gui::IGUIElement* driveText = nullptr;
    irr::gui::IGUIElement* logBox = nullptr;
    irr::gui::IGUIElement* text = nullptr;
    irr::gui::IGUIElement* logFreeText = nullptr;
    irr::gui::IGUIElement* terrainText = nullptr;
    irr::gui::IGUIElement* terrainBox = nullptr;
    irr::gui::IGUIElement* terrainFreeText = nullptr;
    irr::gui::IGUIElement* imageText = nullptr;
    irr::gui::IGUIElement* imageFreeText = nullptr;
    irr::gui::IGUIElement* imageBox = nullptr;
    irr::gui::IGUIElement* chartText = nullptr;
    irr::gui::IGUIElement* chartFreeText = nullptr;
    irr::gui::IGUIElement* chartBox = nullptr;
    irr::gui::IGUIElement* okButton = nullptr;

    std::string appHome;
    std::string imagePath;
    std::string terrainPath;
    std::string dataPath;
    std::string logPath;
    Skin* skin = nullptr;
    Context* context = nullptr;
    irr::IrrlichtDevice* device = nullptr;

    SystemManagerSeams seams;
    // The program has one SystemManager, so this is counted once per run.
    int linuxMountPointCount = -1;
};
