#include "online/UpdateManager.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>

#include "common/FileReplace.h"
#include "common/IniFile.h"
#include "common/RPCValues.h"
#include "common/SimpleSockets.h"
#include "common/StringHelpers.h"
#include "core/Context.h"
#include "core/Logger.h"
#include "core/StandardDialogs.h"
#include "core/SystemManager.h"
#include "gui/CMBox.h"
#include "gui/GUI.h"
#include "gui/SpinningGUIImage.h"
#include "map2d/tiles/OSMTileUpdateUI.h"

UpdateManager::Seams& UpdateManager::testSeams() {
    static Seams seams;
    return seams;
}

std::string UpdateManager::setting(const char* key) const {
    if (context == nullptr) return std::string();
    const IniFile config(context->getPath("data/config.ini"));
    return config.get("", key);
}

bool UpdateManager::isServerConfigured() const { return context != nullptr && !context->serverRpcAddress.empty(); }

std::wstring UpdateManager::notConfiguredText(const char* key) {
    std::wstring name;
    for (const char* p = key; *p; ++p) name += static_cast<wchar_t>(*p);
    return L"The package server is not configured: set \"" + name + L"\" in data/config.ini.";
}

packages::FolderResolver UpdateManager::resolver() const {
    Context* ctx = context;
    return [ctx](const std::string& relative) { return ctx->getPath(relative); };
}

UpdateManager::UpdateManager(Context* ctx)
    : context(ctx),
      account(ctx->getPath("data/data.ini"), createSecretServiceStore(),
              [ctx](const std::wstring& text) { ctx->showNotice(text); }) {
    tileUpdateUI = std::make_unique<OSMTileUpdateUI>(context);
    account.load();
    // A run that ended while it moved a package into place left a journal: the package is
    // completed before anything reads its folders. Then the deferred chart renames, and what
    // downloads cut short left behind goes.
    resumeInstallations(installSetup());
    renameOnStart();
    removeOrphanedDownloads(installSetup());
    shared.upPause = true;
    shared.isTerrainUpgrading = false;
    shared.mustExit = false;
    shared.currentPkgProgress = 0.0;
    shared.downloadState = UpgradeShared::Idle;
    readPackageLists();

    const Seams& seams = testSeams();
    DownloadSetup setup;
    setup.policy.caBundleFile = setting("caBundleFile");
    if (seams.adjustPolicy) seams.adjustPolicy(setup.policy);
    setup.poll = seams.poll;
    installFilesPerPass = seams.installFilesPerPass > 0 ? seams.installFilesPerPass : 1;
    setup.resolve = resolver();
    SystemManager* sysmgr = context->systemManager;
    if (seams.freeSpace) {
        setup.freeSpace = seams.freeSpace;
    } else {
        setup.freeSpace = [sysmgr](const std::string& folder) {
            return sysmgr != nullptr ? sysmgr->getFreeSpace(folder.c_str()) : int64_t(-1);
        };
    }
    setup.makeFolder = [](const std::string& folder) { ::mkdir(folder.c_str(), 0770); };
    // The mirror choice only spreads the load; it is seeded once per run.
    setup.seed = static_cast<unsigned>(std::time(nullptr));
    downloader = std::make_unique<PackageDownloader>(shared, setup);

    downloadIndicationY = static_cast<int32_t>(context->screenSize.Height);

    // LAN web-cache announcements count only from the hosts the pilot listed; without any the
    // port is not even opened.
    webCacheHosts = setting("webCacheHosts");
    if (!webCacheHosts.empty()) {
        const std::string portText = setting("webCachePort");
        const int port = portText.empty() ? 31096 : std::atoi(portText.c_str());
        webCacheSocket = std::make_unique<IPv4UDPSocket>();
        if (port <= 0 || port > 65535 || !webCacheSocket->bind(port, false)) {
            logLine("The web-cache port " + portText + " could not be bound: no web-cache announcements\n");
            webCacheSocket.reset();
        }
    }

    // Tile lists installed in an earlier run may still wait for their tiles.
    tileUpdateUI->dirtyCheckEtc(true);
    if (isServerConfigured()) sendRequest("getUpgradeInfo", {createRPCValue(std::string("Linux"))}, 11);
}

UpdateManager::~UpdateManager() {
    // The thread ends first: nothing it shares may go before.
    downloader.reset();
    // Packages half moved into place are finished: their files have all arrived, and a descriptor
    // left without "Downloaded" would fetch them all again.
    stepInstalls(std::numeric_limits<size_t>::max(), false);
    Logger::logStringConsole("weiter\n");
    destroyWindows();
    shared.toUpgrade.clear();
    shared.finishedPackages.clear();
}

bool UpdateManager::saveSubId(const std::string& subId, const std::string& password) {
    const bool saved = account.saveSubId(subId, password);
    catalogueRefreshRequested = true;
    subscriptionDataPending = true;
    return saved;
}

void UpdateManager::setPassword(const std::string& password, bool store) { account.setPassword(password, store); }

void UpdateManager::readPackageLists() {
    const std::string folder = context->getPath("data/Packages/");
    installedPackages.clear();
    // Installed descriptors (and those an older version left pending in place), then the pending
    // ones; a name is one package either way.
    std::set<std::string> names, pendingNames;
    for (const bool pending : {false, true}) {
        std::error_code ec;
        for (std::filesystem::directory_iterator it(pending ? folder + "pending/" : folder, ec), end; !ec && it != end;
             it.increment(ec)) {
            if (!it->is_regular_file(ec) || it->path().extension() != ".ini") continue;
            names.insert(it->path().filename().string());
            if (pending) pendingNames.insert(it->path().filename().string());
        }
    }
    // A package the pilot removed keeps its descriptor until the next start deletes it with its
    // files: it is neither installed nor to be fetched any more (a later re-read, at the end of a
    // download cycle, listed it again and offered its update).
    std::set<std::string> removed;
    {
        std::string list;
        if (files::readWholeFile(context->getPath("data/remList.txt"), list)) {
            std::istringstream lines(list);
            for (std::string line; std::getline(lines, line);) removed.insert(line);
        }
    }
    for (const std::string& file : names) {
        const std::string path = folder + file;
        const std::string name = stripExt(file);
        if (removed.count(path) != 0 || removed.count(packages::pendingDescriptorPath(path)) != 0) continue;
        auto d = std::make_unique<IniFile>(path);
        const std::string& downloaded = d->get("", "Downloaded");
        const int installed = isAnInteger(downloaded) ? std::atoi(downloaded.c_str()) : 0;
        if (installed != 0) {
            SubscriptionDataElement e;
            e.name = name;
            e.version = static_cast<int32_t>(std::strtoul(d->get("", "Version").c_str(), nullptr, 10));
            installedPackages.push_back(e);
        }
        // A pending descriptor (an update, or a first download) is queued in its place; the
        // installed one stays until the update is in place.
        if (pendingNames.count(file) != 0) {
            d = std::make_unique<IniFile>(packages::pendingDescriptorPath(path));
        } else if (installed != 0) {
            continue;
        }
        const std::string refused = packages::checkDescriptor(*d, name);
        if (!refused.empty()) {
            logLine("Package descriptor " + path + " not queued: " + refused + "\n");
            continue;
        }
        shared.toUpgrade.push_back(QueuedPackage{path, std::move(d)});
    }
    std::sort(installedPackages.begin(), installedPackages.end(), isSubscriptionDataElementLess);
}

bool UpdateManager::markForDelete(const std::string& packageName) {
    bool written = true;
    if (packages::isSingleName(packageName)) {
        const std::string descriptorPath = context->getPath("data/Packages/") + packageName + ".ini";
        const IniFile d(descriptorPath);
        const packages::RemovalPlan plan = packages::planRemoval(resolver(), descriptorPath, d, packageName);
        const std::string list = context->getPath("data/remList.txt");
        std::vector<std::string> lines = plan.lines;
        // An update still waiting goes with the package: it must not bring the package back.
        const std::string pending = packages::pendingDescriptorPath(descriptorPath);
        struct stat st;
        if (::lstat(pending.c_str(), &st) == 0) lines.push_back(pending);
        for (const std::string& line : lines) written = appendToRemovalList(list, line) && written;
        if (written && !plan.flagFile.empty() && !packages::writeFlagFile(plan.flagFile))
            logLine("ERROR: could not write " + plan.flagFile + "\n");
        if (!written) logLine("ERROR: could not write " + list + "\n");
    } else {
        written = false;
    }
    const auto at = std::find_if(installedPackages.begin(), installedPackages.end(),
                                 [&](const SubscriptionDataElement& e) { return e.name == packageName; });
    if (at != installedPackages.end()) installedPackages.erase(at);
    return written;
}

void UpdateManager::renameOnStart() {
    const std::string listPath = context->getPath("data/datRenames");
    std::string text;
    if (!files::readWholeFile(listPath, text) || text.empty()) return;
    packages::RenameOps ops;
    ops.exists = [](const std::string& p) {
        struct stat st;
        return ::stat(p.c_str(), &st) == 0;
    };
    ops.rename = [](const std::string& from, const std::string& to) { return std::rename(from.c_str(), to.c_str()) == 0; };
    ops.log = [](const std::string& line) { logLine(line); };
    const std::string rest = packages::runDatRenames(text, ops);
    if (rest.empty()) {
        logLine("Rename successful\n");
        std::remove(listPath.c_str());
    } else {
        logLine("Rename unsuccessful\n");
        if (!files::replaceFileAtomically(listPath, rest)) logLine("ERROR: could not write " + listPath + "\n");
    }
}

void UpdateManager::checkInstalled() {
    if (!installedPackages.empty()) return;
    if (!isServerConfigured()) {
        logLine("No package installed and no package server configured (serverRpcAddress)\n");
        return;
    }
    startGUI();
}

bool appendToRemovalList(const std::string& listPath, const std::string& path) {
    if (path.empty() || path.find('\n') != std::string::npos) return false;
    std::ofstream list(listPath, std::ios::binary | std::ios::app);
    if (!list) return false;
    list << path << '\n';
    list.flush();
    return static_cast<bool>(list);
}

void UpdateManager::setPackageChecked(const std::string& name, bool checked) {
    for (size_t k = 0; k < catalogue.available.size(); ++k) {
        if (catalogue.available[k].name != name) continue;
        const int32_t row = catalogue.availableListRows[k];
        catalogue.rows[static_cast<size_t>(row)].checked = checked;
    }
}

void UpdateManager::requestCatalogue() {
    if (!isServerConfigured()) {
        openBox(notConfiguredText("serverRpcAddress"), 0.75f, 0.5f, L"OK", nullptr, true);
        return;
    }
    catalogueRefreshRequested = true;
    subscriptionDataPending = true;
}

void UpdateManager::requestDownload() {
    if (!isServerConfigured()) {
        openBox(notConfiguredText("serverRpcAddress"), 0.75f, 0.5f, L"OK", nullptr, true);
        return;
    }
    downloadRequested = true;
}
