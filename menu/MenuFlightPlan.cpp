// The flight plan window: the procedures of the plan, their order, and the remaining distance
// with time and fuel for a chosen speed and fuel flow.
#include <IGUIButton.h>
#include <IGUIEditBox.h>
#include <IGUIFont.h>
#include <IGUISkin.h>
#include <IGUIEnvironment.h>
#include <IGUIStaticText.h>
#include <IGUIWindow.h>
#include <IrrlichtDevice.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <regex>

#include "chart/ExtendedChart.h"
#include "common/FileReplace.h"
#include "common/IniFile.h"
#include "common/LanguageManager.h"
#include "common/StringHelpers.h"
#include "common/TextHelpers.h"
#include "common/UnitConverter.h"
#include "common/utf8.h"
#include "core/Context.h"
#include "core/StandardDialogs.h"
#include "exchange/RouteGpx.h"
#include "exchange/RoutePlan.h"
#include "fusion/GroundSpeed_Data.h"
#include "gui/BeautifulGUIText.h"
#include "gui/BeautifulListBox.h"
#include "gui/CMBox.h"
#include "gui/ItemSelectElement.h"
#include "gui/LoadSaveSettingsDialog.h"
#include "gui/Skin.h"
#include "menu/Menu.h"
#include "menu/SavedFPLCbk.h"
#include "panels/PanelManager.h"
#include "procedures/IProcedure.h"
#include "procedures/ProcedureManager.h"
#include "fusion/ISensor.h"
#include "sensors/SensorManager.h"

using irr::core::rect;

namespace {
// Converts as much of the box's text as forms a number: "12.5 x" gives 12.5, while empty or
// unreadable text gives 0. updateProcInfos builds on that 0, which sends a missing speed to its
// n/a branch instead of an error message.
double readNumber(irr::gui::IGUIEditBox* edit) {
    const std::string text = convertWStringToUtf8String(edit->getText());
    return std::strtod(text.c_str(), nullptr);
}

// The text wraps inside its rectangle and is centred vertically, so it lines up with an edit box
// that shares its row. The caller chooses the horizontal alignment.
irr::gui::IGUIStaticText* addText(irr::gui::IGUIEnvironment* env, const wchar_t* text, const rect<int>& r,
                                  irr::gui::IGUIElement* parent, irr::gui::EGUI_ALIGNMENT across) {
    irr::gui::IGUIStaticText* t = env->addStaticText(text, r, false, true, parent, -1, false);
    t->setTextAlignment(across, irr::gui::EGUIA_CENTER);
    return t;
}
}  // namespace

// Turns hours into " hh:mmh" with a leading blank. The split is done on whole seconds, so no
// fractions have to be carried: 1.51 hours are 5436 seconds, that is 1 hour, 30 minutes and 36
// seconds, shown as " 01:31h".
std::wstring formatFlightTime(double hours) {
    const long long seconds = std::llround(hours * 3600.0);
    // 604799 is one second short of seven days. Longer and negative times give an empty string, so
    // the caller then shows its unit label with nothing behind it. The limit also keeps the hours
    // to three digits, well within the buffer below.
    if (seconds > 604799 || seconds < 0) return L"";
    long long h = seconds / 3600;
    long long minutes = (seconds % 3600) / 60;
    // Exactly 30 seconds still belong to the lower minute; from 31 on the next minute is shown.
    if (seconds % 60 > 30) ++minutes;
    // Rounding up carries into the hour: 59 minutes 45 seconds is "01:00h", not "00:60h".
    if (minutes == 60) {
        minutes = 0;
        ++h;
    }
    wchar_t text[32];
    std::swprintf(text, 32, L" %02lld:%02lldh", h, minutes);
    return text;
}

// Carries out what the user chose in the saved plans dialog. The plans are reached through the
// menu's procedure manager, not through the dialog or settings arguments, and a null name is
// passed on as empty text.
void SavedFPLCbk::OnResult(LoadSaveSettingsDialog* /*dialog*/, IniFile* /*settings*/, Action action, const char* name,
                           bool modified) {
    ProcedureManager* procedures = menu->getContext()->procedureManager;
    if (action == SAVE_ENTRY) {
        procedures->insertFlightPlan(name != nullptr ? name : "");
        procedures->saveFlightPlans();
    } else if (action == LOAD_ENTRY) {
        // Loading by itself does not write the plans to disk. They are saved here only if the
        // dialog also reports a modification.
        procedures->retrieveFlightPlan(name != nullptr ? name : "");
        if (modified) procedures->saveFlightPlans();
    } else if (modified) {
        // Reached for actions that neither save nor load: a change made in the dialog before it
        // was left must still be written.
        procedures->saveFlightPlans();
    }
    // Needed after every action, so it stands behind the branches: openSavedPlansDialog does
    // nothing as long as the menu's dialog pointer is set, and the button would stop working after
    // its first use.
    menu->clearSavedPlansDialog();
}

// Lays out the window from the row height h and the usable width P, which has a margin of 10
// pixels on either side. The upper rows are placed downwards from the top and the button rows
// upwards from the bottom edge B; the procedure list takes the height that remains between them.
void Menu::buildFlightPlanWindow(int h, int P) {
    flightPlanWindow = addPlainWindow(flightPlanRect);
    irr::gui::IGUIEnvironment* env = guiEnvironment;
    irr::gui::IGUIWindow* w = flightPlanWindow;
    // M is the middle of a window P + 20 wide, and paired buttons keep 5 pixels away from it on
    // both sides. With P = 300, M is 160: the left button spans 10 to 155 and the right one 165 to
    // 310, which is P + 10.
    const int M = (P + 20) / 2;
    const int B = barTop - 1 - topBarBottom;
    fplTotalText =
        addText(env, L"Total distance: n/A", rect<int>(10, 10, P + 10, h + 10), w, irr::gui::EGUIA_UPPERLEFT);
    // The two labels take the width their text needs at the skin's font, at least a quarter of
    // the window and no more than leaves room for a few digits in the boxes; a label that still
    // does not fit (the largest font sizes) is drawn smaller, right-aligned to its box.
    irr::gui::IGUIFont* font = env->getSkin() != nullptr ? env->getSkin()->getFont() : nullptr;
    // Without a font each text measures 0 by 0. labelWidth then falls back to P / 4, and addLabel
    // skips the scaling, which would otherwise divide by zero.
    auto measure = [font](const wchar_t* text) {
        return font != nullptr ? font->getDimension(text) : irr::core::dimension2du(0, 0);
    };
    const int digits = static_cast<int>(measure(L"000").Width) + 8;
    const int widest = static_cast<int>(std::max(measure(L"ETAP at ").Width, measure(L"EFAP at ").Width)) + 4;
    // With P = 300 and digits = 40, a label 90 pixels wide gets its 90. One of 200 pixels is
    // limited to 150 - 5 - 40 = 105, so the edit box runs from 115 to 155 and keeps its 40 pixels
    // for digits.
    const int labelWidth = std::max(P / 4, std::min(widest, P / 2 - 5 - std::min(digits, P / 4)));
    auto addLabel = [&](const wchar_t* text, int top) {
        const irr::core::dimension2du size = measure(text);
        float scale = 1.f;
        // The smaller of the two ratios wins, so the label fits both the width and the row height.
        // The leading 1 in the list means that a label is shrunk but not enlarged.
        if (size.Width > 0 && size.Height > 0)
            scale = std::min({1.f, static_cast<float>(labelWidth - 4) / static_cast<float>(size.Width),
                              static_cast<float>(h) / static_cast<float>(size.Height)});
        // The drawn width is rounded up and subtracted from the right edge, which makes the label
        // end next to its box whatever its scale is.
        const int shown = static_cast<int>(std::ceil(static_cast<float>(size.Width) * scale));
        // The window holds the only reference.
        new BeautifulGUIText(text, 0.f, nullptr, false, true, env, 1.f, -1, scale, nullptr, w,
                             rect<int>(10 + labelWidth - shown - 2, top, 10 + labelWidth, top + h));
    };
    addLabel(L"ETAP at ", h + 15);
    // The right edge normally lies at P / 2 + 5. The second value inside max keeps the box at
    // least 10 pixels wide when the label reaches that far.
    fplSpeedEdit =
        env->addEditBox(L"0", rect<int>(labelWidth + 10, h + 15, std::max(P / 2 + 5, labelWidth + 20), 2 * h + 15),
                        true, w, -1);
    fplSpeedEdit->setTextAlignment(irr::gui::EGUIA_LOWERRIGHT, irr::gui::EGUIA_CENTER);
    // Needed here just for the first n/a text; updateProcInfos asks for the unit again at each
    // refresh, so a changed unit setting shows up without rebuilding the window.
    const std::wstring speedUnit = context->unitConverter != nullptr
                                       ? context->unitConverter->getDefaultUnitLabel(units::SPEED)
                                       : std::wstring(L"knots");
    fplTimeText = addText(env, (speedUnit + L": n/A").c_str(), rect<int>(P / 2 + 10, h + 15, P + 10, 2 * h + 15), w,
                          irr::gui::EGUIA_UPPERLEFT);
    addLabel(L"EFAP at ", 2 * h + 20);
    fplFuelFlowEdit = env->addEditBox(
        L"0", rect<int>(labelWidth + 10, 2 * h + 20, std::max(P / 2 + 5, labelWidth + 20), 3 * h + 20), true, w, -2);
    fplFuelFlowEdit->setTextAlignment(irr::gui::EGUIA_LOWERRIGHT, irr::gui::EGUIA_CENTER);
    fplFuelText =
        addText(env, L"/h: n/A", rect<int>(P / 2 + 10, 2 * h + 20, P + 10, 3 * h + 20), w, irr::gui::EGUIA_UPPERLEFT);
    // The skin paints the rows of the ids 4 and 5: the current procedure's row is highlighted, as
    // the list's selection is how the window says which procedure is flown; 10 draws the bar of a
    // plan longer than the list.
    auto* list =
        new BeautifulListBox(env, 4, 4, 10, 5, 0, w, rect<int>(10, 3 * h + 25, P + 10, B - 4 * h - 30), -1, false);
    // Rows as high as the buttons, so the list can be used with the same touch accuracy.
    list->setItemHeight(h);
    fplList = list;
    fplImportGpxButton = env->addButton(rect<int>(10, B - 4 * h - 25, M - 5, B - 3 * h - 25), w, -1, L"Import GPX");
    fplExportGpxButton =
        env->addButton(rect<int>(M + 5, B - 4 * h - 25, 2 * (M - 5), B - 3 * h - 25), w, -1, L"Export GPX");
    fplSavedButton =
        env->addButton(rect<int>(10, B - 3 * h - 20, 2 * (M - 5), B - 2 * h - 20), w, -1, L"Saved Flight Plans");
    fplUpButton = env->addButton(rect<int>(10, B - 2 * h - 15, M - 5, B - h - 15), w, styleId("upNormal"), L"");
    fplDownButton = env->addButton(rect<int>(10, B - h - 10, M - 5, B - 10), w, styleId("downNormal"), L"");
    fplHelpButton = env->addButton(rect<int>(M + 5, B - 2 * h - 15, 2 * (M - 5), B - h - 15), w, -1, L"Help");
    fplDeleteButton =
        env->addButton(rect<int>(M + 5, B - h - 10, 2 * (M - 5), B - 10), w, styleId("cancellation"), L"Delete");
    outsideCloseWindows.push_back(flightPlanWindow);
    // Built hidden; toggleFlightPlanWindow shows it and fills in the current values.
    flightPlanWindow->setVisible(false);
}

// Opens the dialog on the same IniFile that importRouteFile stores its routes in, which is how an
// imported route can be found here. The outcome arrives later in SavedFPLCbk::OnResult through
// savedPlansCallback.
void Menu::openSavedPlansDialog() {
    // The dialog is modal, so a second one cannot be asked for while this one is open.
    if (savedPlansDialog != nullptr) return;
    // The skin is optional: without one the dialog gets no icon source and the style id -1 for its
    // two button styles.
    Skin* skin = context->skin;
    savedPlansDialog = new LoadSaveSettingsDialog(
        savedPlansCallback, device, context->getDrawer(), context->procedureManager->getSavedFlightPlans(),
        L"Saved Flight Plans", LoadSaveSettingsDialog::LOAD_AND_SAVE, 0, 5, 4, 8,
        skin != nullptr ? skin->itemSelectIconSource : nullptr, context->getPath("Logs/fpl.ini").c_str(), true,
        skin != nullptr ? skin->getButtonStyle("binTransparent") : -1,
        skin != nullptr ? skin->getButtonStyle("renameTransparent") : -1, L"FlightPlan", nullptr);
    if (context->languageManager != nullptr) savedPlansDialog->setLanguage(context->languageManager->getPhrases());
}

// Shows or hides the window. Opening it refreshes the list, the speed field and the computed
// figures, so changes made to the plan while it was hidden are picked up.
void Menu::toggleFlightPlanWindow() {
    // Read before hideMenuWindows, which may hide this very window. Asked afterwards, an open
    // window would look closed and the button would open it again instead of closing it.
    const bool show = !flightPlanWindow->isVisible();
    hideMenuWindows();
    flightPlanWindow->setVisible(show);
    flightPlanWindow->setRelativePosition(flightPlanRect);
    if (!show) return;
    guiEnvironment->setFocus(flightPlanWindow);
    updateProcedureListBox();
    // Only a measured speed fills the field: a receiver gone silent leaves 0, and the times say n/A.
    double knots = 0.0;
    if (auto* data = context->sensorManager->currentRecord<GroundSpeed_Data>(ISensorData::GROUND_SPEED))
        knots = data->groundSpeed;
    // Without a converter the factor stays 1 and the field shows knots, in line with the "knots"
    // label used in that case.
    double factor = 1.0;
    if (context->unitConverter != nullptr)
        factor = units::UnitConverter::speedFactors[context->unitConverter->defaultUnits[units::SPEED]][2];
    // Must come before updateProcInfos, which reads the speed back out of this field. This also
    // replaces a speed typed in before the window was last closed; the fuel flow is left as it
    // was.
    fplSpeedEdit->setText(std::to_wstring(std::llround(knots * factor)).c_str());
    updateProcInfos();
    // The next line reads the absolute rectangle, so it has to reflect the position set above.
    flightPlanWindow->updateAbsolutePosition();
    context->panelManager->updateNonMessageYArea(flightPlanWindow->getAbsolutePosition().UpperLeftCorner.Y, barTop);
}

// Rebuilds the list from the plan and marks the current procedure. It has to run after a change to
// the plan's order or current procedure, because the list holds copies of the names and does not
// follow the manager.
void Menu::updateProcedureListBox() {
    std::cout << "updateProcedureListBox" << std::endl;
    fplList->clear();
    ProcedureManager* procedures = context->procedureManager;
    IProcedure* current = procedures->getCurrentProcedure();
    // The manager stands for "no current procedure" with a special null procedure object, not with
    // a null pointer, so the test compares against that object.
    const bool any = current != procedures->getNullProcedure();
    fplUpButton->setEnabled(any);
    fplDownButton->setEnabled(any);
    fplDeleteButton->setEnabled(any);
    fplList->setEnabled(any);
    // With no current procedure the list stays empty and disabled, along with the buttons that act
    // on the selection.
    if (!any) return;
    for (IProcedure* procedure : procedures->getProcedures()) {
        const std::string name = procedure->getName();
        std::cout << "name: " << name << std::endl;
        const irr::u32 index = fplList->addItem(convertUtf8ToWString(name).c_str());
        // Matched by pointer, not by name, so two procedures with the same name cannot be
        // confused.
        if (procedure == current) fplList->setSelected(static_cast<irr::s32>(index));
    }
}

// Recomputes the remaining distance, time and fuel from the plan and the two edit boxes. Nothing
// is cached: the boxes are read again at each call, so typing a new speed or fuel flow takes
// effect the next time this runs.
void Menu::updateProcInfos() {
    ProcedureManager* procedures = context->procedureManager;
    // Brings the procedures up to date first, since the loop below asks the current one for its
    // remaining length.
    procedures->Update(false);
    const auto& plan = procedures->getProcedures();
    const units::UnitConverter* converter = context->unitConverter;
    const std::wstring speedUnit = converter != nullptr ? converter->getDefaultUnitLabel(units::SPEED) : L"knots";
    if (plan.empty()) {
        // A plan emptied by a load or a delete must not keep showing the last plan's numbers.
        fplTotalText->setText(L"Total distance: n/A");
        fplTimeText->setText((speedUnit + L": n/A").c_str());
        fplFuelText->setText(L"/h: n/A");
        return;
    }
    IProcedure* current = procedures->getCurrentProcedure();
    // Sums what is still to be flown: the rest of the current procedure plus the full length of
    // those after it. Earlier ones count nothing. With 20, 30 and 15 NM, the second one current
    // and 12 NM of it left, the result is 12 + 15 = 27 NM. If the current procedure is not in the
    // plan, the sum stays 0.
    double nm = 0.0;
    bool after = false;
    for (IProcedure* procedure : plan) {
        if (procedure == current) {
            // The rest of the current course; its whole length while no position told the rest.
            const double rest = procedure->getLength();
            // A negative length means that the rest is unknown; 0 is a valid rest and is used as
            // it is.
            nm += rest >= 0.0 ? rest : procedure->calcTotalLength();
            after = true;
        } else if (after) {
            nm += procedure->calcTotalLength();
        }
    }
    const double d = converter != nullptr
                         ? nm * units::UnitConverter::lengthFactors[converter->defaultUnits[units::DISTANCE]][3]
                         : nm;
    const std::wstring distanceUnit = converter != nullptr ? converter->getDefaultUnitLabel(units::DISTANCE) : L"NM";
    fplTotalText->setText((L"Total distance [" + distanceUnit + L"]: " + roundToString<wchar_t>(d, 1)).c_str());
    const double s = readNumber(fplSpeedEdit);
    // Keeps a zero, unreadable or negative speed out of the division. The limit is exclusive, so a
    // speed of exactly 1 shows n/a too.
    if (s > 1) {
        const double t = d / s;
        fplTimeText->setText((speedUnit + L": " + formatFlightTime(t)).c_str());
        fplFuelText->setText((L"/h: " + roundToString<wchar_t>(readNumber(fplFuelFlowEdit) * t, 1)).c_str());
    } else {
        fplTimeText->setText((speedUnit + L": n/A").c_str());
        fplFuelText->setText(L"/h: n/A");
    }
}

// Handles a click on one of the window's buttons. The result is false only when showing the help
// page rebuilt the interface, which tells the caller that the elements it holds may be gone; an
// element not known here gives true.
bool Menu::onFlightPlanButton(irr::gui::IGUIElement* element) {
    ProcedureManager* procedures = context->procedureManager;
    if (element == fplUpButton || element == fplDownButton) {
        if (element == fplUpButton)
            procedures->moveCurrentProcedureBackwards();
        else
            procedures->moveCurrentProcedureForwards();
        // Moving a procedure changes which course follows which, so the courses are calculated
        // again before the list is refilled in the new order.
        procedures->calculateCourseList(true, false);
        updateProcedureListBox();
        return true;
    }
    if (element == fplHelpButton) {
        bool rebuilt = false;
        showHelpPage("FlightPlan.hti", true, &rebuilt);
        return !rebuilt;
    }
    if (element == fplDeleteButton) {
        // Only asks. The pointer to the box is kept so that the answer can be recognised later,
        // and nothing is removed at this point.
        removeProcedureBox = messageBox(L"Do you really want to remove the selected Procedure?", L"Yes", L"No");
        return true;
    }
    if (element == fplSavedButton) {
        openSavedPlansDialog();
        return true;
    }
    if (element == fplImportGpxButton || element == fplExportGpxButton) {
        openRouteBrowser(element == fplExportGpxButton);
        return true;
    }
    return true;
}

// One browser serves both directions: exporting turns it into a save dialog with a suggested file
// name, otherwise it opens files. The choice is handled in the callback, after this function has
// returned.
void Menu::openRouteBrowser(bool exporting) {
    // The browser is modal: a second one cannot be asked for while it is open.
    if (routeBrowser != nullptr) return;
    // Refused before a file is chosen, so the user does not pick a name for nothing.
    // exportRouteFile checks again, because a plan with procedures can still yield no points.
    if (exporting && context->procedureManager->getProcedures().empty()) {
        messageBox(L"The flight plan is empty: there is no route to export.", L"OK", nullptr);
        return;
    }
    // Captures exporting by value because the local is gone by the time the browser calls back.
    const auto handler = [this, exporting](IItemSelectCallback::Action action, IItemOrganizer::Item*,
                                           const std::string& path, ItemSelectElement*, IItemOrganizer*) {
        // Only these three actions end the browser. On others it stays open, so the pointer must
        // stay set to keep a second one from opening. It is cleared before the import or export
        // starts.
        if (action == IItemSelectCallback::SAVE || action == IItemSelectCallback::OPEN ||
            action == IItemSelectCallback::CANCEL)
            routeBrowser = nullptr;  // gone once this call returns
        if (exporting && action == IItemSelectCallback::SAVE) exportRouteFile(path);
        if (!exporting && action == IItemSelectCallback::OPEN) importRouteFile(path, false);
    };
    Skin* skin = context->skin;
    // The filter accepts names ending in .gpx in upper, lower or mixed case.
    routeBrowser = createItemSelectElement(
        device, context->getDrawer(), context->getPath("Logs/") + (exporting ? "FlightPlan.gpx" : ""), 8, 5, 4, -1,
        exporting, handler, skin != nullptr ? skin->itemSelectIconSource : nullptr, 0.95f, 0.95f,
        context->languageManager != nullptr ? context->languageManager->getPhrases() : nullptr, true,
        std::regex(".*\\.[gG][pP][xX]"));
}

// Stores the route of a GPX file as a saved flight plan; the plan being flown is not touched. With
// replace false an existing plan of the same name leads to a question instead of being
// overwritten; with replace true that question is skipped.
void Menu::importRouteFile(const std::string& path, bool replace) {
    const std::wstring file = convertUtf8ToWString(path);
    exchange::Route route;
    std::string error;
    if (!exchange::readRouteForPlan(path, route, error)) {
        messageBox(L"Error: the route could not be read.\n\n" + convertUtf8ToWString(error), L"OK", nullptr);
        return;
    }
    ProcedureManager* procedures = context->procedureManager;
    // Named as the file names the route, else as the file is named.
    const std::string name = exchange::planNameFromFile(route.name.empty() ? stripExt(stripDir(path)) : route.name);
    // The name decides the section, so two files whose routes carry the same name meet in one
    // entry. That is the case tested below.
    const std::string section = exchange::planSection(name);
    IniFile* plans = procedures->getSavedFlightPlans();
    if (plans->isSectionAvailable(section) && !replace) {
        // The path is remembered for the answer, because this call ends here and its route is
        // dropped. Nothing has been stored yet, so answering No leaves the saved plan as it was.
        replaceRouteFile = path;
        replaceRouteBox = messageBox(L"A saved flight plan \"" + convertUtf8ToWString(name) +
                                         L"\" exists already. Replace it with the route of\n\n" + file + L"?",
                                     L"Yes", L"No");
        return;
    }
    // The points are looked up in the current chart, and the count of those found is reported to
    // the user at the end.
    const int matched = exchange::storeRouteAsPlan(route, context->panelManager->getChart(),
                                                   procedures->findProcedureFactorybyType(IProcedure::DIRECT), plans,
                                                   section);
    // storeRouteAsPlan fills the IniFile; this call writes it out. Success is reported only after
    // the write has worked.
    if (!procedures->saveFlightPlans()) {
        messageBox(L"Error: the route of " + file + L" could not be saved as a flight plan.", L"OK", nullptr);
        return;
    }
    messageBox(L"Imported " + file + L":\n\n" + convertUtf8ToWString(countedNoun(route.points.size(), "point", "points")) +
                   L" saved as flight plan \"" + convertUtf8ToWString(name) + L"\" (" + std::to_wstring(matched) +
                   L" found in the chart). Open it under Saved Flight Plans.",
               L"OK", nullptr);
}

// Writes the active plan as a GPX route and reports the outcome in a message box. The file's name
// without folder and extension, after cleaning, becomes the route's name.
void Menu::exportRouteFile(const std::string& chosen) {
    std::string path = chosen;
    // Compared in upper case, so "trip.GPX" is kept, whereas "trip" becomes "trip.gpx" and
    // "trip.txt" becomes "trip.txt.gpx".
    if (convertStringToUpper(getExt(path)) != "GPX") path += ".gpx";
    const std::wstring file = convertUtf8ToWString(path);
    const exchange::Route route = exchange::routeOfPlan(context->procedureManager->getProcedures(),
                                                        context->panelManager->getChart(),
                                                        exchange::cleanRouteName(stripExt(stripDir(path))));
    // Checked before writing, so an existing file is not replaced by a route without points.
    if (route.points.empty()) {
        messageBox(L"The flight plan has no points: there is no route to export.", L"OK", nullptr);
        return;
    }
    // Through a temporary file beside it: an interrupted export never leaves half a file.
    if (!files::replaceFileAtomically(path, exchange::gpxRouteText(route))) {
        messageBox(L"Error: " + file + L" could not be written.", L"OK", nullptr);
        return;
    }
    messageBox(L"The flight plan was exported as a GPX route of " +
                   convertUtf8ToWString(countedNoun(route.points.size(), "point", "points")) + L" to:\n\n" + file,
               L"OK", nullptr);
}
