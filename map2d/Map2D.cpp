#include "map2d/Map2D.h"

#include <IGUIEnvironment.h>
#include <IGUIFont.h>
#include <IGUISkin.h>
#include <ITexture.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <cmath>

#include "common/mathUtils.h"
#include "common/utf8.h"
#include "core/Context.h"
#include "fusion/Altitude_Data.h"
#include "gui/Drawer2D.h"
#include "sensors/ISensor.h"
#include "sensors/SensorManager.h"

namespace {

constexpr double metresPerDegree = 111194.940345393;
constexpr double metresPerDegreeForPixel = 111194.9403599124;
constexpr double degreesPerRadian = 57.29577950560105;

int roundHalfAway(double v) {
    return v < 0.0 ? -static_cast<int>(0.5 - v) : static_cast<int>(v + 0.5);
}

// W' and E' of a view: both in [0, 360), E' raised by turns until it lies east of W'.
void unwrapBounds(double west, double east, double& w, double& e) {
    w = Angle0to360(west);
    e = Angle0to360(east);
    while (e <= w) e += 360.0;
}

irr::gui::IGUIFont* skinFont(irr::IrrlichtDevice* device) {
    if (device == nullptr || device->getGUIEnvironment() == nullptr) return nullptr;
    irr::gui::IGUISkin* skin = device->getGUIEnvironment()->getSkin();
    return skin == nullptr ? nullptr : skin->getFont();
}

}  // namespace

Map2D::Map2D(Context* context, double symbolFactor, float maxDegAreaOverScreenArea)
    : context(context),
      device(context != nullptr ? context->getIrrlichtDevice() : nullptr),
      driver(device != nullptr ? device->getVideoDriver() : nullptr),
      drawer(context != nullptr ? context->getDrawer() : nullptr),
      renderers(context != nullptr ? context->getChartElementRenderer() : nullptr),
      maxDegAreaOverScreenArea(maxDegAreaOverScreenArea) {
    if (driver != nullptr) {
        const irr::core::dimension2d<irr::u32> screen = driver->getScreenSize();
        screenWidth = static_cast<int>(screen.Width);
        screenHeight = static_cast<int>(screen.Height);
    }
    screenSize = std::sqrt(static_cast<double>(screenWidth) * screenHeight);
    symbolRadius = static_cast<int>(0.79057 * symbolFactor * screenSize);
    iconSize = symbolRadius;
    pickRadius = static_cast<float>(0.025 * screenSize);
    zoom = screenHeight / 83396.20525904474;
}

Map2D::~Map2D() = default;

double Map2D::getAltitude() {
    if (context == nullptr || context->sensorManager == nullptr) return 0.0;
    ISensor* sensor = context->sensorManager->getDefaultSensor(ISensorData::ALTITUDE);
    ISensorData* data = sensor != nullptr ? sensor->getData(ISensorData::ALTITUDE) : nullptr;
    return data != nullptr ? static_cast<Altitude_Data*>(data)->altitude : 0.0;
}

// ---- View ----

void Map2D::calculateResolutionParameters() {
    const double m = symbolRadius;
    latSpan = viewportHeight / zoom / metresPerDegree;
    queryLatSpan = (viewportHeight + 2.0 * m) / zoom / metresPerDegree;
    double phi = aircraftPosition.latitude + panOffset.latitude + liveDragOffset.latitude;
    const double limit = 89.9 - 0.5 * latSpan;
    if (phi > limit) phi = limit;
    if (phi < -limit) phi = -limit;
    metersPerPixel = latSpan * metresPerDegreeForPixel / viewportHeight;
    const double c = std::cos(phi / degreesPerRadian);
    lonSpan = std::fmin(180.0, viewportWidth / zoom / c / metresPerDegree);
    queryLonSpan = (viewportWidth + 2.0 * m) / zoom / c / metresPerDegree;
}

void Map2D::calculateViewPortParameters() {
    const double m = symbolRadius;
    const double lc = aircraftPosition.longitude + panOffset.longitude + liveDragOffset.longitude;
    const double pc = aircraftPosition.latitude + panOffset.latitude + liveDragOffset.latitude;
    viewWest = Angle180(lc - 0.5 * lonSpan);
    viewEast = Angle180(lc + 0.5 * lonSpan);
    viewNorth = pc + 0.5 * latSpan;
    viewSouth = pc - 0.5 * latSpan;
    const irr::core::vector3d<irr::f64> extent =
        ChartPosition2Vector3df64(ChartPosition{viewWest, viewNorth}, ChartPosition{viewEast, viewSouth}, 0.0, 10000.0);
    viewAreaMetric = std::fabs(extent.X * extent.Z);
    // The view slides back from a pole instead of crossing it; the offset keeps the slide.
    ChartPosition& offset = viewMode == DRAGGING ? liveDragOffset : panOffset;
    if (viewNorth > 89.0) {
        const double d = 89.0 - viewNorth;
        viewSouth += d;
        offset.latitude += d;
        viewNorth = 89.0;
    }
    if (viewSouth < -89.0) {
        const double d = -89.0 - viewSouth;
        viewNorth += d;
        offset.latitude += d;
        viewSouth = -89.0;
    }
    queryWest = Angle180(viewWest - lonSpan / viewportWidth * m);
    queryEast = Angle180(viewEast + lonSpan / viewportWidth * m);
    queryNorth = std::fmax(-89.0, std::fmin(89.0, viewNorth + latSpan / viewportHeight * m));
    querySouth = std::fmax(-89.0, std::fmin(89.0, viewSouth - latSpan / viewportHeight * m));
    const double buttonHeight = context != nullptr ? context->getRecommendedButtonHeight() : 0.0;
    const double r = 0.25 * viewportHeight + buttonHeight +
                     0.5 * std::sqrt(static_cast<double>(viewportWidth) * viewportWidth +
                                     static_cast<double>(viewportHeight) * viewportHeight);
    const double cx = 0.5 * viewportWidth;
    const double cy = 0.5 * viewportHeight;
    rotatedWest = Angle180(static_cast<float>(cx - r) * lonSpan / viewportWidth + viewWest);
    rotatedEast = Angle180(static_cast<float>(cx + r) * lonSpan / viewportWidth + viewWest);
    rotatedNorth = viewNorth - static_cast<float>(cy - r) * latSpan / viewportHeight;
    rotatedSouth = viewNorth - static_cast<float>(cy + r) * latSpan / viewportHeight;
}

void Map2D::setView(ChartPosition centre, double newZoom, int width, int height) {
    aircraftPosition = centre;
    zoom = newZoom;
    viewportWidth = width;
    viewportHeight = height;
    calculateResolutionParameters();
    calculateViewPortParameters();
    const double screenArea = static_cast<double>(screenWidth) * screenHeight;
    screenAreaRatio = screenArea > 0.0 ? static_cast<double>(width) * height / screenArea : 1.0;
    currentDegAreaOverScreenArea = std::fabs(lonSpan * latSpan) / screenAreaRatio;
}

void Map2D::setRTTView(double west, double north, double east, double south, int size) {
    rttSize = size;
    rttWest = west;
    rttNorth = north;
    rttEast = east;
    rttSouth = south;
    rttLonSpan = Angle0to360(east - west);
    rttLatSpan = north - south;
    const double m = symbolRadius;
    rttQueryWest = Angle180(west - rttLonSpan / size * m);
    rttQueryEast = Angle180(east + rttLonSpan / size * m);
    rttQueryNorth = std::fmin(89.0, north + rttLatSpan / size * m);
    rttQuerySouth = std::fmax(-89.0, south - rttLatSpan / size * m);
}

irr::core::vector2d<irr::f32> Map2D::calcScreenCoordinatesf32(double longitude, double latitude, bool rtt) const {
    const double west = rtt ? rttWest : viewWest;
    const double east = rtt ? rttEast : viewEast;
    const double north = rtt ? rttNorth : viewNorth;
    const double south = rtt ? rttSouth : viewSouth;
    const double width = rtt ? rttSize : viewportWidth;
    const double height = rtt ? rttSize : viewportHeight;
    double w, e;
    unwrapBounds(west, east, w, e);
    // The copy of the longitude nearest the view's middle, so views across 180 degrees work.
    double l = Angle0to360(longitude);
    const double middle = 0.5 * (w + e);
    while (std::fabs(l + 360.0 - middle) < std::fabs(l - middle)) l += 360.0;
    const float x = static_cast<float>(Angle180(l - w) / Angle180(e - w) * width);
    const float y = static_cast<float>((north - latitude) / (north - south) * height);
    return irr::core::vector2d<irr::f32>(x, y);
}

irr::core::vector2d<int> Map2D::calcScreenCoordinates(double longitude, double latitude, bool rtt) const {
    const irr::core::vector2d<irr::f32> p = calcScreenCoordinatesf32(longitude, latitude, rtt);
    return irr::core::vector2d<int>(roundHalfAway(p.X), roundHalfAway(p.Y));
}

ChartPosition Map2D::calcChartPositionFromScreenCoordinates(irr::core::vector2d<irr::f32> point, bool rtt) const {
    if (rtt)
        return ChartPosition{Angle180(point.X * rttLonSpan / rttSize + rttWest),
                             rttNorth - point.Y * rttLatSpan / rttSize};
    return ChartPosition{Angle180(point.X * lonSpan / viewportWidth + viewWest),
                         viewNorth - point.Y * latSpan / viewportHeight};
}

bool Map2D::isInside(ChartPosition position, double lonMargin, double latMargin, bool rtt) const {
    const double north = rtt ? rttQueryNorth : queryNorth;
    const double south = rtt ? rttQuerySouth : querySouth;
    double w, e;
    unwrapBounds(rtt ? rttQueryWest : queryWest, rtt ? rttQueryEast : queryEast, w, e);
    // The copy of the longitude in the 360-degree window just after the widened west edge.
    const double start = w - lonMargin;
    double l = position.longitude;
    while (l <= start) l += 360.0;
    while (l > start + 360.0) l -= 360.0;
    return l <= e + lonMargin && south - latMargin <= position.latitude && position.latitude <= north + latMargin;
}

bool Map2D::isInside(irr::core::vector2d<int> point, int margin) const {
    return point.X >= -margin && point.Y >= -margin && point.X < viewportWidth + margin &&
           point.Y < viewportHeight + margin;
}

irr::core::vector2d<irr::f32> Map2D::calcClosestVisibleScreenCoordinates(const ChartPosition& position,
                                                                         const ChartPosition& from, bool rtt) const {
    if (isInside(position, 0.0, 0.0, rtt)) return calcScreenCoordinatesf32(position.longitude, position.latitude, rtt);
    const double course = calcBearing2(from, position) / degreesPerRadian;
    const irr::core::vector2d<irr::f32> f = calcScreenCoordinatesf32(from.longitude, from.latitude, rtt);
    const double d = rtt ? std::sqrt(2.0 * rttSize * rttSize)
                         : std::sqrt(static_cast<double>(viewportWidth) * viewportWidth +
                                     static_cast<double>(viewportHeight) * viewportHeight);
    const float fd = static_cast<float>(d);
    return irr::core::vector2d<irr::f32>(f.X + static_cast<float>(std::sin(course)) * fd,
                                         f.Y - static_cast<float>(std::cos(course)) * fd);
}

bool Map2D::doesCoverScreen(const ChartPosition& northWest, const ChartPosition& southEast) const {
    double west = viewWest, east = viewEast, north = viewNorth, south = viewSouth;
    if (viewMode == TRACK_UP) {
        const double r = 0.5 * std::sqrt(static_cast<double>(viewportWidth) * viewportWidth +
                                         static_cast<double>(viewportHeight) * viewportHeight) +
                         0.25 * viewportHeight;
        const double cx = 0.5 * viewportWidth;
        const double cy = 0.5 * viewportHeight;
        west = Angle180(static_cast<float>(cx - r) * lonSpan / viewportWidth + viewWest);
        east = Angle180(static_cast<float>(cx + r) * lonSpan / viewportWidth + viewWest);
        north = viewNorth - static_cast<float>(cy - r) * latSpan / viewportHeight;
        south = viewNorth - static_cast<float>(cy + r) * latSpan / viewportHeight;
    }
    return transformLongitude(northWest.longitude, west) < 0.0 && northWest.latitude > north &&
           transformLongitude(southEast.longitude, east) > 0.0 && southEast.latitude < south;
}

bool Map2D::isMouseOverLine(const irr::core::line2d<irr::f32>& segment, const irr::core::vector2d<int>& point) const {
    if (point.X < 0 || point.Y < 0 || point.X >= viewportWidth || point.Y >= viewportHeight) return false;
    const irr::core::vector2d<irr::f32> p(static_cast<irr::f32>(point.X), static_cast<irr::f32>(point.Y));
    const irr::core::vector2d<irr::f32> d = segment.end - segment.start;
    const irr::f32 length = d.getLength();
    irr::core::vector2d<irr::f32> nearest = segment.start;
    if (length > 0.f) {
        const irr::f32 t = (p - segment.start).dotProduct(d) / length;
        if (t > length)
            nearest = segment.end;
        else if (t >= 0.f)
            nearest = segment.start + d / length * t;
    }
    return (p - nearest).getLength() <= static_cast<irr::f32>(symbolRadius / 2);
}

// ---- Drawing ----

void Map2D::drawSingleMapElement(int, irr::video::ITexture* texture, ChartPosition position, bool rtt,
                                 irr::core::dimension2d<int>* sourceSize, float scale, bool) {
    if (drawer == nullptr || (sourceSize == nullptr && texture == nullptr)) return;
    double w, h;
    if (sourceSize != nullptr) {
        w = sourceSize->Width;
        h = sourceSize->Height;
    } else {
        w = texture->getOriginalSize().Width;
        h = texture->getOriginalSize().Height;
    }
    // A picture without a size (the null driver's textures have none) counts as square.
    if (!(w > 0.0 && h > 0.0)) w = h = 1.0;
    const int s = roundHalfAway(iconSize * static_cast<double>(scale));
    const irr::core::vector2d<int> p = calcScreenCoordinates(position.longitude, position.latitude, rtt);
    irr::core::dimension2d<irr::f32> size;
    if (h < w)
        size = irr::core::dimension2d<irr::f32>(static_cast<irr::f32>(s),
                                                static_cast<irr::f32>(static_cast<int>(s / w * h)));
    else
        size = irr::core::dimension2d<irr::f32>(static_cast<irr::f32>(static_cast<int>(s / h * w)),
                                                static_cast<irr::f32>(s));
    drawer->draw(texture, irr::core::vector2d<irr::f32>(static_cast<irr::f32>(p.X), static_cast<irr::f32>(p.Y)), size,
                 0.f, irr::core::vector2d<irr::f32>(0.5f, 0.5f));
}

void Map2D::drawLine(irr::core::line2d<irr::f32> line, irr::video::ITexture* texture, irr::video::SColor colour,
                     float stripCentre, bool rtt, int width, bool arrow) {
    if (width < 1) {
        if (texture == nullptr) return;  // no width to take
        width = static_cast<int>(texture->getOriginalSize().Height);
    }
    if (texture == nullptr) {
        if (driver == nullptr) return;
        irr::core::vector2d<int> a(static_cast<int>(line.start.X), static_cast<int>(line.start.Y));
        irr::core::vector2d<int> b(static_cast<int>(line.end.X), static_cast<int>(line.end.Y));
        if (rtt) {
            driver->draw2DLine(a, b, colour);
        } else {
            const irr::core::rect<irr::s32> viewport = driver->getViewPort();
            const irr::core::dimension2d<irr::u32> screen = driver->getScreenSize();
            driver->setViewPort(irr::core::rect<irr::s32>(0, 0, static_cast<irr::s32>(screen.Width),
                                                          static_cast<irr::s32>(screen.Height)));
            driver->draw2DLine(a + viewport.UpperLeftCorner, b + viewport.UpperLeftCorner, colour);
            driver->setViewPort(viewport);
        }
    } else if (drawer != nullptr) {
        drawer->setColor(colour);
        drawer->drawLine(
            texture,
            irr::core::vector2d<irr::s32>(static_cast<int>(line.start.X + 0.5f), static_cast<int>(line.start.Y + 0.5f)),
            irr::core::vector2d<irr::s32>(static_cast<int>(line.end.X + 0.5f), static_cast<int>(line.end.Y + 0.5f)),
            width, stripCentre);
        drawer->setColor(irr::video::SColor(0xFFFFFFFF));
    }
    if (arrow && drawer != nullptr && oneDirTexture != nullptr) {
        const double a = std::atan2(line.end.Y - line.start.Y, line.end.X - line.start.X);
        const irr::core::vector2d<irr::f32> middle(
            static_cast<irr::f32>(static_cast<int>((line.start.X + line.end.X) / 2.f)),
            static_cast<irr::f32>(static_cast<int>((line.start.Y + line.end.Y) / 2.f)));
        drawer->draw(oneDirTexture, middle,
                     irr::core::dimension2d<irr::f32>(static_cast<irr::f32>(static_cast<int>(12.f * width)),
                                                      static_cast<irr::f32>(static_cast<int>(10.f * width))),
                     static_cast<irr::f32>(-a * degreesPerRadian), irr::core::vector2d<irr::f32>(0.5f, 0.5f));
    }
}

void Map2D::drawText(const std::string& text, int x, int y, irr::video::SColor colour, bool rtt,
                     irr::core::vector2d<irr::f32> align, irr::video::SColor* background) {
    TextDraw record;
    record.text = text;
    record.x = x;
    record.y = y;
    record.colour = colour;
    record.rtt = rtt;
    record.align = align;
    record.hasBackground = background != nullptr;
    if (background != nullptr) record.background = *background;
    drawnTexts.push_back(record);
    irr::gui::IGUIFont* font = skinFont(device);
    if (font == nullptr || driver == nullptr) return;
    const std::wstring wide = convertUtf8ToWString(text);
    const irr::core::dimension2d<irr::u32> d = font->getDimension(wide.c_str());
    const double w = d.Width;
    const double h = d.Height;
    irr::core::rect<irr::s32> box(static_cast<int>(x - w * align.X), static_cast<int>(y - h * align.Y),
                                  static_cast<int>(x + w - w * align.X), static_cast<int>(y + h - h * align.Y));
    if (rtt) {
        font->draw(wide.c_str(), box, colour, false, false, nullptr);
        return;
    }
    // Only a text whose box meets the panel in both directions.
    const bool across =
        (0 <= x && x <= viewportWidth) || (0 <= x + w && x + w <= viewportWidth) || (x <= 0 && x + w >= viewportWidth);
    const bool down = (0 <= y && y <= viewportHeight) || (0 <= y + h && y + h <= viewportHeight) ||
                      (y <= 0 && y + h >= viewportHeight);
    if (!across || !down) return;
    const irr::core::rect<irr::s32> viewport = driver->getViewPort();
    const irr::core::dimension2d<irr::u32> screen = driver->getScreenSize();
    driver->setViewPort(
        irr::core::rect<irr::s32>(0, 0, static_cast<irr::s32>(screen.Width), static_cast<irr::s32>(screen.Height)));
    box += viewport.UpperLeftCorner;
    font->draw(wide.c_str(), box, colour, false, false, &viewport);
    driver->setViewPort(viewport);
}

bool Map2D::handleOneTimeRenderLock(int index, bool force) {
    if (force) return true;
    return !handledIndices.insert(index).second;
}

// ---- Labels ----

void Map2D::addRGDText(const std::wstring& text, const ChartPosition& anchor, double direction,
                       irr::video::SColor textColour, double boxWidth, double boxHeight, irr::video::SColor* background,
                       bool force, float textScale, bool hasBackground, bool centreLines, float borderFactor) {
    if (text.empty() || !options.descriptions || (!force && currentDegAreaOverScreenArea > 6.0)) return;
    labels.emplace_back();
    RGDContent& label = labels.back();
    label.kind = 0;
    label.text = text;
    label.colour = textColour;
    label.hasBackgroundColour = background != nullptr;
    if (background != nullptr) label.backgroundColour = *background;
    label.scale = textScale * textSize;
    label.hasBackground = hasBackground;
    label.centreLines = centreLines;
    label.borderFactor = borderFactor;
    label.position = anchor;
    label.placedPosition = anchor;
    label.angle = direction;
    label.anchorWidth = boxWidth;
    label.anchorHeight = boxHeight;
    if (irr::gui::IGUIFont* font = skinFont(device)) {
        const irr::core::dimension2d<irr::u32> d = font->getDimension(text.c_str());
        label.size = irr::core::dimension2d<irr::u32>(static_cast<irr::u32>(d.Width * label.scale),
                                                      static_cast<irr::u32>(d.Height * label.scale));
    }
}

void Map2D::addRGDCallback(IRGDCallback* callback, long index, const ChartPosition& anchor, double direction,
                           double boxWidth, double boxHeight, irr::core::dimension2d<unsigned int> size) {
    labels.emplace_back();
    RGDContent& label = labels.back();
    label.kind = 1;
    label.callback = callback;
    label.id = index;
    label.position = anchor;
    label.placedPosition = anchor;
    label.angle = direction;
    label.anchorWidth = boxWidth;
    label.anchorHeight = boxHeight;
    label.size = size;
}

void Map2D::calcFinalRGDContentRect(const RGDContent& label, irr::core::vector2d<double>& anchor,
                                    irr::core::rect<int>& rect) const {
    const irr::core::vector2d<irr::f32> p =
        calcScreenCoordinatesf32(label.placedPosition.longitude, label.placedPosition.latitude, false);
    const double a = label.angle / degreesPerRadian;
    const double w = label.size.Width;
    const double h = label.size.Height;
    anchor.X = p.X + std::sin(a) * 0.5 * (label.anchorWidth + w);
    anchor.Y = p.Y - std::cos(a) * 0.5 * (label.anchorHeight + h);
    const double x0 = anchor.X - 0.5 * w + viewportX;
    const double y0 = anchor.Y - 0.5 * h + viewportY;
    rect = irr::core::rect<int>(roundHalfAway(x0), roundHalfAway(y0), roundHalfAway(x0 + w), roundHalfAway(y0 + h));
}
