#include "core/Context.h"

#include <irrlicht.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <locale>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>

#include "common/IniFile.h"
#include "common/IniIterator.h"
#include "common/IrrCompat.h"
#include "common/LanguageManager.h"
#include "common/MemoryWatcher.h"
#include "common/mathUtils.h"
#include "common/RPCValues.h"
#include "common/timing.h"
#include "common/utf8.h"
#include "core/BlockingProcedureCaller.h"
#include "core/EventReceiver.h"
#include "core/FileSearch.h"
#include "core/ICalibrationGauges.h"
#include "core/IExternalDevices.h"
#include "core/ITrackExport.h"
#include "core/IChartElementLookup.h"
#include "core/IRPC.h"
#include "core/Logger.h"
#include "core/SettingsFileCheck.h"
#include "core/StandardConfig.h"
#include "core/SystemManager.h"
#include "gui/CMBox.h"
#include "gui/Drawer2D.h"
#include "gui/GUIUtils.h"
#include "gui/KeyboardLayouts.h"
#include "gui/Skin.h"

extern char** environ;

LanguageManager* lmgr = nullptr;

namespace {

// Children of startProgramDetached that have not been reaped yet.
std::mutex startedProgramsMutex;
std::vector<pid_t> startedPrograms;

// The leading decimal digits of a settings value; anything else reads as 0.
unsigned readUnsigned(const std::string& text) {
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        value = value * 10u + static_cast<unsigned>(c - '0');
    }
    return value;
}

// Frames (and modal-loop passes) are at least this far apart.
constexpr int framePeriodMs = 36;
// A new screen size must stay unchanged for longer than this before the layout is rebuilt.
constexpr double screenSettleSecs = 1.0;

constexpr unsigned usageReportCallId = 9;
constexpr unsigned feedbackCallId = 10;

const char* const installationFile = "data/installation.ini";
const char* const installationKey = "installationId";

bool isHexId(const std::string& id) {
    if (id.size() != 32) return false;
    return std::all_of(id.begin(), id.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

}  // namespace

int startProgramDetached(const std::vector<std::string>& argv) {
    if (argv.empty()) return -1;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
    if (rc == 0) {
        std::lock_guard<std::mutex> lock(startedProgramsMutex);
        startedPrograms.push_back(pid);
    }
    return rc;
}

void reapStartedPrograms() {
    std::lock_guard<std::mutex> lock(startedProgramsMutex);
    startedPrograms.erase(std::remove_if(startedPrograms.begin(), startedPrograms.end(),
                                         [](pid_t pid) {
                                             int status = 0;
                                             const pid_t r = waitpid(pid, &status, WNOHANG);
                                             return r != 0;  // ended (or not our child any more)
                                         }),
                          startedPrograms.end());
}

bool isOpenableWebAddress(const std::string& url) {
    std::string scheme;
    size_t i = 0;
    while (i < url.size() && url[i] != ':')
        scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(url[i++])));
    if (scheme != "http" && scheme != "https") return false;
    if (url.compare(i, 3, "://") != 0) return false;
    const size_t hostStart = i + 3;
    if (hostStart >= url.size() || url[hostStart] == '/') return false;
    for (char c : url) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7F) return false;
    }
    return true;
}

Context::Context(irr::IrrlichtDevice* device) : device(device) {
    Drawer2D::initStaticVars();
    const irr::core::dimension2du startSize = device->getVideoDriver()->getScreenSize();
    observedScreenSize.set(static_cast<int32_t>(startSize.Width), static_cast<int32_t>(startSize.Height));
    calculateScreenDependentParams();
    style2D = static_cast<ChartStyle::Style2D>(0);
    lastFrameTime = static_cast<uint32_t>(getMilliSecs());
}

// The managers are deleted by the assembly that made them.
Context::~Context() {
    for (CMBox* box : earlyNotices) box->drop();
    releaseStartupNotices();
}

bool Context::offersSensorChooser(bool autoSelectPrevious, const std::string& sensorCount) {
    if (!autoSelectPrevious) return true;
    return !sensorCount.empty() && sensorCount.find_first_not_of("0123456789") == std::string::npos &&
           readUnsigned(sensorCount) == 1;
}

bool Context::isOutdatedConfiguration(const IniFile& config) {
    const unsigned major = readUnsigned(config.get("", "major"));
    const unsigned minor = readUnsigned(config.get("", "minor"));
    return major < 3 || (major == 3 && minor < 3);
}

std::string Context::configurationDamage(const IniFile& config) {
    // Every configuration this program writes names its version: without one the file is not
    // a configuration that could be older, only one that lost its head.
    if (!config.isAvailable("", "major")) return "it names no version";
    // Counted sections, numbered from first: the file ends before the last of them when it was
    // cut short. The walk stops at the first missing one, so a huge count costs nothing.
    const struct {
        const char* countKey;
        char prefix;
        long first;
    } counted[] = {{"PanelCount", 'P', 0}, {"SensorCount", 'S', 1}};
    for (const auto& c : counted) {
        const long count = readInteger(config.get("", c.countKey), 0, LONG_MAX);
        for (long n = c.first; n < count; ++n) {
            const std::string section = c.prefix + std::to_string(n);
            if (!config.isSectionAvailable(section))
                return std::string(c.countKey) + " is " + std::to_string(count) + ", but the section " + section +
                       " is missing";
        }
    }
    return "";
}

void Context::chooseSalvagedLayout(SettingsMerge& merge) {
    // The layout is PanelCount and the panel sections it names: taken only whole, from one
    // file. Whole panels of one save mixed with the standard ones, or renumbered around a gap,
    // give pages that are neither the pilot's nor the standard ones.
    const auto wholeLayout = [](const IniFile& file, long& count) {
        if (!file.isAvailable("", "PanelCount")) return false;
        count = readInteger(file.get("", "PanelCount"), 0, LONG_MAX);
        for (long n = 0; n < count; ++n)
            if (!file.isSectionAvailable("P" + std::to_string(n))) return false;
        return true;
    };
    std::vector<std::string> panels;
    {
        std::unique_ptr<IniIterator> it(merge.settings.createNewIterator());
        for (; it->isSectionAvail(); it->gotoNextSection())
            if (countedSectionNumber(it->getCurrentSection(), 'P') >= 0) panels.push_back(it->getCurrentSection());
    }
    for (const std::string& name : panels) {
        merge.settings.removeSection(name);
        merge.sources.erase(name);
    }
    long count = 0;
    for (const auto from : {SettingsMerge::Source::DamagedFile, SettingsMerge::Source::PreviousCopy}) {
        const IniFile& file = from == SettingsMerge::Source::DamagedFile ? merge.damaged : merge.previous;
        if (!wholeLayout(file, count)) continue;
        for (long n = 0; n < count; ++n) merge.take("P" + std::to_string(n), from);
        merge.settings.set("", "PanelCount", file.get("", "PanelCount"));
        return;
    }
    // Neither file has a whole one: the standard layout gives the pilot pages to start from.
    IniFile standard;
    standard.setFromString(standardConfigINI);
    count = readInteger(standard.get("", "PanelCount"), 0, LONG_MAX);
    for (long n = 0; n < count; ++n) {
        const std::string name = "P" + std::to_string(n);
        merge.setDefault(name, standard.getSection(name));
    }
    merge.settings.set("", "PanelCount", standard.get("", "PanelCount"));
}

int Context::repairSalvagedConfiguration(IniFile& config) {
    if (!config.isAvailable("", "major") || isOutdatedConfiguration(config)) return -1;
    int left = 0;
    std::vector<std::string> names;
    {
        std::unique_ptr<IniIterator> it(config.createNewIterator());
        for (; it->isSectionAvail(); it->gotoNextSection()) names.push_back(it->getCurrentSection());
    }

    // Sensors and forwarders are told by their numbers (the defaults D<type> name a sensor by
    // it): they stay up to the first one missing.
    const auto keepUpToFirstGap = [&](char prefix, long first, const char* countKey) {
        long count = readInteger(config.get("", countKey), 0, LONG_MAX);
        long n = first;
        while (n < count && config.isSectionAvailable(prefix + std::to_string(n))) ++n;
        if (n < count) {
            count = n;
            config.set("", countKey, std::to_string(count));
        }
        for (const std::string& name : names) {
            const long number = countedSectionNumber(name, prefix);
            if (number >= std::max(count, first) && config.isSectionAvailable(name)) {
                config.removeSection(name);
                ++left;
            }
        }
        return count;
    };
    const long sensorCount = keepUpToFirstGap('S', 1, "SensorCount");
    std::vector<std::string> defaults;
    for (const auto& pair : config.getSection(""))
        if (countedSectionNumber(pair.first, 'D') >= 0) defaults.push_back(pair.first);
    for (const std::string& key : defaults) {
        const long sensor = readInteger(config.get("", key), LONG_MIN, LONG_MAX);
        if (sensor >= std::max(sensorCount, 1L)) config.set("", key, "0");
    }
    keepUpToFirstGap('F', 0, "ForwarderCount");
    return left;
}

SettingsFileRules Context::configurationRules() {
    SettingsFileRules rules;
    rules.contentDamage = configurationDamage;
    rules.chooseWholeParts = chooseSalvagedLayout;
    rules.repair = repairSalvagedConfiguration;
    return rules;
}

IniFile* Context::openStartupConfiguration(std::string& versionMessage) {
    const std::string path = getPath("data/config.ini");
    IniFile* config = new IniFile();
    const SettingsRecovery seen = recoverSettingsFile(path, *config, configurationRules(), std::time(nullptr));
    if (seen.state == SettingsInspection::State::Sound) {
        // Configurations older than 3.3 are replaced by the standard one.
        if (!isOutdatedConfiguration(*config)) return config;
        if (systemManager) systemManager->writeStandardConfig();
        *config = IniFile(path);
        versionMessage = "Vantora has been updated to version " + std::to_string(3) + "." + std::to_string(3) + ".";
        return config;
    }
    const bool damaged = seen.state == SettingsInspection::State::Damaged;
    if (damaged) showNotice(damagedSettingsNotice(path, seen));
    // What was taken over is in use (and written in the damaged file's place).
    if (damaged && seen.sectionsTaken > 0) return config;

    // A damaged file that could not be moved aside is not written over.
    const bool replace = !damaged || !seen.keptAs.empty();
    if (replace && systemManager && systemManager->writeStandardConfig()) {
        *config = IniFile(path);
    } else {
        // Nothing could be written: this run works on the defaults in memory.
        *config = IniFile();
        config->setFromString(standardConfigINI);
    }
    if (!damaged)
        showNotice(L"There were no settings in " + convertUtf8ToWString(path) + L".\nThe default settings are in use.");
    return config;
}

SettingsRecovery Context::readSettingsFile(const std::string& path, IniFile& ini, const SettingsFileRules& rules) {
    const SettingsRecovery recovery = recoverSettingsFile(path, ini, rules, std::time(nullptr));
    if (recovery.state == SettingsInspection::State::Damaged) showNotice(damagedSettingsNotice(path, recovery));
    return recovery;
}

CMBox* Context::presentNotice(const std::wstring& text) {
    logLine(convertWStringToUtf8String(text) + "\n");
    return device ? new CMBox(device, text, 0.75f, 0.75f, L"OK", nullptr) : nullptr;
}

void Context::showNotice(const std::wstring& text) {
    if (startingUp) {
        heldNotices.push_back(text);
        return;
    }
    presentNotice(text);
}

int Context::runModalFrameWork() {
    // A start-up screen that waits for the pilot would otherwise keep the held notices back until
    // it is answered (a damaged configuration behind the sensor chooser): they go over it now,
    // once the log is there to take them.
    if (startingUp && appLogger != nullptr && !heldNotices.empty()) {
        std::vector<std::wstring> notices;
        notices.swap(heldNotices);
        for (const std::wstring& text : notices) {
            CMBox* box = presentNotice(text);
            if (box == nullptr) continue;
            box->grab();
            earlyNotices.push_back(box);
        }
    }
    return yieldAndUpdate();
}

void Context::finishStartup() {
    startingUp = false;
    // A box shown over a start-up screen and not answered yet comes back over what start-up built
    // since.
    for (CMBox* box : earlyNotices) {
        if (box->getParent() != nullptr) bringToFrontRecursive(box);
        startupNotices.push_back(box);
    }
    earlyNotices.clear();
    std::vector<std::wstring> notices;
    notices.swap(heldNotices);
    for (const std::wstring& text : notices) {
        CMBox* box = presentNotice(text);
        if (box == nullptr) continue;
        box->grab();
        startupNotices.push_back(box);
    }
}

void Context::raiseStartupNotices() {
    // In the order they were shown, so they lie over each other as before; the top one takes
    // the keyboard (a box answered meanwhile has left the root).
    CMBox* top = nullptr;
    for (CMBox* box : startupNotices) {
        if (box->getParent() == nullptr || !box->isVisible()) continue;
        bringToFrontRecursive(box);
        top = box;
    }
    if (top != nullptr) top->takeFocus();
}

void Context::releaseStartupNotices() {
    for (CMBox* box : startupNotices) box->drop();
    startupNotices.clear();
}

IMultiEventReceiver* Context::getEventReceiver() {
    return eventReceiver;
}

std::string Context::getPath(const std::string& relative) {
    return systemManager ? systemManager->getAbsolutePath(relative) : relative;
}

void Context::calculateScreenDependentParams() {
    const irr::core::dimension2du size = device->getVideoDriver()->getScreenSize();
    screenSize.set(size.Width, size.Height);
    screenPixelCount = static_cast<int>(size.Width * size.Height);
    const double d = std::sqrt(static_cast<double>(size.Width) * static_cast<double>(size.Height));
    recommendedButtonWidth = static_cast<int>(std::lround(0.12649 * d));
    recommendedButtonHeight = static_cast<int>(std::lround(0.049410625 * d));
    recommendedDialogWidth = static_cast<int>(std::lround(0.37947 * d));
    portrait = size.Height > size.Width;
    // The number keypad fills more of a narrow portrait screen.
    if (keyBoardDefs.size() > 1) keyBoardDefs[1].sideMargin = portrait ? 1.0 : 2.0;
}

int Context::yieldAndUpdate() {
    // The windows and boxes a loop of start-up opened (the login window) must not hide what
    // start-up has to say.
    raiseStartupNotices();
    updateBackgroundWork();
    reapStartedPrograms();
    // The engine sends no low-memory warning: the system's own figure makes one.
    if (eventReceiver != nullptr && systemMemoryWatcher().poll()) {
        logLine("low memory: " + std::to_string(systemMemoryWatcher().availableKiB() / 1024) + " of " +
                std::to_string(systemMemoryWatcher().totalKiB() / 1024) + " MiB available; caches are cleared\n");
        eventReceiver->OnEvent(irrcompat::memoryWarningEvent());
    }

    // Pacing: the time since the last call counts towards the frame period.
    const uint32_t elapsed = TimeDiff(static_cast<uint32_t>(getMilliSecs()), lastFrameTime);
    if (elapsed < static_cast<uint32_t>(framePeriodMs)) delay(static_cast<unsigned>(framePeriodMs) - elapsed);
    lastFrameTime = static_cast<uint32_t>(getMilliSecs());

    // Screen changes wait until the size has settled and nobody holds the lock.
    irr::video::IVideoDriver* driver = device->getVideoDriver();
    const irr::core::dimension2du size = driver->getScreenSize();
    if (static_cast<int32_t>(size.Width) != observedScreenSize.Width ||
        static_cast<int32_t>(size.Height) != observedScreenSize.Height) {
        logLine("screen change detected");
        observedScreenSize.set(static_cast<int32_t>(size.Width), static_cast<int32_t>(size.Height));
        screenChangeTime = getSecs();
        screenChangePending = true;
    } else if (!screenChangePending) {
        return 0;
    }
    if (resizeLockCount != 0) return 2;
    if (!(getSecs() - screenChangeTime > screenSettleSecs)) return 2;

    // Rebuild everything that depends on the screen size. The flag is cleared first so a
    // modal loop inside a handler sees no pending change.
    screenChangePending = false;
    calculateScreenDependentParams();
    logLine("processing screen change");
    showState(device, L"Please wait...");
    if (skin) skin->OnScreenChanged();
    // A callback may remove itself or others while it runs (a dialog closing takes its own
    // callback with it): walk the ids known now, skip those removed meanwhile, and call a copy so
    // removing the running one does not destroy it mid-call.
    std::vector<int> ids;
    for (const auto& entry : resizeCallbacks) ids.push_back(entry.first);
    for (int id : ids) {
        const auto found = resizeCallbacks.find(id);
        if (found == resizeCallbacks.end()) continue;
        const std::function<void()> callback = found->second;
        callback();
    }
    IniFile* ini = new IniFile(getPath("data/config.ini"));
    onScreenChanged(ini);
    delete ini;
    return 1;
}

int Context::addResizeCallback(const std::function<void()>& callback) {
    int id;
    if (!freeResizeCallbackIds.empty()) {
        id = freeResizeCallbackIds.front();
        freeResizeCallbackIds.pop_front();
    } else {
        id = nextResizeCallbackId++;
    }
    resizeCallbacks[id] = callback;
    return id;
}

void Context::removeResizeCallback(int id) {
    if (resizeCallbacks.erase(id) > 0) freeResizeCallbackIds.push_back(id);
}

void Context::readServerAddresses(const IniFile& ini) {
    serverRpcAddress = ini.get("", "serverRpcAddress");
    appStorePageAddress = ini.get("", "appStorePageAddress");
    webMapAddress = ini.get("", "webMapAddress");
}

void Context::loadSettingFromIni(IniFile* ini) {
    preLandingReminder = convertUtf8ToWString(ini->get("", "preLandingReminder"));
    // The server channel is made once at start; the page addresses follow the settings.
    appStorePageAddress = ini->get("", "appStorePageAddress");
    webMapAddress = ini->get("", "webMapAddress");
}

void Context::setStyle2D(ChartStyle::Style2D style) {
    style2D = style;
    onChartStyleChanged();
}

void Context::gotoURL(const std::string& url) {
    // Only web pages: the opener would otherwise hand files or other schemes to whatever program
    // is registered for them.
    if (!isOpenableWebAddress(url)) {
        std::printf("not opened: only http and https addresses are opened\n");
        return;
    }
    const int result = programStarter ? programStarter({"xdg-open", url}) : -1;
    std::printf("system result: %i\n", result);
}

std::string Context::makeLocationAddress(ChartPosition position) const {
    if (webMapAddress.empty()) return std::string();
    std::ostringstream s;
    s.imbue(std::locale::classic());
    s << webMapAddress << "/maps/place/" << position.latitude << "," << position.longitude << "/@" << position.latitude
      << "," << position.longitude << ",14z";
    return s.str();
}

void Context::gotoLocationApp(ChartPosition position) {
    const std::string address = makeLocationAddress(position);
    if (address.empty()) {
        std::printf("web map not configured (setting webMapAddress)\n");
        return;
    }
    static_cast<ICommonAppContext*>(this)->gotoURL(address);
}

void Context::drawCentredMessage(const std::wstring& text) {
    irr::video::IVideoDriver* driver = device->getVideoDriver();
    driver->beginScene(true, true, irr::video::SColor(0xFF000000));
    irr::gui::IGUIFont* font = device->getGUIEnvironment()->getSkin()->getFont();
    if (font) font->draw(text.c_str(), driver->getViewPort(), irr::video::SColor(0xFFFFFFFF), true, true);
    driver->endScene();
}

void Context::assertExistance(std::string path) {
    if (fileExist(path)) return;
    if (logger) {
        logger->log("File does not exist: ", 3, 0);
        logger->log(path, 3, 0);
        logger->log("\n", 3, 0);
    }
    const std::wstring text = L"File does not exist: " + convertUtf8ToWString(path);
    yieldAndUpdate();
    // The program cannot go on; the message stays, and the window keeps answering, until the
    // user closes it.
    while (device->run()) {
        drawCentredMessage(text);
        delay(100);
    }
    std::exit(1);
}

std::string Context::getInstallationId() {
    const std::string path = getPath(installationFile);
    IniFile ini;
    const SettingsInspection seen = inspectSettingsFile(path, ini);
    std::string id = ini.get("", installationKey);
    if (isHexId(id)) return id;
    // A damaged file is kept before a new identifier is written over it; when it cannot be
    // moved, the new identifier serves this run only.
    bool save = true;
    if (seen.state == SettingsInspection::State::Damaged) {
        const std::string keptAs = keepDamagedFileAside(path, std::time(nullptr));
        showNotice(damagedSettingsNotice(path, seen.damage, keptAs));
        save = !keptAs.empty();
    }
    // Random, not derived from the hardware: it only tells installations apart.
    std::random_device random;
    std::ostringstream s;
    for (int i = 0; i < 4; ++i) {
        char part[9];
        std::snprintf(part, sizeof(part), "%08x", static_cast<unsigned>(random()));
        s << part;
    }
    id = s.str();
    ini.set("", installationKey, id);
    if (save && !ini.save(path)) logLine("could not save the installation id\n");
    return id;
}

void Context::sendUsageReport() {
    // A privacy choice: nothing about this installation leaves it unless the pilot allows it.
    if (!rpc || serverRpcAddress.empty() || !sendUsageStatistics) return;
    ObjectValue* report = new ObjectValue();
    report->fields["deviceID"] = new StringValue(getInstallationId());
    report->fields["os"] = new StringValue("Linux");
    report->fields["memory"] = new LongValue(static_cast<long>(systemManager->getSystemMemory()));
    report->fields["cpuCount"] = new LongValue(systemManager->getCPUCoreCount());
    auto* adapter = new ProcedureCallAdapter([](IRPCValue* reply, unsigned) { delete reply; });
    if (!rpc->callRemoteProcedure("sendClientStats", {report}, adapter, usageReportCallId, true)) {
        // A refused call takes nothing: the report is ours again and the adapter, which only
        // ends itself through an answer, is answered here.
        delete report;
        adapter->OnProcedureError(-1, "not sent", nullptr, usageReportCallId);
    }
}

void Context::openRatingPage() {
    if (appStorePageAddress.empty()) {
        std::printf("app store page not configured (setting appStorePageAddress)\n");
        return;
    }
    gotoURL(appStorePageAddress);
}

bool Context::sendFeedback(const std::string& text) {
    if (!rpc || !blockingCaller || serverRpcAddress.empty()) return false;
    const std::string account = accountName();
    rpc->callRemoteProcedure("sendFeedback", {new StringValue("Account: " + account + " Feedback: " + text)},
                             blockingCaller, feedbackCallId, true);
    return blockingCaller->blockForResult(
        feedbackCallId,
        [](IRPCValue* reply, unsigned) {
            delete reply;
            return true;
        },
        [](int, const std::string&, IRPCValue* data, unsigned) {
            delete data;
            return false;
        });
}
