/*
 * Draws airspaces on the 2D map and in the side view, and supplies their hit test, draw order and
 * list texts. The constructor loads the textures and fills three style tables from the screen
 * size; getStyle later picks an entry by class, name and chart style. A 2D pass needs
 * OnPreRender2D first, which empties the set of drawn indices; render2D then culls, projects,
 * fills, outlines and labels. render2D and isMouseOver2D share screenPoints, which projectVertices
 * overwrites, so its content holds only until the next projection.
 */
#include "chart/render/AirspaceRenderer.h"

#include <IGUIEnvironment.h>
#include <IGUIFont.h>
#include <IGUISkin.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>
#include <line2d.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

#include "chart/AirspaceElement.h"
#include "chart/RemarkExtensions.h"
#include "common/InsidePolygon.h"
#include "common/UnitConverter.h"
#include "common/mathUtils.h"
#include "common/utf8.h"
#include "core/Context.h"
#include "gui/Drawer2D.h"
#include "gui/FlexibleFont.h"
#include "map2d/Map2D.h"
#include "panels/PanelManager.h"

using irr::core::vector2d;
using irr::video::SColor;
using ClassStyle = AirspaceRenderer::Style::ClassStyle;

// The position in this list is the rank, so moving or inserting a name shifts the draw priority of
// its neighbours. Classes left out still draw, but take their priority from the formula at the end
// of getPriority.
const std::vector<std::string> AirspaceRenderer::classPriorities = {
    "A",   "B",    "C",   "CTR", "D",   "RA",  "PA",  "UTA", "TMA", "TSA", "OCA",     "WA", "AA", "DA",  "CTA", "MOA", "ADIZ",
    "NSA", "RAS",  "AWY", "AMA", "E",   "F",   "G",   "TRA", "PROTECT", "TP", "FIR", "UIR", "DO", "O",   "Border", "OTHER"};

// Built on the first call and kept from then on. classPriorities must already be constructed by
// then, so a static initialiser in another source file must not call this.
const std::unordered_map<std::string, unsigned>& AirspaceRenderer::classPriorityMap() {
    static const std::unordered_map<std::string, unsigned> ranks = [] {
        std::unordered_map<std::string, unsigned> m;
        const unsigned last = static_cast<unsigned>(classPriorities.size()) - 1;
        // Ranks run against the list order: with 33 names, "A" at index 0 gets 32 and "OTHER" at
        // index 32 gets 0.
        for (unsigned i = 0; i <= last; ++i) m[classPriorities[i]] = last - i;
        return m;
    }();
    return ranks;
}

namespace {

// The airspace map labels of the three styles.
const SColor labelColor[3] = {SColor(0xFF000000), SColor(0xFF000000), SColor(0xFF000000)};

// Two exact values of bottom count as ground, 0 and -999999. A floor just above zero does not, so
// it gets neither the ground fill nor the CTR look of the light styles.
bool isGroundBased(const AirspaceElement* e) {
    return e->bottom == 0 || e->bottom == -999999;
}

// The first byte of the class as the signed character it is compared as ('A' is 65; an empty
// class gives the terminating zero).
int firstClassByte(const std::string& airspaceClass) {
    return static_cast<signed char>(airspaceClass.c_str()[0]);
}

std::unordered_map<std::string, std::string> remarkKeys(const std::string& remarks) {
    std::unordered_map<std::string, std::string> keys;
    parseRemarksExtension(remarks, nullptr, &keys);
    return keys;
}

// A missing key and a key with an empty value both come back as an empty string, so callers need
// only test empty().
std::string key(const std::unordered_map<std::string, std::string>& keys, const char* name) {
    const auto it = keys.find(name);
    return it == keys.end() ? std::string() : it->second;
}

// Whether the box from p1 to p2 meets the frame of width w and height h.
bool meetsFrame(vector2d<float> p1, vector2d<float> p2, float w, float h) {
    // The third case catches a box wider than the frame with neither edge inside it: with w 800,
    // p1.X -50 and p2.X 900 still meet. It relies on p1 being the upper left corner.
    const bool x = (p1.X >= 0.f && p1.X <= w) || (p2.X >= 0.f && p2.X <= w) || (p1.X <= 0.f && p2.X >= w);
    const bool y = (p1.Y >= 0.f && p1.Y <= h) || (p2.Y >= 0.f && p2.Y <= h) || (p1.Y <= 0.f && p2.Y >= h);
    return x && y;
}

}  // namespace

// Every step copes with a missing context, device or driver: the textures then stay null and the
// screen size stays 0, which makes all the band widths below 0 as well.
AirspaceRenderer::AirspaceRenderer(Context* context) : context(context) {
    irr::IrrlichtDevice* device = context != nullptr ? context->getIrrlichtDevice() : nullptr;
    driver = device != nullptr ? device->getVideoDriver() : nullptr;
    if (driver != nullptr) {
        // The driver's texture cache owns what getTexture returns, so the pointers are never
        // dropped here and the destructor has nothing to release.
        auto load = [&](const char* file) { return driver->getTexture(context->getPath(file).c_str()); };
        dashed = load("media/dashed.png");
        dashedStrong = load("media/dashedStrong.png");
        white = load("media/white.png");
        glow = load("media/airspace_glow.png");
        line = load("media/airspaceLine.png");
        icaoCD = load("media/icao_CD.png");
        lineDashed = load("media/airspaceLineDashed.png");
        noShadeDashed = load("media/noShadeDashed.png");
        icaoRA = load("media/icaoRA.png");
        icaoTMZ = load("media/icaoTMZ.png");
        screenWidth = driver->getScreenSize().Width;
        screenHeight = driver->getScreenSize().Height;
    }
    // Room is reserved once so that projecting ordinary outlines in every frame needs no
    // allocation; projectVertices grows the array for larger ones.
    screenPoints.reallocate(32768);
    sidePoints.set_used(4);
    // The geometric mean of the screen sides: 1920 by 1080 gives 1440. It is taken only here, so
    // band widths and texture scales keep the start-up size if the window changes later.
    screenScale = std::sqrt(static_cast<double>(screenWidth) * static_cast<double>(screenHeight));
    classPriorityMap();

    // The base band width in pixels, about 5.5 at a screen scale of 1440; a class with the factor
    // 1.5 then gets about 8.2.
    const float L = static_cast<float>(screenScale * 0.0037947);
    const float L2 = L + L;
    // The default fill colour has alpha 0x80, about half opaque. It shows only where fillGround is
    // set, because render2D tests that flag before it reads the colour.
    auto entry = [&](irr::video::ITexture* texture, uint32_t color, float repeat, float width, bool continuous,
                     bool fillGround, bool fillSide, uint32_t fillColor = 0x80FF6B3D) {
        ClassStyle s;
        s.texture = texture;
        s.color = SColor(color);
        s.textureRepeat = repeat;
        s.width = width;
        s.continuousBand = continuous;
        s.fillGroundBased = fillGround;
        s.fillColor = SColor(fillColor);
        s.fillSideView = fillSide;
        return s;
    };
    auto& dark = styles[STYLE_DARK].classes;
    // getStyle falls back on this entry for a class that has none of its own, so it has to exist
    // in every table.
    dark["Default"] = entry(line, 0xFFFFFFFF, 1.0f, L, true, false, false);
    dark["A"] = entry(line, 0xFF339BFF, 1.0f, 1.25f * L, true, true, true);
    dark["B"] = entry(line, 0xFF339BFF, 1.0f, 1.25f * L, true, true, true);
    dark["C"] = entry(line, 0xFFF700F7, 1.0f, 1.25f * L, true, true, true);
    dark["CTR"] = entry(line, 0xFFF700F7, 1.0f, 1.25f * L, true, true, true);
    dark["D"] = entry(dashed, 0xFF8AC6FF, 1.0f, 1.5f * L, false, true, true);
    for (const char* k : {"E", "DO", "O", "OTHER"}) dark[k] = entry(line, 0xC4404040, 1.0f, 0.9f * L, true, false, false);
    for (const char* k : {"F", "G"}) dark[k] = entry(line, 0xFF004080, 1.0f, 0.9f * L, true, false, false);
    for (const char* k : {"WA", "AA", "DA"}) dark[k] = entry(dashed, 0xFFFFFF00, 1.5f, 1.5f * L, false, false, true);
    for (const char* k : {"RA", "PA", "TSA", "TRA"})
        dark[k] = entry(dashedStrong, 0xFFFF3C3C, 1.5f, 1.5f * L, false, false, true);
    for (const char* k : {"MOA", "ADIZ"}) dark[k] = entry(dashed, 0xFFFF00FF, 1.5f, 1.5f * L, false, false, true);
    dark["NSA"] = entry(dashed, 0xFFEF00B6, 0.5f, 2.14f * L, false, false, true);
    dark["RAS"] = entry(line, 0xC400A5A5, 1.0f, L, true, false, false);
    dark["CTA"] = entry(dashed, 0xFF00C602, 1.0f, 1.25f * L, false, false, true);
    for (const char* k : {"FIR", "UIR"}) dark[k] = entry(dashed, 0xFF00FFFF, 1.0f, L, false, false, false);
    dark["FIS"] = entry(dashed, 0xFF00C602, 1.0f, 1.25f * L, false, false, true);
    for (const char* k : {"RMZ", "ATZ"})
        dark[k] = entry(noShadeDashed, 0xFF0010B2, 1.5f, 0.9f * L, false, true, false, 0x80B1CFFF);
    dark["TMZ"] = entry(icaoTMZ, 0xE6101112, 0.6f, L2, false, false, false);
    dark["PROTECT"] = entry(dashed, 0xFFC0C0C0, 0.5f, L, false, false, false);
    for (const char* k : {"UTA", "TMA", "OCA", "CBA"}) dark[k] = entry(line, 0xFFE0B400, 1.0f, L, true, false, false);
    dark["AMA"] = entry(line, 0xFF906B00, 1.0f, 0.9f * L, true, false, false);
    dark["AWY"] = entry(dashed, 0xFFE1E100, 2.5f, L, false, false, false);
    dark["TP"] = entry(line, 0xFFAAAAAA, 1.0f, 1.25f * L, true, false, false);
    dark["Border"] = entry(dashed, 0xFF000000, 0.5f, L, false, false, false);

    // The light table starts as a full copy, so a class not assigned below, such as "FIR" or
    // "AWY", keeps its dark look.
    styles[STYLE_LIGHT] = styles[STYLE_DARK];
    auto& light = styles[STYLE_LIGHT].classes;
    // The order of these assignments matters because entries are copied by value. "WA" copies "DA"
    // while that is still the dashed band, and keeps it when "DA" is later replaced by the "RA"
    // entry.
    light["DA"] = entry(dashed, 0xFFFF003A, 1.5f, 1.5f * L, false, false, false);
    light["AA"] = light["DA"];
    light["WA"] = light["DA"];
    light["A"] = entry(icaoCD, 0xFFD11A3F, 1.0f, L2, true, true, true);
    light["D"] = entry(icaoCD, 0xFF122484, 1.0f, L2, true, true, true);
    // "C" copies "D" and "B" then copies "C", so the three look alike; "D" has to be assigned
    // first.
    light["C"] = light["D"];
    light["B"] = light["C"];
    light["E"] = entry(line, 0xFF001185, 1.0f, L, true, false, false);
    light["CTR"] = entry(lineDashed, 0xFF122484, 1.0f, L, false, true, true);
    light["RA"] = entry(icaoRA, 0xFFFF003A, 2.0f, L2, false, false, true);
    for (const char* k : {"PA", "TRA", "TSA"}) light[k] = light["RA"];
    light["FIS"] = entry(noShadeDashed, 0xFF00C01D, 0.75f, 1.25f * L, false, false, false);
    light["AA"] = entry(lineDashed, 0xFFB80028, 1.5f, 0.9f * L, false, false, false);
    light["DA"] = light["RA"];
    light["MRT"] = entry(line, 0xDCB3001B, 1.0f, 0.5f * L, true, false, false);

    // A copy taken at this point, so a change to the light table has to stand above this line to
    // reach both light styles.
    styles[STYLE_LIGHT_TILES] = styles[STYLE_LIGHT];
}

AirspaceRenderer::~AirspaceRenderer() = default;

// Without a context or a panel manager no name counts as irrelevant, so nothing is hidden on that
// ground.
bool AirspaceRenderer::isIrrelevant(const std::string& name) const {
    return context != nullptr && context->panelManager != nullptr && context->panelManager->isIrrelevantAirspace(name);
}

// Returns a reference into the tables, so a caller that writes through it changes the look of
// every airspace of that entry. A chart style outside 0 to 2 uses the first table. The names
// looked up with operator[] here are all set in the constructor; otherwise the lookup would
// silently add a blank entry.
ClassStyle& AirspaceRenderer::getStyle(AirspaceElement* e) {
    const int s = context != nullptr ? context->getStyle2D() : 0;
    auto& table = styles[s >= 0 && s < 3 ? s : 0].classes;
    const std::string& c = e->airspaceClass;
    if ((s == STYLE_LIGHT || s == STYLE_LIGHT_TILES) && isGroundBased(e) && (c == "B" || c == "C" || c == "D"))
        return table["CTR"];
    // For "RAS" the look follows the local type taken from the name, so one typed "TMZ" gets the
    // "TMZ" entry; a type without an entry falls back on "RAS".
    if (c == "RAS") {
        const auto it = table.find(extractRASLocalType(e->name));
        return it != table.end() ? it->second : table["RAS"];
    }
    if (c != "F") {
        const auto it = table.find(c);
        return it != table.end() ? it->second : table["Default"];
    }
    const std::string& n = e->name;
    // Searches the name backwards for CYR, CYA or CYD, so the last match decides: a name
    // containing "CYR" takes the "RA" look and one with "CYD" the "WA" look. The index is signed
    // because a name shorter than three characters starts below zero and must skip the loop.
    for (long i = static_cast<long>(n.size()) - 3; i >= 0; --i) {
        const size_t k = static_cast<size_t>(i);
        if (n[k] != 'C' || n[k + 1] != 'Y') continue;
        if (n[k + 2] == 'R') return table["RA"];
        if (n[k + 2] == 'A' || n[k + 2] == 'D') return table["WA"];
    }
    return table["F"];
}

// Listed classes give 401 for "OTHER" up to 433 for "A".
int AirspaceRenderer::getPriority(IChartElement* element) {
    const auto* e = static_cast<AirspaceElement*>(element);
    const auto& ranks = classPriorityMap();
    const auto it = ranks.find(e->airspaceClass);
    if (it != ranks.end()) return 401 + static_cast<int>(it->second);
    // Unlisted classes land between 434 and 460, above the listed ones, by the distance of their
    // first letter from 'A': "FIS" gives 460 - 5 = 455. An empty class is 65 away, which is capped
    // at 26 and gives 434.
    return 460 - std::min(std::abs(firstClassByte(e->airspaceClass) - 65), 26);
}

// Size outweighs the rest: the box term reaches 100000, while class and floor together add at most
// 1500. Small airspaces thus win over large ones around them, then classes near 'A', then low
// floors. For class "D", bottom 2000 and r = 10 the sum is 495 + 700 + 90000 = 91195.
int AirspaceRenderer::getSelectPriority(IChartElement* element) {
    const auto* e = static_cast<AirspaceElement*>(element);
    const int b = std::max(0, std::min(40000, static_cast<int>(e->bottom)));
    int priority = 400 + (100 - b / 400);
    priority += 1000 - 100 * std::min(std::abs(firstClassByte(e->airspaceClass) - 65), 10);
    const double r = std::sqrt(e->bbArea / 1000000.0);
    // The integer division drops fractions, so r = 10.5 gives 89 steps of 1000. At r = 100 the
    // term is already 0, and above that it is left out rather than turning negative.
    if (r <= 100.0) priority += 1000 * ((100000 - static_cast<int>(std::trunc(1000.0 * r))) / 1000);
    return priority;
}

// Has to run before each pass: an index still in the set makes render2D skip that airspace.
void AirspaceRenderer::OnPreRender2D() {
    drawnIndices.clear();
}

void AirspaceRenderer::render3D(IChartElement*, Map3D*, int) {}

// A first filter on the packed bytes alone, applying the same options, zoom and floor limits as
// isEnabled2D without needing the element. The local type of a "RAS" is not looked at here;
// isEnabled2D does that from the name.
bool AirspaceRenderer::isPotentiallyRenderable(int, Map2D* map, char* staticData) {
    const int k = readStaticAirspaceClass(staticData);
    // Bytes 1 and 2 form a little-endian number whose low 12 bits hold the altitude. The casts to
    // unsigned char stop a byte of 0x80 or more from being sign-extended into the upper bits.
    const unsigned value =
        static_cast<unsigned char>(staticData[1]) | (static_cast<unsigned>(static_cast<unsigned char>(staticData[2])) << 8);
    // The decoded altitude is turned from metres into whole feet, the unit it is compared in with
    // airspacesBelow.
    const long long a = std::llround(decode12BitAltitude(static_cast<unsigned short>(value & 0xFFFu)) / 0.3048);
    if (!map->options.airspaces) return false;
    if (k == 11) return map->currentDegAreaOverScreenArea <= 0.3;
    if (a > map->airspacesBelow) return false;
    if (map->options.irrelevant) return true;
    const std::string& name = AirspaceElement::staticAirspaceClassNames[k];
    return name.empty() || !isIrrelevant(name);
}

bool AirspaceRenderer::isPotentiallyRenderable3D(int, Map3D*, char*) {
    return false;
}

// The local type of a "RAS" is tested before everything else, so options.irrelevant does not bring
// back one whose type is irrelevant. "TP" depends on zoom alone and ignores both the floor limit
// and the irrelevant list.
bool AirspaceRenderer::isEnabled2D(AirspaceElement* e, Map2D* map) {
    if (e->airspaceClass == "RAS" && isIrrelevant(extractRASLocalType(e->name))) return false;
    if (!map->options.airspaces) return false;
    if (e->airspaceClass == "TP") return map->currentDegAreaOverScreenArea <= 0.3;
    if (e->bottom > map->airspacesBelow) return false;
    if (map->options.irrelevant) return true;
    return e->airspaceClass.empty() || !isIrrelevant(e->airspaceClass);
}

// Leaves the outline in screenPoints, with n points normally and n + 2 when it encloses a pole, so
// callers must take the count from the array and not from the element.
void AirspaceRenderer::projectVertices(AirspaceElement* e, Map2D* map, bool rtt) {
    const irr::u32 n = static_cast<irr::u32>(e->vertices.size());
    // The two spare places are for the pole corners appended at the end.
    if (screenPoints.allocated_size() < n + 2) screenPoints.reallocate(n + 2);
    screenPoints.set_used(n);
    // Each vertex on the copy of its longitude nearest the view's middle.
    for (irr::u32 i = 0; i < n; ++i)
        screenPoints[i] = map->calcScreenCoordinatesf32(e->vertices[i].longitude, e->vertices[i].latitude, rtt);
    if (n < 3) return;
    // An outline across the 180th meridian, or the seam half a world from the view's middle, would
    // jump across the view: its vertices are kept together, each on the copy next to the one before.
    const double west = rtt ? map->rttWest : map->viewWest, east = rtt ? map->rttEast : map->viewEast;
    const double span = Angle180(east - west);
    if (span <= 0.0) return;
    // The width of 360 degrees in pixels: a 1000 pixel view spanning 90 degrees gives 4000. A step
    // between neighbours then counts as a jump once it exceeds half of that.
    const float world = static_cast<float>(360.0 * (rtt ? map->rttSize : map->viewportWidth) / span);
    auto turns = [world](float step) { return std::round(step / world); };
    int seam = -1;
    float shift = 0.f, around = 0.f;
    std::vector<float> together(n);
    together[0] = screenPoints[0].X;
    // Runs to n inclusive so that the closing edge back to vertex 0 is examined too. With a world
    // of 4000, X going from 1990 to -1980 is a step of -3970, so k is -1, shift becomes 4000 and
    // the vertex lands at 2020, next to its predecessor.
    for (irr::u32 i = 1; i <= n; ++i) {
        const float step = screenPoints[i % n].X - screenPoints[i - 1].X;
        const float k = turns(step);
        if (k != 0.f && seam < 0) seam = static_cast<int>(i % n);
        if (i < n) {
            shift -= k * world;
            together[i] = screenPoints[i].X + shift;
        } else {
            around = together[n - 1] + step - k * world - together[0];
        }
    }
    // The leftover after a full circuit is a multiple of world: 0 for an ordinary outline, one
    // world either way for one that circles the globe. Half a world separates the two despite
    // rounding.
    if (std::fabs(around) < 0.5f * world) {
        for (irr::u32 i = 0; i < n; ++i) screenPoints[i].X = together[i];
        return;
    }
    // Once round the world, so round a pole: the outline from the seam on, as the nearest copies
    // lie, closed over the pole there (the seam lies half a world from the view's middle).
    double latitudes = 0;
    // The sign of the summed latitudes picks the pole; a sum of exactly 0 takes the south.
    for (const ChartPosition& p : e->vertices) latitudes += p.latitude;
    const float poleY = map->calcScreenCoordinatesf32(0.0, latitudes > 0 ? 90.0 : -90.0, rtt).Y;
    const irr::u32 first = seam < 0 ? 0u : static_cast<irr::u32>(seam);
    std::vector<vector2d<float>> turned(n);
    for (irr::u32 i = 0; i < n; ++i) turned[i] = screenPoints[(first + i) % n];
    for (irr::u32 i = 0; i < n; ++i) screenPoints[i] = turned[i];
    // The outline now runs from one side of the world to the other, so the corners go in at the
    // last X first and then the first X; swapped, the closing edges would cross.
    screenPoints.push_back(vector2d<float>(turned[n - 1].X, poleY));
    screenPoints.push_back(vector2d<float>(turned[0].X, poleY));
}

// Falls as the screen scale grows, while the band widths rise with it, so the product of the two
// is the same at every resolution.
float AirspaceRenderer::textureScale(const ClassStyle& s) const {
    const float product = 60.f * s.textureRepeat;
    return static_cast<float>(static_cast<double>(product) / (1.2649 * screenScale));
}

void AirspaceRenderer::render2D(IChartElement* element, Map2D* map, int index, bool rtt, bool selected) {
    auto* e = static_cast<AirspaceElement*>(element);
    if (!isEnabled2D(e, map)) return;
    const vector2d<float> p1 = map->calcScreenCoordinatesf32(e->bbNorthWest.longitude, e->bbNorthWest.latitude, rtt);
    const vector2d<float> p2 = map->calcScreenCoordinatesf32(e->bbSouthEast.longitude, e->bbSouthEast.latitude, rtt);
    const float W = static_cast<float>(rtt ? map->rttSize : map->viewportWidth);
    const float H = static_cast<float>(rtt ? map->rttSize : map->viewportHeight);
    // Culling by the bounding box comes before the projection, which costs a call per vertex, and
    // before the index is recorded.
    if (!meetsFrame(p1, p2, W, H)) return;
    // A selected airspace bypasses the set, so it can be drawn again in the same pass and leaves
    // no mark there.
    if (!selected && !drawnIndices.insert(index).second) return;

    const ClassStyle& s = getStyle(e);
    const double zoomMeasure = map->currentDegAreaOverScreenArea;
    float w = s.width;
    if (zoomMeasure > 30.0) w *= 0.5f;
    projectVertices(e, map, rtt);

    const bool groundBased = isGroundBased(e);
    const float shift = e->excludes ? 1.f : (s.fillGroundBased && groundBased ? 0.5f : 0.f);
    Drawer2D* drawer = map->drawer;
    if (drawer != nullptr) {
        // The fill uses the full outline, so it has to come before optimizePolygon, and the band
        // is drawn over it. Boxes of 5e9 or more are not filled, nor is anything at a zoom measure
        // of 0.02 or less; without a known box the size is not tested.
        if (s.fillGroundBased && groundBased && !selected && (!e->bbAvail || e->bbArea < 5e9) && zoomMeasure > 0.02) {
            const irr::video::E_MATERIAL_TYPE previous = drawer->getMaterialType();
            drawer->setMaterialType(irr::video::EMT_TRANSPARENT_VERTEX_ALPHA);
            drawer->drawFilledPolygon(screenPoints, s.fillColor, p1, p2, white, 1.f);
            drawer->setMaterialType(previous);
        }
        // The tolerance is the square of a quarter of the band width: 8 pixels wide gives 2 * 2 =
        // 4.
        optimizePolygon(screenPoints, (w * 0.25f) * (w * 0.25f), true);
        drawer->drawPolygon(screenPoints, s.color, w, textureScale(s), s.texture, true, shift, s.continuousBand);
        if (selected) drawer->drawPolygon(screenPoints, SColor(0xFFFFFFFF), w, 0.1f, glow, true, shift, true);
    }

    // Only the label depends on this test; the outline is already drawn. The lock is not asked
    // when the map is zoomed out too far for labels.
    if (!(zoomMeasure < 2.0) || map->handleOneTimeRenderLock(index, selected)) return;
    std::ostringstream text;
    const auto keys = remarkKeys(e->remarks);
    if (e->airspaceClass == "RAS" && extractRASLocalType(e->name) == "TMZ") {
        const std::string code = key(keys, "t");
        const std::string monitor = key(keys, "m");
        if (!code.empty()) text << "Code: " << code;
        if (!monitor.empty()) {
            if (!code.empty()) text << "\n";
            text << "Monitor: " << monitor << "\n";
        }
    } else {
        const std::string frequency = key(keys, "fr");
        const std::string frequencyName = key(keys, "fn");
        // A frequency name without a frequency gives no label. With both, the name stands on its
        // own line above, followed by a colon.
        if (!frequency.empty()) {
            if (!frequencyName.empty()) text << frequencyName << ":\n";
            text << frequency;
        }
    }
    const std::string label = text.str();
    if (label.empty() || e->vertices.empty()) return;
    const ChartPosition& reference = e->bbNorthWest;
    const auto corner = ChartPosition2Vector3df64(reference, e->bbSouthEast, 0, 10000);
    const auto first = ChartPosition2Vector3df64(reference, e->vertices[0], 0, 10000);
    // Halfway between the middle of the bounding box and the first vertex, measured from the
    // north-west corner. Along one axis, a far corner at 10000 and a first vertex at 2000 give
    // (5000 + 2000) / 2 = 3500.
    const auto q = (corner * 0.5 + first) * 0.5;
    const int style = context != nullptr ? context->getStyle2D() : 0;
    map->addRGDText(convertUtf8ToWString(label), Vector3df642ChartPosition(reference, q), 0.0,
                    labelColor[style >= 0 && style < 3 ? style : 0], 0.0, 0.0, nullptr, false, 0.5f, false, false,
                    1.0f);
}

// Tests from cheap to costly: options, bounding box, then the projected outline. A point inside
// still misses if no part of the outline is in view, so an airspace that surrounds the whole view
// cannot be picked.
bool AirspaceRenderer::isMouseOver2D(Map2D* map, IChartElement* element, int, const vector2d<int>& point) {
    auto* e = static_cast<AirspaceElement*>(element);
    if (!isEnabled2D(e, map)) return false;
    const vector2d<float> p1 = map->calcScreenCoordinatesf32(e->bbNorthWest.longitude, e->bbNorthWest.latitude, false);
    const vector2d<float> p2 = map->calcScreenCoordinatesf32(e->bbSouthEast.longitude, e->bbSouthEast.latitude, false);
    const vector2d<float> p(static_cast<float>(point.X), static_cast<float>(point.Y));
    if (!(p1.X <= p.X && p.X <= p2.X && p1.Y <= p.Y && p.Y <= p2.Y)) return false;
    projectVertices(e, map, false);
    const irr::u32 n = screenPoints.size();
    if (n == 0) return false;
    if (!isInsidePolygon(screenPoints, p, p1, p2, 3)) return false;

    const float W = static_cast<float>(map->viewportWidth);
    const float H = static_cast<float>(map->viewportHeight);
    for (irr::u32 i = 0; i < n; ++i)
        if (screenPoints[i].X >= 0.f && screenPoints[i].X <= W && screenPoints[i].Y >= 0.f && screenPoints[i].Y <= H)
            return true;
    const irr::core::line2d<float> borders[4] = {
        {0.f, 0.f, 0.f, H}, {0.f, H, W, H}, {W, H, W, 0.f}, {W, 0.f, 0.f, 0.f}};
    // Reached when no vertex is in view: an edge may still cross the view between two outside
    // vertices, so each edge, the closing one included, is tried against the four borders. The
    // last argument limits the crossing to the segments themselves.
    for (const auto& border : borders)
        for (irr::u32 j = 0; j < n; ++j) {
            vector2d<float> crossing;
            if (border.intersectWith(irr::core::line2d<float>(screenPoints[j], screenPoints[(j + 1) % n]), crossing, true))
                return true;
        }
    return false;
}

float AirspaceRenderer::renderSketch(IChartElement* element, irr::core::rect<int> box) {
    auto* e = static_cast<AirspaceElement*>(element);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    FlexibleFont* font = context != nullptr ? context->getFlexibleFont() : nullptr;
    if (font == nullptr) return nan;
    std::wstring text;
    if (e->airspaceClass == "TP")
        text = L"Traffic Pattern";
    else if (e->airspaceClass == "RAS")
        text = L"RAS (" + convertUtf8ToWString(extractRASLocalType(e->name)) + L")";
    else
        text = convertUtf8ToWString(e->airspaceClass);
    const vector2d<float> saved = font->getDefaultScale();
    const float d = saved.X;
    const float o = font->calculateOptimalScale(
        text.c_str(),
        irr::core::dimension2d<unsigned>(static_cast<unsigned>(std::max(0, box.getWidth())),
                                         static_cast<unsigned>(std::max(0, box.getHeight()))),
        -1);
    // The text is never smaller than the default scale and at most twice it: with a default of 1,
    // an optimum of 3 gives 2, 1.5 gives 1.5 and 0.6 gives 1.
    const float scale = d > o ? d : std::min(2.f * d, o);
    font->setDefaultScale(vector2d<float>(scale, scale));
    SColor colour(0xFFFFFFFF);
    irr::IrrlichtDevice* device = context->getIrrlichtDevice();
    irr::gui::IGUIEnvironment* gui = device != nullptr ? device->getGUIEnvironment() : nullptr;
    if (gui != nullptr && gui->getSkin() != nullptr) colour = gui->getSkin()->getColor(irr::gui::EGDC_BUTTON_TEXT);
    font->draw(text.c_str(), box, colour, true, true);
    // The default scale belongs to the context's font, not to this sketch, so it has to be put
    // back for the other users.
    font->setDefaultScale(saved);
    return nan;
}

void AirspaceRenderer::renderSide(IChartElement* element, int x0, int x1, const irr::core::array<int>& tops,
                                  const irr::core::array<int>& bottoms) {
    auto* e = static_cast<AirspaceElement*>(element);
    const irr::u32 nt = tops.size();
    const irr::u32 nb = bottoms.size();
    // Two samples are the minimum, since the spacing below divides by the count less one.
    if (nt < 2 || nb < 2) return;
    std::string label = e->airspaceClass;
    if (e->airspaceClass == "RAS") {
        label = extractRASLocalType(e->name);
        if (label == "FIS" || isIrrelevant(label)) return;
    }
    const ClassStyle& s = getStyle(e);
    sidePoints.set_used(nt + nb);
    const float span = static_cast<float>(x1 - x0);
    float topY = std::numeric_limits<float>::max();
    float bottomY = std::numeric_limits<float>::lowest();
    // The ring goes along the tops from left to right and back along the bottoms from right to
    // left, so it does not cross itself. Three tops between x0 100 and x1 300 fall at 100, 200 and
    // 300; the number of bottoms may differ.
    for (irr::u32 i = 0; i < nt; ++i) {
        const float y = static_cast<float>(tops[i]);
        sidePoints[i] = vector2d<float>(static_cast<float>(x0) + static_cast<float>(i) / (nt - 1) * span, y);
        topY = std::min(topY, y);
    }
    for (irr::u32 j = 0; j < nb; ++j) {
        const irr::u32 i = nb - 1 - j;
        const float y = static_cast<float>(bottoms[i]);
        sidePoints[nt + j] = vector2d<float>(static_cast<float>(x0) + static_cast<float>(i) / (nb - 1) * span, y);
        bottomY = std::max(bottomY, y);
    }
    Drawer2D* drawer = context != nullptr ? context->getDrawer() : nullptr;
    if (drawer == nullptr) return;
    if (s.fillSideView) {
        // A copy, so that the lower alpha does not reach the style table.
        SColor fill = s.color;
        fill.setAlpha(0x40);
        drawer->drawFilledPolygon(sidePoints, fill, vector2d<float>(static_cast<float>(x0), topY),
                                  vector2d<float>(static_cast<float>(x1), bottomY), nullptr, 1.f);
    }
    irr::IrrlichtDevice* device = context->getIrrlichtDevice();
    irr::gui::IGUIEnvironment* gui = device != nullptr ? device->getGUIEnvironment() : nullptr;
    irr::gui::IGUIFont* font = gui != nullptr && gui->getSkin() != nullptr ? gui->getSkin()->getFont() : nullptr;
    if (driver != nullptr && font != nullptr) {
        const irr::core::rect<irr::s32> viewport = driver->getViewPort();
        // The label is drawn with the viewport opened to the full screen, so its box is moved by
        // the old viewport's corner and clipped to it by hand. The old viewport must be back
        // before the band, whose points are relative to it.
        driver->setViewPort(irr::core::rect<irr::s32>(0, 0, static_cast<irr::s32>(driver->getScreenSize().Width),
                                                      static_cast<irr::s32>(driver->getScreenSize().Height)));
        irr::core::rect<irr::s32> box(x0, static_cast<irr::s32>(topY), x1, static_cast<irr::s32>(bottomY));
        box += viewport.UpperLeftCorner;
        box.clipAgainst(viewport);
        // A box left inside out by the clipping is collapsed to zero size, so the label has no
        // area to show in.
        if (box.UpperLeftCorner.X > box.LowerRightCorner.X) box.UpperLeftCorner.X = box.LowerRightCorner.X;
        if (box.UpperLeftCorner.Y > box.LowerRightCorner.Y) box.UpperLeftCorner.Y = box.LowerRightCorner.Y;
        font->draw(convertUtf8ToWString(label).c_str(), box, s.color, true, true, &box);
        driver->setViewPort(viewport);
    }
    drawer->drawPolygon(sidePoints, s.color, s.width, textureScale(s), s.texture, true, 0.5f, s.continuousBand);
}

// Only the single letters A to G get the "Class" prefix: "C" becomes "Class C", while "CTR" stays
// as it is.
std::string AirspaceRenderer::getSelectionListLabel(IChartElement* element, units::UnitConverter*) {
    const auto* e = static_cast<AirspaceElement*>(element);
    const std::string& c = e->airspaceClass;
    if (c == "RAS") return extractRASLocalType(e->name);
    if (c == "TP") return "Traffic Pattern";
    if (c.size() == 1 && c[0] >= 'A' && c[0] <= 'G') return "Class " + c;
    return c;
}

// Entries other than the current one get just the altitude line; the name and the remarks are
// added for the current one. "TP" shows only its upper limit, the others "bottom - top".
std::vector<std::string> AirspaceRenderer::getSelectionListDetails(IChartElement* element,
                                                                   units::UnitConverter* converter, bool current) {
    const auto* e = static_cast<AirspaceElement*>(element);
    std::vector<std::string> lines;
    if (current && !e->name.empty()) lines.push_back(e->name);
    std::string band;
    if (e->airspaceClass == "TP")
        band = AirspaceElement::createLimitLabel(e->top, e->topReference, false, converter);
    else
        band = AirspaceElement::createLimitLabel(e->bottom, e->bottomReference, true, converter) + " - " +
               AirspaceElement::createLimitLabel(e->top, e->topReference, false, converter);
    lines.push_back(band);
    if (current) {
        const auto keys = remarkKeys(e->remarks);
        const std::string code = key(keys, "t");
        const std::string monitor = key(keys, "m");
        const std::string frequency = key(keys, "fr");
        const std::string frequencyName = key(keys, "fn");
        if (!code.empty()) lines.push_back("Code: " + code);
        if (!monitor.empty()) lines.push_back("Monitor: " + monitor);
        if (!frequency.empty()) {
            if (!frequencyName.empty()) lines.push_back(frequencyName + ": ");
            lines.push_back(frequency);
        }
    }
    return lines;
}

void AirspaceRenderer::getTitles(std::wstring& title, std::wstring& subtitle, IChartElement* element,
                                 units::UnitConverter* converter) {
    const auto* e = static_cast<AirspaceElement*>(element);
    title = convertUtf8ToWString("Airspace " + e->airspaceClass + " " + e->createAltitudeLabel(converter));
    subtitle = convertUtf8ToWString(e->name);
}
