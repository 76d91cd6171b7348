// The frame cycle of the package manager: web-cache announcements, the two metadata requests,
// the hand-over of what the download thread finished and its installation, the boxes the cycle
// opens and the progress toast.
#include <irrlicht.h>

#include <cmath>
#include <cstring>

#include "common/utf8.h"
#include "chart/ExtendedChart.h"
#include "common/IniFile.h"
#include "common/RPCValues.h"
#include "common/SimpleSockets.h"
#include "common/StringHelpers.h"
#include "common/TextHelpers.h"
#include "common/timing.h"
#include "core/Context.h"
#include "core/EventReceiver.h"
#include "core/ITerrainSource.h"
#include "core/Logger.h"
#include "gui/CMBox.h"
#include "gui/GUI.h"
#include "gui/GUIUtils.h"
#include "gui/InputSystem.h"
#include "gui/WordWrap.h"
#include "map2d/tiles/OSMTileUpdateUI.h"
#include "online/PackageInstaller.h"
#include "online/UpdateManager.h"
#include "panels/IMainMenu.h"
#include "panels/PanelManager.h"
#include "procedures/ProcedureManager.h"

namespace {

// The owner key of the mirror-override toast: an address no other message uses.
char mirrorToastOwner;


}  // namespace

std::wstring downloadToastText(const std::string& packageName, double progress, double bytesPerSecond, size_t queued,
                               bool terrainPaused) {
    std::wstring text = L"Downloading package " + convertUtf8ToWString(packageName) + L": " +
                        roundToString<wchar_t>(progress * 100.0, 2) + L"% done (" +
                        getHumanReadableSpace<wchar_t>(std::round(bytesPerSecond), 1000) + L"/s); " +
                        std::to_wstring(queued - 1) +
                        L" packages remaining...\nFor best speed you should not exit Vantora or turn off your display "
                        L"until all updates are downloaded.";
    if (terrainPaused)
        text += L"\nYou are currently upgrading terrain data.\nTerrain generation is paused until the terrain upgrade "
                L"is complete...";
    return text;
}

CMBox* UpdateManager::openBox(const std::wstring& text, float width, float height, const wchar_t* yes,
                              const wchar_t* no, bool modal, int yesStyle, int noStyle) {
    if (context == nullptr || context->device == nullptr) return nullptr;
    return new CMBox(context->device, text, width, height, yes, no, yesStyle, noStyle, modal);
}

bool UpdateManager::sendRequest(const std::string& method, std::vector<IRPCValue*> params, unsigned callId) {
    if (context == nullptr || context->rpc == nullptr || !isServerConfigured()) {
        for (IRPCValue* p : params) delete p;
        return false;
    }
    return context->rpc->callRemoteProcedure(method, params, this, callId, true);
}

void UpdateManager::continueUpgrades(bool ask) {
    size_t n = 0;
    {
        std::lock_guard<std::mutex> lock(shared.mutexUpgrade);
        n = shared.toUpgrade.size();
    }
    if (updateState != 0 || n == 0) return;
    if (ask && context->device != nullptr) {
        if (context->panelManager) context->panelManager->hideAllPanelGUI();
        CMBox* box = openBox(L"There are " + std::to_wstring(n) + L" Updates available for download.\nDo you wish to update now?",
                             0.75f, 0.5f, L"Yes", L"No", true);
        // Only the box is drawn: a toast of the map's last frame must not take the taps meant
        // for its buttons.
        if (context->eventReceiver != nullptr) context->eventReceiver->setMessageOverlayVisible(false);
        bool answered = false;
        bool yes = true;
        // The box's callbacks point into this frame; our own reference keeps the box valid until
        // they are taken back, also when a screen change clears the GUI under it.
        if (box != nullptr) box->grab();
        struct Release {
            CMBox* box;
            ~Release() {
                if (box != nullptr) box->drop();
            }
        } release{box};
        if (box != nullptr) {
            box->setPositiveCallback([&] { answered = true; });
            box->setNegativeCallback([&] {
                answered = true;
                yes = false;
            });
        } else {
            answered = true;
        }
        while (!answered && context->device->run()) {
            // The GUI environment had every input event from the device already; handing it a
            // queued one again made each tap land twice.
            while (context->eventReceiver != nullptr && context->eventReceiver->isEventAvailable()) {
                const irr::SEvent event = context->eventReceiver->popEvent();
                if (event.EventType != irr::EET_GUI_EVENT) continue;
                for (GUI* g : {updateGUI.get(), moveGUI.get()})
                    if (g != nullptr) g->Update(event.GUIEvent);
            }
            if (answered) break;
            if (context->yieldAndUpdate() != 0) {
                // The screen changed: the question ends unanswered (the downloads stay queued).
                // A tap on a box still shown must not reach this finished frame.
                if (box != nullptr) {
                    box->setPositiveCallback({});
                    box->setNegativeCallback({});
                    box->remove();
                }
                return;
            }
            irr::video::IVideoDriver* driver = context->device->getVideoDriver();
            driver->beginScene(true, true, irr::video::SColor(0xFF808080));
            context->device->getGUIEnvironment()->drawAll();
            if (context->eventReceiver != nullptr) context->eventReceiver->takePendingScreenshot();
            driver->endScene();
        }
        if (!yes) return;
    }
    updateState = 3;
    std::lock_guard<std::mutex> lock(shared.mutexUpgrade);
    shared.upPause = false;
    shared.downloadState = UpgradeShared::Idle;
}

void UpdateManager::receiveWebCacheAnnouncements() {
    if (!webCacheSocket) return;
    const size_t tokenLength = std::strlen(packages::kWebCacheToken);
    char buffer[64];
    const int got = webCacheSocket->recv(buffer, static_cast<int>(2 * tokenLength), false);
    if (got <= 0) return;
    if (!packages::isWebCacheAnnouncement(buffer, static_cast<size_t>(got))) return;
    const std::string sender = webCacheSocket->getLastDatagramAddress().getAddressAsString();
    if (!packages::isListedWebCacheHost(webCacheHosts, sender)) {
        logLine("Web-cache announcement from an unlisted host ignored: " + sender + "\n");
        return;
    }
    {
        std::lock_guard<std::mutex> lock(shared.mutexUpgrade);
        if (shared.mirrorOverride == sender) return;
        shared.mirrorOverride = sender;
    }
    if (context->panelManager != nullptr)
        context->panelManager->setMessage(&mirrorToastOwner, L"Mirror Override: " + convertUtf8ToWString(sender), IScreenServices::GREY,
                                          60000);
}

void UpdateManager::Update() {
    receiveWebCacheAnnouncements();
    if (updateState == 0) {
        if (catalogueRefreshRequested) {
            catalogueRefreshRequested = false;
            std::printf("Update...\n");
            if (context->device != nullptr) showState(context->device, L"Please wait...");
            if (sendRequest("getSubscriptionData", {createRPCValue(getSubId())}, 2)) updateState = 1;
            return;
        }
        if (downloadRequested) {
            downloadRequested = false;
            std::vector<std::string> names;
            for (size_t k = 0; k < catalogue.available.size(); ++k) {
                const size_t row = static_cast<size_t>(catalogue.availableListRows[k]);
                if (row < catalogue.rows.size() && catalogue.rows[row].checked) names.push_back(catalogue.available[k].name);
            }
            if (names.empty()) {
                openBox(L"No downloadable packages selected.", 0.75f, 0.75f, L"OK", nullptr, true);
                return;
            }
            if (sendRequest("getInfoFiles", {createRPCValue(getSubId()), ArrayValue::create(names)}, 3)) updateState = 2;
            return;
        }
        return;
    }
    if (updateState == 3) watchDownloads();
}

InstallSetup UpdateManager::installSetup() const {
    InstallSetup setup;
    setup.resolve = resolver();
    setup.datRenamesPath = context->getPath("data/datRenames");
    setup.log = [](const std::string& text) { logLine(text); };
    setup.packagesFolder = context->getPath("data/Packages/");
    return setup;
}

bool UpdateManager::stepInstalls(size_t budget, bool showRefusals) {
    if (installing.empty()) return true;
    const InstallSetup setup = installSetup();
    while (!installing.empty()) {
        PackageInstall& install = installing.front();
        const InstallProgress progress = continueInstall(install, setup, budget);
        if (progress == InstallProgress::Moving) return false;
        const std::wstring name = convertUtf8ToWString(stripExt(stripDir(install.package.path)));
        if (progress == InstallProgress::Refused && showRefusals) {
            openBox(L"The package " + name + L" was refused: its description is not valid.", 0.75f, 0.5f, L"OK",
                    nullptr, false);
        } else if (progress == InstallProgress::Failed && showRefusals) {
            openBox(L"ERROR: The package " + name + L" could not be installed.\nProbably no permission or no space left.",
                    0.75f, 0.5f, L"OK", nullptr, false);
        }
        installing.pop_front();
    }
    return true;
}

void UpdateManager::watchDownloads() {
    // Packages still being moved into place come first: the cycle's state is looked at only once
    // they are all installed, so a failure later in the cycle cannot cut one short.
    if (!stepInstalls(installFilesPerPass, true)) return;

    // The hand-over lists are taken out under the lock; installing, boxes and the terrain pause
    // happen outside it, so the thread's transfers never stall behind them.
    int32_t state;
    std::wstring message;
    std::list<FinishedPackage> finished;
    bool terrainUpgrading;
    bool queueEmpty;
    {
        std::lock_guard<std::mutex> lock(shared.mutexUpgrade);
        state = shared.downloadState;
        if (state != UpgradeShared::LocalWriteFailed && state != UpgradeShared::DownloadFailed &&
            !shared.errorMessages.empty()) {
            message = shared.errorMessages.front();
            shared.errorMessages.pop_front();
        }
        finished.swap(shared.finishedPackages);
        terrainUpgrading = shared.isTerrainUpgrading;
        queueEmpty = shared.toUpgrade.empty();
    }
    const bool failed = state == UpgradeShared::LocalWriteFailed || state == UpgradeShared::DownloadFailed;
    if (state == UpgradeShared::LocalWriteFailed) {
        openBox(L"ERROR: Error while writing file.\nProbably no permission or no space left.", 0.75f, 0.75f, L"OK",
                nullptr, false);
    } else if (state == UpgradeShared::DownloadFailed) {
        openBox(L"ERROR: Error while downloading file.\nProbably no (reliable) internet connection or firewall "
                L"problems.\nGo to Menu -> Download Charts to try again.",
                0.75f, 0.75f, L"OK", nullptr, false);
    } else if (!message.empty()) {
        openBox(message, 0.9f, 0.9f, L"OK", nullptr, false);
    }
    if (!failed && !finished.empty()) {
        if (!terrainThreadPaused && terrainUpgrading && context->panelManager != nullptr) {
            if (ITerrainSource* terrain = context->panelManager->getTerrainManager()) {
                terrainThreadPaused = true;
                terrain->pauseThread(true);
            }
        }
        for (FinishedPackage& package : finished) {
            installing.emplace_back();
            installing.back().package = std::move(package);
        }
        finished.clear();
        // The cycle ends only after the last file is in place; later passes go on moving.
        if (!stepInstalls(installFilesPerPass, true)) return;
    } else if (failed && !finished.empty()) {
        // A failed cycle installs nothing; what it finished is fetched again next time.
        for (FinishedPackage& package : finished)
            for (const std::string& file : package.files) std::remove(file.c_str());
        finished.clear();
    }
    const bool done = (queueEmpty && state != UpgradeShared::Transferring) || (!queueEmpty && failed);
    if (done) endDownloadCycle(queueEmpty && state == UpgradeShared::Idle);
}

void UpdateManager::endDownloadCycle(bool allStored) {
    {
        std::lock_guard<std::mutex> lock(shared.mutexUpgrade);
        shared.toUpgrade.clear();
        readPackageLists();
        shared.upPause = true;
        shared.downloadState = UpgradeShared::Idle;
    }
    updateState = 0;
    PanelManager* panels = context->panelManager;
    IMainMenu* menu = panels != nullptr ? panels->getMenu() : nullptr;
    if (menu != nullptr) menu->setVisible(false);
    if (allStored) tileUpdateUI->dirtyCheckEtc(false);
    if (panels != nullptr) {
        if (ITerrainSource* terrain = panels->getTerrainManager()) {
            if (terrainThreadPaused) {
                terrainThreadPaused = false;
                terrain->pauseThread(false);
            }
            terrain->dirtyCheck(true);
        }
        if (ExtendedChart* chart = panels->getChart()) {
            chart->deleteBackgrounds();
            chart->loadBackgrounds(chart->getCurrentVendorName());
            chart->dirtyCheckAndSync(true);
        }
    }
    terrainThreadPaused = false;
    if (allStored) {
        downloadsFinishedBox = openBox(L"All downloads are finished.\nPress \"Ok\" to load and use the new data.",
                                       0.75f, 0.5f, L"OK", nullptr, true);
    }
    if (menu != nullptr && context->panelManager != nullptr && context->panelManager->getMenu() == menu)
        menu->setVisible(true);
}

void UpdateManager::loadNewData() {
    if (context->device != nullptr) showState(context->device, L"Please wait...");
    if (context->procedureManager != nullptr) context->procedureManager->deleteAllProcedures();
    PanelManager* panels = context->panelManager;
    if (panels != nullptr) panels->unload(true);
    renameOnStart();
    if (panels != nullptr) {
        IniFile config(context->getPath("data/config.ini"));
        panels->loadPanelSettingsFromIni(&config, nullptr, false, true);
    }
    catalogueRefreshRequested = isServerConfigured();
    subscriptionDataPending = catalogueRefreshRequested;
    if (panels != nullptr) panels->OnChartChanged();
}

bool UpdateManager::processEvent(const irr::SEvent& event) {
    if (event.EventType != irr::EET_GUI_EVENT) return false;
    const irr::gui::EGUI_EVENT_TYPE type = event.GUIEvent.EventType;
    if (type != irr::gui::EGET_MESSAGEBOX_YES && type != irr::gui::EGET_MESSAGEBOX_NO) return false;
    irr::gui::IGUIElement* caller = event.GUIEvent.Caller;
    const bool yes = type == irr::gui::EGET_MESSAGEBOX_YES;
    if (caller != nullptr && caller == downloadsFinishedBox) {
        downloadsFinishedBox = nullptr;
        if (yes) loadNewData();
        return true;
    }
    if (caller != nullptr && caller == updateOfferBox) {
        updateOfferBox = nullptr;
        downloadRequested = yes;
        return true;
    }
    if (caller != nullptr && caller == appUpdateBox) {
        appUpdateBox = nullptr;
        if (yes) context->gotoURL(appUpdateURL);
        appUpdateURL.clear();
        return true;
    }
    return false;
}

void UpdateManager::blockForCMBox(CMBox** box) {
    PanelManager* panels = context->panelManager;
    IMainMenu* menu = panels != nullptr ? panels->getMenu() : nullptr;
    if (menu != nullptr) menu->setVisible(false);
    while (context->device != nullptr && context->device->run() && *box != nullptr) {
        Update();
        while (context->eventReceiver != nullptr && context->eventReceiver->isEventAvailable()) {
            const irr::SEvent event = context->eventReceiver->popEvent();
            processEvent(event);
        }
        if (*box == nullptr) break;
        if (context->device->isWindowActive()) {
            irr::video::IVideoDriver* driver = context->device->getVideoDriver();
            driver->beginScene(true, true, irr::video::SColor(255, 0, 0, 0));
            context->device->getGUIEnvironment()->drawAll();
            Render();
            if (context->inputSystem != nullptr) context->inputSystem->render();
            if (context->eventReceiver != nullptr) context->eventReceiver->takePendingScreenshot();
            driver->endScene();
        }
        delay(40);
    }
    if (menu != nullptr && context->panelManager == panels && panels->getMenu() == menu) menu->setVisible(true);
}

void UpdateManager::Render() {
    if (updateState != 3) return;
    double progress, speed;
    size_t n;
    std::string name;
    {
        std::lock_guard<std::mutex> lock(shared.mutexUpgrade);
        progress = shared.currentPkgProgress;
        speed = shared.speedFilter.value;
        n = shared.toUpgrade.size();
        if (n > 0) name = stripDir(stripExt(shared.toUpgrade.front().path));
    }
    const int height = static_cast<int>(context->screenSize.Height);
    const int width = static_cast<int>(context->screenSize.Width);
    if (n == 0) {
        downloadIndicationY = height;
        return;
    }
    const std::wstring text = downloadToastText(name, progress, speed, n, terrainThreadPaused);
    irr::gui::IGUIEnvironment* gui = context->device != nullptr ? context->device->getGUIEnvironment() : nullptr;
    irr::gui::IGUIFont* font = gui != nullptr && gui->getSkin() != nullptr ? gui->getSkin()->getFont() : nullptr;
    if (font == nullptr) {
        downloadIndicationY = height;
        return;
    }
    const std::wstring wrapped = makeWordWrappedText(text, static_cast<unsigned>(width), font, true, true);
    const irr::core::dimension2du size = font->getDimension(wrapped.c_str());
    const int bottom = height - context->getRecommendedButtonHeight();
    const int top = bottom - static_cast<int>(size.Height);
    const irr::core::recti box(width / 2 - static_cast<int>(size.Width) / 2, top,
                               width / 2 + static_cast<int>(size.Width) / 2, bottom);
    irr::video::IVideoDriver* driver = context->device->getVideoDriver();
    driver->draw2DRectangle(irr::video::SColor(0xC47FB5FF), box);
    font->draw(wrapped.c_str(), box, irr::video::SColor(255, 0, 0, 0), true, true);
    downloadIndicationY = top;
}

int UpdateManager::getDownloadIndicationY() const { return downloadIndicationY; }
