/*
 * Draws ground geometry on the 2D map and finds the element under the mouse.
 * isPotentiallyRenderable sorts elements out from a few packed bytes; render2D then repeats the
 * test on the loaded element through isVisible2D, projects its vertices and fills an area or
 * strokes a line. OnPreRender2D has to run before each pass, because it clears the set that keeps
 * an element from being drawn twice. Taxiway names gather in labels while a layer is drawn, and
 * OnPostPriority2D hands them to the map and empties the collection. Drawing and hit testing share
 * the points buffer.
 */
#include "chart/render/GroundGeometryRenderer.h"

#include <IVideoDriver.h>
#include <IrrlichtDevice.h>
#include <line2d.h>

#include <algorithm>
#include <cmath>

#include "chart/GroundGeometryElement.h"
#include "common/InsidePolygon.h"
#include "common/mathUtils.h"
#include "common/utf8.h"
#include "core/Context.h"
#include "gui/Drawer2D.h"
#include "map2d/Map2D.h"

using irr::core::vector2d;
using irr::video::SColor;

// Indexed directly by kind, so the order of the entries matters and a new kind needs its entry at
// the matching place. getPriority subtracts the value from 300: kind 7 has 6 and yields 294, kind
// 11 has 20 and yields 280.
const int GroundGeometryRenderer::featurePriority[21] = {9,  9,  11, 10, 10, 11, 8,  6,  8,  17, 18,
                                                         20, 19, 20, 12, 13, 14, 16, 15, 7,  30};

namespace {

// Water and road colours of the three 2D styles.
struct GgeStyle {
    SColor water;
    SColor road;
};
// Indexed by the context's 2D style; calcColor replaces a style outside 0 to 2 by 0 before it
// reads here. The third water colour has alpha 0x40, so the map shows through it.
const GgeStyle ggeStyle[3] = {{SColor(0xff00326c), SColor(0xff593721)},
                              {SColor(0xffa1cfe6), SColor(0xffff0000)},
                              {SColor(0x40a1cfe6), SColor(0xffff0000)}};

// The range check keeps an unknown kind from reading past the table; such a kind serves as its own
// value, so 25 gives a priority of 275.
int priorityValue(int kind) {
    return kind >= 0 && kind <= 20 ? GroundGeometryRenderer::featurePriority[kind] : kind;
}

// Whether the map's layer options show the kind; kinds outside 0 to 20 never show.
bool layerShown(int kind, const Map2D::MapOptions& o) {
    if ((kind >= 0 && kind <= 8) || kind == 19) return o.taxiways;
    switch (kind) {
        case 9: return o.highways;
        case 10: return o.railways;
        case 11:
        case 13: return o.water;
        case 12: return o.coastlines;
        case 14: return o.countryborders;
        // Kinds 15 to 18 each answer to two options and show when either is on: with highways off,
        // kind 15 stays visible as long as country borders are on.
        case 15: return o.highways || o.countryborders;
        case 16: return o.railways || o.countryborders;
        case 17: return o.water || o.countryborders;
        case 18: return o.countryborders || o.coastlines;
        case 20: return true;
        default: return false;
    }
}

// The largest zoom measure at which the kind still shows.
double zoomCeiling(int kind, bool line, bool noWidth) {
    // The zoom measure grows as the map is zoomed out, so a small ceiling means the kind
    // disappears early. isVisible2D and isPotentiallyRenderable both take their limit from here,
    // which keeps the two tests in agreement.
    if ((kind >= 0 && kind <= 8) || kind == 19 || kind == 20) return 0.085;
    switch (kind) {
        case 9: return 4.21;
        case 10: return 0.44;
        case 12: return 12.0;
        // A line without a stored width goes at 0.085, while one with a width, or an area, stays
        // up to 27.
        case 11: return line && noWidth ? 0.085 : 27.0;
        case 13: return 27.0;
        default: return 11.0;  // 14 to 18
    }
}

bool isWater(int kind) {
    return kind >= 11 && kind <= 13;
}

// The low 16 bits hold the width in tenths of a metre, as render2D divides by ten; 0 means no
// width is given. The higher bits are masked off and must not leak into the comparison.
int widthCount(const GroundGeometryElement* e) {
    return static_cast<int>(e->additionalData & 0xFFFF);
}

// One ASCII letter, two ASCII letters, or one letter followed by digits.
bool isTaxiwayName(const std::string& name) {
    // Explicit ASCII ranges keep the test independent of the locale and valid for negative char
    // values, which occur in UTF-8 names. "A", "AB" and "B12" pass; "ABC", "A1B" and "12" do not.
    auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (name.empty() || !letter(name[0])) return false;
    if (name.size() == 1) return true;
    if (name.size() == 2 && letter(name[1])) return true;
    return std::all_of(name.begin() + 1, name.end(), digit);
}

// Compares a box with a frame from 0,0 to w,h, with p1 as the corner of smaller coordinates. On
// each axis a corner must lie inside or the box must span the frame: with w = 800, X from -50 to
// 900 passes by the third test, though neither corner is inside, and X from -50 to -10 fails.
bool geometryMeetsFrame(vector2d<float> p1, vector2d<float> p2, float w, float h) {
    const bool x = (p1.X >= 0.f && p1.X <= w) || (p2.X >= 0.f && p2.X <= w) || (p1.X <= 0.f && p2.X >= w);
    const bool y = (p1.Y >= 0.f && p1.Y <= h) || (p2.Y >= 0.f && p2.Y <= h) || (p1.Y <= 0.f && p2.Y >= h);
    return x && y;
}

}  // namespace

// A null context or device leaves the driver and all textures null, and nothing is loaded.
GroundGeometryRenderer::GroundGeometryRenderer(Context* context) : context(context) {
    irr::IrrlichtDevice* device = context != nullptr ? context->getIrrlichtDevice() : nullptr;
    driver = device != nullptr ? device->getVideoDriver() : nullptr;
    if (driver != nullptr) {
        auto load = [&](const char* file) { return driver->getTexture(context->getPath(file).c_str()); };
        // Desktop OpenGL draws untextured polygons in their plain colour.
        if (driver->getDriverType() != irr::video::EDT_OPENGL) whiteTexture = load("media/white.png");
        helipadTexture = load("media/helipad.png");
        railTexture = load("media/rail.png");
    }
    // Room reserved up front, so that projectVertices allocates only for elements with more
    // vertices than this.
    points.reallocate(32768);
}

GroundGeometryRenderer::~GroundGeometryRenderer() = default;

void GroundGeometryRenderer::render3D(IChartElement*, Map3D*, int) {}

void GroundGeometryRenderer::render2DText(IChartElement*, Map2D*, int, bool, bool) {}

bool GroundGeometryRenderer::isPotentiallyRenderable3D(int, Map3D*, char*) {
    return false;
}

int GroundGeometryRenderer::getPriority(IChartElement* element) {
    return 300 - priorityValue(static_cast<GroundGeometryElement*>(element)->kind);
}

// Two separate bands: kind 0 gives 102060 - 9 = 102051, while kind 9 gives 398 - 17 = 381. Roads,
// railways, water and coastlines, along with kind 20, fall in the low band.
int GroundGeometryRenderer::getSelectPriority(IChartElement* element) {
    const int kind = static_cast<GroundGeometryElement*>(element)->kind;
    if ((kind >= 0 && kind <= 8) || (kind >= 14 && kind <= 19)) return 102060 - priorityValue(kind);
    return 398 - priorityValue(kind);
}

void GroundGeometryRenderer::OnPreRender2D() {
    // Without this, everything drawn in the previous pass would be skipped by render2D in the next
    // one.
    drawnInPass.clear();
}

SColor GroundGeometryRenderer::calcColor(bool terrainShown, GroundGeometryElement* e, bool highlight) {
    const int kind = e->kind;
    if (highlight) return SColor(kind >= 11 && kind <= 13 ? 0xd2ff8000 : 0xa0ff8000);
    // Without a context style 0 applies, and the clamp below protects the lookups in ggeStyle.
    int style = context != nullptr ? context->getStyle2D() : 0;
    if (style < 0 || style > 2) style = 0;
    switch (kind) {
        case 0:
        case 1: return SColor(0xff323232);
        case 2:
        case 5: return SColor(0xff9b4b4b);
        case 3:
        case 4: return SColor(0xff191919);
        case 6:
        case 8: return SColor(0xffc8c8c8);
        case 7:
        case 10: return SColor(0xffffffff);
        // A road stored as an area keeps the road colour of style 0 whatever style is set; only
        // road lines follow the style.
        case 9: return e->geotype == 1 ? ggeStyle[0].road : ggeStyle[style].road;
        case 11:
        case 13: return ggeStyle[style].water;
        case 12: return SColor(terrainShown ? 0xdc000000 : 0xdc808080);
        default: return kind >= 14 && kind <= 18 ? SColor(0xffff00ff) : SColor(0xff000000);
    }
}

// Either flag forces the plain texture. render2D passes the highlight as the first, so the
// highlight colour is not mixed with the helipad or rail picture. On desktop OpenGL the plain
// texture is null, which stands for an untextured polygon.
irr::video::ITexture* GroundGeometryRenderer::calcTex(GroundGeometryElement* e, bool a, bool b) {
    if (a || b) return whiteTexture;
    if (e->kind == 7) return helipadTexture;
    if (e->kind == 10 || (e->kind >= 14 && e->kind <= 18)) return railTexture;
    return whiteTexture;
}

int GroundGeometryRenderer::getFallbackWidth(GroundGeometryElement* e) {
    if (e->kind == 10) return 1;
    if (e->kind == 9) return 12;
    return 20;
}

// The full test for a loaded element, shared by render2D and isMouseOver2D so that a hidden
// element cannot be hit. The checks on kind, options and zoom mirror those in
// isPotentiallyRenderable; the ones on boxArea need the projected box and exist only here.
bool GroundGeometryRenderer::isVisible2D(GroundGeometryElement* e, Map2D* map, double boxArea) {
    const int kind = e->kind;
    if (kind < 0 || kind > 20 || !layerShown(kind, map->options)) return false;
    const double z = map->currentDegAreaOverScreenArea;
    const int w = widthCount(e);
    if (z > zoomCeiling(kind, e->geotype == 0, w == 0)) return false;
    const double screenPixels = static_cast<double>(map->screenWidth) * static_cast<double>(map->screenHeight);
    if (isWater(kind)) {
        if (e->bbArea < 200000.0 && z > 0.0875) return false;
        // The wider the water, the larger the view in which it stays: a stored width of 100 gives
        // 1,525,800, so it goes once viewAreaMetric exceeds 1.5258e10. A width of 0 skips the
        // test.
        if (w != 0 && w * 15258.0 < 1e-4 * map->viewAreaMetric) return false;
        // On a screen of 1000 by 1000 pixels this drops water whose box covers less than 100
        // square pixels; the limit for other areas below is 4.
        if (boxArea < 1e-4 * screenPixels) return false;
    }
    if (e->geotype == 1 && boxArea < 4e-6 * screenPixels) return false;
    return true;
}

// Decides from the packed bytes alone, without touching the element. In byte 2 the low five bits
// are the kind and the upper three are flags: 0x6B means kind 11, a line, without width, so its
// ceiling is 0.085. The casts to unsigned char matter because plain char may be signed, and a
// large area code would turn negative.
bool GroundGeometryRenderer::isPotentiallyRenderable(int, Map2D* map, char* staticData) {
    const auto areaCode = static_cast<unsigned char>(staticData[1]);
    const auto bits = static_cast<unsigned char>(staticData[2]);
    const int kind = bits & 0x1F;
    const bool noWidth = (bits & 0x20) != 0;
    const bool line = (bits & 0x40) != 0;
    const bool smallArea = (bits & 0x80) != 0;
    // Five bits can hold values up to 31, so 21 to 31 have to be refused here.
    if (kind > 20 || !layerShown(kind, map->options)) return false;
    const double z = map->currentDegAreaOverScreenArea;
    if (z > zoomCeiling(kind, line, noWidth)) return false;
    if (isWater(kind)) {
        if (smallArea && z > 0.0875) return false;
        // An area code of 0 skips the size test, so the element goes on to the exact test.
        if (areaCode != 0 && ggeByteToArea(areaCode) < 1e-4 * map->viewAreaMetric) return false;
    }
    return true;
}

// Overwrites the shared buffer, whose content holds only until the next call. set_used fixes the
// count at exactly this element's vertices, so none from a longer predecessor remain.
void GroundGeometryRenderer::projectVertices(GroundGeometryElement* e, Map2D* map, bool rtt) {
    const irr::u32 n = static_cast<irr::u32>(e->vertices.size());
    if (points.allocated_size() < n) points.reallocate(n);
    points.set_used(n);
    for (irr::u32 i = 0; i < n; ++i)
        points[i] = map->calcScreenCoordinatesf32(e->vertices[i].longitude, e->vertices[i].latitude, rtt);
}

void GroundGeometryRenderer::render2D(IChartElement* element, Map2D* map, int index, bool rtt, bool highlight) {
    auto* e = static_cast<GroundGeometryElement*>(element);
    const vector2d<float> p1 = map->calcScreenCoordinatesf32(e->bbNorthWest.longitude, e->bbNorthWest.latitude, rtt);
    const vector2d<float> p2 = map->calcScreenCoordinatesf32(e->bbSouthEast.longitude, e->bbSouthEast.latitude, rtt);
    if (!isVisible2D(e, map, static_cast<double>(p2.X - p1.X) * static_cast<double>(p2.Y - p1.Y))) return;
    const float W = static_cast<float>(rtt ? map->rttSize : map->viewportWidth);
    const float H = static_cast<float>(rtt ? map->rttSize : map->viewportHeight);
    if (!geometryMeetsFrame(p1, p2, W, H)) return;
    // The index is recorded only after the visibility and frame tests, so an element that misses
    // one frame can still be drawn by a later call in the same pass. A highlighted draw neither
    // checks nor records it and therefore also works on an element already drawn.
    if (!highlight && !drawnInPass.insert(index).second) return;
    projectVertices(e, map, rtt);

    Drawer2D* drawer = map->drawer;
    const int kind = e->kind;
    if (drawer != nullptr) {
        // The drawer is shared, so its default smoothing value is saved here and put back after
        // drawing; otherwise it would carry over to whatever is drawn next.
        const float savedAA = drawer->getDefaultPolygonAAValue();
        drawer->setDefaultPolygonAAValue((kind >= 0 && kind <= 5) || kind == 19 ? 0.25f : 0.33f);
        const bool terrain = map->options.terrainEnable;
        // Coastlines and the border kinds 14 to 18 are stroked even when stored as an area; the
        // stroke is then closed through the geotype test in the last call.
        if (e->geotype == 1 && kind != 12 && !(kind >= 14 && kind <= 18)) {
            drawer->drawFilledPolygon(points, calcColor(terrain, e, highlight), p1, p2, calcTex(e, highlight, false),
                                      1.f);
            if (kind != 0 && kind != 1 && kind != 2 && !isWater(kind))
                drawer->drawPolygon(points, SColor(highlight ? 0x60ff8000 : 0xff000000), 3.f, 0.01f, whiteTexture, true,
                                    0.5f, true);
        } else {
            // Pixels per metre, from the latitude span of the view turned into radians and
            // multiplied by the earth's radius. A span of 1 degree is about 111,195 m, so a
            // viewport 1080 pixels high gives about 0.0097.
            const double ppm = static_cast<double>(map->viewportHeight) /
                               ((map->viewNorth - map->viewSouth) / 57.29577950560105 * 6371000.785);
            const int w = widthCount(e);
            // The division is on integers: a stored width of 125 gives 12 m.
            const double metres = w != 0 ? static_cast<double>(w / 10) : static_cast<double>(getFallbackWidth(e));
            const double share = kind >= 14 && kind <= 18 ? 0.006 : 0.003;
            // The largest of true width, share of the viewport height and 2 pixels wins. At 0.0097
            // pixels per metre a 12 m road would be 0.12 pixels wide; with 1080 pixels of height
            // the share gives 3.24, which is rounded to 3.
            const double pixels = std::max({metres * ppm, share * map->viewportHeight, 2.0});
            drawer->drawPolygon(points, calcColor(terrain, e, highlight), static_cast<float>(std::round(pixels)), 0.05f,
                                calcTex(e, highlight, false), e->geotype == 1, 0.5f, true);
        }
        drawer->setDefaultPolygonAAValue(savedAA);
    }
    // The vertex count is checked because collectLabel reads the first vertex unconditionally.
    // Highlighted draws are left out, as they add no name of their own.
    if (!highlight && map->currentDegAreaOverScreenArea < 0.005 && (kind == 0 || kind == 1) &&
        isTaxiwayName(e->name) && e->vertices.size() >= 2)
        collectLabel(e, map, p1, p2);
}

// Places the label on the line itself, as the middle of the bounding box can lie far from a bent
// taxiway. Each segment is searched for its point nearest to the origin, which is the box's
// middle, and the closest one is turned back into a chart position.
void GroundGeometryRenderer::collectLabel(GroundGeometryElement* e, Map2D*, vector2d<float> p1, vector2d<float> p2) {
    const ChartPosition centre = calcChartPositionCenter(e->bbNorthWest, e->bbSouthEast);
    // The point of the polyline nearest to the box's middle, in local metres around it.
    auto local = [&](const ChartPosition& p) {
        // X and Z are the horizontal axes here; Z travels as the Y of the 2D vector and is put
        // back as Z in the conversion at the end.
        const auto v = ChartPosition2Vector3df64(centre, p, 0, 10000);
        return vector2d<double>(v.X, v.Z);
    };
    vector2d<double> best = local(e->vertices[0]);
    vector2d<double> previous = best;
    for (size_t i = 1; i < e->vertices.size(); ++i) {
        const vector2d<double> current = local(e->vertices[i]);
        const vector2d<double> d = current - previous;
        const double length2 = d.getLengthSQ();
        // A segment between two equal vertices keeps this value, which avoids a division by zero.
        vector2d<double> nearest = previous;
        if (length2 > 0.0) {
            // Share of the segment at which the perpendicular from the origin meets it, clamped to
            // the ends below. From (-10, 5) to (30, 5) the result is 400 / 1600 = 0.25, which is
            // the point (0, 5).
            const double t = -previous.dotProduct(d) / length2;
            nearest = t <= 0.0 ? previous : (t >= 1.0 ? current : previous + d * t);
        }
        if (nearest.getLengthSQ() < best.getLengthSQ()) best = nearest;
        previous = current;
    }
    const ChartPosition position =
        Vector3df642ChartPosition(centre, irr::core::vector3d<irr::f64>(best.X, 0.0, best.Y));
    const double weight = std::fabs(static_cast<double>(p2.Y - p1.Y)) * std::fabs(static_cast<double>(p2.X - p1.X));
    const std::wstring name = convertUtf8ToWString(e->name);
    const auto it = labels.find(name);
    if (it == labels.end())
        labels.emplace(name, std::make_pair(position, weight));
    else if (it->second.second < weight)
        it->second = std::make_pair(position, weight);
}

// Kinds 0 and 1 both have priority 291, so their names share one collection and a name used by
// both gets a single label.
void GroundGeometryRenderer::OnPostPriority2D(Map2D* map, int) {
    if (map != nullptr) {
        const double size = map->iconSize * 0.01;
        for (const auto& entry : labels)
            map->addRGDText(entry.first, entry.second.first, 90.0, SColor(0xffffffff), size, size, nullptr, false, 1.f,
                            false, false, 4.f);
    }
    // Done even without a map, so that names never carry over into the next layer.
    labels.clear();
}

// Lines are hit along their segments, areas in their interior. The zoom limit is a tenth of the
// 0.085 ceiling for airport surfaces, so these can be visible and still not react to the mouse.
bool GroundGeometryRenderer::isMouseOver2D(Map2D* map, IChartElement* element, int, const vector2d<int>& point) {
    auto* e = static_cast<GroundGeometryElement*>(element);
    // Beyond this many vertices the test would cost more than the map can spend per element.
    if (map->currentDegAreaOverScreenArea > 0.0085 || e->vertices.size() > 2000) return false;
    const vector2d<float> p1 = map->calcScreenCoordinatesf32(e->bbNorthWest.longitude, e->bbNorthWest.latitude, false);
    const vector2d<float> p2 = map->calcScreenCoordinatesf32(e->bbSouthEast.longitude, e->bbSouthEast.latitude, false);
    if (!isVisible2D(e, map, static_cast<double>(p2.X - p1.X) * static_cast<double>(p2.Y - p1.Y))) return false;
    // Both branches need this: the line branch reads the first vertex at once. A line with a
    // single vertex has no segment and is never hit.
    if (e->vertices.empty()) return false;
    if (e->geotype != 1) {
        vector2d<int> previous = map->calcScreenCoordinates(e->vertices[0].longitude, e->vertices[0].latitude, false);
        for (size_t i = 1; i < e->vertices.size(); ++i) {
            const vector2d<int> current =
                map->calcScreenCoordinates(e->vertices[i].longitude, e->vertices[i].latitude, false);
            const irr::core::line2d<float> segment(static_cast<float>(previous.X), static_cast<float>(previous.Y),
                                                   static_cast<float>(current.X), static_cast<float>(current.Y));
            if (map->isMouseOverLine(segment, point)) return true;
            previous = current;
        }
        return false;
    }
    const vector2d<float> p(static_cast<float>(point.X), static_cast<float>(point.Y));
    // The cheap box test comes first, so that the vertices are projected only for a point that can
    // be inside.
    if (!(p1.X <= p.X && p.X <= p2.X && p1.Y <= p.Y && p.Y <= p2.Y)) return false;
    projectVertices(e, map, false);
    return isInsidePolygon(points, p, p1, p2, 3);
}
