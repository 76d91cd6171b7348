/*
 * Drives a map tile update from the user's side: it decides whether one is due, asks if told to,
 * then shows the progress until the updater reaches a final state. The question and the progress
 * each run their own loop on device->run(), so the caller gets control back only when they are
 * over. The code relies on the running states having values up to DOWNLOADING and the final ones
 * lying above it.
 */
#include "map2d/tiles/OSMTileUpdateUI.h"

#include <irrlicht.h>

#include <iomanip>
#include <iostream>
#include <sstream>

#include "common/IniFile.h"
#include "common/timing.h"
#include "core/Context.h"
#include "core/EventReceiver.h"
#include "core/ProgressDialog.h"
#include "gui/CMBox.h"

// Indexed by the state's number, so the order has to match OSMTileUpdater::State; describe()
// yields an empty text for numbers outside the table.
const wchar_t* const stateDescription[6] = {
    L"Collecting OpenStreetMap tile information...",
    L"Deleting unused OpenStreetMap tiles...",
    L"Downloading new OpenStreetMap tiles...",
    L"Nothing to do.",
    L"Error writing file while downloading OpenStreetMap tiles.",
    L"Error while downloading OpenStreetMap tiles.",
};

namespace {

std::string globalSetting(Context* context, const char* key) {
    if (context == nullptr) return std::string();
    const IniFile config(context->getPath("data/config.ini"));
    return config.get("", key);
}

TransferPolicy configuredPolicy(Context* context) {
    TransferPolicy policy;
    policy.caBundleFile = globalSetting(context, "caBundleFile");
    return policy;
}

const wchar_t* describe(int state) {
    return state >= 0 && state < 6 ? stateDescription[state] : L"";
}

}  // namespace

OSMTileUpdateUI::OSMTileUpdateUI(Context* ctx)
    : OSMTileUpdateUI(ctx, globalSetting(ctx, "tileServerAddress"), configuredPolicy(ctx)) {}

OSMTileUpdateUI::OSMTileUpdateUI(Context* ctx, const std::string& baseUrl, TransferPolicy policy)
    : context(ctx),
      updater(ctx->getPath("Images/tiles/"), ctx->getPath("Images/"), baseUrl, std::move(policy)) {}

std::wstring OSMTileUpdateUI::progressText(const OSMTileUpdater::Progress& progress) {
    std::wostringstream text;
    text << describe(progress.state);
    // The test for a count above 0 also keeps the division valid. With 1 of 3 tiles fetched, the
    // percentage reads 33.33%.
    if (progress.tilesToDownload > 0 && progress.state <= OSMTileUpdater::DOWNLOADING) {
        const double fraction = static_cast<double>(progress.tilesDownloaded) / progress.tilesToDownload;
        text << L"\n"
             << progress.tilesDownloaded << L" tiles of " << progress.tilesToDownload << L" downloaded (" << std::fixed
             << std::setprecision(2) << fraction * 100.0 << L"%)";
    }
    return text.str();
}

void OSMTileUpdateUI::dirtyCheckEtc(bool ask) {
    // A running update is left alone; the tile lists are checked only when none runs.
    if (updater.getProgress().state <= OSMTileUpdater::DOWNLOADING) return;
    if (!updater.checkDirty()) return;
    if (!updater.isConfigured()) {
        // Nothing leaves the machine until a tile server is set.
        if (!notConfiguredLogged)
            std::cout << "Map tiles: the tile lists changed, but no tile server is set (tileServerAddress)."
                      << std::endl;
        notConfiguredLogged = true;
        return;
    }
    if (!ask) {
        executeUpdate();
        return;
    }
    irr::IrrlichtDevice* device = context->device;
    if (device == nullptr) return;
    // The box belongs to the GUI environment and removes itself once answered; its address only
    // tells its answer apart.
    const CMBox* box = new CMBox(device, L"OpenStreetMap tiles should be updated do you whish to update now?", 0.9f, 0.9f,
                           L"Yes", L"No", -1, -1, true, irr::gui::EGUIA_UPPERLEFT, irr::gui::EGUIA_UPPERLEFT);
    irr::video::IVideoDriver* driver = device->getVideoDriver();
    bool answered = false;
    bool yes = false;
    // The caller's own loop stands still meanwhile, so this one draws the frames itself. If the
    // device shuts down before an answer, yes is still false and no update starts.
    while (!answered && device->run()) {
        driver->beginScene(true, true, irr::video::SColor(255, 0, 0, 0));
        device->getGUIEnvironment()->drawAll();
        driver->endScene();
        EventReceiver* receiver = context->eventReceiver;
        // Empties the whole queue in each frame; events that are not the box's answer are dropped
        // and do not reach the application later.
        while (receiver != nullptr && receiver->isEventAvailable()) {
            const irr::SEvent event = receiver->popEvent();
            if (answered || event.EventType != irr::EET_GUI_EVENT || event.GUIEvent.Caller != box) continue;
            answered = true;
            yes = event.GUIEvent.EventType == irr::gui::EGET_MESSAGEBOX_YES;
        }
    }
    if (yes) executeUpdate();
}

void OSMTileUpdateUI::executeUpdate() {
    updater.checkDirtyAndDownload();
    irr::IrrlichtDevice* device = context->device;
    ProgressDialog* dialog = new ProgressDialog(context);
    dialog->setGUIVisible(true);
    dialog->hideOtherGUI();
    while (device->run()) {
        // One snapshot serves both the drawing and the decision to end, so an active window still
        // shows the final state before the loop is left.
        const OSMTileUpdater::Progress progress = updater.getProgress();
        bool end = progress.state > OSMTileUpdater::DOWNLOADING;
        // An inactive window is not drawn, but the polling goes on, so the end of the update is
        // noticed there too.
        if (windowActive ? windowActive() : device->isWindowActive()) {
            const double fraction =
                progress.tilesToDownload > 0 ? static_cast<double>(progress.tilesDownloaded) / progress.tilesToDownload
                                             : 0.0;
            const std::wstring text = progressText(progress);
            if (dialog->renderAll(text.c_str(), fraction, true)) {
                updater.cancel();
                break;  // a cancelled update says nothing
            }
        }
        if (!end) {
            delay(40);
            continue;
        }
        if (progress.state == OSMTileUpdater::WRITE_ERROR || progress.state == OSMTileUpdater::DOWNLOAD_ERROR) {
            // This box outlives the function: as in dirtyCheckEtc(), it belongs to the GUI
            // environment and is not deleted here.
            new CMBox(device, describe(progress.state), 0.75f, 0.75f, L"OK", nullptr, -1, -1, false,
                      irr::gui::EGUIA_UPPERLEFT, irr::gui::EGUIA_UPPERLEFT);
            delay(40);
        }
        break;
    }
    // Every way out of the loop leads here, a closed window included.
    delete dialog;
}
