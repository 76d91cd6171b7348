/*
 * Turns the text of the search box into a list of chart elements, offers procedures for the
 * selected one, and passes a direct-to to the procedure manager. init binds the widgets and sets
 * the first selection; after that processEvent drives calculateDestination, which fills the result
 * list and goes on to calculateProcedures. matches and offeredProcedures run parallel to the rows
 * of their list boxes, so a selected row is an index into them, and list and vector have to change
 * together. finish puts the selected element at the head of the recent list and saves it.
 */
#include "menu/SearchBoxHandler.h"

#include <irrlicht.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "chart/AirportElement.h"
#include "chart/ExtendedChart.h"
#include "common/StringHelpers.h"
#include "common/TextHelpers.h"
#include "common/mathUtils.h"
#include "common/utf8.h"
#include "core/Context.h"
#include "core/Logger.h"
#include "fusion/Position_Data.h"
#include "gui/GUIUtils.h"
#include "panels/PanelManager.h"
#include "procedures/DirectProcedure.h"
#include "procedures/IProcedureFactory.h"
#include "procedures/ProcedureManager.h"
#include "sensors/SensorManager.h"

using namespace irr;

// One list shared by all handlers: each constructor loads it again from the file, and finish
// changes and saves it.
RecentDestinations recent;
// distance_leq is a plain function and gets its chart and reference point through these two
// variables. They must be set before a sort and stay unchanged until it ends.
IChart* sortChart = nullptr;
ChartPosition sortPos;

namespace {

constexpr double metresPerNauticalMile = 1852.0;
constexpr int nearestMinimum = 5;
constexpr int nearestMaximumRadius = 50;
constexpr int matchMaximum = 100;
const wchar_t* const noInfo = L"Distance [NM]: n/A\nBearing [°]: n/A";
// After a distance or bearing measured from the last known place rather than a current fix.
const wchar_t* const lastFixMark = L" (last fix)";

bool isHeliport(IChartElement* element) {
    if (element == nullptr || element->getType() != IChartElement::AIRPORT) return false;
    auto* airport = dynamic_cast<AirportElement*>(element);
    return airport != nullptr && airport->isHeliport != 0;
}

void sortUniqueByDistance(std::vector<int>& ids, IChart* chart, ChartPosition position) {
    // The sort by id puts equal ids side by side, which std::unique needs: 7, 3, 7 becomes 3, 7, 7
    // and then 3, 7. The order by distance comes after that.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    sortChart = chart;
    sortPos = position;
    std::sort(ids.begin(), ids.end(), distance_leq);
}

}  // namespace

bool distance_leq(int const& a, int const& b) {
    IChartElement* ea = sortChart != nullptr ? sortChart->getChartElement(a) : nullptr;
    IChartElement* eb = sortChart != nullptr ? sortChart->getChartElement(b) : nullptr;
    // A strict weak order: "not farther than" would make std::sort's result undefined (and lets
    // it run past the range). Equal distances come out by descending id, as that relation gave.
    if ((ea == nullptr) != (eb == nullptr)) return ea != nullptr;
    // Here both elements exist or both are missing, since an existing one has already been put
    // before a missing one. Two missing ones are ordered by id alone.
    if (ea != nullptr) {
        const double da = calcDistance2(sortPos, ea->getPosition());
        const double db = calcDistance2(sortPos, eb->getPosition());
        if (da != db) return da < db;
    }
    return a > b;
}

SearchBoxHandler::SearchBoxHandler(Context* context) : context(context) {
    if (context != nullptr) {
        device = context->device;
        unitConverter = context->unitConverter;
    }
    recent.load(getRecentPath());
}

SearchBoxHandler::~SearchBoxHandler() = default;

IChart* SearchBoxHandler::getChart() const {
    return context != nullptr && context->panelManager != nullptr ? context->panelManager->getChart() : nullptr;
}

// A current position record wins; the last known place is the substitute and sets lastKnown, which
// later adds the mark to the shown values. While known is false the position must not be used.
SearchBoxHandler::OwnPosition SearchBoxHandler::getOwnPosition() const {
    OwnPosition own;
    SensorManager* sensors = context != nullptr ? context->sensorManager : nullptr;
    if (sensors == nullptr) return own;
    if (const auto* data = sensors->currentRecord<Position_Data>(ISensorData::POSITION)) {
        own.position = {data->longitude, data->latitude};
        own.known = true;
    } else if (sensors->getLastKnownPlace().positionKnown) {
        own.position = sensors->getLastKnownPlace().position;
        own.known = own.lastKnown = true;
    }
    return own;
}

std::vector<IProcedureFactory*> SearchBoxHandler::getProcedureFactories() const {
    if (context == nullptr || context->procedureManager == nullptr) return {};
    return context->procedureManager->getProcedureFactories();
}

std::string SearchBoxHandler::getRecentPath() const {
    return context != nullptr ? context->getPath("data/recent") : std::string();
}

bool SearchBoxHandler::inCurrentPositionMode() const {
    return positionBox != nullptr && positionBox->isChecked();
}

void SearchBoxHandler::init(IChartElement* newElement, int newElementIndex, gui::IGUIEditBox* newSearchBox,
                            gui::IGUIListBox* newResultList, gui::IGUIStaticText* newInfoText,
                            gui::IGUICheckBox* newPositionBox, gui::IGUIButton* newRecentButton,
                            gui::IGUIButton* newNearestButton, gui::IGUIButton* newDirectButton,
                            gui::IGUIListBox* newProcedureList, gui::IGUIButton* newInsertButton, bool keepSelection) {
    searchBox = newSearchBox;
    resultList = newResultList;
    infoText = newInfoText;
    positionBox = newPositionBox;
    recentButton = newRecentButton;
    nearestButton = newNearestButton;
    directButton = newDirectButton;
    procedureList = newProcedureList;
    insertButton = newInsertButton;
    element = newElement;
    elementIndex = newElementIndex;
    offeredProcedures.clear();
    matches.clear();

    if (resultList != nullptr) {
        resultList->clear();
        resultList->setEnabled(true);
    }
    if (searchBox != nullptr) {
        searchBox->setText(L"Location identifier/name");
        searchBox->setEnabled(true);
        // The input system's destination keyboard.
        searchBox->setID(-6);
    }
    if (positionBox != nullptr) positionBox->setChecked(false);
    if (directButton != nullptr) directButton->setEnabled(true);
    if (insertButton != nullptr) insertButton->setEnabled(true);
    if (infoText != nullptr) infoText->setText(noInfo);

    IChart* chart = getChart();
    bool haveElement = element != nullptr;
    // Without a given element, the target of the current procedure stands in for it, if that is
    // not the null procedure, its location type is 2 and its index is found on the chart.
    if (!haveElement && context != nullptr && context->procedureManager != nullptr) {
        IProcedure* current = context->procedureManager->getCurrentProcedure();
        if (current != nullptr && current != context->procedureManager->getNullProcedure() &&
            current->getLocationType() == 2 && chart != nullptr) {
            const int id = current->getLocationChartIndex();
            if (IChartElement* target = chart->getChartElement(id)) {
                element = target;
                elementIndex = id;
                haveElement = true;
            }
        }
    }
    if (haveElement) {
        if (procedureList != nullptr) {
            // Read before the list is cleared below. For the same element, or with keepSelection,
            // the selected row is kept; otherwise the last row of the old list is taken, so 4 rows
            // give 3. An empty list gives -1, which calculateProcedures rejects in favour of its
            // own last row.
            previousProcedureSelection = previousElement == elementIndex || keepSelection
                                             ? procedureList->getSelected()
                                             : static_cast<int>(procedureList->getItemCount()) - 1;
        } else {
            previousProcedureSelection = 0;
        }
        std::printf("oldSelected: %i, tidx: %i, oldElement: %i\n", previousProcedureSelection, elementIndex,
                    previousElement);
        previousElement = elementIndex;
        // An element without names leaves the placeholder in the box. That text is not empty, so
        // calculateDestination still goes on to list the given element.
        if (searchBox != nullptr && element->getTrieInsertionNameCount() > 0)
            searchBox->setText(convertUtf8ToWString(element->getTrieInsertionName(0)).c_str());
    } else {
        previousProcedureSelection = 0;
        previousElement = invalidElementId;
    }

    if (procedureList != nullptr) procedureList->clear();
    focusTargetBox(device, searchBox);
    calculateDestination(element, elementIndex);
    // calculateDestination gets to the procedures only when a row is selected, so they are worked
    // out here as well. A second run adds no double rows, since it clears its lists first.
    calculateProcedures();
}

// Takes its candidates from the first source that applies: the nearest marker, the recent marker,
// the given element, or a search by name. The markers are plain text in the search box, so typing
// one has the same effect as its button, in lower case too.
void SearchBoxHandler::calculateDestination(IChartElement* given, int givenIndex) {
    if (searchBox == nullptr || resultList == nullptr) return;
    const std::string query = convertStringToUpper(convertWStringToUtf8String(searchBox->getText()));
    // An emptied search box leaves the last results and their selection in place.
    if (query.empty()) return;
    IChart* chart = getChart();
    const OwnPosition own = getOwnPosition();
    const ChartPosition position = own.position;

    std::vector<int> candidates;
    if (query == "---NRST---") {
        // Nothing is near an unknown place.
        for (int radius = 1; own.known && radius <= nearestMaximumRadius; ++radius) {
            // Each radius starts a new list, so elements found at a smaller one are not counted
            // twice. With 2, 4 and 6 elements at radius 1, 2 and 3 the loop stops at 3 and keeps
            // 6; if the largest radius yields only 3, those 3 stay.
            candidates.clear();
            if (chart != nullptr) {
                for (int id : chart->findChartElementsInVicinity(position, radius, true, false))
                    if (!isHeliport(chart->getChartElement(id))) candidates.push_back(id);
            }
            if (static_cast<int>(candidates.size()) >= nearestMinimum) break;
        }
        sortUniqueByDistance(candidates, chart, position);
    } else if (query == "---RECENT---") {
        for (int k = 0; k < RecentDestinations::capacity; ++k) {
            const int id = recent.at(k);
            // The order of use is kept, with no sort by distance. Ids the chart does not resolve
            // drop out here.
            if (chart != nullptr && chart->getChartElement(id) != nullptr) candidates.push_back(id);
        }
    } else if (given != nullptr) {
        candidates.push_back(givenIndex);
    } else {
        if (chart != nullptr)
            for (int id : chart->getMatchingChartElements(query, matchMaximum)) candidates.push_back(id);
        if (own.known) {
            sortUniqueByDistance(candidates, chart, position);
        } else {
            std::sort(candidates.begin(), candidates.end());
            candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
        }
    }

    resultList->clear();
    matches.clear();
    if (procedureList != nullptr) procedureList->clear();
    offeredProcedures.clear();
    for (int id : candidates) {
        IChartElement* candidate = chart != nullptr ? chart->getChartElement(id) : nullptr;
        // Skipped before either list grows, so that row n of the list box stays matches[n].
        if (candidate == nullptr) continue;
        matches.push_back(id);
        const u32 item =
            resultList->addItem(convertUtf8ToWString(candidate->getIndicatedLabel(true, unitConverter)).c_str());
        if (given != nullptr && id == givenIndex) resultList->setSelected(static_cast<s32>(item));
    }
    // The top match is preselected, so typing and pressing Enter is enough to act on it.
    if (!matches.empty() && resultList->getSelected() < 0) resultList->setSelected(0);
    if (resultList->getSelected() >= 0) calculateProcedures();
}

// Rebuilds the procedure list for the selected element or, when the check box is set, with no
// target at all. The early returns after the clearing leave offeredProcedures empty, so
// getSelectedProcedure then gives null.
void SearchBoxHandler::calculateProcedures() {
    if (procedureList == nullptr) return;
    const OwnPosition own = getOwnPosition();
    const bool currentPosition = inCurrentPositionMode();
    offeredProcedures.clear();
    procedureList->clear();
    if (matches.empty() && !currentPosition) return;

    IChart* chart = getChart();
    IChartElement* target = nullptr;
    const int selectedId = getSelectedChartElement();
    if (!currentPosition) {
        target = chart != nullptr ? chart->getChartElement(selectedId) : nullptr;
        if (target == nullptr) return;
        // The direct-to buttons only for a destination the direct-to is offered for.
        const bool direct = isDirectOffered(selectedId);
        for (gui::IGUIButton* button : {directButton, insertButton})
            if (button != nullptr) button->setEnabled(direct);
        if (target->getType() == IChartElement::AIRPORT) {
            auto* airport = dynamic_cast<AirportElement*>(target);
            if (airport != nullptr && airport->elevation == AirportElement::unknownElevation) {
                // This row has no partner in offeredProcedures, so selecting it gives no
                // procedure. The direct-to buttons were set before and do not depend on the
                // elevation check here.
                procedureList->addItem(L"Error: No elevation available.");
                return;
            }
        }
        if (infoText != nullptr && !own.known) {
            infoText->setText(noInfo);
        } else if (infoText != nullptr) {
            // The distance is in metres before the division: 18520 become 10 nautical miles.
            const double distance = calcDistance2(own.position, target->getPosition()) / metresPerNauticalMile;
            const double bearing = Angle0to360(calcBearing2(own.position, target->getPosition()));
            // Half up: 359.5 and more shows as 360.
            const long shownBearing = static_cast<long>(std::floor(bearing + 0.5));
            const std::wstring mark = own.lastKnown ? lastFixMark : L"";
            const std::wstring text = L"Distance [NM]: " + roundToString<wchar_t>(distance, 1) + mark +
                                      L"\nBearing [°]: " + std::to_wstring(shownBearing) + mark;
            infoText->setText(text.c_str());
        }
    } else if (infoText != nullptr) {
        infoText->setText(noInfo);
    }

    std::vector<IndicatedProcedure> offered;
    for (IProcedureFactory* factory : getProcedureFactories()) {
        if (factory == nullptr) continue;
        std::list<IndicatedProcedure> list = currentPosition ? factory->getPossibleProcedures(nullptr, 0)
                                                             : factory->getPossibleProcedures(target, selectedId);
        offered.insert(offered.end(), list.begin(), list.end());
    }
    std::map<std::string, IndicatedProcedure> byLabel;
    // A later procedure replaces an earlier one with the same label, and the map hands the labels
    // out in sorted order.
    for (const IndicatedProcedure& procedure : offered) byLabel[procedure.label] = procedure;
    const IndicatedProcedure* direct = nullptr;
    for (const auto& entry : byLabel) {
        if (entry.first == "Direct") {
            direct = &entry.second;
            continue;
        }
        offeredProcedures.push_back(entry.second);
        procedureList->addItem(convertUtf8ToWString(entry.first).c_str());
    }
    // Direct goes to the end, where the default choice below falls on it. Labels Direct, ILS and
    // Approach become Approach, ILS, Direct, and row 2 is chosen.
    if (direct != nullptr) {
        offeredProcedures.push_back(*direct);
        procedureList->addItem(L"Direct");
    }

    if (!offeredProcedures.empty()) {
        const int count = static_cast<int>(offeredProcedures.size());
        // The last row is the default. The earlier row is taken again only for the same element
        // and while it exists: row 1 of 3 stays 1, but a remembered row 4 becomes 2 when the list
        // now has 3 rows.
        int chosen = count - 1;
        if (previousProcedureSelection >= 0 && previousProcedureSelection < count && selectedId == previousElement)
            chosen = previousProcedureSelection;
        procedureList->setSelected(chosen);
        previousProcedureSelection = procedureList->getSelected();
        previousElement = selectedId;
    }
}

// Returns true only when a direct-to was handed to the procedure manager; other events are acted
// on but reported as not consumed.
bool SearchBoxHandler::processEvent(const SEvent& event) {
    if (event.EventType != EET_GUI_EVENT) return false;
    gui::IGUIElement* caller = event.GUIEvent.Caller;
    if (caller == nullptr) return false;
    switch (event.GUIEvent.EventType) {
        case gui::EGET_EDITBOX_CHANGED:
            if (caller == searchBox) calculateDestination(nullptr, 0);
            return false;
        case gui::EGET_LISTBOX_CHANGED:
            if (caller == resultList) calculateProcedures();
            return false;
        case gui::EGET_CHECKBOX_CHANGED:
            if (caller == positionBox) {
                // A set check box means the own position instead of a destination, so the widgets
                // that choose or use a destination are switched off. When it is cleared,
                // calculateProcedures may switch the two buttons off again if the selected element
                // takes no direct-to.
                const bool enabled = !positionBox->isChecked();
                for (gui::IGUIElement* widget : {static_cast<gui::IGUIElement*>(searchBox),
                                                 static_cast<gui::IGUIElement*>(resultList),
                                                 static_cast<gui::IGUIElement*>(directButton),
                                                 static_cast<gui::IGUIElement*>(insertButton)})
                    if (widget != nullptr) widget->setEnabled(enabled);
                if (enabled) focusTargetBox(device, searchBox);
                if (procedureList != nullptr) procedureList->clear();
                calculateProcedures();
            }
            return false;
        case gui::EGET_BUTTON_CLICKED:
            if (caller == recentButton && searchBox != nullptr) {
                searchBox->setText(L"---RECENT---");
                calculateDestination(nullptr, 0);
            } else if (caller == nearestButton && searchBox != nullptr) {
                searchBox->setText(L"---NRST---");
                calculateDestination(nullptr, 0);
            } else if (resultList != nullptr && caller == directButton) {
                return addDirect(true);
            } else if (resultList != nullptr && caller == insertButton) {
                return addDirect(false);
            }
            return false;
        case gui::EGET_EDITBOX_ENTER:
            // Enter does the same as the insert button, but only where at least one of the two
            // buttons exists. addDirect checks the destination itself, so it does not matter here
            // whether the button is enabled.
            if (caller == searchBox && (directButton != nullptr || insertButton != nullptr)) return addDirect(false);
            return false;
        default:
            return false;
    }
}

int SearchBoxHandler::getSelectedChartElement() const {
    if (resultList == nullptr) return invalidElementId;
    const s32 selected = resultList->getSelected();
    if (selected < 0 || static_cast<size_t>(selected) >= matches.size()) return invalidElementId;
    return matches[static_cast<size_t>(selected)];
}

IndicatedProcedure* SearchBoxHandler::getSelectedProcedure() {
    if (procedureList == nullptr) return nullptr;
    const s32 selected = procedureList->getSelected();
    if (selected < 0 || static_cast<size_t>(selected) >= offeredProcedures.size()) return nullptr;
    // The pointer leads into the vector and is valid until init, calculateDestination or
    // calculateProcedures rebuilds the lists.
    return &offeredProcedures[static_cast<size_t>(selected)];
}

void SearchBoxHandler::renderPreview(core::rect<int> rect) {
    if (inCurrentPositionMode()) return;
    IndicatedProcedure* procedure = getSelectedProcedure();
    if (procedure == nullptr || procedure->factory == nullptr) return;
    if (context != nullptr && context->procedureManager != nullptr &&
        context->procedureManager->getNullProcedure() != nullptr &&
        procedure->factory == context->procedureManager->getNullProcedure()->getFactory())
        return;
    procedure->factory->renderPreview(procedure, rect);
}

void SearchBoxHandler::finish() {
    const int id = getSelectedChartElement();
    IChart* chart = getChart();
    if (chart == nullptr || chart->getChartElement(id) == nullptr) return;
    // The list in memory changes first; if saving fails, the choice still counts until the list is
    // next loaded.
    recent.moveToFront(id);
    const std::string path = getRecentPath();
    if (!path.empty() && !recent.save(path)) logLine("Could not save " + path);
}

bool SearchBoxHandler::isDirectOffered(int id) const {
    IChart* chart = getChart();
    IChartElement* target = chart != nullptr ? chart->getChartElement(id) : nullptr;
    if (target == nullptr) return false;
    // The first factory of the direct-to type decides alone; without one the answer is false.
    for (IProcedureFactory* factory : getProcedureFactories())
        if (factory != nullptr && factory->getType() == DirectProcedure::directToType)
            return factory->areProceduresPossible(target);
    return false;
}

bool SearchBoxHandler::addDirect(bool afterCurrent) {
    if (resultList == nullptr || resultList->getSelected() < 0) return false;
    const int id = getSelectedChartElement();
    if (id == invalidElementId || context == nullptr || context->procedureManager == nullptr) return false;
    // An airspace, an obstacle or a user flag is found by the search, but is no destination.
    if (!isDirectOffered(id)) return false;
    ProcedureManager* procedures = context->procedureManager;
    IProcedureFactory* directFactory = nullptr;
    // isDirectOffered has already found a factory of this type, so directFactory is not null
    // afterwards.
    for (IProcedureFactory* factory : getProcedureFactories())
        if (factory != nullptr && factory->getType() == DirectProcedure::directToType) directFactory = factory;
    auto* direct = new DirectProcedure(getChart(), id, directFactory);
    // The direct button puts the procedure right after the current one; the insert button and
    // Enter leave its place to insertShortest.
    if (afterCurrent)
        procedures->addProcedureAfterCurrent(direct);
    else
        procedures->insertShortest(direct);
    procedures->calculateCourseList(true, false);
    return true;
}
