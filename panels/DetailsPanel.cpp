/*
 * Builds and runs the page of one chart element with Irrlicht widgets and a small search window.
 * Setters and events change followCurrentDestination and selectedElementId; OnProcedureChanged
 * then turns them into an id, compares it with shownElementId and, when they differ, refills the
 * label, frequencies and description. Weather takes a separate path: weatherDirty marks it stale
 * and the next render rebuilds it. render also lays out the widgets in each call, creates the
 * description and weather views the first time and asks the element's renderer for the sketch.
 * backPressedState is how the full-screen page reports that it has been closed; no widget is
 * hidden by setting it.
 */
#include "panels/DetailsPanel.h"

#include <IGUIButton.h>
#include <IGUICheckBox.h>
#include <IGUIEditBox.h>
#include <IGUIEnvironment.h>
#include <IGUISkin.h>
#include <IGUIWindow.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <cmath>
#include <iomanip>
#include <iostream>

#include "chart/IChart.h"
#include "chart/IChartElementRenderer.h"
#include "common/IrrCompat.h"
#include "common/utf8.h"
#include "core/Context.h"
#include "core/EventReceiver.h"
#include "core/IScreenServices.h"
#include "core/ISearchBoxHandler.h"
#include "gui/AMLGUIElement.h"
#include "gui/AMLTextHelpers.h"
#include "gui/BeautifulListBox.h"
#include "gui/CMBox.h"
#include "gui/Drawer2D.h"
#include "gui/Skin.h"
#include "gui/WordWrap.h"
#include "panels/PanelManager.h"
#include "procedures/IProcedure.h"
#include "procedures/IProcedureFactory.h"
#include "procedures/ProcedureManager.h"
#include "weather/FISDataManager.h"

using irr::core::rect;

namespace details {

// The extern declarations in the header give these two pointers external linkage; a const at
// namespace scope would otherwise be local to its source file.
const char* const noElementText =
    "No destination selected. Additional information about your current procedure's destination can be viewed here.";
const char* const noWeatherText = "No weather available.";

namespace {

// The kHz part is padded to three digits, so {118, 5} and {121, 500} give "118.005, 121.500". The
// width has to be set for each number because the stream resets it after every output; an empty
// list gives an empty string.
std::string frequencyText(const std::vector<Frequency>& list) {
    std::ostringstream out;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i > 0) out << ", ";
        out << list[i].mhz << '.' << std::setw(3) << std::setfill('0') << list[i].khz;
    }
    return out.str();
}

// An entry of 0.000 counts as no frequency just when it stands alone; in a longer list it is
// printed like the others.
bool isNameOnly(const std::vector<Frequency>& list) {
    return list.empty() || (list.size() == 1 && list[0].mhz == 0 && list[0].khz == 0);
}

// Lower is preferred as the destination.
int destinationRank(IChartElement* element) {
    // A null element shares the last rank with the unlisted types, so a procedure without a chart
    // element can still be picked when nothing better follows.
    if (element == nullptr) return 3;
    switch (element->getType()) {
        case IChartElement::AIRPORT:
            return 0;
        case IChartElement::NDB:
        case IChartElement::VOR:
            return 1;
        case IChartElement::WAYPOINT:
            return 2;
        default:
            return 3;
    }
}

}  // namespace

// Rows come out in name order, since the map is sorted by its keys. The colour attribute is
// written straight after the tag name, so a non-empty one must bring its own leading space.
void addFrequenciesToAML(std::stringstream& out, const std::map<std::string, std::vector<Frequency>>& frequencies,
                         const std::string& colourAttribute) {
    int row = 0;
    for (const auto& [name, list] : frequencies) {
        // Names come with the chart data: plain text, never markup of the page.
        const std::string text = escapeAMLText(name);
        // The count moves on after frequency rows alone, so a name-only row takes the shade of the
        // frequency row after it. With A (frequency), B (name only), C (frequency), A is plain at
        // row 0, while B and C are both coloured at row 1.
        const std::string colour = row % 2 == 1 ? colourAttribute : std::string();
        if (isNameOnly(list)) {
            out << "<text" << colour << ">" << text << "</text>";
            continue;
        }
        // Name and frequencies each get half of the width, side by side in one row that does not
        // scroll by itself.
        out << " <aggregate space=\"child\" align=\"horizontal\" scrollable=\"no\"><text space=\"0.5\"" << colour
            << ">" << text << "</text><text space=\"0.5\"" << colour << ">" << frequencyText(list)
            << "</text></aggregate>";
        ++row;
    }
}

std::string frequencyAML(const std::map<std::string, std::vector<Frequency>>& com,
                         const std::map<std::string, std::vector<Frequency>>& nav, const std::string& colourAttribute) {
    // The empty string is a signal: OnProcedureChanged clears the view on it. Start and end markup
    // around nothing would look like a page with content.
    if (com.empty() && nav.empty()) return {};
    std::stringstream out;
    addAMLStart(out);
    if (!com.empty()) {
        out << "<text scale=\"1.25\" italic=\"0.1\">COM Frequencies:</text>";
        addFrequenciesToAML(out, com, colourAttribute);
    }
    if (!nav.empty()) {
        // The gap belongs between the two lists, so it is left out when there are no COM rows
        // above.
        if (!com.empty()) out << "<empty space=\"0.05\" />";
        out << "<text scale=\"1.25\" italic=\"0.1\">NAV Frequencies:</text>";
        addFrequenciesToAML(out, nav, colourAttribute);
    }
    addAMLEnd(out);
    return out.str();
}

// One pass over the procedures from the iterator on keeps the best rank so far. For waypoint (2),
// VOR (1), airport (0), airport (0) the choice moves to the VOR and then to the first airport,
// where it stays.
int destinationElementId(Context* context, IChart* chart) {
    ProcedureManager* procedures = context != nullptr ? context->procedureManager : nullptr;
    if (procedures == nullptr) return noElement;
    IProcedure* destination = procedures->getCurrentProcedure();
    // One worse than the worst rank, so the first procedure visited is taken whatever it leads to.
    // The current procedure set above remains the answer when the loop has nothing to visit.
    int best = 4;
    for (auto it = procedures->getProcedureIterator(); it != procedures->getProcedures().end(); ++it) {
        IProcedure* procedure = *it;
        IChartElement* element = nullptr;
        if (procedure->getLocationType() == IProcedure::CHART_ELEMENT && chart != nullptr)
            element = chart->getChartElement(procedure->getLocationChartIndex());
        const int rank = destinationRank(element);
        // The strict comparison lets the earlier of two equally ranked procedures win.
        if (rank < best) {
            best = rank;
            destination = procedure;
        }
    }
    // The winner may be a procedure that is not tied to a chart element, and then its chart index
    // must not be used as an id. The chart itself is not needed here: without one the index is
    // still returned, and elementOf answers null for it.
    if (destination == nullptr || destination->getLocationType() != IProcedure::CHART_ELEMENT) return noElement;
    return destination->getLocationChartIndex();
}

}  // namespace details

using details::noElement;

namespace {

// The page keeps a reference of its own to each element it puts on the screen, so the elements
// outlive a GUI that is cleared under the page (the progress window does that); removing one that
// has no parent any more does nothing.
template <typename T>
T* keep(T* element) {
    // Each grab here is paired with the drop in removeDetailsElement. An element passed through
    // keep must be in the destructor's list, or its reference is never given back.
    if (element != nullptr) element->grab();
    return element;
}

void removeDetailsElement(irr::gui::IGUIElement* element) {
    if (element == nullptr) return;
    // Remove comes first, while the page's own reference still holds the element alive; after the
    // drop the pointer may be dangling.
    element->remove();
    element->drop();
}

rect<int> detailsBox(int x0, int y0, int x1, int y1) {
    return rect<int>(x0, y0, x1, y1);
}

}  // namespace

// The context and its device are used without a check, so both must exist. Widgets start as
// one-pixel placeholders, because their places depend on the rectangle that render receives later.
// okButton and procedureButton are created together for the full-screen page and stay null
// otherwise; other methods rely on that pairing.
DetailsPanel::DetailsPanel(Context* context, bool fullScreen)
    : context(context), env(context->getIrrlichtDevice()->getGUIEnvironment()), fullScreen(fullScreen) {
    irr::video::IVideoDriver* driver = context->getIrrlichtDevice()->getVideoDriver();
    screenWidth = static_cast<int>(driver->getScreenSize().Width);
    screenHeight = static_cast<int>(driver->getScreenSize().Height);
    // Two percent of the geometric mean of the screen's sides: 1920 x 1080 gives sqrt(2073600) =
    // 1440, times 0.02 = 28.8, cut to 28. Converting to double first keeps the product out of int
    // arithmetic.
    margin = static_cast<int>(std::sqrt(static_cast<double>(screenWidth) * screenHeight) * 0.02);
    // The style number is passed as the button's id; without a skin it is -1, the same id the
    // unstyled buttons have.
    const auto style = [&](const char* name) { return context->skin != nullptr ? context->skin->getButtonStyle(name) : -1; };
    const rect<int> none(0, 0, 1, 1);
    elementButton = keep(env->addButton(none, nullptr, -1, L"Select ChartElement"));
    mapsButton = keep(env->addButton(none, nullptr, -1, L"Maps"));
    if (fullScreen) procedureButton = keep(env->addButton(none, nullptr, style("procNormal"), L""));
    helpButton = keep(env->addButton(none, nullptr, -1, L"Help"));
    frequencyView = keep(new AMLGUIElement(context, 1.0f, 1.0f, false, 2, 4, 10, "", "", nullptr, nullptr, rect<int>(), -1,
                                      nullptr));
    if (fullScreen) okButton = keep(env->addButton(none, nullptr, style("confirmation"), L"Ok"));

    const int ww = context->recommendedDialogWidth;
    const int bh = context->getRecommendedButtonHeight();
    const int cx = screenWidth / 2, cy = screenHeight / 2;
    // The window is 8 * bh + 40 high and its rows are 5 apart. With bh = 50 that is 440: check box
    // 10 to 60, edit box 65 to 115, list 120 to 320, Recent and Nrst 325 to 375, Cancel and Ok 380
    // to 430. A change to one row's height has to be carried through the rows below and the
    // window.
    searchWindow = keep(env->addWindow(detailsBox(cx - (ww + 20) / 2, cy - (4 * bh + 20), cx + (ww + 20) / 2, cy + 4 * bh + 20),
                                  false, nullptr, nullptr, -1));
    searchWindow->setDraggable(false);
    searchWindow->getCloseButton()->setVisible(false);
    searchWindow->setDrawTitlebar(false);
    // From here on the widgets are children of the search window. They are not passed through
    // keep, as they live and go with their parent.
    destinationBox = env->addCheckBox(true, detailsBox(10, 10, ww + 10, bh + 10), searchWindow, -1, L"current destination");
    searchEdit = env->addEditBox(L"", detailsBox(10, bh + 15, ww + 10, 2 * bh + 15), true, searchWindow, -6);
    resultList = new BeautifulListBox(env, 2, 4, 10, 5, 0, searchWindow, detailsBox(10, 2 * bh + 20, ww + 10, 6 * bh + 20), -1,
                                      false);
    // The list is 4 * bh high, so items of button height leave room for four at a time.
    resultList->setItemHeight(bh);
    recentButton = env->addButton(detailsBox(10, 6 * bh + 25, ww / 2 + 5, 7 * bh + 25), searchWindow, -1, L"Recent");
    nearestButton = env->addButton(detailsBox(ww / 2 + 15, 6 * bh + 25, ww + 10, 7 * bh + 25), searchWindow, -1, L"Nrst");
    searchCancel =
        env->addButton(detailsBox(10, 7 * bh + 30, ww / 2 + 5, 8 * bh + 30), searchWindow, style("cancellation"), L"Cancel");
    searchOk = env->addButton(detailsBox(ww / 2 + 15, 7 * bh + 30, ww + 10, 8 * bh + 30), searchWindow, style("confirmation"),
                              L"Ok");
    searchWindow->setVisible(false);
    // Must come after the search widgets are created, because it uses them without a null check.
    setSearchBoxEnabled(false);

    setVisible(false);
    followCurrentDestination = true;
    selectedElementId = noElement;
    shownElementId = noElement;
    // This early call fills the label and frequencies, while the description and weather views do
    // not exist yet. The first render resets shownElementId and calls it again, which also
    // restores the weatherDirty and proceduresPossible values cleared just below.
    DetailsPanel::OnProcedureChanged();
    backPressedState = true;
    weatherDirty = false;
    proceduresPossible = false;
}

DetailsPanel::~DetailsPanel() {
    // The back button is shared through the event receiver, so it is released just when it still
    // points at this page's Cancel. This has to happen before the window goes, or the receiver
    // would keep a pointer to a deleted button.
    if (context->eventReceiver != nullptr && context->eventReceiver->getBackButton() == searchCancel)
        context->eventReceiver->setBackButton(nullptr);
    // The search window takes its children with it.
    for (irr::gui::IGUIElement* e : std::initializer_list<irr::gui::IGUIElement*>{
             elementButton, procedureButton, helpButton, mapsButton, frequencyView, descriptionView, weatherView,
             okButton, searchWindow})
        removeDetailsElement(e);
}

IChart* DetailsPanel::chart() const {
    return context->screen != nullptr ? context->screen->getChartContainer() : nullptr;
}

// Null covers three cases alike: no chart, no element chosen, and whatever id the chart answers
// with null. The pointer is looked up anew for each use and not stored, since the chart can be
// replaced.
IChartElement* DetailsPanel::elementOf(int id) const {
    IChart* c = chart();
    return c != nullptr && id != noElement ? c->getChartElement(id) : nullptr;
}

ISearchBoxHandler* DetailsPanel::searchHandler() const {
    return context->screen != nullptr ? context->screen->getSearchBoxHandler() : nullptr;
}

// Read from the GUI skin on each call, so a page built after a change of skin colours uses the new
// highlight.
std::string DetailsPanel::rowColourAttribute() const {
    return getColorAttr(env->getSkin()->getColor(irr::gui::EGDC_HIGH_LIGHT));
}

void DetailsPanel::setChartElement(bool backState, IChartElement* element, int elementId) {
    if (element != nullptr) {
        std::cout << element->createDescriptionString() << std::endl;
        element->print();
    }
    // Must be cleared before OnProcedureChanged, which would otherwise look up the destination and
    // ignore selectedElementId. It stays off until the chart changes or the pilot ticks the check
    // box.
    followCurrentDestination = false;
    backPressedState = backState;
    selectedElementId = elementId;
    // An opened page is built afresh: the chart may have been replaced since it last showed this
    // id, and the full-screen page hears of no chart change.
    if (!backState) shownElementId = noElement;
    OnProcedureChanged();
}

void DetailsPanel::gotoMaps() {
    IScreenServices* screen = context->screen;
    if (context->webMapAddress.empty()) {
        // Without an address there is no map to open; say what to set instead of "Going to maps".
        // The full-screen page keeps the toasts off its panes while it is open: it says so in a box
        // of its own, as it says its other errors.
        if (okButton != nullptr)
            new CMBox(context->getIrrlichtDevice(), L"Web map not configured (setting webMapAddress)", 0.75f, 0.75f,
                      L"OK", nullptr);
        else if (screen != nullptr)
            screen->setMessage(this, std::string("Web map not configured (setting webMapAddress)"),
                               IScreenServices::GREY, 5000);
        return;
    }
    if (screen != nullptr) screen->setMessage(this, std::string("Going to maps..."), IScreenServices::GREY, 5000);
    // Uses shownElementId, not selectedElementId: while the page follows the destination, the
    // latter need not name the element on view.
    if (IChartElement* element = elementOf(shownElementId)) context->gotoLocationApp(element->getPosition());
}

// The description and weather views are null before the first render, and okButton is null on a
// page panel, hence the null check. The search window is not touched here.
void DetailsPanel::setVisible(bool visible) {
    for (irr::gui::IGUIElement* e : std::initializer_list<irr::gui::IGUIElement*>{
             elementButton, helpButton, mapsButton, frequencyView, descriptionView, weatherView, okButton})
        if (e != nullptr) e->setVisible(visible);
    // The procedure button needs both conditions, so showing the page does not bring it up for an
    // element no factory accepts.
    if (procedureButton != nullptr) procedureButton->setVisible(visible && proceduresPossible);
}

void DetailsPanel::setSearchBoxEnabled(bool enabled) {
    for (irr::gui::IGUIElement* e :
         std::initializer_list<irr::gui::IGUIElement*>{searchEdit, resultList, recentButton, nearestButton})
        e->setVisible(enabled);
}

// Ids belong to the chart they came from, so the pilot's choice is dropped and the page goes back
// to following the destination.
void DetailsPanel::OnChartChanged() {
    followCurrentDestination = true;
    selectedElementId = noElement;
    shownElementId = noElement;
    OnProcedureChanged();
}

void DetailsPanel::OnHideGUI() {
    setVisible(false);
    searchWindow->setVisible(false);
    // The back key is no longer the hidden window's Cancel.
    if (context->eventReceiver != nullptr && context->eventReceiver->getBackButton() == searchCancel)
        context->eventReceiver->setBackButton(nullptr);
}

void DetailsPanel::OnProcedureChanged() {
    // Set before the early return below, so the weather is rebuilt on the next render even if the
    // element stays the same.
    weatherDirty = true;
    const int id = followCurrentDestination ? details::destinationElementId(context, chart()) : selectedElementId;
    // Avoids refilling the views, and so losing their state, on each procedure change. Code that
    // needs a rebuild for the same id first sets shownElementId to noElement.
    if (id == shownElementId) return;
    shownElementId = id;
    IChartElement* element = elementOf(id);
    if (element == nullptr) {
        elementButton->setText(L"Select ChartElement");
        frequencyView->clear();
        if (descriptionView != nullptr) setAMLText(descriptionView, details::noElementText);
        proceduresPossible = false;
        return;
    }
    const std::string colour = rowColourAttribute();

    std::string label = element->getIndicatedLabel(true, context->unitConverter);
    // Line breaks inside the label become spaces, so the first break found later is one that the
    // word wrap put in.
    for (char& c : label)
        if (c == '\n') c = ' ';
    const int width = elementButton->getAbsolutePosition().getWidth();
    std::wstring text = convertUtf8ToWString(label);
    // Before the first layout the button is a placeholder pixel wide: no line to fit yet.
    irr::gui::IGUIFont* font = env->getSkin()->getFont();
    if (font != nullptr && width > 8) text = makeWordWrappedText(text, static_cast<unsigned>(width), font, true, true);
    // The button has room for one line: the text is cut at the first wrap. When there is no break,
    // find returns npos and substr keeps the whole text.
    elementButton->setText(text.substr(0, text.find(L'\n')).c_str());

    const std::string frequencies =
        details::frequencyAML(element->getComFrequencies(), element->getNavFrequencies(), colour);
    if (frequencies.empty())
        frequencyView->clear();
    else
        frequencyView->setCode(frequencies, true);

    if (descriptionView != nullptr) {
        std::stringstream out;
        addAMLStart(out);
        out << element->createAML(context->unitConverter, colour);
        addAMLEnd(out);
        std::cout << out.str() << std::endl;
        descriptionView->setCode(out.str(), true);
    }

    // A page panel has no procedure button, so the factories are not asked and the flag stays
    // false. One factory that accepts the element is enough.
    if (fullScreen) {
        proceduresPossible = false;
        if (context->procedureManager != nullptr)
            for (IProcedureFactory* factory : context->procedureManager->getProcedureFactories())
                if (factory != nullptr && factory->areProceduresPossible(element)) {
                    proceduresPossible = true;
                    break;
                }
    }
}

// Reads the cache for the shown element. No element, no weather manager, no cached data and an
// empty translation all end in the same "no weather" text.
void DetailsPanel::rebuildWeather() {
    if (weatherView == nullptr) return;
    std::string text;
    FISDataManager* weather = context->panelManager != nullptr ? context->panelManager->getFISDataManager() : nullptr;
    if (shownElementId != noElement && weather != nullptr)
        if (CachedFISData* data = weather->getCachedFISData(shownElementId))
            text = calcAMLTranslation(data, true, true, false, rowColourAttribute());
    if (text.empty()) {
        setAMLText(weatherView, details::noWeatherText);
        return;
    }
    std::stringstream out;
    addAMLStart(out);
    out << text;
    addAMLEnd(out);
    std::cout << out.str() << std::endl;
    weatherView->setCode(out.str(), true);
}

void DetailsPanel::render(rect<int> r) {
    if (context->skin != nullptr)
        context->getIrrlichtDevice()->getVideoDriver()->draw2DRectangle(context->skin->getBackgroundColor(), r);
    const int x0 = r.UpperLeftCorner.X, y0 = r.UpperLeftCorner.Y, W = r.getWidth(), H = r.getHeight();
    const int m = margin;
    const int bw = context->getRecommendedButtonWidth(), bh = context->getRecommendedButtonHeight();
    const int ww = context->recommendedDialogWidth;

    // The top row is placed before the block that may call OnProcedureChanged, because that
    // measures this button to fit the label. With W = 1000, bw = 120 and m = 10 the buttons span
    // 10 to 730, 740 to 860 and 870 to 990.
    elementButton->setRelativePosition(detailsBox(x0 + m, y0 + m, x0 + W - 2 * bw - 3 * m, y0 + m + bh));
    mapsButton->setRelativePosition(detailsBox(x0 + W - 2 * bw - 2 * m, y0 + m, x0 + W - bw - 2 * m, y0 + m + bh));
    helpButton->setRelativePosition(detailsBox(x0 + W - bw - m, y0 + m, x0 + W - m, y0 + m + bh));

    // T and B bound the panes and M is their middle. With H = 700, bh = 50, m = 10 and an Ok
    // button, T = 70, B = 640 and M = 70 + 285 = 355, so the upper panes end at 350 and the lower
    // ones start at 360.
    const int T = bh + 2 * m;
    const int B = okButton != nullptr ? H - bh - m : H - m;
    const int M = T + (B - T) / 2;
    frequencyView->setRelativePosition(detailsBox(x0 + m, y0 + T, x0 + W / 2 - m / 2, y0 + M - m / 2));

    if (descriptionView == nullptr) {
        descriptionView = keep(new AMLGUIElement(context, 1.0f, 1.0f, false, 2, 4, 10, "", "", nullptr, nullptr,
                                            detailsBox(x0 + m, y0 + M + m / 2, x0 + W / 2 - m / 2, y0 + B), -1, nullptr));
        setAMLText(descriptionView, details::noElementText);
        weatherView = keep(new AMLGUIElement(context, 1.0f, 1.0f, false, 2, 4, 10, "", "", nullptr, nullptr,
                                        detailsBox(x0 + W / 2 + m / 2, y0 + M + m / 2, x0 + W - m, y0 + B), -1, nullptr));
        setAMLText(weatherView, details::noWeatherText);
        // Forces the call below to treat the element as new; otherwise the view just created would
        // keep its placeholder text when the id has not changed.
        shownElementId = noElement;
        OnProcedureChanged();
    }
    if (weatherDirty) {
        // Cleared before the rebuild; this block follows the one above so that weather marked
        // stale there is built in the same pass.
        weatherDirty = false;
        rebuildWeather();
    }
    if (okButton != nullptr) {
        okButton->setRelativePosition(detailsBox(x0 + W / 2 - ww / 2, y0 + H - bh - 5, x0 + W / 2 + ww / 2, y0 + H - 5));
        // The procedure button takes the Help button's place at the top right and Help moves to
        // the bottom left. When the flag is off, the placement at the top of this method has
        // already put Help back.
        if (proceduresPossible) {
            procedureButton->setRelativePosition(detailsBox(x0 + W - bw - m, y0 + m, x0 + W - m, y0 + m + bh));
            helpButton->setRelativePosition(detailsBox(x0 + m, y0 + H - bh - 5, x0 + bw + 10, y0 + H - 5));
        }
    }

    // Shows everything first; the lines after it hide the frequency view and the Maps button again
    // where they have nothing to offer. The reverse order would undo them.
    setVisible(true);
    frequencyView->setVisible(frequencyView->hasContent());
    IChartElement* element = elementOf(shownElementId);
    mapsButton->setVisible(element != nullptr);
    if (element == nullptr) return;
    // Without frequencies the sketch takes the full width instead of the right half.
    const int left = frequencyView->isVisible() ? x0 + W / 2 : x0;
    sketchRect = detailsBox(left, y0 + T, x0 + W, y0 + M - m / 2);
    const int type = static_cast<int>(element->getType());
    // The type is used as an array index, so it is checked against the table's size first. A type
    // with no renderer simply gets no sketch.
    if (type >= 0 && type < Context::chartElementTypeCount)
        if (IChartElementRenderer* renderer = context->getChartElementRenderer()[type])
            renderer->renderSketch(element, sketchRect);
}

bool DetailsPanel::processEvent(irr::SEvent event) {
    // The back key closes the open full-screen page, as its Ok does; while the search window is
    // open it is that window's Cancel.
    if (event.EventType == irr::EET_KEY_INPUT_EVENT) {
        if (fullScreen && !backPressedState && !event.KeyInput.PressedDown && !searchWindow->isVisible() &&
            (event.KeyInput.Key == irrcompat::KEY_BROWSER_BACK || event.KeyInput.Key == irr::KEY_ESCAPE)) {
            // Reacts to the release of the key, not the press. Returning false keeps the event
            // from going further.
            backPressedState = true;
            return false;
        }
        return true;
    }
    if (event.EventType != irr::EET_GUI_EVENT) return true;
    irr::gui::IGUIElement* caller = event.GUIEvent.Caller;
    ISearchBoxHandler* search = searchHandler();
    switch (event.GUIEvent.EventType) {
        case irr::gui::EGET_BUTTON_CLICKED:
            if (caller == elementButton) {
                searchWindow->setVisible(true);
                env->getRootGUIElement()->bringToFront(searchWindow);
                if (context->eventReceiver != nullptr) context->eventReceiver->setBackButton(searchCancel);
                if (search != nullptr)
                    search->init(elementOf(shownElementId), shownElementId, searchEdit, resultList, nullptr, nullptr,
                                 recentButton, nearestButton, nullptr, nullptr, nullptr, true);
                // The check box and the search widgets are opposites: while the destination is
                // followed there is nothing to search for.
                setSearchBoxEnabled(!followCurrentDestination);
                destinationBox->setChecked(followCurrentDestination);
                return false;
            }
            if (caller == helpButton) {
                if (context->screen != nullptr) context->screen->showHelpPage("Details.hti");
            } else if (caller == mapsButton) {
                gotoMaps();
            } else if (caller == searchOk) {
                selectedElementId = search != nullptr ? search->getSelectedChartElement() : noElement;
                // When following, Ok is accepted without a selection, since OnProcedureChanged
                // looks up the destination itself. Otherwise an id that leads to no element brings
                // up the error box and the window stays open for another try.
                if (elementOf(selectedElementId) != nullptr || followCurrentDestination) {
                    OnProcedureChanged();
                    searchWindow->setVisible(false);
                    if (context->eventReceiver != nullptr && context->eventReceiver->getBackButton() == searchCancel)
                        context->eventReceiver->setBackButton(nullptr);
                    if (search != nullptr) search->finish();
                } else {
                    new CMBox(context->getIrrlichtDevice(), L"Error: No ChartElement selected.", 0.75f, 0.75f, L"OK",
                              nullptr);
                }
            } else if (caller == searchCancel) {
                searchWindow->setVisible(false);
                if (context->eventReceiver != nullptr && context->eventReceiver->getBackButton() == searchCancel)
                    context->eventReceiver->setBackButton(nullptr);
            } else if (caller == okButton && okButton != nullptr) {
                // The null test matters on a page panel, where okButton is null and an event
                // without a caller would compare equal to it. The same holds for procedureButton
                // below.
                backPressedState = true;
            } else if (caller == procedureButton && procedureButton != nullptr) {
                backPressedState = true;
                if (context->procedureManager != nullptr)
                    context->procedureManager->newProcedure(elementOf(selectedElementId), selectedElementId, true);
            }
            break;
        case irr::gui::EGET_CHECKBOX_CHANGED:
            if (caller == destinationBox) {
                // Only the mode and the widgets change here; the page is rebuilt at the next
                // OnProcedureChanged, which Ok calls.
                followCurrentDestination = destinationBox->isChecked();
                setSearchBoxEnabled(!followCurrentDestination);
            }
            break;
        default:
            break;
    }
    // The search handler gets the GUI events that were not returned above, which is how clicks on
    // Recent and Nrst reach it.
    if (search != nullptr) search->processEvent(event);
    return true;
}

DetailsPanelFactory::DetailsPanelFactory(Context* context) : IPanelFactory(context) {
    // Without a device there is no driver to load from; the preview stays null and renderPreview
    // draws nothing.
    if (context != nullptr && context->getIrrlichtDevice() != nullptr)
        preview = context->getIrrlichtDevice()->getVideoDriver()->getTexture(
            context->getPath("media/detailsPreview.png").c_str());
}

IPanel* DetailsPanelFactory::Create() {
    // The factory makes page panels, without Ok and procedure button. It keeps no pointer to the
    // panel, so the caller takes charge of it.
    auto* panel = new DetailsPanel(context, false);
    panel->factory = this;
    return panel;
}

void DetailsPanelFactory::renderPreview(rect<int> r) {
    if (preview != nullptr && context != nullptr && context->getDrawer() != nullptr) context->getDrawer()->draw(preview, r);
}
