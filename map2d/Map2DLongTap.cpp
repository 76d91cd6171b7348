// The long-tap menu: the tapped position and the chart elements drawn there, each row with its
// details, direct-to, insert-as-fix and procedure buttons.
#include <IGUIButton.h>
#include <IGUIEnvironment.h>
#include <IGUIWindow.h>
#include <IrrlichtDevice.h>

#include <cmath>
#include <cstdio>
#include <cwchar>
#include <set>
#include <string>

#include "chart/AirwayElement.h"
#include "chart/ExtendedChart.h"
#include "chart/IChartElement.h"
#include "chart/IChartElementRenderer.h"
#include "common/flightMath.h"
#include "common/utf8.h"
#include "core/Context.h"
#include "gui/AggregatableGUIElementAdapter.h"
#include "gui/AggregateGUIElement.h"
#include "gui/BeautifulGUIText.h"
#include "gui/ScrollBar.h"
#include "gui/Skin.h"
#include "map2d/Map2D.h"
#include "map2d/Map2DInternal.h"
#include "panels/PanelManager.h"
#include "procedures/DirectProcedure.h"
#include "procedures/ProcedureManager.h"

using namespace map2d_internal;

namespace {

// Builds the menu for a long tap on the map and answers its button clicks. askForDirect gathers
// the candidates under the tap, opens the window and stores one LongTapMenuItem per row in
// longTapItems; addLongTapItem creates the row's widgets and writes the button pointers into that
// item. processLangTapGUIEvents later finds the clicked row by comparing the event's caller with
// those pointers and passes the change to the procedure manager. Window, close button and items
// belong together, so closing goes through removeLongTapWin, which resets all three.
constexpr float buttonShare = 0.15833333f;

// The row layout takes the adapter as its cell, while click events name the button inside it as
// their caller, so callers get both. Both are null when no adapter could be made.
irr::gui::IGUIButton* addRowButton(irr::gui::IGUIEnvironment* environment, const wchar_t* text, irr::s32 id,
                                   AggregatableGUIElementAdapter*& adapter) {
    adapter = addAggregatableButton(environment, text, buttonShare, id);
    return adapter != nullptr ? static_cast<irr::gui::IGUIButton*>(getFirstGUIElementChild(adapter)) : nullptr;
}

}  // namespace

void Map2D::askForDirect(ChartPosition position) {
    const irr::core::vector2d<irr::f32> screen = calcScreenCoordinatesf32(position.longitude, position.latitude, false);
    const irr::core::vector2d<int> point(roundHalfAway(screen.X), roundHalfAway(screen.Y));
    std::list<std::pair<int, int>> candidates = findElementsAt(position, point);
    // The segments of one airway that meet at a fix are one airway to the pilot: one row, the
    // first segment found, instead of rows of the same name that cannot be told apart.
    {
        IChart* chart = getChart();
        std::set<std::string> airways;
        // insert reports false for a name already in the set, so segments named A, A and B leave
        // the first A and the B. Candidates that are not airway segments, or that the chart cannot
        // resolve, stay in the list.
        candidates.remove_if([&](const std::pair<int, int>& candidate) {
            IChartElement* element = chart != nullptr ? chart->getChartElement(candidate.second) : nullptr;
            if (element == nullptr || element->getType() != IChartElement::AIRWAY_SEGMENT) return false;
            return !airways.insert(static_cast<AirwayElement*>(element)->name).second;
        });
    }
    const int n = static_cast<int>(candidates.size());

    // Closing an earlier menu comes before the environment check, so the early return below leaves
    // no old window or rows behind.
    removeLongTapWin();
    irr::gui::IGUIEnvironment* environment = guiEnvironment != nullptr ? guiEnvironment
                                             : device != nullptr       ? device->getGUIEnvironment()
                                                                       : nullptr;
    if (environment == nullptr) return;

    const int W = screenWidth, H = screenHeight;
    const bool portrait = context != nullptr && context->portrait;
    irr::core::rect<int> square = makeQuadratic(portrait ? irr::core::rect<int>(0, H * 3 / 16, W, H * 13 / 16)
                                                         : irr::core::rect<int>(W * 3 / 16, 0, W * 13 / 16, H));
    const int margin = static_cast<int>(0.02 * screenSize);
    const int buttonHeight = context != nullptr ? context->getRecommendedButtonHeight() : 0;
    const int buttonWidth = context != nullptr ? context->getRecommendedButtonWidth() : 0;
    // From top to bottom the window holds a margin, the list, a margin, the Close button and a
    // margin. The sum has to be taken again whenever the square changes height.
    int listHeight = static_cast<int>(square.getHeight() - 3 * margin - buttonHeight);
    float rowShare = 0.16f;
    if (n <= 5) {
        // Fewer rows than the list holds: the window shrinks so that they fill it.
        const int cut = static_cast<int>((5 - n) * 0.16 * listHeight) / 2;
        square.UpperLeftCorner.Y += cut;
        square.LowerRightCorner.Y -= cut;
        listHeight = static_cast<int>(square.getHeight() - 3 * margin - buttonHeight);
        rowShare = 1.f / static_cast<float>(n + 1);
    }

    irr::gui::IGUIWindow* window = environment->addWindow(square, false, nullptr, nullptr, -1);
    window->getCloseButton()->setVisible(false);
    window->setDraggable(false);
    window->setDrawTitlebar(false);
    longTapWindow = window;

    const int side = square.getWidth(), height = square.getHeight();
    Skin* skin = context != nullptr ? context->skin : nullptr;
    longTapCloseButton =
        environment->addButton(irr::core::rect<int>(side / 2 - buttonWidth, height - margin - buttonHeight,
                                                    side / 2 + buttonWidth, height - margin),
                               window, skin != nullptr ? skin->getButtonStyle("cancellation") : -1, L"Close");

    const irr::core::rect<int> none;
    // From seven candidates on, the list gives up 2% of its width, which the scroll bar added
    // below fills exactly.
    AggregateGUIElement* inner =
        new AggregateGUIElement(environment, n >= 7 ? 0.98f : 1.f, 1.f, n >= 7 ? 0.98f : 1.f, 1.f, false, false, true,
                                {}, {}, false, -1, nullptr, nullptr, none);
    std::vector<IAggregatableGUIElement*> columns{inner};
    if (n >= 7) {
        ScrollBar* bar = new ScrollBar(environment, 0.02f, false, 10, nullptr, nullptr, none, false);
        bar->linkToScrollable(inner);
        columns.push_back(bar);
    }
    new AggregateGUIElement(environment, 1.f, 1.f, 1.f, 1.f, false, true, false, columns, {}, false, -1, nullptr,
                            window, irr::core::rect<int>(margin, margin, side - margin, listHeight + margin));

    longTapItems.clear();
    longTapItems.reserve(static_cast<size_t>(n) + 1);
    wchar_t subtitle[96];
    std::swprintf(subtitle, sizeof subtitle / sizeof subtitle[0], L"%.5f\u00B0E %.5f\u00B0N", position.longitude,
                  position.latitude);
    // The item has to be in longTapItems before its row is built, because addLongTapItem stores
    // the buttons in it by reference; filling a separate copy would leave the click handler with
    // nothing to compare.
    longTapItems.emplace_back(position);
    addLongTapItem(inner, rowShare, L"Selected Position", subtitle, false, true, true, longTapItems.back(), 6,
                   skin != nullptr ? skin->getButtonStyle("direct2Normal") : -1);

    IChart* chart = getChart();
    const int procedureStyle = skin != nullptr ? skin->getButtonStyle("proc2Normal") : -1;
    int shown = 0;
    for (const std::pair<int, int>& candidate : candidates) {
        IChartElement* element = chart != nullptr ? chart->getChartElement(candidate.second) : nullptr;
        if (element == nullptr) continue;
        std::wstring title, sub;
        units::UnitConverter* converter = context != nullptr ? context->unitConverter : nullptr;
        // A type without a renderer still gets its row: the label becomes the title and the
        // subtitle stays empty.
        if (IChartElementRenderer* renderer = findChartElementRenderer(renderers, element->getType()))
            renderer->getTitles(title, sub, element, converter);
        else
            title = convertUtf8ToWString(element->getIndicatedLabel(false, converter));
        const bool procedures = context != nullptr && context->procedureManager != nullptr &&
                                context->procedureManager->areProceduresPossible(element);
        longTapItems.emplace_back(candidate.second);
        // The position row has id 6, so the elements start with 7 and alternate. Counting the rows
        // shown rather than the candidates keeps the alternation when an element is skipped.
        addLongTapItem(inner, rowShare, title, sub, true, procedures, procedures, longTapItems.back(),
                       shown % 2 == 0 ? 7 : 6, procedureStyle);
        ++shown;
    }
}

void Map2D::addLongTapItem(AggregateGUIElement* list, float rowHeight, const std::wstring& title,
                           const std::wstring& subtitle, bool withInfo, bool withProcedure, bool withInsert,
                           LongTapMenuItem& item, int aggregationId, int actionButtonStyle) {
    irr::gui::IGUIEnvironment* environment = guiEnvironment != nullptr ? guiEnvironment
                                             : device != nullptr       ? device->getGUIEnvironment()
                                                                       : nullptr;
    if (environment == nullptr || list == nullptr) return;
    AggregatableGUIElementAdapter* info = nullptr;
    AggregatableGUIElementAdapter* insert = nullptr;
    AggregatableGUIElementAdapter* action = nullptr;
    if (withInfo) item.infoButton = addRowButton(environment, L"Info", -1, info);
    if (withProcedure) item.procedureButton = addRowButton(environment, L"", actionButtonStyle, action);
    if (withInsert) item.insertButton = addRowButton(environment, L"Insert\nFix", -1, insert);
    // Counts the buttons that exist, not the flags, so the width of a button that could not be
    // made goes to the text.
    const int k = (info != nullptr) + (action != nullptr) + (insert != nullptr);

    const irr::core::rect<int> none;
    // The shares of a row add up to 1. With two buttons the text gets 0.15833 + 0.5125 = 0.67083,
    // and with the spacer's 0.0125 and the buttons' 0.31667 the row is full. Changing buttonShare
    // alone would break this sum.
    const float textShare = static_cast<float>(3 - k) * buttonShare + 0.5125f;
    std::vector<IAggregatableGUIElement*> cells;
    cells.push_back(
        new EmptyGUIElement(environment, 0.0125f, 1.f, 0.0125f, 1.f, false, false, -1, nullptr, nullptr, none));
    BeautifulGUIText* titleText = new BeautifulGUIText(title.c_str(), 0.f, nullptr, false, true, environment, 0.5f, -1,
                                                       1.f, nullptr, nullptr, none);
    BeautifulGUIText* subtitleText = new BeautifulGUIText(subtitle.c_str(), 0.f, nullptr, false, true, environment,
                                                          0.5f, -1, 1.f, nullptr, nullptr, none);
    cells.push_back(new AggregateGUIElement(environment, textShare, 1.f, textShare, 1.f, false, false, false,
                                            {titleText, subtitleText}, {}, false, -1, nullptr, nullptr, none));
    for (AggregatableGUIElementAdapter* button : {info, insert, action})
        if (button != nullptr) cells.push_back(button);
    list->addSubElement(new AggregateGUIElement(environment, rowHeight, 1.f, rowHeight, 1.f, false, true, false, cells,
                                                {}, false, aggregationId, nullptr, nullptr, none));
}

// Returns true when the menu has dealt with the click. Clicks that change the plan only set
// planChanged and leave the loop, so the courses are recalculated and the menu is closed once,
// after the last use of row.
bool Map2D::processLangTapGUIEvents(const irr::SEvent::SGUIEvent& guiEvent) {
    if (longTapWindow == nullptr || guiEvent.EventType != irr::gui::EGET_BUTTON_CLICKED) return false;
    if (guiEvent.Caller == longTapCloseButton) {
        removeLongTapWin();
        return true;
    }
    ProcedureManager* procedures = context != nullptr ? context->procedureManager : nullptr;
    IProcedureFactory* directFactory =
        procedures != nullptr ? procedures->findProcedureFactorybyType(DirectProcedure::directToType) : nullptr;
    IChart* chart = getChart();
    bool planChanged = false;
    for (const LongTapMenuItem& row : longTapItems) {
        if (row.infoButton != nullptr && guiEvent.Caller == row.infoButton) {
            if (row.isPosition) return true;
            // The details view is modal; a page change meanwhile may close the menu.
            irr::gui::IGUIElement* window = longTapWindow;
            // The extra reference keeps the window object alive even if removeLongTapWin runs
            // during showDetails. Its address cannot be reused meanwhile either, so the comparison
            // below reliably tells whether this very menu is still open. Nothing may read row
            // after showDetails, as the items may have been cleared.
            window->grab();
            window->setVisible(false);
            PanelManager* manager = panelsOf(*this);
            if (manager != nullptr) manager->showDetails(row.elementIndex);
            if (longTapWindow == window) window->setVisible(true);
            window->drop();
            return true;
        }
        if (row.procedureButton != nullptr && guiEvent.Caller == row.procedureButton) {
            if (row.isPosition) {
                if (procedures != nullptr)
                    procedures->addProcedureAfterCurrent(new DirectProcedure(row.position, directFactory));
                planChanged = true;
                break;
            } else {
                // row refers into longTapItems, which removeLongTapWin empties, so the index is
                // copied first. The return below is needed for the same reason: the loop must not
                // continue over cleared items.
                const int index = row.elementIndex;
                removeLongTapWin();
                IChartElement* element = chart != nullptr ? chart->getChartElement(index) : nullptr;
                if (element != nullptr && procedures != nullptr) {
                    context->grabResizeLock();
                    procedures->newProcedure(element, index, true);
                    context->dropResizeLock();
                }
                return true;
            }
        }
        if (row.insertButton != nullptr && guiEvent.Caller == row.insertButton) {
            // The position row has no chart index, so its procedure is built from the coordinates.
            // Unlike the procedure button, which puts the position right after the current
            // procedure, this one leaves the place in the plan to insertShortest.
            if (procedures != nullptr)
                procedures->insertShortest(row.isPosition
                                               ? new DirectProcedure(row.position, directFactory)
                                               : new DirectProcedure(chart, row.elementIndex, directFactory));
            planChanged = true;
            break;
        }
    }
    if (!planChanged) return false;
    if (procedures != nullptr) procedures->calculateCourseList(true, false);
    removeLongTapWin();
    return true;
}

void Map2D::removeLongTapWin() {
    // May be called with no menu open, as on the first long tap. A window without a parent is
    // already out of the GUI tree and is not removed again.
    if (longTapWindow != nullptr && longTapWindow->getParent() != nullptr) longTapWindow->remove();
    longTapWindow = nullptr;
    longTapItems.clear();
    longTapCloseButton = nullptr;
}
