/*
 * Prepares the program's folders and settings files at start-up and afterwards turns relative file
 * names into full paths. Both constructors settle appHome and then run the same sequence: memory
 * check, skin, default files on the first start of a data version, reading the storage locations,
 * pending deletions, missing folders. Later steps build on earlier ones, so their order matters.
 * On a first start the user may pick the four storage places in a dialog; the choice travels
 * through data.ini, from which the base paths for images, terrain, charts and logs are then read.
 * The seams can replace the system queries, and without a Context they also supply the font
 * manager.
 */
#include "core/SystemManager.h"

#include <fcntl.h>
#include <irrlicht.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <utility>

#include "gui/CMBox.h"
#include "core/Context.h"
#include "core/EventReceiver.h"
#include "core/FileSearch.h"
#include "gui/FlexibleFont.h"
#include "gui/FlexibleFontManager.h"
#include "gui/GUI.h"
#include "gui/GUIUtils.h"
#include "common/FileReplace.h"
#include "common/IniFile.h"
#include "gui/ModalLoop.h"
#include "core/ProgramEntry.h"
#include "core/SettingsFileCheck.h"
#include "gui/Skin.h"
#include "core/StandardConfig.h"
#include "common/StringHelpers.h"
#include "common/timing.h"
#include "common/utf8.h"

namespace {

// Two spellings of one folder: savePaths cuts the one with the slash off the end of a base path,
// while the bare name is what gets created, appended to a location and compared with single path
// parts.
const char* const kUserDataFolder = ".Vantora/";
const char* const kUserDataFolderName = ".Vantora";
// The data version: the first start of each version writes the default files again.
constexpr int kDataMajor = 3;
// Both numbers go into the name of the flag file, so raising either one makes the next start a
// first start. The main configuration is then replaced by the defaults, while an existing
// aircrafts.ini or data.ini is kept.
constexpr int kDataMinor = 3;
// In bytes. A machine with exactly this much passes, and the refusal message shows it as 999MB
// because it divides by 1000000.
constexpr uint64_t kMinimumMemory = 999000000;
// What a failed memory query counts as: far too little, so such a machine is refused.
constexpr uint64_t kUnknownMemory = 262144;

// Writes the bytes to a temporary file beside path and renames it over path, so an interrupted
// start never leaves a half-written settings file. False on any failure; the old file then stays.
bool saveBytes(const std::string& path, const char* text, mode_t mode = 0666) {
    return files::replaceFileAtomically(path, text, mode);
}

// Shows the message until the user closes the window; the skin's default font becomes "Roboto"
// when it can be loaded.
void abortInitWithError(SystemManager* manager, irr::IrrlichtDevice* device, FlexibleFontManager* fonts,
                        const std::wstring& message) {
    // The console gets the message first, since without a device nothing else can show it.
    std::wcout << message << std::endl;
    if (!device) return;
    if (FlexibleFont* font = LoadFFont(manager, fonts, "Roboto")) device->getGUIEnvironment()->getSkin()->setFont(font);
    while (showState(device, message.c_str())) delay(100);
}

// Tests a single character, not a line: space and tab are what separates the fields of a mount
// table line.
bool isBlankLine(char c) {
    return c == ' ' || c == '\t';
}

// The slash added before comparing keeps similar names apart: with "/dev", both "/dev" and
// "/dev/shm" match, "/developer" does not.
bool isAtOrBelow(const std::string& path, const std::string& folder) {
    return path == folder || path.compare(0, folder.size() + 1, folder + "/") == 0;
}

// Most free bytes first; among equal free bytes the later entry of the list comes first (each
// sort turns the order of equal entries around), so the application folder and the home folder,
// appended last, lead the mount points of the same file system.
void sortByFreeSpace(std::list<MountPoint>& list) {
    // list::sort is stable, so for equal entries the reversal alone decides: "/", home and
    // application folder with the same free bytes come out as application folder, home, "/". The
    // comparison has to stay strict, because a sort may not be given one that is true for equal
    // entries.
    list.reverse();
    list.sort([](const MountPoint& a, const MountPoint& b) { return a.freeBytes > b.freeBytes; });
}

// A HOME that is set but empty comes back as an empty string, not as nullopt. homeFolder then does
// not ask the password entry, and chooseDefaultLocations tests for the empty string itself.
std::optional<std::string> environmentHome() {
    const char* home = std::getenv("HOME");
    if (!home) return std::nullopt;
    return std::string(home);
}

std::optional<std::string> passwordEntryHome() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf answers -1 when the system names no limit, so a size has to be picked here.
    if (size <= 0) size = 16384;
    std::string buffer(static_cast<size_t>(size), '\0');
    struct passwd entry;
    struct passwd* found = nullptr;
    // getpwuid_r also returns 0 when the user has no entry; only found tells the two cases apart.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir)
        return std::nullopt;
    // pw_dir points into buffer, which ends with this function, so the text is copied out.
    return std::string(found->pw_dir);
}

// Rows are added in list order, so a selected row number is also the index into the paths and free
// texts that updateUsableDirs fills. Null and elements of another type are passed over, which lets
// a dialog leave choosers out.
void setChooserItems(irr::gui::IGUIElement* element, const std::list<MountPoint>& list) {
    if (!element || element->getType() != irr::gui::EGUIET_COMBO_BOX) return;
    auto* chooser = static_cast<irr::gui::IGUIComboBox*>(element);
    chooser->clear();
    for (const MountPoint& entry : list) chooser->addItem(convertUtf8ToWString(entry.label).c_str());
    // Row 0 is the entry with the most free bytes, because the list arrives sorted.
    chooser->setSelected(0);
}

}  // namespace

const char* const standardCalibrationINI =
    "AccLenBias = 0.0\n"
    "GyroBias.X = 0.0\n"
    "GyroBias.Y = 0.0\n"
    "GyroBias.Z = 0.0\n"
    "rateCalibEpochTime = 0\n"
    "restCalibEpochTime = 0\n";

const char* const standardExtSensorConfigINI =
    "RS232BaudRate = 4800\n"
    "RS232Device = /dev/ttyUSB0\n"
    "btAddress = \n"
    "btDevice = \n"
    "mode = 0\n";

const char* const standardHotspotINI =
    "Key = your wlan code\n"
    "SSID = ssid of your hotspot\n";

// Unlike the texts above, this one is written only when data/aircrafts.ini does not exist, so
// aircraft the pilot entered survive a new data version. The count has to agree with the sections:
// 1 for the single section A0.
const char* const standardAircraftsINI =
    "aircraftCount = 1\n"
    "currentAircraft = 0\n"
    "\n"
    "[A0]\n"
    "ListCount = 0\n"
    "Name = Default\n"
    "Vbe = 55\n"
    "Vbg = 60\n"
    "Vfe = 100\n"
    "Vne = 200\n"
    "Vno = 120\n"
    "Vs = 55\n"
    "Vso = 45\n"
    "Vsse = -1\n"
    "inverseGlideRatio = 9.35\n"
    "icaoAddress = -1\n";

// Looks up fontName as a section of fonts.ini, whose File key names the font file and whose
// Regular key gives the default fatness. Null means that some step failed, from a missing manager
// to a font that did not load; the callers here then carry on with the font already in the skin.
FlexibleFont* LoadFFont(SystemManager* systemManager, FlexibleFontManager* fontManager, std::string fontName) {
    // Placeholder until the skin lands: the font list and the manager's cache, nothing more.
    if (!systemManager || !fontManager || !fontManager->getDevice()) return nullptr;
    IniFile fonts;
    readIniWithAssetSupport(fontManager->getDevice()->getFileSystem(),
                            systemManager->getAbsolutePath("media/sdff/fonts.ini"), fonts);
    const std::string& file = fonts.get(fontName, "File");
    // A name that fonts.ini does not list ends here, since it has no File value.
    if (file.empty()) return nullptr;
    FlexibleFont* font = fontManager->getFont(systemManager->getAbsolutePath("media/sdff/" + file).c_str());
    if (!font) return nullptr;
    font->setDefaultMaterialType(fontManager->getSDFFMaterialType());
    font->setDefaultFatness(convertStringTo<float>(fonts.get(fontName, "Regular")));
    return font;
}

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

// Takes the second and third field of each line: "/dev/sda1 / ext4 rw 0 0" gives mount point "/"
// and type "ext4". The rest of the line is ignored.
std::vector<MountTableEntry> parseMountTable(const std::string& text) {
    std::vector<MountTableEntry> entries;
    size_t lineStart = 0;
    while (lineStart < text.size()) {
        size_t lineEnd = text.find('\n', lineStart);
        // The last line may lack its line feed; it then ends with the text.
        if (lineEnd == std::string::npos) lineEnd = text.size();
        size_t p = lineStart;
        // Each call moves p on, so the order of the two calls below decides which field is which.
        // At the end of the line it returns an empty string.
        auto nextField = [&]() {
            while (p < lineEnd && isBlankLine(text[p])) ++p;
            const size_t start = p;
            while (p < lineEnd && !isBlankLine(text[p])) ++p;
            return text.substr(start, p - start);
        };
        // The device field ends at the first blank, even when the line starts with one.
        while (p < lineEnd && !isBlankLine(text[p])) ++p;
        MountTableEntry entry;
        entry.mountPoint = nextField();
        entry.type = nextField();
        // Drops blank lines and lines with a device alone. A line that ends after the mount point
        // is kept with an empty type.
        if (!entry.mountPoint.empty()) entries.push_back(std::move(entry));
        lineStart = lineEnd + 1;
    }
    return entries;
}

// Leaves out file systems that are no place for lasting data. The type test catches a tmpfs
// wherever it is mounted, as its content is gone after a restart; the folder tests catch other
// types mounted below the kernel's folders. "/run/user/1000" is excluded by its path, "/run" only
// if its type is.
bool isExcludedMount(const MountTableEntry& entry) {
    static const char* const kernelTypes[] = {"proc", "sysfs", "devtmpfs", "devpts", "tmpfs"};
    for (const char* type : kernelTypes)
        if (entry.type == type) return true;
    for (const char* folder : {"/proc", "/sys", "/dev"})
        if (isAtOrBelow(entry.mountPoint, folder)) return true;
    // Per-user runtime folders; a mount point named /run itself may stay.
    return entry.mountPoint.compare(0, 5, "/run/") == 0;
}

SystemManager::SystemManager(Context* owner, Drawer2D* drawer, const char* programPath, SystemManagerSeams systemSeams)
    : context(owner), device(owner ? owner->getIrrlichtDevice() : nullptr), seams(std::move(systemSeams)) {
    char buffer[2048];
    // When the working folder cannot be read appHome stays empty here and becomes "/" two lines
    // on.
    if (::getcwd(buffer, sizeof(buffer))) appHome = buffer;
    std::printf("cdir: %s\n", appHome.c_str());
    if (appHome.empty() || (appHome.back() != '/' && appHome.back() != '\\')) appHome += "/";
    // A given program path wins over the working folder, so the program finds its data wherever it
    // was started from.
    if (programPath) appHome = getAppHomePathFromArgV0(programPath);
    startUp(drawer);
}

// For a start without a Context: the folder is given, and button sizes and the font manager come
// from the device and the seams instead.
SystemManager::SystemManager(const std::string& applicationFolder, SystemManagerSeams systemSeams,
                             irr::IrrlichtDevice* irrDevice, Drawer2D* drawer)
    : appHome(applicationFolder), device(irrDevice), seams(std::move(systemSeams)) {
    if (appHome.empty() || (appHome.back() != '/' && appHome.back() != '\\')) appHome += "/";
    startUp(drawer);
}

// The dialog goes first, while the device and its GUI are still in use. The environment gets the
// parent skin back before ours is dropped, because our skin holds a callback into this object and
// must not be drawn with afterwards. Without a device, or after a failed memory check, there is no
// skin and nothing more to undo.
SystemManager::~SystemManager() {
    removeLocationDialog();
    if (!skin) return;
    irr::gui::IGUIEnvironment* environment = device ? device->getGUIEnvironment() : nullptr;
    if (environment) environment->setSkin(skin->getParentSkin());
    skin->drop();
}

void SystemManager::startUp(Drawer2D* drawer) {
    std::cout << "apphome: " << appHome << std::endl;
    appHome = cleanPath(appHome);

    // Reached with false only when the exitProgram seam returns instead of ending the process.
    // Nothing has been written by then, and skin and locations stay unset.
    if (!checkMemory()) return;

    if (device) {
        irr::gui::IGUIEnvironment* environment = device->getGUIEnvironment();
        irr::gui::IGUISkin* base = environment->createSkin(irr::gui::EGST_WINDOWS_CLASSIC);
        // The callback captures this, so the skin may resolve names only as long as this object
        // lives; the destructor takes it out of the environment for that reason.
        skin = new Skin(
            base, device, drawer, [this](const std::string& name) { return getAbsolutePath(name); }, Skin::MODERN_DARK);
        environment->setSkin(skin);
    }

    const std::string flag = appHome + firstStartFlagFile();
    std::printf("apphome: %s ss: %s\n", appHome.c_str(), flag.c_str());
    if (!fileExist(flag)) createFirstStartData(flag);
    // The second look at the flag finds a folder that cannot be written to. The start goes on
    // after the message all the same.
    if (!fileExist(flag) && device) showState(device, L"Unknown error: data could not be created.");

    // The locations are read before the deletion list: it may only delete inside them.
    readLocations();
    processDeletionList();
    // Each base path ends in a slash, which is cut off here. These folders must come before the
    // subfolders below, as mkdir makes one level only. It fails for a folder that exists, which is
    // the usual case and is ignored; several bases may well be the same folder.
    for (const std::string* base : {&imagePath, &terrainPath, &dataPath, &logPath})
        mkdir(base->substr(0, base->size() - 1));
    mkdir(imagePath + "Images");
    mkdir(terrainPath + "Terrain");
    mkdir(dataPath + "ChartData");
    mkdir(logPath + "Logs");
    for (std::string* path : {&imagePath, &terrainPath, &dataPath, &logPath}) *path = cleanPath(*path);
}

bool SystemManager::checkMemory() {
    if (!seams.checkMemory) return true;
    const uint64_t memory = getSystemMemory();
    std::cout << "actualRam: " << memory << " bytes" << std::endl;
    if (memory >= kMinimumMemory) return true;
    // Megabytes are counted as 1000000 bytes and rounded down, so a failed memory query (262144
    // bytes) is shown as 0MB.
    const std::wstring message = L"Error: Not enough memory (" + std::to_wstring(memory / 1000000) +
                                 L"MB RAM) installed.\nAt least " + std::to_wstring(kMinimumMemory / 1000000) +
                                 L"MB RAM are required to run \"Vantora\".";
    abortInitWithError(this, device, fontManager(), message);
    // The user closed the window on a machine that cannot run the program: a failed start.
    if (seams.exitProgram)
        seams.exitProgram(EXIT_FAILURE, message);
    else
        std::exit(EXIT_FAILURE);
    // Only an exitProgram seam that returns gets here; std::exit does not come back.
    return false;
}

// Relative to appHome; for version 3.3 it is "data/3.3_data_created".
std::string firstStartFlagFile() {
    return "data/" + std::to_string(kDataMajor) + "." + std::to_string(kDataMinor) + "_data_created";
}

void SystemManager::createFirstStartData(const std::string& flag) {
    std::printf("cpp: Create Data\n");
    // "data" stands before "data/Packages" because mkdir does not create parents. The files below
    // need "data" as well.
    for (const char* folder : {"data", "customElements", "Screenshots", "data/Packages"}) mkdir(appHome + folder);
    ::remove((appHome + "data/recent").c_str());

    bool written = saveBytes(appHome + "data/calibration.ini", standardCalibrationINI);
    // The call stands to the left of && on purpose: with written first, one failed file would keep
    // all later ones from being written.
    written = writeStandardConfig() && written;
    written = saveBytes(appHome + "data/extSensorConfig.ini", standardExtSensorConfigINI) && written;
    // Holds the hotspot's key.
    written = saveBytes(appHome + "data/hotspot.ini", standardHotspotINI, 0600) && written;
    if (!fileExist(appHome + "data/aircrafts.ini"))
        written = saveBytes(appHome + "data/aircrafts.ini", standardAircraftsINI) && written;
    // An existing data.ini skips both the dialog and the default, so the chosen locations survive
    // a new data version.
    if (!fileExist(appHome + "data/data.ini")) {
        // The dialog needs the screen; a start without a Context shows it only when asked to.
        const bool ask = device && (context || seams.locationDialogPass);
        // Without a choice the user data goes to the home folder; it can be moved later.
        std::vector<std::string> chosen;
        bool choice = false;
        if (ask) {
            // Built for this choice only: no hidden window stays in the GUI for the whole run.
            buildLocationDialog();
            choice = runLocationDialog(chosen);
            removeLocationDialog();
        }
        // chosen holds four entries here, in the order of the boxes in runLocationDialog: images,
        // terrain, charts, logs. writeLocations takes its arguments in that same order.
        if (choice)
            written = writeLocations(chosen[0], chosen[1], chosen[2], chosen[3]) && written;
        else
            written = chooseDefaultLocations() && written;
    }

    // The flag is written even after a failed default file: without it every later start would
    // count as a first start and overwrite the pilot's settings again.
    if (!written) std::printf("Could not write all first-start data below %s\n", appHome.c_str());
    // The file is empty, as only its existence counts. It is written last, so a start that was cut
    // off earlier does the first-start work again.
    if (!saveBytes(flag, "")) std::printf("Could not write %s\n", flag.c_str());
}

// Uses one place for all four kinds of data: the home folder, or the application folder when home
// is unknown or empty. Trailing slashes are cut and exactly one is put back, so "/home/pilot//"
// becomes "/home/pilot/" and "/" stays "/".
bool SystemManager::chooseDefaultLocations() {
    const std::optional<std::string> home = homeFolder();
    std::string location = home && !home->empty() ? *home : appHome;
    while (!location.empty() && location.back() == '/') location.pop_back();
    location += "/";
    return writeLocations(location, location, location, location);
}

// Stores the parent folders in data.ini and creates the user data folders below them. Each
// argument must end in a slash, because names are appended directly: "/home/pilot/" leads to
// "/home/pilot/.Vantora/Images". The result speaks of data.ini alone; folders that cannot be made,
// or exist already, are not reported.
bool SystemManager::writeLocations(const std::string& backgrounds, const std::string& terrain, const std::string& data,
                                   const std::string& logs) {
    IniFile ini;
    // The chart vendor in use: the program's own charts.
    ini.set("", "Vendor", "Vantora");
    ini.set("", "Backgrounds", backgrounds);
    ini.set("", "Terrain", terrain);
    ini.set("", "Data", data);
    ini.set("", "Logs", logs);
    const std::string file = appHome + "data/data.ini";
    std::printf("Data saved at: %s\n", file.c_str());
    const bool saved = ini.save(file);
    if (!saved) std::printf("Could not write %s\n", file.c_str());

    // Parents come before their subfolders. When all four places are equal the later calls for the
    // same folder fail without harm.
    mkdir(backgrounds + kUserDataFolderName);
    mkdir(terrain + kUserDataFolderName);
    mkdir(data + kUserDataFolderName);
    mkdir(backgrounds + kUserDataFolderName + "/Images");
    mkdir(terrain + kUserDataFolderName + "/Terrain");
    mkdir(data + kUserDataFolderName + "/ChartData");
    mkdir(logs + kUserDataFolderName);
    mkdir(logs + kUserDataFolderName + "/Logs");
    return saved;
}

// Without a Context the size follows the square root of the pixel count, so it is the same in
// portrait and landscape. 1920 x 1080 has a root of 1440, which gives a width of 182 and, in the
// next method, a height of 71. The device must not be null in that case.
int SystemManager::recommendedButtonWidth() const {
    if (context) return context->getRecommendedButtonWidth();
    const irr::core::dimension2d<irr::u32> screen = device->getVideoDriver()->getScreenSize();
    return static_cast<int>(std::lround(0.12649 * std::sqrt(static_cast<double>(screen.Width) * screen.Height)));
}

int SystemManager::recommendedButtonHeight() const {
    if (context) return context->getRecommendedButtonHeight();
    const irr::core::dimension2d<irr::u32> screen = device->getVideoDriver()->getScreenSize();
    return static_cast<int>(std::lround(0.049410625 * std::sqrt(static_cast<double>(screen.Width) * screen.Height)));
}

// Needs a device. When no window comes out of the definition, locationGUI stays null as well and
// runLocationDialog reports the dialog as incomplete. The element pointers are not checked here
// but before their use.
void SystemManager::buildLocationDialog() {
    irr::gui::IGUIEnvironment* environment = device->getGUIEnvironment();
    const irr::core::dimension2d<irr::u32> screen = device->getVideoDriver()->getScreenSize();
    IniFile definition;
    readIniWithAssetSupport(device->getFileSystem(), getAbsolutePath("media/GUI/location.gui"), definition);
    locationWindow =
        addWindowForRatio(environment, &definition,
                          irr::core::rect<int>(0, 0, static_cast<int>(screen.Width), static_cast<int>(screen.Height)),
                          false, nullptr, -1);
    if (!locationWindow) return;
    // Ours until the destructor, whatever happens to the element tree meanwhile.
    locationWindow->grab();
    const irr::core::rect<int> area = locationWindow->getRelativePosition();
    locationGUI =
        new GUI(environment, &definition, irr::core::rect<int>(10, 10, area.getWidth() - 20, area.getHeight() - 20),
                locationWindow, true);
    driveText = locationGUI->getElement("driveText");
    logBox = locationGUI->getElement("logBox");
    text = locationGUI->getElement("Text");
    logFreeText = locationGUI->getElement("logFreeText");
    okButton = locationGUI->getElement("okButton");
    terrainText = locationGUI->getElement("terrainText");
    terrainBox = locationGUI->getElement("terrainBox");
    terrainFreeText = locationGUI->getElement("terrainFreeText");
    imageText = locationGUI->getElement("imageText");
    imageFreeText = locationGUI->getElement("imageFreeText");
    imageBox = locationGUI->getElement("imageBox");
    chartText = locationGUI->getElement("chartText");
    chartFreeText = locationGUI->getElement("chartFreeText");
    chartBox = locationGUI->getElement("chartBox");
    // The engine's combo box has no item height of its own: its list rows follow the dialog's
    // font, which is scaled to the standard button (see runLocationDialog).
    locationWindow->setVisible(false);
}

// Runs after the choice and again in the destructor; everything is set to null, so a second call
// finds nothing to do.
void SystemManager::removeLocationDialog() {
    // The GUI object was built inside the window and is deleted before the window goes.
    delete locationGUI;
    locationGUI = nullptr;
    if (locationWindow) {
        // remove takes the window out of the element tree, and drop gives back the reference that
        // buildLocationDialog took with grab.
        locationWindow->remove();
        locationWindow->drop();
        locationWindow = nullptr;
    }
    // These point at children of the removed window and would dangle. updateUsableDirs uses the
    // same pointers later and passes over null. Elements set through setLocationChoosers are
    // forgotten here too.
    for (irr::gui::IGUIElement** element :
         {&driveText, &logBox, &text, &logFreeText, &okButton, &terrainText, &terrainBox, &terrainFreeText, &imageText,
          &imageFreeText, &imageBox, &chartText, &chartFreeText, &chartBox})
        *element = nullptr;
}

namespace {

// Checks the engine's type id before the cast, so an element of another kind under an expected
// name counts as missing.
irr::gui::IGUIComboBox* asComboBox(irr::gui::IGUIElement* element) {
    return element && element->getType() == irr::gui::EGUIET_COMBO_BOX ? static_cast<irr::gui::IGUIComboBox*>(element)
                                                                       : nullptr;
}

}  // namespace

// Shows the dialog built by buildLocationDialog and blocks until the user confirms or the loop
// ends otherwise. On true, chosen holds four folders, each with a slash at its end. On false the
// caller falls back to the default locations.
bool SystemManager::runLocationDialog(std::vector<std::string>& chosen) {
    // This order becomes the order of chosen, on which createFirstStartData relies when it passes
    // the entries on by index.
    irr::gui::IGUIComboBox* boxes[] = {asComboBox(imageBox), asComboBox(terrainBox), asComboBox(chartBox),
                                       asComboBox(logBox)};
    const bool complete = locationWindow && okButton && okButton->getType() == irr::gui::EGUIET_BUTTON && boxes[0] &&
                          boxes[1] && boxes[2] && boxes[3];
    if (!complete) {
        // A broken installation must not keep the pilot in a dialog that cannot be confirmed.
        std::printf("The location dialog media/GUI/location.gui is missing or incomplete\n");
        return false;
    }
    if (getUsableDirCount() <= 0) {
        std::printf("No location for the user data found\n");
        return false;
    }

    irr::gui::IGUIEnvironment* environment = device->getGUIEnvironment();
    if (skin) skin->setGUITransparency(255);
    // The device only gets the pointer. The receiver belongs to this method, which has to take it
    // out of the device before deleting it.
    EventReceiver* receiver = new EventReceiver(device, appHome + "Screenshots", 200);
    device->setEventReceiver(receiver);

    FlexibleFontManager* fonts = fontManager();
    FlexibleFont* font = fonts ? LoadFFont(this, fonts, "Roboto") : nullptr;
    if (font) {
        // The scale is worked out so that eight wide letters fit a standard button; the text and
        // list rows of the dialog grow with it.
        const irr::f32 scale = font->calculateOptimalScale(
            L"OOOOOOOO",
            irr::core::dimension2d<unsigned>(static_cast<unsigned>(recommendedButtonWidth()),
                                             static_cast<unsigned>(recommendedButtonHeight())),
            -1);
        font->setDefaultScale(irr::core::vector2d<irr::f32>(scale, scale));
        environment->getSkin()->setFont(font, irr::gui::EGDF_DEFAULT);
    }

    locationWindow->setVisible(true);
    environment->setFocus(locationWindow);
    // Set again in every pass, so the window cannot be dragged away from its place.
    const irr::core::rect<int> windowRect = locationWindow->getRelativePosition();
    // The callbacks below hold these variables by reference, so they must live until runModalLoop
    // returns.
    std::list<MountPoint> candidates;
    int shown = 0;
    // The count the lists were filled for: the lists may come out shorter than the count (a
    // medium removed meanwhile), which must not refill them, and the selections, every pass.
    int filledFor = 0;
    std::vector<std::wstring> freeTexts;
    std::vector<std::string> paths;
    bool confirmed = false;
    bool noneLeft = false;
    int pass = 0;
    // The program around the dialog is not built yet: no application work, and its own receiver.
    ModalLoopOptions loop;
    loop.clearColour = irr::video::SColor(0xFF000000);
    loop.keepRunning = [&] { return !confirmed && !noneLeft; };
    loop.passStart = [&] {
        const int count = getUsableDirCount();
        // The first pass always fills the lists: filledFor is 0, and a count of 0 has already
        // returned above. Afterwards they are left alone until the count changes.
        if (count != filledFor) {
            updateUsableDirs(candidates, shown, freeTexts, paths);
            filledFor = count;
        }
        // Every candidate vanished since they were counted: nothing left to choose from.
        noneLeft = paths.empty();
        if (noneLeft) return;
        locationWindow->setRelativePosition(windowRect);
        // Comes after the lists are filled, so a hook sees a dialog that is ready to use. Setting
        // this seam is also what makes a start without a Context ask at all.
        if (seams.locationDialogPass) seams.locationDialogPass(pass, *locationGUI);
        ++pass;
    };
    loop.stopAfterPassStart = true;
    loop.events = ModalEvents::AllQueued;
    // Copies the event out of the receiver's queue; false means that the queue is empty.
    loop.nextEvent = [receiver](irr::SEvent& event) {
        if (!receiver->isEventAvailable()) return false;
        event = receiver->popEvent();
        return true;
    };
    loop.onEvent = [&](const irr::SEvent& event) {
        if (event.EventType != irr::EET_GUI_EVENT) return;
        // The dialog's own elements see every GUI event first, also the ones handled below.
        locationGUI->Update(event.GUIEvent);
        const irr::gui::EGUI_EVENT_TYPE type = event.GUIEvent.EventType;
        irr::gui::IGUIElement* caller = event.GUIEvent.Caller;
        if (type == irr::gui::EGET_BUTTON_CLICKED && caller == okButton) {
            bool allChosen = true;
            for (irr::gui::IGUIComboBox* box : boxes) {
                const irr::s32 selected = box->getSelected();
                // Rejects -1 (nothing selected) and rows beyond paths, because the selected rows
                // index paths without a further test once the loop has ended. One bad box is
                // enough to refuse the click.
                allChosen = allChosen && selected >= 0 && static_cast<size_t>(selected) < paths.size();
            }
            if (allChosen)
                confirmed = true;
            else
                new CMBox(device, L"Please select a location.", 0.75f, 0.75f, L"OK", nullptr, -1, -1, true,
                          irr::gui::EGUIA_UPPERLEFT, irr::gui::EGUIA_UPPERLEFT);
        } else if (type == irr::gui::EGET_COMBO_BOX_CHANGED && caller &&
                   caller->getType() == irr::gui::EGUIET_COMBO_BOX) {
            const irr::s32 selected = static_cast<irr::gui::IGUIComboBox*>(caller)->getSelected();
            // freeTexts has one entry per row, so a row outside it has no text to show.
            if (selected < 0 || static_cast<size_t>(selected) >= freeTexts.size()) return;
            // Starts with the text of the chart box; the tests below replace it when one of the
            // other three choosers sent the event.
            irr::gui::IGUIElement* freeText = chartFreeText;
            if (caller == logBox)
                freeText = logFreeText;
            else if (caller == terrainBox)
                freeText = terrainFreeText;
            else if (caller == imageBox)
                freeText = imageFreeText;
            if (freeText) freeText->setText(freeTexts[static_cast<size_t>(selected)].c_str());
        }
    };
    loop.frameWork = ModalFrameWork::None;
    // Drawn unless minimised: a window on an X server without a window manager is never
    // active, and the pilot would face a black screen instead of the dialog.
    loop.skipDrawWhenMinimised = true;
    loop.drawAfterGUI = [receiver] { receiver->takePendingScreenshot(); };
    loop.passEnd = [] { delay(10); };
    runModalLoop(device, nullptr, loop);

    locationWindow->setVisible(false);
    // Must happen before the receiver is deleted, or the device would pass later events to freed
    // memory.
    device->setEventReceiver(nullptr);
    showState(device, L"Please wait...");
    delete receiver;

    chosen.clear();
    if (confirmed) {
        // writeLocations appends folder names directly and needs the slash: "/media/usb" becomes
        // "/media/usb/".
        for (irr::gui::IGUIComboBox* box : boxes)
            chosen.push_back(paths[static_cast<size_t>(box->getSelected())] + "/");
    }

    // The font was scaled for this dialog alone, so it leaves the manager and the skin again, and
    // the skin returns to the built-in font.
    if (font) {
        fonts->removeFont(font);
        environment->getSkin()->setFont(environment->getBuiltInFont(), irr::gui::EGDF_DEFAULT);
        font->drop();
    }
    if (!confirmed) std::printf("No location was chosen\n");
    return confirmed;
}

void SystemManager::readLocations() {
    // With the program around a damaged file is kept aside, what can be read of it taken over and
    // the pilot told; a tool without it only reads.
    IniFile ini;
    const std::string file = appHome + "data/data.ini";
    if (context != nullptr)
        context->readSettingsFile(file, ini, SettingsFileRules());
    else
        ini = IniFile(file);
    // Gives the user data folder for one key: "/home/pilot/" becomes "/home/pilot/.Vantora/", and
    // a missing key gives ".Vantora/" below appHome. The stored location has to end in a slash, as
    // writeLocations and savePaths write it.
    auto base = [&](const char* key) {
        std::string location = ini.get("", key);
        // A missing key or a relative location is taken below the application folder, never
        // below whatever folder the program happened to be started from.
        if (location.empty() || location[0] != '/') location = appHome + location;
        return location + kUserDataFolderName + "/";
    };
    imagePath = base("Backgrounds");
    terrainPath = base("Terrain");
    dataPath = base("Data");
    logPath = base("Logs");
}

// Accepts an absolute path without ".." that lies below a folder named .Vantora or below the
// application folder. Everything else in the deletion list is refused, whatever wrote it there.
bool SystemManager::isDeletable(const std::string& listed) const {
    if (listed.empty() || listed[0] != '/') return false;
    const std::string path = cleanPath(listed);
    for (const std::string& part : parseSeparatedString(path, '/', false))
        if (part == "..") return false;
    // Below any user-data folder, not only the ones data.ini names now: after data was moved to
    // another location, the files listed for deletion lie below the old one.
    const std::vector<std::string> parts = parseSeparatedString(path, '/', false);
    // The last part is not looked at, so "/home/pilot/.Vantora/Images/a.png" passes while
    // "/home/pilot/.Vantora" does not pass by this test.
    for (size_t i = 0; i + 1 < parts.size(); ++i)
        if (parts[i] == kUserDataFolderName) return true;
    std::string base = cleanPath(appHome);
    // An empty base would turn into "/" on the next line, and every absolute path would then count
    // as inside.
    if (base.empty()) return false;
    if (base.back() != '/') base += '/';
    // With its slash, "/opt/app/" does not match "/opt/application/x". The length test keeps the
    // application folder itself from being accepted.
    return path.size() > base.size() && path.compare(0, base.size(), base) == 0;
}

// Works through data/remList.txt, one path per line, and then removes the list itself. Results of
// the single removals are not looked at, so a file that could not be deleted is not tried again.
// No list is the normal case.
void SystemManager::processDeletionList() {
    const std::string listFile = appHome + "data/remList.txt";
    std::ifstream in(listFile, std::ios::binary);
    if (!in) return;
    // An empty path, as from a blank line, is passed over without a message.
    auto removeListed = [&](const std::string& path) {
        if (isDeletable(path))
            ::remove(path.c_str());
        else if (!path.empty())
            std::printf("Not deleting %s: outside the program's folders\n", path.c_str());
    };
    std::string path;
    char c;
    while (in.get(c)) {
        if (c == '\n') {
            removeListed(path);
            path.clear();
        } else {
            path += c;
        }
    }
    // Handles a last path without a line feed; when the list ends with one, path is empty here and
    // nothing happens.
    removeListed(path);
    in.close();
    ::remove(listFile.c_str());
}

// Replaces data/config.ini with the defaults. False means the save failed, and the file is then
// not noted as whole.
bool SystemManager::writeStandardConfig() {
    IniFile ini;
    ini.setFromString(standardConfigINI);
    // The version is set after the text is read, so the file carries the current data version
    // whatever numbers the text holds.
    ini.set("", "major", std::to_string(kDataMajor));
    ini.set("", "minor", std::to_string(kDataMinor));
    const std::string file = appHome + "data/config.ini";
    const bool saved = ini.save(file);
    if (!saved) {
        std::printf("Could not write %s\n", file.c_str());
        return false;
    }
    // Written whole by the program itself: the next save keeps it as the previous copy, and so on,
    // so a file cut later in the session (the first after a fresh install, or after the
    // configuration went missing) gets back what its saves had set up.
    files::noteWholeFile(file);
    return true;
}

// Nothing is stored or switched: a request for a fixed orientation only brings up the message, and
// the automatic one passes silently.
void SystemManager::setScreenModePreference(ScreenModePreference preference) {
    if (preference == SMP_AUTO || !device) return;
    new CMBox(device, L"Manual screen orientation changes are not supported on desktop operating systems.", 0.75f,
              0.75f, L"OK", nullptr, -1, -1, true, irr::gui::EGUIA_UPPERLEFT, irr::gui::EGUIA_UPPERLEFT);
}

// May return null in a start without a Context; LoadFFont accepts that and returns null in turn.
FlexibleFontManager* SystemManager::fontManager() const {
    return context ? context->fontManager : seams.fontManager;
}

// Absolute names come back unchanged. "Images/a.png" becomes "/home/pilot/.Vantora/Images/a.png"
// when the images lie there, and "Exports/" shares the log folder. Other names go below appHome,
// which is why media files can be found before the locations are read; names with one of the
// prefixes need readLocations first.
std::string SystemManager::getAbsolutePath(const std::string& relativePath) const {
    if (!relativePath.empty() && relativePath[0] == '/') return relativePath;
    const std::pair<const char*, const std::string*> prefixes[] = {
        {"Images/", &imagePath}, {"Terrain/", &terrainPath}, {"ChartData/", &dataPath}, {"Logs/", &logPath},
        {"Exports/", &logPath}};
    for (const auto& prefix : prefixes) {
        // True only when the name starts with the prefix. The slash is part of it, so a bare
        // "Images" is looked for below appHome.
        if (relativePath.rfind(prefix.first, 0) == 0) return *prefix.second + relativePath;
    }
    return appHome + relativePath;
}

// The reverse of readLocations: "/home/pilot/.Vantora/" is stored as "/home/pilot/".
bool SystemManager::savePaths() {
    const std::string file = appHome + "data/data.ini";
    // Read first, so that other keys such as Vendor are still there after saving.
    IniFile ini(file);
    const std::string suffix = kUserDataFolder;
    const std::pair<const std::string*, const char*> keys[] = {
        {&imagePath, "Backgrounds"}, {&terrainPath, "Terrain"}, {&dataPath, "Data"}, {&logPath, "Logs"}};
    for (const auto& key : keys) {
        const std::string& base = *key.first;
        // A base that does not end in the user data folder has no parent to store, so its key
        // keeps the old value.
        if (base.size() >= suffix.size() && base.compare(base.size() - suffix.size(), suffix.size(), suffix) == 0)
            ini.set("", key.second, base.substr(0, base.size() - suffix.size()));
    }
    return ini.save(file);
}

// A seam replaces the query completely. On false from statvfs, space is left as it was, so callers
// must look at the result first.
bool SystemManager::spaceOf(const std::string& path, FileSystemSpace& space) const {
    if (seams.fileSystemSpace) return seams.fileSystemSpace(path, space);
    struct statvfs info;
    if (::statvfs(path.c_str(), &info) != 0) return false;
    space.freeBytes = static_cast<uint64_t>(info.f_bsize) * static_cast<uint64_t>(info.f_bfree);
    space.totalBytes = static_cast<uint64_t>(info.f_frsize) * static_cast<uint64_t>(info.f_blocks);
    return true;
}

// HOME comes first, and the password entry is asked only when HOME is not set at all. Each of the
// two sources can be replaced by its own seam.
std::optional<std::string> SystemManager::homeFolder() const {
    std::optional<std::string> home = seams.homeVariable ? seams.homeVariable() : environmentHome();
    if (home) return home;
    return seams.passwordHome ? seams.passwordHome() : passwordEntryHome();
}

// Keeps a mount point only if it is not excluded, can be read and written by this user and tells
// its space. A mount table that cannot be opened gives an empty list, not an error.
std::list<MountPoint> SystemManager::getUsableMountPoints() const {
    std::list<MountPoint> list;
    std::ifstream in(seams.mountTablePath, std::ios::binary);
    if (!in) return list;
    // Reads to the end of the stream instead of asking for the file size, because files under
    // /proc report a size of 0.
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

// Adds the home folder and the application folder to the mount points, so there is usually a
// choice even without a mount table. A folder can appear twice, for instance a home folder that is
// a mount point of its own.
std::list<MountPoint> SystemManager::getUsableDirs() const {
    std::list<MountPoint> list = getUsableMountPoints();
    FileSystemSpace space;
    if (const std::optional<std::string> home = homeFolder()) {
        if (spaceOf(*home, space)) list.emplace_back("User home: " + *home, *home, space.freeBytes, space.totalBytes);
    }
    std::string application = appHome;
    // Paths in this list go without the closing slash, which the dialog adds again to the chosen
    // one. An appHome of "/" becomes empty here and is left out.
    if (!application.empty() && application.back() == '/') application.pop_back();
    if (!application.empty() && spaceOf(application, space))
        list.emplace_back(application, application, space.freeBytes, space.totalBytes);
    sortByFreeSpace(list);
    return list;
}

// Refills the choosers and the two vectors from a fresh search. When nothing is found only list
// and count change; texts, paths and choosers keep what they held.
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
    // One index i serves both vectors and the chooser rows, so all of them must follow the order
    // of list.
    for (const MountPoint& entry : list) {
        paths[i] = entry.path;
        freeTexts[i] = convertUtf8ToWString(getHumanReadableSpace(static_cast<double>(entry.freeBytes), 1000)) +
                       L" free of " +
                       convertUtf8ToWString(getHumanReadableSpace(static_cast<double>(entry.totalBytes), 1000));
        ++i;
    }
    for (irr::gui::IGUIElement* chooser : {logBox, terrainBox, imageBox, chartBox}) setChooserItems(chooser, list);
    // Filling a chooser selects row 0 without a change event, so the matching free text has to be
    // set here. Missing text elements are skipped.
    for (irr::gui::IGUIElement* freeText : {logFreeText, terrainFreeText, imageFreeText, chartFreeText})
        if (freeText) freeText->setText(freeTexts[0].c_str());
}

// Counts the home and application folders too, not only mount points. -1 stands for not counted
// yet; after the first call the number is kept, so a medium plugged in later does not change it.
int SystemManager::getUsableDirCount() {
    if (linuxMountPointCount == -1) linuxMountPointCount = static_cast<int>(getUsableDirs().size());
    return linuxMountPointCount;
}

// Points updateUsableDirs at the elements of another dialog. They are not grabbed, so they have to
// stay alive while they are set here; null takes an element out of use again.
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
    if (seams.installedMemory) return seams.installedMemory().value_or(kUnknownMemory);
    struct sysinfo info;
    if (::sysinfo(&info) != 0) return kUnknownMemory;
    // totalram counts units of mem_unit bytes: 2097152 units of 4096 bytes are 8589934592 bytes.
    // The casts come before the product, which would not fit in 32 bits.
    return static_cast<uint64_t>(info.totalram) * static_cast<uint64_t>(info.mem_unit);
}

int SystemManager::getCPUCoreCount() const {
    return ::get_nprocs();
}

// Signed, so that -1 can stand for a null path or a failed query and stay distinct from a full
// disk, which gives 0.
int64_t SystemManager::getFreeSpace(const char* path) const {
    FileSystemSpace space;
    if (!path || !spaceOf(path, space)) return -1;
    return static_cast<int64_t>(space.freeBytes);
}

// Makes a single level and returns false for a folder that already exists, too, so false alone
// does not mean that the folder is missing. The mode, further narrowed by the umask, gives other
// users no access.
bool SystemManager::mkdir(const std::string& path) const {
    return ::mkdir(path.c_str(), 0770) == 0;
}
