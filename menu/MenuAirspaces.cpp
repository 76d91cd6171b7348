// The chart elements window's airspaces: an OpenAir file imported through the file browser into
// the user's chart data, and the imported airspaces removed again; the chart reads its
// sub-charts again after either, and a message says what was done.
#include <IGUIEnvironment.h>
#include <IGUIWindow.h>
#include <IrrlichtDevice.h>

#include <regex>
#include <string>
#include <vector>

#include "chart/ExtendedChart.h"
#include "chart/SubChart.h"
#include "common/LanguageManager.h"
#include "common/utf8.h"
#include "core/Context.h"
#include "exchange/AirspaceImport.h"
#include "gui/CMBox.h"
#include "gui/ChooseFromListDialog.h"
#include "gui/GUIUtils.h"
#include "gui/ItemSelectElement.h"
#include "gui/OutsideCancelWindow.h"
#include "gui/Skin.h"
#include "menu/Menu.h"
#include "panels/PanelManager.h"
#include "procedures/ProcedureManager.h"

namespace menuairspaces {

// Skipped airspaces named in a message, at most; the rest are counted.
constexpr size_t kNamedSkips = 5;

// Takes the context and not the menu, so it can still report after the menu was built anew. The
// text is UTF-8 and is converted here.
void tell(Context* context, const std::string& text) {
    new CMBox(context->device, convertUtf8ToWString(text), 0.75f, 0.75f, L"OK", nullptr, -1, -1, true,
              irr::gui::EGUIA_UPPERLEFT, irr::gui::EGUIA_UPPERLEFT);
}

// Each line starts with its own line break, so the result can be put straight after a heading.
// Seven skipped airspaces give five lines and "... and 2 more"; exactly five give no closing line,
// and none give an empty string.
std::string skippedLines(const std::string& file, const std::vector<exchange::OpenAirSkipped>& skipped) {
    std::string text;
    for (size_t i = 0; i < skipped.size() && i < kNamedSkips; ++i)
        text += "\n" + exchange::describeSkipped(file, skipped[i]);
    if (skipped.size() > kNamedSkips) text += "\n... and " + std::to_string(skipped.size() - kNamedSkips) + " more";
    return text;
}

// The chart shows the unit as it is now: its sub-charts read again, the panels and the side view
// told.
void showChartChange(Context* context) {
    PanelManager* panels = context->panelManager;
    if (panels == nullptr) return;
    // The sub-charts are read again before anyone is told, so that the panels and the procedures
    // find the new data when they react.
    if (ExtendedChart* chart = panels->getChart()) chart->reloadSubCharts();
    panels->OnChartChanged();
    if (context->procedureManager != nullptr) context->procedureManager->OnChartDataChanged();
}

// The airspaces of the unit the chart has loaded.
int loadedImportedAirspaces(Context* context) {
    // A result of 0 can also mean that there is no chart or that the unit is not loaded, so it
    // does not prove that no file exists.
    ExtendedChart* chart = context->panelManager != nullptr ? context->panelManager->getChart() : nullptr;
    if (chart == nullptr) return 0;
    // The leading slash makes the whole file name match, not just the end of a longer one.
    const std::string ending = std::string("/") + exchange::kImportedAirspacesName;
    for (SubChart* subChart : chart->currentSubCharts()) {
        const std::string location = subChart->getLocation();
        // The length is compared first, because the subtraction below would wrap around for a
        // location shorter than the ending.
        if (location.size() >= ending.size() &&
            location.compare(location.size() - ending.size(), ending.size(), ending) == 0)
            return static_cast<int>(subChart->getElementCount());
    }
    return 0;
}

// Runs from the browser's callback, possibly after a rebuild of the menu, and therefore works on
// the context alone.
void importFrom(Context* context, const std::string& path) {
    if (context->device != nullptr) showState(context->device, L"Please wait...");
    std::vector<std::string> vendors;
    if (context->panelManager != nullptr)
        if (ExtendedChart* chart = context->panelManager->getChart())
            for (int i = 0; i < chart->getVendorCount(); ++i) vendors.push_back(chart->getVendorName(i));
    const exchange::AirspaceImportResult result =
        exchange::importAirspaces(path, context->getPath("ChartData/"), vendors, "");
    // "Logs/area.txt" becomes "area.txt". For a path without a slash, npos + 1 is 0 and the whole
    // path is kept.
    const std::string file = path.substr(path.find_last_of('/') + 1);
    // After a failure the chart is not reloaded, but skipped airspaces are still listed, as they
    // can explain the error.
    if (!result.ok) {
        tell(context, "No airspaces were imported:\n\n" + result.error + skippedLines(file, result.skipped));
        return;
    }
    showChartChange(context);
    std::string text = std::to_string(result.imported) + (result.imported == 1 ? " airspace" : " airspaces") +
                       " imported, " + std::to_string(result.skipped.size()) + " skipped, from\n\n" + file;
    if (!result.skipped.empty()) text += "\n\nSkipped:" + skippedLines(file, result.skipped);
    tell(context, text);
}

}  // namespace menuairspaces

void Menu::openAirspaceList() {
    // onAirspaceListEntry relies on this order: 0 imports, and anything else removes.
    const std::vector<std::wstring> entries = {L"Import airspaces (OpenAir)", L"Remove imported airspaces"};
    std::vector<int> styles = {-1, styleId("cancellation")};
    releaseList(airspaceList);
    airspaceListButtons.clear();
    airspaceList =
        createChooseFromListDialog(device, airspaceListButtons, styles, entries, L"Airspaces", 4, 0, true, true);
    if (airspaceList == nullptr) return;
    holdList(airspaceList);
    // The focus goes to the window inside the wrapper; a list that is not wrapped gets none.
    auto* wrapper = dynamic_cast<OutsideCancelWindow*>(airspaceList);
    if (irr::gui::IGUIWindow* window = wrapper != nullptr ? wrapper->getInnerWindow() : nullptr)
        guiEnvironment->setFocus(window);
}

void Menu::onAirspaceListEntry(std::size_t entry) {
    releaseList(airspaceList);
    airspaceListButtons.clear();
    if (entry == 0) {
        openAirspaceBrowser();
        return;
    }
    // Looks in the chart data folder, not at the loaded chart, so that the question is asked only
    // when there is something to remove.
    if (!exchange::hasImportedAirspaces(context->getPath("ChartData/"))) {
        menuairspaces::tell(context, "There are no imported airspaces.");
        return;
    }
    // Nothing is removed yet; onMessageBoxYes calls removeImportedAirspaces when this box is
    // confirmed.
    removeAirspacesBox = messageBox(L"Do you really want to remove the imported airspaces?", L"Yes", L"No");
}

void Menu::openAirspaceBrowser() {
    // An earlier browser is removed first, so that its pointer is not overwritten while it is
    // still open.
    if (airspaceBrowser != nullptr) airspaceBrowser->remove();
    IItemSelectIconSource* icons = context->skin != nullptr ? context->skin->itemSelectIconSource : nullptr;
    const ILanguagePhrases* phrases = lmgr != nullptr ? lmgr->getPhrases() : nullptr;
    // The menu may be built anew while the browser is open: the answer goes to the one in place.
    Context* ctx = context;
    auto handler = [ctx](IItemSelectCallback::Action action, IItemOrganizer::Item*, const std::string& path,
                         ItemSelectElement*, IItemOrganizer*) {
        // Other actions leave the browser and its pointer as they are.
        if (action != IItemSelectCallback::OPEN && action != IItemSelectCallback::SAVE &&
            action != IItemSelectCallback::CANCEL)
            return;
        // The menu in place is looked up at the time of the answer and forgets its browser before
        // the import starts. Cancelling ends here, as only OPEN imports.
        if (auto* menu = dynamic_cast<Menu*>(ctx->panelManager != nullptr ? ctx->panelManager->getMenu() : nullptr))
            menu->clearAirspaceBrowser();
        if (action == IItemSelectCallback::OPEN) menuairspaces::importFrom(ctx, path);
    };
    airspaceBrowser =
        createItemSelectElement(device, context->drawer, context->getPath("Logs/"), 8, 5, 4, -1, false, handler, icons,
                                0.95f, 0.95f, phrases, true, std::regex(".*\\.(txt|air|openair)", std::regex::icase));
}

void Menu::removeImportedAirspaces() {
    // Counted before the removal, since the unit can no longer be counted once the chart has been
    // reloaded.
    const int loaded = menuairspaces::loadedImportedAirspaces(context);
    std::string error;
    // On failure the chart keeps what it has loaded, and the message passes on the reason.
    if (!exchange::removeImportedAirspaces(context->getPath("ChartData/"), error)) {
        menuairspaces::tell(context, "The imported airspaces could not be removed:\n\n" + error);
        return;
    }
    menuairspaces::showChartChange(context);
    // Without a known count the message names no number: 0 may only mean that the unit was not
    // loaded.
    menuairspaces::tell(context, loaded > 0 ? std::to_string(loaded) + (loaded == 1 ? " imported airspace removed."
                                                                                    : " imported airspaces removed.")
                                            : std::string("The imported airspaces were removed."));
}
