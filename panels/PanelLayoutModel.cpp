/*
 * Edits a private copy of the stored layout in memory: panel rectangles as page fractions, and the
 * numbered sections "P0", "P1" and so on below PanelCount. A tool or a typed value changes
 * selectedRect first and is checked by isValid; the result reaches pageRects and the layout copy
 * through rewind. Adding, removing or renumbering sections is followed by recalc, which rereads
 * the current page and clears the selection. An operation that keeps its panel selected therefore
 * remembers the section number and looks it up again afterwards, because positions in the page
 * lists may have shifted.
 */
#include "panels/PanelLayoutModel.h"

#include <irrlicht.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <iostream>

#include "core/Context.h"
#include "panels/IPanelFactory.h"
#include "common/IniIterator.h"
#include "core/Logger.h"
#include "panels/PanelManager.h"
#include "common/StringHelpers.h"
#include "common/utf8.h"
#include "common/TextHelpers.h"
#include "gui/CommonIniEditor.h"

namespace {

constexpr double kStep = 0.01;
constexpr double kMinSize = 0.01;
// Sums of 0.01 steps are not exact in binary floating point, so an edge stepped to the border may
// end a hair outside 0 ... 1. This slack still counts it as inside.
constexpr double kLow = -1e-7;
constexpr double kHigh = 1.0000001;
// Stored coordinates are rounded (1/3 becomes 0.333333), so two edges meant to coincide may differ
// slightly. Below this distance findClosest takes them for the same edge.
constexpr double kSnapTolerance = 1e-5;

std::string panelSection(long number) {
    return "P" + std::to_string(number);
}

// The number n of a section named "P<n>" exactly as the layout writes it, else -1.
long panelSectionNumber(const std::string& name) {
    if (name.size() < 2 || name[0] != 'P' || name.size() > 11) return -1;
    // Without this test "P07" would read as 7 and be taken for section "P7", which is a different
    // name in the layout.
    if (name[1] == '0' && name.size() > 2) return -1;
    long n = 0;
    for (size_t i = 1; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return -1;
        n = n * 10 + (name[i] - '0');
    }
    return n;
}

// The shorter of two moves; the first on a tie.
double pick(double first, double second) {
    return std::fabs(second) < std::fabs(first) ? second : first;
}

}  // namespace

PanelLayoutModel::PanelLayoutModel(Context* context)
    : context(context), panelManager(context->panelManager), layoutIni(context->getPath("data/config.ini")) {
    const irr::core::dimension2du size = context->device->getVideoDriver()->getScreenSize();
    screenWidth = static_cast<int>(size.Width);
    screenHeight = static_cast<int>(size.Height);
    pageCount = panelManager->calcPageCountFromIni(&layoutIni);
    // A virtual call made during construction does not reach a derived class, so recalc runs the
    // empty updateMoveGUI of this class here. A dialog built on the model has to fill its tools
    // itself later.
    recalc();
}

// ---- Geometry ----

bool PanelLayoutModel::isValid(const Rect& r) {
    const double x1 = r.UpperLeftCorner.X, y1 = r.UpperLeftCorner.Y;
    const double x2 = r.LowerRightCorner.X, y2 = r.LowerRightCorner.Y;
    // A reversed rectangle fails here too, as its lower-right corner lies before its upper-left
    // one.
    if (x2 - kMinSize < x1 || y2 - kMinSize < y1) return false;
    // The range test is negated so that a NaN, which makes both comparisons false, is refused as
    // well; the size test above lets a NaN through.
    for (double v : {x1, y1, x2, y2})
        if (!(v >= kLow && v <= kHigh)) return false;
    return true;
}

// The size is mended first, by moving the upper-left corner; after that each axis is shifted as a
// whole. x from -0.2 to 0.3 becomes 0.0 to 0.5.
void PanelLayoutModel::sanitize(Rect& r) {
    double& x1 = r.UpperLeftCorner.X;
    double& y1 = r.UpperLeftCorner.Y;
    double& x2 = r.LowerRightCorner.X;
    double& y2 = r.LowerRightCorner.Y;
    if (x1 > x2 - kMinSize) x1 = x2 - kMinSize;
    if (y1 > y2 - kMinSize) y1 = y2 - kMinSize;
    if (x1 < kLow) {
        // The far edge moves before x1 is overwritten; in the other order the overshoot would be
        // lost and the width would change.
        x2 = x2 - x1;
        x1 = 0.0;
    }
    if (x2 > kHigh) {
        // x1 needs the old x2, so it goes first: 0.8 to 1.2 gives x1 = 0.8 - 0.2 = 0.6 and then x2
        // = 1.0.
        x1 = x1 - (x2 - 1.0);
        x2 = 1.0;
    }
    if (y1 < kLow) {
        y2 = y2 - y1;
        y1 = 0.0;
    }
    if (y2 > kHigh) {
        y1 = y1 - (y2 - 1.0);
        y2 = 1.0;
    }
}

// trunc drops the fraction, so half a pixel is added away from zero beforehand: 2.5 gives
// trunc(3.0) = 3, and -2.5 gives -trunc(3.0) = -3.
int PanelLayoutModel::roundToPixel(double v) {
    const double rounded = v < 0.0 ? -std::trunc(0.5 - v) : std::trunc(v + 0.5);
    // Far outside the screen a pixel number stops meaning anything; keep it representable.
    if (!(rounded > static_cast<double>(INT_MIN))) return INT_MIN;
    // Casting a double outside the int range is undefined, hence both limits before the cast. A
    // NaN has already left as INT_MIN, because the test above is negated.
    if (!(rounded < static_cast<double>(INT_MAX))) return INT_MAX;
    return static_cast<int>(rounded);
}

std::string PanelLayoutModel::coordinateText(double value) {
    return convertToString<double>(value);
}

// The fallback takes part as the first candidate, so an edge wins only when it is nearer than the
// screen border. For value 0.50 looking below, with edges at 0.30 and 0.45 and fallback 0.0, the
// best distance shrinks from 0.5 to 0.2 to 0.05 and the result is 0.45.
double PanelLayoutModel::findClosest(double value, EdgeAccessor accessor, double fallback, bool below) const {
    double best = fallback;
    double bestDistance = std::fabs(fallback - value);
    for (size_t i = 0; i < pageRects.size(); ++i) {
        // The selected panel's own edges are left out; otherwise its right edge could snap onto
        // its left one.
        if (static_cast<int>(i) == selected) continue;
        for (bool first : {true, false}) {
            const double e = accessor(pageRects[i], first);
            if (below ? !(e <= value + kSnapTolerance) : !(e >= value - kSnapTolerance)) continue;
            const double d = std::fabs(e - value);
            // An edge the value already sits on is passed over, so snapping again goes on to the
            // next edge instead of staying put. This also drops edges that the loose side test
            // above let in from the wrong side.
            if (bestDistance > d && d > kSnapTolerance) {
                best = e;
                bestDistance = d;
            }
        }
    }
    return best;
}

void PanelLayoutModel::getPanelArea(int& top, int& bottom) const {
    // The editor runs from the menu, so a layout with its menu is loaded; without one the whole
    // screen is the panel area.
    const IMainMenu* menu = panelManager->getMenu();
    top = menu ? menu->getPanelTop() : 0;
    bottom = menu ? menu->getPanelBottom() : screenHeight;
}

// x scales with the screen width, y with the height of the panel area, and y is then moved down by
// the area's top: with rows 100 to 700, y = 0.5 gives 0.5 * 600 + 100 = 400. Each edge is rounded
// by itself, so two panels that share a fraction share the pixel too.
irr::core::rect<int> PanelLayoutModel::convertToScreenRectS32(const Rect& r) const {
    int top = 0, bottom = 0;
    getPanelArea(top, bottom);
    const double height = static_cast<double>(bottom - top);
    const double width = static_cast<double>(screenWidth);
    return irr::core::rect<int>(
        roundToPixel(r.UpperLeftCorner.X * width), roundToPixel(r.UpperLeftCorner.Y * height + top),
        roundToPixel(r.LowerRightCorner.X * width), roundToPixel(r.LowerRightCorner.Y * height + top));
}

// The change works on selectedRect in place, and the copy taken first undoes a refused one, so a
// caller sees either the whole change or none of it. pageRects and the layout copy are not touched
// until rewind.
template <typename Change>
PanelLayoutModel::ToolResult PanelLayoutModel::applyChange(Change change) {
    const Rect kept = selectedRect;
    change(selectedRect);
    if (!isValid(selectedRect)) {
        selectedRect = kept;
        return ToolResult::Refused;
    }
    return ToolResult::Applied;
}

PanelLayoutModel::ToolResult PanelLayoutModel::applyTool(const std::string& id) {
    using Op = void (*)(const PanelLayoutModel& m, Rect& r);
    // The table is static and shared by all models. Its lambdas capture nothing so that they
    // convert to plain function pointers, which is why the model comes in as a parameter.
    struct Tool {
        const char* id;
        Op op;
    };
    // x1, y1 are the upper-left corner, x2, y2 the lower-right one.
#define X1 r.UpperLeftCorner.X
#define Y1 r.UpperLeftCorner.Y
#define X2 r.LowerRightCorner.X
#define Y2 r.LowerRightCorner.Y
    // A single last letter steps by 0.01, a doubled one snaps to the nearest edge or border. For
    // top and bottom, l means up and r means down, since y grows downwards.
    static const Tool tools[] = {
        {"leftl", [](const PanelLayoutModel&, Rect& r) { X1 -= kStep; }},
        {"leftr", [](const PanelLayoutModel&, Rect& r) { X1 += kStep; }},
        {"rightl", [](const PanelLayoutModel&, Rect& r) { X2 -= kStep; }},
        {"rightr", [](const PanelLayoutModel&, Rect& r) { X2 += kStep; }},
        {"topl", [](const PanelLayoutModel&, Rect& r) { Y1 -= kStep; }},
        {"topr", [](const PanelLayoutModel&, Rect& r) { Y1 += kStep; }},
        {"bottoml", [](const PanelLayoutModel&, Rect& r) { Y2 -= kStep; }},
        {"bottomr", [](const PanelLayoutModel&, Rect& r) { Y2 += kStep; }},
        {"leftll", [](const PanelLayoutModel& m, Rect& r) { X1 = m.findClosest(X1, xEdge, 0.0, true); }},
        {"leftrr", [](const PanelLayoutModel& m, Rect& r) { X1 = m.findClosest(X1, xEdge, 1.0, false); }},
        {"rightll", [](const PanelLayoutModel& m, Rect& r) { X2 = m.findClosest(X2, xEdge, 0.0, true); }},
        {"rightrr", [](const PanelLayoutModel& m, Rect& r) { X2 = m.findClosest(X2, xEdge, 1.0, false); }},
        {"topll", [](const PanelLayoutModel& m, Rect& r) { Y1 = m.findClosest(Y1, yEdge, 0.0, true); }},
        {"toprr", [](const PanelLayoutModel& m, Rect& r) { Y1 = m.findClosest(Y1, yEdge, 1.0, false); }},
        {"bottomll", [](const PanelLayoutModel& m, Rect& r) { Y2 = m.findClosest(Y2, yEdge, 0.0, true); }},
        {"bottomrr", [](const PanelLayoutModel& m, Rect& r) { Y2 = m.findClosest(Y2, yEdge, 1.0, false); }},
        {"movel",
         [](const PanelLayoutModel&, Rect& r) {
             // Both edges take the same step, so the size stays. A step over the border is refused
             // whole, not cut short: x1 = 0.005 would become -0.005, which isValid turns down.
             X1 -= kStep;
             X2 -= kStep;
         }},
        {"mover",
         [](const PanelLayoutModel&, Rect& r) {
             X1 += kStep;
             X2 += kStep;
         }},
        {"moveu",
         [](const PanelLayoutModel&, Rect& r) {
             Y1 -= kStep;
             Y2 -= kStep;
         }},
        {"moved",
         [](const PanelLayoutModel&, Rect& r) {
             Y1 += kStep;
             Y2 += kStep;
         }},
        {"movell",
         [](const PanelLayoutModel& m, Rect& r) {
             // Either edge may do the snapping; the shorter move wins and shifts both. With the
             // panel at x 0.40 to 0.70 and another at 0.35 to 0.60, the right edge would move by
             // -0.10 and the left by -0.05, so the panel ends at 0.35 to 0.65.
             const double a = pick(m.findClosest(X2, xEdge, 0.0, true) - X2, m.findClosest(X1, xEdge, 0.0, true) - X1);
             X1 += a;
             X2 += a;
         }},
        {"moverr",
         [](const PanelLayoutModel& m, Rect& r) {
             // On a page without other panels both edges aim at 1.0: x 0.2 to 0.5 offers the moves
             // 0.8 and 0.5, and the shorter one puts the panel at 0.5 to 1.0. Taking the shorter
             // move keeps a panel that is inside the page from being pushed out of it.
             const double a =
                 pick(m.findClosest(X1, xEdge, 1.0, false) - X1, m.findClosest(X2, xEdge, 1.0, false) - X2);
             X1 += a;
             X2 += a;
         }},
        {"moveuu",
         [](const PanelLayoutModel& m, Rect& r) {
             const double a = pick(m.findClosest(Y2, yEdge, 0.0, true) - Y2, m.findClosest(Y1, yEdge, 0.0, true) - Y1);
             Y1 += a;
             Y2 += a;
         }},
        {"movedd",
         [](const PanelLayoutModel& m, Rect& r) {
             const double a =
                 pick(m.findClosest(Y1, yEdge, 1.0, false) - Y1, m.findClosest(Y2, yEdge, 1.0, false) - Y2);
             Y1 += a;
             Y2 += a;
         }},
    };
#undef X1
#undef Y1
#undef X2
#undef Y2
    for (const Tool& tool : tools) {
        if (id != tool.id) continue;
        return applyChange([this, &tool](Rect& r) { tool.op(*this, r); });
    }
    return ToolResult::NoOperation;
}

// The range and the kept value come from selectedRect as it stands, so this must run after
// applyTypedCoordinate has put the old rectangle back. With x from 0.20 to 0.50, the left edge may
// take 0 to 49 percent and stays at 20.
std::wstring PanelLayoutModel::typedCoordinateRefusal(const std::string& boxId) const {
    const Rect& r = selectedRect;
    const double x1 = r.UpperLeftCorner.X, y1 = r.UpperLeftCorner.Y;
    const double x2 = r.LowerRightCorner.X, y2 = r.LowerRightCorner.Y;
    // The edge's own range: inside the page, and at least the least size from the opposite edge.
    const struct {
        const char* id;
        const wchar_t* name;
        double low, high, now;
    } edges[] = {{"lefttext", L"Left", 0.0, x2 - kMinSize, x1},
                 {"righttext", L"Right", x1 + kMinSize, 1.0, x2},
                 {"toptext", L"Top", 0.0, y2 - kMinSize, y1},
                 {"bottomtext", L"Bottom", y1 + kMinSize, 1.0, y2}};
    // isValid accepts an edge up to 1e-7 below 0; the cut at 0 keeps such a value from showing as
    // a negative percentage.
    auto percent = [](double v) { return roundToString<wchar_t>(std::max(v, 0.0) * 100.0, 2); };
    for (const auto& e : edges) {
        if (boxId != e.id) continue;
        return L"Error: " + std::wstring(e.name) + L" must be a number from " + percent(e.low) + L" to " +
               percent(e.high) + L" (percent of the page, inside it and 1 from the opposite edge); it stays at " +
               percent(e.now) + L".";
    }
    return L"";
}

PanelLayoutModel::ToolResult PanelLayoutModel::applyTypedCoordinate(const std::string& boxId,
                                                                    const std::wstring& text) {
    double percent = 0.0;
    // A text that is no number is refused, not read as 0: the panel would jump to the edge.
    const bool isNumber = CommonIniEditor::readNumber(text, CommonIniEditor::DOUBLE, percent);
    const double value = percent / 100.0;
    double* target = nullptr;
    if (boxId == "lefttext") target = &selectedRect.UpperLeftCorner.X;
    if (boxId == "righttext") target = &selectedRect.LowerRightCorner.X;
    if (boxId == "toptext") target = &selectedRect.UpperLeftCorner.Y;
    if (boxId == "bottomtext") target = &selectedRect.LowerRightCorner.Y;
    // An unknown box leaves before anything is changed or logged.
    if (target == nullptr) return ToolResult::NoOperation;

    // The value is stored first and judged afterwards, because the size limit depends on the
    // opposite edge. Typing 60 for the left edge while the right one is at 0.5 gives x1 = 0.6,
    // fails isValid and brings the kept rectangle back.
    const Rect kept = selectedRect;
    *target = value;
    std::cout << "selrect: " << selectedRect.UpperLeftCorner.X << ", " << selectedRect.UpperLeftCorner.Y << ", "
              << selectedRect.LowerRightCorner.X << ", " << selectedRect.LowerRightCorner.Y << std::endl;
    const bool refused = !isNumber || !isValid(selectedRect);
    if (refused) selectedRect = kept;
    std::cout << "isRestored: " << (refused ? 1 : 0) << std::endl;
    return refused ? ToolResult::Refused : ToolResult::Applied;
}

// ---- The layout copy ----

int PanelLayoutModel::readNumber(const std::string& section, const std::string& key) const {
    return convertStringTo<int>(layoutIni.get(section, key));
}

// A negative stored count is read as 0, so that the next panel added becomes P0.
int PanelLayoutModel::panelCount() const {
    return std::max(0, readNumber("", "PanelCount"));
}

// The numbers are gathered before anyone uses them, so callers can rename sections without
// disturbing the iterator. The sort matters: the layout may list its sections in any order, and
// the renumbering loops depend on a rising one.
std::vector<int> PanelLayoutModel::existingSections(int from, int to) const {
    std::vector<int> numbers;
    IniIterator* it = layoutIni.createNewIterator();
    for (; it->isSectionAvail(); it->gotoNextSection()) {
        const long n = panelSectionNumber(it->getCurrentSection());
        // Other sections give -1, which a from of 0 or more shuts out.
        if (n >= from && n < to) numbers.push_back(static_cast<int>(n));
    }
    delete it;
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// Section n must already be removed, with its contents kept by the caller if still needed. With n
// = 2, count = 6 and only P3 and P5 present above it, P3 becomes P2 and P5 becomes P4.
void PanelLayoutModel::closeGapAbove(int n, int count) {
    // In rising order every target is free: it is n itself or was just moved on. A missing
    // section stays a gap one lower.
    for (int j : existingSections(n + 1, count)) layoutIni.moveSection(panelSection(j), panelSection(j - 1));
}

// The index is a position in pageSections, not a section number: with pageSections {4, 7}, index 1
// gives "P7". An index out of range, such as the -1 of an empty selection, gives an empty name.
std::string PanelLayoutModel::getSection(int index) const {
    if (index < 0 || index >= static_cast<int>(pageSections.size())) return "";
    return panelSection(pageSections[static_cast<size_t>(index)]);
}

int PanelLayoutModel::selectedSectionNumber() const {
    if (selected < 0 || selected >= static_cast<int>(pageSections.size())) return -1;
    return pageSections[static_cast<size_t>(selected)];
}

// Meant to follow recalc, which has rebuilt the lists and cleared the selection. A number that is
// not on the current page leaves the selection as it is.
void PanelLayoutModel::selectSectionNumber(int number) {
    const auto found = std::find(pageSections.begin(), pageSections.end(), number);
    if (found == pageSections.end()) return;
    selected = static_cast<int>(found - pageSections.begin());
    moveMode = true;
    updateMoveGUI(true);
}

void PanelLayoutModel::rewind(bool refreshEditBoxes) {
    // With nothing selected there is no section to write to, so the layout copy stays as it is.
    if (selected < 0 || selected >= static_cast<int>(pageRects.size())) return;
    // findClosest measures against pageRects, so the list has to follow the layout copy. It keeps
    // the full precision until the next recalc reads the rounded texts back.
    pageRects[static_cast<size_t>(selected)] = selectedRect;
    const std::string section = getSection(selected);
    layoutIni.set(section, "ViewPortSX", coordinateText(selectedRect.UpperLeftCorner.X));
    layoutIni.set(section, "ViewPortSY", coordinateText(selectedRect.UpperLeftCorner.Y));
    layoutIni.set(section, "ViewPortTX", coordinateText(selectedRect.LowerRightCorner.X));
    layoutIni.set(section, "ViewPortTY", coordinateText(selectedRect.LowerRightCorner.Y));
    updateMoveGUI(refreshEditBoxes);
}

void PanelLayoutModel::recalc() {
    moveMode = true;
    dragState = 0;
    // The selection is an index into the lists replaced below, so it is cleared before the tools
    // are refreshed and the lists change.
    selected = -1;
    updateMoveGUI(true);
    pageSections = panelManager->settings_readCurrentPagePanels(&layoutIni, currentPage);
    // Read from the new pageSections: entry i of both lists describes the same panel.
    pageRects = panelManager->settings_readCurrentRectangles(&layoutIni, pageSections);
}

// FactoryIndex alone decides the kind; the FactoryName that addPanel stores beside it is not
// consulted here.
IPanelFactory* PanelLayoutModel::factoryOfSection(const std::string& section) {
    const std::vector<IPanelFactory*>& factories = panelManager->getPanelFactories();
    const int index = readNumber(section, "FactoryIndex");
    if (index >= 0 && index < static_cast<int>(factories.size())) return factories[static_cast<size_t>(index)];
    if (std::find(reportedBadSections.begin(), reportedBadSections.end(), section) == reportedBadSections.end()) {
        reportedBadSections.push_back(section);
        logLine("Panel layout editor: section " + section + " names no panel kind (FactoryIndex " +
                layoutIni.get(section, "FactoryIndex") + ")");
    }
    return nullptr;
}

std::string PanelLayoutModel::kindNameOfSection(const std::string& section) {
    IPanelFactory* factory = factoryOfSection(section);
    return factory ? factory->getName() : std::string("unknown panel");
}

// ---- Page and panel operations ----

void PanelLayoutModel::previousPage() {
    // Wraps at the front: with 3 pages, page 0 goes to page 2.
    currentPage = currentPage == 0 ? pageCount - 1 : currentPage - 1;
    recalc();
}

void PanelLayoutModel::nextPage() {
    // Needs a pageCount of at least 1, as a remainder by 0 is undefined. With 3 pages, page 2 goes
    // to (2 + 1) % 3 = 0.
    currentPage = (currentPage + 1) % pageCount;
    recalc();
}

void PanelLayoutModel::newPage() {
    // Pages count from 0, so the old count is the new page's number: with 3 pages the new one is
    // page 3. Nothing is written to the layout copy for it; a panel added there stores the number.
    currentPage = pageCount;
    pageCount += 1;
    recalc();
}

void PanelLayoutModel::addPanel(int kind) {
    const std::vector<IPanelFactory*>& factories = panelManager->getPanelFactories();
    if (kind < 0 || kind >= static_cast<int>(factories.size())) return;
    IPanelFactory* factory = factories[static_cast<size_t>(kind)];
    const int count = panelCount();
    // The old count is the first number past the counted sections: with PanelCount 5 the new panel
    // becomes P5 and the count 6.
    const std::string section = panelSection(count);
    // A declined dialog ends here, before PanelCount grows, so the panel does not count as part of
    // the layout.
    if (!factory->setup(&layoutIni, section)) return;
    layoutIni.set(section, "FactoryName", factory->getName());
    layoutIni.set(section, "FactoryIndex", std::to_string(kind));
    layoutIni.set(section, "Page", std::to_string(currentPage));
    layoutIni.set(section, "Portrait", context->portrait ? "1" : "0");
    // A new panel starts in the upper left quarter of the panel area.
    layoutIni.set(section, "ViewPortSX", "0.0");
    layoutIni.set(section, "ViewPortSY", "0.0");
    layoutIni.set(section, "ViewPortTX", "0.5");
    layoutIni.set(section, "ViewPortTY", "0.5");
    layoutIni.set("", "PanelCount", std::to_string(count + 1));
    recalc();
}

void PanelLayoutModel::duplicateSelected() {
    // Must be read before recalc, which clears the selection.
    const std::string source = getSection(selected);
    if (source.empty()) return;
    const int count = panelCount();
    // The section is copied whole, page and rectangle included, so the new panel lies exactly over
    // its source until it is moved.
    const IniSectionMap copy = layoutIni.getSection(source);
    layoutIni.setSection(panelSection(count), copy);
    layoutIni.set("", "PanelCount", std::to_string(count + 1));
    recalc();
    selectSectionNumber(count);
    // The toast is shown only if the copy was found on the rebuilt page.
    if (selected >= 0) setSelectedToast();
}

void PanelLayoutModel::bringSelectedToFront() {
    const int n = selectedSectionNumber();
    const int count = panelCount();
    if (n < 0 || n >= count) return;
    // The contents are kept before the section goes. With 5 panels and n = 1, P2 to P4 move down
    // to P1 to P3 and the kept contents return as P4; PanelCount stays the same.
    const IniSectionMap moved = layoutIni.getSection(panelSection(n));
    layoutIni.removeSection(panelSection(n));
    closeGapAbove(n, count);
    layoutIni.setSection(panelSection(count - 1), moved);
    recalc();
}

void PanelLayoutModel::moveSelectedToNextPage() {
    const int n = selectedSectionNumber();
    if (n < 0) return;
    // The view follows the panel: the page is advanced first, so the number stored and the page
    // that recalc rebuilds are the same. With a single page the panel stays where it is.
    currentPage = (currentPage + 1) % pageCount;
    layoutIni.set(panelSection(n), "Page", std::to_string(currentPage));
    recalc();
    selectSectionNumber(n);
}

void PanelLayoutModel::openSelectedSettings() {
    const std::string section = getSection(selected);
    if (section.empty()) return;
    if (IPanelFactory* factory = factoryOfSection(section)) factory->setup(&layoutIni, section);
}

void PanelLayoutModel::removePendingPanel() {
    if (pendingDeleteIndex < 0 || pendingDeleteIndex >= static_cast<int>(pageSections.size())) return;
    const int n = pageSections[static_cast<size_t>(pendingDeleteIndex)];
    // Cleared at once, so that a second call cannot remove whichever panel has moved into this
    // position.
    pendingDeleteIndex = -1;
    layoutIni.removeSection(panelSection(n));
    const int count = panelCount();
    closeGapAbove(n, count);
    // A section numbered at or above PanelCount was not counted, so its removal leaves the count
    // alone.
    if (n < count) layoutIni.set("", "PanelCount", std::to_string(count - 1));
    panelManager->cleanPage(&layoutIni, currentPage);
    // Counted again after the removal, since the last page may have gone. On page 2 of a layout
    // that shrank to 2 pages, 2 % 2 shows page 0.
    pageCount = panelManager->calcPageCountFromIni(&layoutIni);
    currentPage = currentPage % pageCount;
    recalc();
}

void PanelLayoutModel::removeCurrentPage() {
    const int count = panelCount();
    for (int n : pageSections) layoutIni.removeSection(panelSection(n));
    // Each remaining section takes its rank as its number; every missing number is a hole.
    const std::vector<int> remaining = existingSections(0, count);
    // A rank is at most the section's own number and lower ones have already moved, so each target
    // is free. With 6 panels and P1 and P3 removed, P0 stays, P2, P4 and P5 become P1, P2 and P3,
    // and the count falls to 4.
    for (size_t rank = 0; rank < remaining.size(); ++rank) {
        const std::string name = panelSection(remaining[rank]);
        const bool portrait = readNumber(name, "Portrait") != 0;
        const int page = readNumber(name, "Page");
        // Pages after the removed one move down by one, but only in the orientation being edited;
        // panels stored for the other keep their page. This is written before the section is
        // renamed, while the old name still holds.
        if (portrait == context->portrait && page > currentPage) layoutIni.set(name, "Page", std::to_string(page - 1));
        if (static_cast<int>(rank) != remaining[rank])
            layoutIni.moveSection(name, panelSection(static_cast<long>(rank)));
    }
    // Numbers that were missing before this call count as holes too, so the new PanelCount equals
    // the number of sections left.
    const int holes = count - static_cast<int>(remaining.size());
    layoutIni.set("", "PanelCount", std::to_string(count - holes));
    pageCount = panelManager->calcPageCountFromIni(&layoutIni);
    currentPage = currentPage % pageCount;
    recalc();
    std::cout << "holeCount: " << holes << std::endl;
}

void PanelLayoutModel::setSelectedToast() {
    const std::string section = getSection(selected);
    if (section.empty()) return;
    IPanelFactory* factory = factoryOfSection(section);
    if (factory == nullptr) return;
    const std::string name = factory->getName();
    std::cout << "fac->getName(): " << name << std::endl;
    if (panelManager->isAcceptMessagesEnabled()) panelManager->setMessage(this, name, PanelManager::GREY, 1500);
}
