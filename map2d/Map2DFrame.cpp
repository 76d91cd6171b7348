// One frame of the map panel: sensors, view, chart contents, labels, traffic, the own aircraft
// with its nose, the buttons, zoom widget and centre items, and the per-frame motion.
#include <IGUIButton.h>
#include <IGUIEnvironment.h>
#include <ITexture.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <iomanip>
#include <sstream>

#include "aircraft/Aircraft.h"
#include "aircraft/AircraftManager.h"
#include "chart/ExtendedChart.h"
#include "chart/IChart.h"
#include "chart/IChartElement.h"
#include "chart/IChartElementRenderer.h"
#include "common/UnitConverter.h"
#include "common/flightMath.h"
#include "common/mathUtils.h"
#include "common/timing.h"
#include "common/utf8.h"
#include "core/Context.h"
#include "fusion/Heading_Data.h"
#include "fusion/Position_Data.h"
#include "fusion/Traffic_Data.h"
#include "gui/ButtonStyle.h"
#include "gui/Drawer2D.h"
#include "gui/FlexibleFont.h"
#include "gui/Skin.h"
#include "gui/WordWrap.h"
#include "map2d/Map2D.h"
#include "map2d/Map2DFactory.h"
#include "map2d/Map2DInternal.h"
#include "procedures/ProcedureManager.h"
#include "fusion/ISensor.h"
#include "sensors/SensorManager.h"
#include "panels/PanelManager.h"

using namespace map2d_internal;

namespace {

constexpr irr::u32 kWhite = 0xffffffff;
const double kScaleUnits[] = {0.1, 0.2, 0.5, 1, 2, 5, 10, 20, 50, 100, 200, 500, 1000};

struct TrafficStop {
    double feet;
    irr::u32 colour[2];  // dark style, other styles
};
const TrafficStop kTrafficStops[] = {
    {250.0, {0xffff0000, 0xffcc3b54}}, {450.0, {0xffffff00, 0xffdcb652}}, {750.0, {0xff00ff00, 0xff3b7b56}}};

irr::core::rect<int> fullScreen(irr::video::IVideoDriver* driver) {
    const irr::core::dimension2d<irr::u32> size = driver->getScreenSize();
    return irr::core::rect<int>(0, 0, static_cast<int>(size.Width), static_cast<int>(size.Height));
}

irr::core::vector2d<irr::f32> f32(double x, double y) {
    return irr::core::vector2d<irr::f32>(static_cast<irr::f32>(x), static_cast<irr::f32>(y));
}

irr::core::dimension2d<irr::f32> size32(double w, double h) {
    return irr::core::dimension2d<irr::f32>(static_cast<irr::f32>(w), static_cast<irr::f32>(h));
}

std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Whether the chosen distance unit is metric (metres or kilometres): the nose and the scale
// bar then count kilometres, else nautical miles.
bool metricDistance(Context* context) {
    if (context == nullptr || context->unitConverter == nullptr) return false;
    const unsigned unit = context->unitConverter->defaultUnits[units::DISTANCE];
    return unit == 0 || unit == 2;
}

}  // namespace

irr::video::SColor Map2D::calcTrafficColor(double differenceFeet, int style) {
    const int column = style == 0 ? 0 : 1;
    const double d = std::fabs(differenceFeet);
    if (!(d > kTrafficStops[0].feet)) return irr::video::SColor(kTrafficStops[0].colour[column]);
    for (int i = 1; i < 3; ++i) {
        if (d > kTrafficStops[i].feet) continue;
        const irr::video::SColor low(kTrafficStops[i - 1].colour[column]);
        const irr::video::SColor high(kTrafficStops[i].colour[column]);
        const double t = (d - kTrafficStops[i - 1].feet) / (kTrafficStops[i].feet - kTrafficStops[i - 1].feet);
        auto mix = [t](irr::u32 a, irr::u32 b) { return static_cast<irr::u32>(a * (1.0 - t) + b * t + 0.5); };
        return irr::video::SColor(mix(low.getAlpha(), high.getAlpha()), mix(low.getRed(), high.getRed()),
                                  mix(low.getGreen(), high.getGreen()), mix(low.getBlue(), high.getBlue()));
    }
    return irr::video::SColor(kTrafficStops[2].colour[column]);
}

double Map2D::chooseScaleLength(double wanted) {
    const double* begin = std::begin(kScaleUnits);
    const double* end = std::end(kScaleUnits);
    const double* it = std::lower_bound(begin, end, wanted);
    if (it == begin) return 0.1;
    if (it == end) return 1000.0;
    const double before = *(it - 1);
    return wanted - before <= *it - wanted ? before : *it;
}

irr::core::vector2d<double> Map2D::turnForTrackUp(irr::core::vector2d<double> p) const {
    if (viewMode != TRACK_UP) return p;
    const double c = std::cos(topTrack / degreesPerRadian);
    const double s = std::sin(topTrack / degreesPerRadian);
    const double dx = p.X - viewCentre.X;
    const double dy = p.Y - viewCentre.Y;
    return irr::core::vector2d<double>(c * dx + s * dy + viewCentre.X,
                                       c * dy - s * dx + viewCentre.Y + 0.25 * viewportHeight);
}

int Map2D::textHeight() {
    FlexibleFont* font = panelManager != nullptr ? panelManager->getFlexibleFont() : nullptr;
    return font != nullptr ? static_cast<int>(font->getDimension(L"O").Height) : 0;
}

void Map2D::render(irr::core::rect<int> rect) {
    // Only this frame's texts are kept (tests read them after a frame).
    drawnTexts.clear();
    if (driver == nullptr) return;
    const double now = getSecs();

    // 1. Prologue.
    if (drawer != nullptr) drawer->setAutoResetTransformEnabled(false);
    const bool mipMaps = driver->getTextureCreationFlag(irr::video::ETCF_CREATE_MIP_MAPS);
    driver->setTextureCreationFlag(irr::video::ETCF_CREATE_MIP_MAPS, false);
    topTrack = 0.0;

    // 2. Sensors.
    int warning = ISensor::GOOD;
    SensorManager* sensors = context != nullptr ? context->sensorManager : nullptr;
    if (sensors != nullptr) {
        ISensor* positionSensor = sensors->getDefaultSensor(ISensorData::POSITION);
        ISensor* headingSensor = sensors->getDefaultSensor(ISensorData::HEADING);
        // A record that is not current counts as none: a source before its first fix hands out
        // its start values, one that stopped its last. The map then stays where the aircraft was
        // last known and turned by its last known heading, also a map made or first shown since.
        const SensorManager::LastKnownPlace& known = sensors->getLastKnownPlace();
        auto* p = sensors->currentRecord<Position_Data>(ISensorData::POSITION);
        positionCurrent = p != nullptr;
        if (p != nullptr)
            aircraftPosition = ChartPosition{p->longitude, p->latitude};
        else if (known.positionKnown)
            aircraftPosition = known.position;
        auto* h = sensors->currentRecord<Heading_Data>(ISensorData::HEADING);
        if (h != nullptr)
            topTrack = h->heading;
        else if (known.headingKnown)
            topTrack = known.heading;
        topTrackCos = std::cos(topTrack / degreesPerRadian);
        topTrackSin = std::sin(topTrack / degreesPerRadian);
        const int a = positionSensor != nullptr ? positionSensor->getWarning(ISensorData::POSITION) : 0;
        const int b = headingSensor != nullptr ? headingSensor->getWarning(ISensorData::HEADING) : 0;
        warning = (a == ISensor::WRONG || b == ISensor::WRONG)                 ? ISensor::WRONG
                  : (a == ISensor::MAYBE_WRONG || b == ISensor::MAYBE_WRONG) ? ISensor::MAYBE_WRONG
                                                                               : ISensor::GOOD;
    }
    // 3. Background and viewport.
    const int style = context != nullptr ? std::clamp(static_cast<int>(context->getStyle2D()), 0, 2) : 0;
    irr::video::SColor background(map2dStyle[style].backgroundColor);
    if (translucent) background.setAlpha(0x10);
    // The background colour is drawn with the terrain (drawBackdrop): nothing is drawn onto the
    // screen before them.
    driver->setViewPort(rect);

    // 4. Size change.
    if (rect.getWidth() != viewportWidth || rect.getHeight() != viewportHeight) {
        viewportWidth = rect.getWidth();
        viewportHeight = rect.getHeight();
        if (useRTT) createRTTs();
    }
    viewportX = rect.UpperLeftCorner.X;
    viewportY = rect.UpperLeftCorner.Y;
    viewportWidth = rect.getWidth();
    viewportHeight = rect.getHeight();
    viewCentre = irr::core::vector2d<double>(viewportWidth * 0.5, viewportHeight * 0.5);
    const double screenArea = static_cast<double>(screenWidth) * screenHeight;
    screenAreaRatio = screenArea > 0.0 ? static_cast<double>(viewportWidth) * viewportHeight / screenArea : 1.0;

    // 5. View parameters.
    if (!useRTT) calculateResolutionParameters();
    calculateViewPortParameters();

    // 6. Long tap.
    if (longTapCandidate) {
        if (now - longTapTime > 1.0) {
            draggedProcedure = nullptr;
            snappedElement = -999999999;
            irr::core::vector2d<double> p(longTapPos.X - viewportX, longTapPos.Y - viewportY);
            if (viewMode == TRACK_UP) {
                const double qx = p.X - viewportWidth / 2.0;
                const double qy = p.Y - 0.75 * viewportHeight;
                const double c = std::cos(topTrack / degreesPerRadian);
                const double s = std::sin(topTrack / degreesPerRadian);
                p = irr::core::vector2d<double>(c * qx - s * qy + viewportWidth / 2.0,
                                                s * qx + c * qy + viewportHeight / 2.0);
            }
            askForDirect(calcChartPositionFromScreenCoordinates(f32(p.X, p.Y), false));
            longTapCandidate = false;
            if (viewMode == INTERACTIVE || viewMode == DRAGGING) {
                mouseSpeed = irr::core::vector2d<double>(0.0, 0.0);
                viewMode = savedMode;
            }
            tapArmed = false;
            if (panelManager != nullptr) panelManager->hideAllPanelGUI();
        } else if (touchDown[0] && touchDown[1]) {
            longTapCandidate = false;
        }
    }

    // 7. Terrain image.
    if (options.terrainEnable && viewMode != DRAGGING &&
        (terrainTexture == nullptr || !doesCoverScreen(terrainImageNW, terrainImageSE)))
        requestTerrainImage();

    // 8. Density. The longitude extent is taken eastwards from the west edge, so a view across
    // the 180th meridian measures its true width.
    double lonExtent = viewEast - viewWest;
    if (lonExtent < 0.0) lonExtent += 360.0;
    currentDegAreaOverScreenArea = std::fabs((viewNorth - viewSouth) * lonExtent) / screenAreaRatio;

    // 9. Chart contents.
    if (!useRTT) {
        // Drawn straight onto the screen every frame: each frame is a whole pass, whose labels
        // are queued anew and drawn unoptimised.
        clearLabels();
        clearOneTimeRenderLocks();
        if (renderers != nullptr)
            for (int i = 0; i < Context::chartElementTypeCount; ++i)
                if (renderers[i] != nullptr) renderers[i]->OnPreRTTRender2D();
        drawBackdrop(rect, background);
        renderChartContents(false);
        queueProcedureLocationLabels();
        restartPending = false;
        passComplete = true;
    } else {
        if (restartPending) {
            clearLabels();
            renderIntoRTTs();
            queueProcedureLocationLabels();
            restartPending = false;
            if (viewMode == INTERACTIVE) lastInteractionMs = static_cast<uint32_t>(getMilliSecs());
            framesSinceRestart = 0;
            nextRestartTime = now + restartHoldOff();
            std::printf("currentDegAreaOverScreenArea: %f\n", currentDegAreaOverScreenArea);
        } else if (!passComplete) {
            ++framesSinceRestart;
            continueRTTRender(sliceBudget(framesSinceRestart));
        }
        drawBackdrop(rect, background);
        if (!rttsComposed) drawRTTs();
        if (currentDegAreaOverScreenArea > maxDegAreaOverScreenArea) {
            drawAllProcedures(false, 7);
        } else if ((touchDown[0] && touchDown[1]) || (!redrawRequested && areRTTsFitting())) {
            if (!passComplete) drawAllProcedures(false, 7);
        } else if (now > nextRestartTime) {
            restartPending = true;
            if (!passComplete) drawAllProcedures(false, 7);
        } else {
            drawAllProcedures(false, 7);
        }
    }

    // 10. Procedure drag handles.
    if (viewMode != TRACK_UP && (panelManager == nullptr || !panelManager->isAccidentalChangeLocked()))
        drawProcedureDragHandles();

    // 11. Labels.
    if (passComplete) renderLabels(rect);

    // 12. Traffic.
    drawTraffic(rect);

    // 13. Point of interest and centre selection.
    const bool proceduresPossible = updateSelection();

    // 14. Motion.
    if (viewMode == INTERACTIVE) advanceMotion(now);
    if (sharedPlace != nullptr) sharedPlace->panOffset = panOffset;

    // 15. Own aircraft.
    if (drawer != nullptr) {
        if (warning == ISensor::WRONG)
            drawer->setColor(irr::video::SColor(0xffff0000));
        else if (warning == ISensor::MAYBE_WRONG)
            drawer->setColor(irr::video::SColor(0xffffff00));
    }
    drawOwnShip();
    if (drawer != nullptr && warning != ISensor::GOOD) drawer->setColor(irr::video::SColor(kWhite));

    FlexibleFont* font = panelManager != nullptr ? panelManager->getFlexibleFont() : nullptr;
    const int b = context != nullptr ? context->getRecommendedButtonWidth() : 0;

    // 16. "Drawing..." indicator.
    if (restartPending || !passComplete) {
        driver->setViewPort(fullScreen(driver));
        const int w = static_cast<int>(1.25 * b);
        const int k = static_cast<int>(w / 3.0476190476190474);
        const int cx = viewportX + viewportWidth / 2;
        const int cy = viewportY + viewportHeight / 4;
        const irr::core::rect<int> plate(cx - w / 2, cy - k / 2, cx + w / 2, cy + k / 2);
        if (drawingTexture != nullptr) static_cast<ButtonTexture*>(drawingTexture)->drawButton(plate, nullptr, nullptr, false);
        drawnTexts.push_back(TextDraw{"Drawing...", plate.getCenter().X, plate.getCenter().Y,
                                      irr::video::SColor(0xff000000), false, f32(0.5, 0.5), false, {}});
        if (font != nullptr && w > 0 && k > 0) {
            const irr::core::vector2d<irr::f32> scale = font->getDefaultScale();
            const irr::f32 s = font->calculateOptimalScale(
                L"Drawing...",
                irr::core::dimension2d<unsigned>(static_cast<unsigned>(0.8 * w), static_cast<unsigned>(0.8 * k)), -1);
            font->setDefaultScale(irr::core::vector2d<irr::f32>(s, s));
            font->draw(L"Drawing...", plate, irr::video::SColor(0xff000000), true, true);
            font->setDefaultScale(scale);
        }
        driver->setViewPort(rect);
    }

    // 17. Buttons, zoom widget and the centre items.
    int bottomReserve = 0;
    if ((viewMode == INTERACTIVE || viewMode == DRAGGING) && b * 7 / 2 < viewportHeight)
        bottomReserve = 2 * textHeight() + 5;
    drawButtonsAndZoomWidget(rect, proceduresPossible, bottomReserve);
    if ((viewMode == INTERACTIVE || viewMode == DRAGGING) && !restartPending) drawCentreItems(rect, bottomReserve);

    // 18. Epilogue.
    if (drawer != nullptr) {
        drawer->setAutoResetTransformEnabled(true);
        drawer->reset2DTransforms();
    }
    driver->setViewPort(fullScreen(driver));
    driver->setTextureCreationFlag(irr::video::ETCF_CREATE_MIP_MAPS, mipMaps);
    if (panelManager != nullptr) {
        panelManager->drawPanelSeperator(rect, irr::video::SColor(0x80000000));
        const double start = -0.25 * metersPerPixel * viewportHeight;
        panelManager->setMapViewRange(start, metersPerPixel * viewportHeight + start);
        panelManager->setMap2DHasIFRElements(options.lowIFR || options.highIFR);
    }
}

void Map2D::drawTraffic(const irr::core::rect<int>& rect) {
    SensorManager* sensors = context != nullptr ? context->sensorManager : nullptr;
    if (sensors == nullptr || drawer == nullptr) return;
    // A traffic list that is not current (its receiver gone silent) shows no target: its targets
    // may have moved anywhere since.
    auto* record = sensors->currentRecord<Traffic_Data>(ISensorData::TRAFFIC);
    if (record == nullptr) return;
    const int symbol = static_cast<int>(trafficSymbolSize * (currentDegAreaOverScreenArea > 15.0 ? 0.5 : 1.0));
    Aircraft* aircraft = nullptr;
    if (context->aircraftManager != nullptr)
        aircraft = context->aircraftManager->getAircraft(context->aircraftManager->getCurrentAircraftIndex());
    const std::string callSign = aircraft != nullptr ? upper(aircraft->callsign) : "invalid";
    drawer->setTextureWrap(irr::video::ETC_CLAMP, irr::video::ETC_CLAMP);
    const int style = std::clamp(static_cast<int>(context->getStyle2D()), 0, 2);
    FlexibleFont* font = panelManager != nullptr ? panelManager->getFlexibleFont() : nullptr;
    const double altitudeFactor =
        context->unitConverter != nullptr
            ? units::UnitConverter::lengthFactors[context->unitConverter->defaultUnits[units::ALTITUDE]][0]
            : 1.0 / 0.3048;

    for (const auto& entry : record->traffic) {
        const TrafficElement& target = entry.second;
        if (aircraft != nullptr &&
            ((target.icaoAddress != 0 && static_cast<int64_t>(target.icaoAddress) == aircraft->icaoAddress) ||
             (!target.name.empty() && upper(target.name) == callSign)))
            continue;
        double d = 0.0;
        const bool known = sensors->getAltitudeDifference(d, &target);
        // A target of unknown height is always shown: it may be close.
        if (known && trafficFilterAlt > 0 && std::fabs(d) / 0.3048 >= trafficFilterAlt) continue;
        const irr::core::vector2d<irr::f32> raw = calcScreenCoordinatesf32(target.longitude, target.latitude, false);
        const irr::core::vector2d<double> turned = turnForTrackUp(irr::core::vector2d<double>(raw.X, raw.Y));
        const int x = roundHalfAway(turned.X);
        const int y = roundHalfAway(turned.Y);
        if (x < -symbol || y < -symbol || x > viewportWidth + symbol || y > viewportHeight + symbol) continue;
        const double rotation = viewMode == TRACK_UP ? topTrack - target.groundtrack : -target.groundtrack;
        drawer->setColor(irr::video::SColor(0xff87a3ff));
        if (trafficTexture != nullptr)
            drawer->draw(trafficTexture, f32(x, y), size32(symbol, symbol), static_cast<irr::f32>(rotation), f32(0.5, 0.5));

        std::string first = "?";
        if (known) {
            const int number = roundHalfAway(d * altitudeFactor * 0.1) * 10;
            first = (d > 0.0 ? "+" : "") + std::to_string(number);
        }
        // Unknown: the first colour, as close as it may be.
        const irr::video::SColor colour = calcTrafficColor(known ? d / 0.3048 : 0.0, style);
        const int absX = x + viewportX;
        const int absY = y + viewportY + symbol / 2;
        drawnTexts.push_back(TextDraw{first, absX, absY, colour, false, f32(0.5, 0.0), false, {}});
        if (!target.name.empty())
            drawnTexts.push_back(TextDraw{target.name, absX, absY, irr::video::SColor(map2dStyle[style].trafficNameColor),
                                          false, f32(0.5, 0.0), false, {}});
        if (font == nullptr) continue;
        const irr::core::vector2d<irr::f32> scale = font->getDefaultScale();
        driver->setViewPort(fullScreen(driver));
        font->setDefaultBorderSize(map2dStyle[style].trafficTextBorder);
        font->setDefaultScale(scale * 0.75f);
        const std::wstring wide = convertUtf8ToWString(first);
        const irr::core::dimension2d<irr::u32> d1 = font->getDimension(wide.c_str());
        const irr::core::rect<int> box1(absX - static_cast<int>(d1.Width) / 2, absY,
                                        absX - static_cast<int>(d1.Width) / 2 + static_cast<int>(d1.Width),
                                        absY + static_cast<int>(d1.Height));
        font->draw(wide.c_str(), box1, colour, false, false, &rect);
        if (!target.name.empty()) {
            font->setDefaultScale(scale * 0.5f);
            const std::wstring name = convertUtf8ToWString(target.name);
            const irr::core::dimension2d<irr::u32> d2 = font->getDimension(name.c_str());
            const irr::core::rect<int> box2(absX - static_cast<int>(d2.Width) / 2, box1.LowerRightCorner.Y,
                                            absX - static_cast<int>(d2.Width) / 2 + static_cast<int>(d2.Width),
                                            box1.LowerRightCorner.Y + static_cast<int>(d2.Height));
            font->draw(name.c_str(), box2, irr::video::SColor(map2dStyle[style].trafficNameColor), false, false, &rect);
        }
        font->setDefaultBorderSize(0.f);
        driver->setViewPort(rect);
        font->setDefaultScale(scale);
    }
    drawer->setTextureWrap(irr::video::ETC_REPEAT, irr::video::ETC_REPEAT);
    drawer->setColor(irr::video::SColor(kWhite));
}

void Map2D::advanceMotion(double now) {
    if (recentreActive) {
        const double t = (now - recentreStart) / 0.3;
        const double s = t < 0.0 ? 0.0 : t > 1.0 ? 1.0 : (3.0 - 2.0 * t) * t * t;
        panOffset.longitude = (1.0 - s) * recentreFrom.longitude + s * recentreTo.longitude;
        panOffset.latitude = (1.0 - s) * recentreFrom.latitude + s * recentreTo.latitude;
        if (s >= 0.9999) recentreActive = false;
        return;
    }
    const double dt = now - speedSampleTime;
    if (dt < 1.0 && (1.0 - dt) * mouseSpeed.getLength() > 0.1 * screenSize) {
        coasting = true;
        const double vx = std::clamp(mouseSpeed.X, -screenSize, screenSize);
        const double vy = std::clamp(mouseSpeed.Y, -screenSize, screenSize);
        const double travel = dt - dt * dt / 2.0;
        const double tx = viewportWidth > 0 ? vx * travel / viewportWidth : 0.0;
        const double ty = viewportHeight > 0 ? vy * travel / viewportHeight : 0.0;
        panOffset.longitude = releaseOffset.longitude - tx * lonSpan;
        panOffset.latitude = releaseOffset.latitude + ty * latSpan;
    } else {
        coasting = false;
    }
}

void Map2D::drawOwnShip() {
    const double r = viewMode == TRACK_UP ? 0.0 : topTrack;
    irr::core::vector2d<int> ship;
    if (viewMode == TRACK_UP)
        ship = irr::core::vector2d<int>(viewportWidth / 2, static_cast<int>(viewportHeight / 2 + 0.25 * viewportHeight));
    else
        ship = calcScreenCoordinates(aircraftPosition.longitude, aircraftPosition.latitude, false);
    const double unit = metricDistance(context) ? 1000.0 : 1852.0;
    const double sinR = std::sin(r / degreesPerRadian);
    const double cosR = std::cos(r / degreesPerRadian);

    // The nose's length is the map's setting: the other panels hear of it either way. Without a
    // current position the symbol would stand where the aircraft was (or at the built-in start)
    // as if it were there.
    if (panelManager != nullptr) panelManager->setMapNoseLength(drawNose && noseLength >= 1 ? noseLength * unit : 0.0);
    if (!positionCurrent) return;
    if (drawNose && noseLength >= 1) {
        const double s = screenSize * 0.79057 / 500.0;
        const double length = zoom * noseLength * unit;
        const irr::core::vector2d<int> end(roundHalfAway(ship.X + length * sinR), roundHalfAway(ship.Y - length * cosR));
        if (drawer != nullptr && noseTexture != nullptr)
            drawer->drawLine(noseTexture, ship, end, roundHalfAway(noseTexture->getOriginalSize().Height * s));
        // Ticks beyond the panel's diagonal cannot show; a long nose must not cost a draw each.
        const double diagonal =
            std::sqrt(static_cast<double>(viewportWidth) * viewportWidth + static_cast<double>(viewportHeight) * viewportHeight);
        for (int i = 1; i < noseLength && drawer != nullptr; ++i) {
            const double distance = i * zoom * unit;
            if (distance > diagonal) break;
            irr::video::ITexture* tick = i % 5 == 0 ? noseSegmentBigTexture : noseSegmentTexture;
            if (tick == nullptr) continue;
            const irr::core::dimension2d<irr::u32> size = tick->getOriginalSize();
            drawer->draw(tick, f32(ship.X + distance * sinR, ship.Y - distance * cosR),
                         size32(roundHalfAway(size.Width * s), roundHalfAway(size.Height * s)),
                         static_cast<irr::f32>(90.0 - r), f32(0.5, 0.5));
        }
    }

    if (drawer == nullptr) return;
    SensorManager* sensors = context != nullptr ? context->sensorManager : nullptr;
    if (sensors != nullptr && sensors->getRangeSpecificationOverride().type == 1 && metersPerPixel > 0.0) {
        drawer->drawCircle(f32(ship.X, ship.Y),
                           static_cast<irr::f32>(sensors->getRangeSpecificationOverride().radius / metersPerPixel), 90,
                           irr::video::SColor(kWhite), static_cast<irr::f32>(0.01 * screenSize), 0.01f,
                           airspaceLineTexture, 0.5f);
    }
    if (planeTexture != nullptr)
        drawer->draw(planeTexture, f32(ship.X, ship.Y), size32(aircraftSymbolSize.Width, aircraftSymbolSize.Height),
                     static_cast<irr::f32>(-r), f32(0.5, 0.5));
}

void Map2D::drawButtonsAndZoomWidget(const irr::core::rect<int>& rect, bool proceduresPossible, int m) {
    const int b = context != nullptr ? context->getRecommendedButtonWidth() : 0;
    const int a = b / 10;
    const int h = viewportHeight;
    const bool modern = context != nullptr && context->skin != nullptr && context->skin->getMode() == Skin::MODERN_DARK;
    compassRect = lockRect = centreRect = irr::core::rect<int>();

    auto keepMessagesClear = [&](const irr::core::rect<int>& r) {
        if (panelManager != nullptr && std::abs(r.getCenter().X + viewportX - screenWidth / 2) < r.getWidth())
            panelManager->updateNonMessageYArea(viewportY + r.UpperLeftCorner.Y, viewportY + r.LowerRightCorner.Y);
    };
    auto drawIn = [&](irr::video::ITexture* texture, const irr::core::rect<int>& r) {
        if (drawer != nullptr && texture != nullptr)
            drawer->draw(texture, f32(r.UpperLeftCorner.X, r.UpperLeftCorner.Y), size32(r.getWidth(), r.getHeight()));
    };

    if (modern)
        compassRect = makeQuadratic(irr::core::rect<int>(a, h - b / 2 - m - a, a + b / 2, h - m - a));
    else
        compassRect = makeQuadratic(irr::core::rect<int>(0, static_cast<int>(h - 0.6 * b - m), static_cast<int>(0.6 * b), h - m));
    keepMessagesClear(compassRect);
    drawIn(compassBgTexture, compassRect);
    {
        const double f = modern ? 0.5 : 0.4765625;
        irr::video::ITexture* needle = viewMode == TRACK_UP ? compassNeedleTexture : compassNeedle2Texture;
        if (drawer != nullptr && needle != nullptr)
            drawer->draw(needle,
                         f32(roundHalfAway(compassRect.UpperLeftCorner.X + compassRect.getWidth() * f),
                             roundHalfAway(compassRect.UpperLeftCorner.Y + compassRect.getHeight() * f)),
                         size32(compassRect.getWidth(), compassRect.getHeight()),
                         static_cast<irr::f32>(viewMode == TRACK_UP ? topTrack : 0.0), f32(f, f));
    }

    if (viewMode != TRACK_UP) {
        if (modern) {
            lockRect = makeQuadratic(irr::core::rect<int>(a, h - 2 * (b / 2 + a) - m, a + b / 2, h - b / 2 - 2 * a - m));
        } else {
            lockRect = makeQuadratic(irr::core::rect<int>(0, static_cast<int>(h - 1.2 * b - m), static_cast<int>(0.6 * b),
                                                          static_cast<int>(h - 0.6 * b - m)));
            lockRect += irr::core::vector2d<int>(0, compassRect.UpperLeftCorner.Y - lockRect.LowerRightCorner.Y);
        }
        keepMessagesClear(lockRect);
        const bool locked = panelManager != nullptr && panelManager->isAccidentalChangeLocked();
        drawIn(locked ? lockClosedTexture : lockOpenTexture, lockRect);
        // Shown after a pan along either axis: a pan purely east-west still leaves the aircraft.
        if (std::fabs(panOffset.longitude) > 1e-6 || std::fabs(panOffset.latitude) > 1e-6) {
            centreRect = lockRect - irr::core::vector2d<int>(0, compassRect.UpperLeftCorner.Y - lockRect.UpperLeftCorner.Y);
            keepMessagesClear(centreRect);
            drawIn(centerButtonTexture, centreRect);
        }
    }

    // The map's GUI buttons, in screen coordinates.
    const int s = compassRect.getWidth();
    const int c = compassRect.getHeight();
    const int e = compassRect.UpperLeftCorner.X;
    const int y0 = zoomWidgetRect.UpperLeftCorner.Y + e;
    auto place = [&](irr::gui::IGUIButton* button, int left, int top, bool visible) {
        if (button == nullptr) return;
        button->setRelativePosition(irr::core::rect<int>(left, top, left + s, top + c));
        button->setVisible(visible);
    };
    const bool interacting = viewMode == INTERACTIVE || viewMode == DRAGGING;
    place(menuButton, viewportX + e, y0, true);
    place(settingsButton, viewportX + 2 * e + s, y0, menuOpen);
    place(helpButton, viewportX + 3 * e + 2 * s, y0, menuOpen);
    place(addElementButton, viewportX + 4 * e + 3 * s, y0, menuOpen);
    place(menuCloseButton, viewportX + 5 * e + 4 * s, y0, menuOpen && interacting);
    if (directButton != nullptr) {
        if (interacting) {
            directButton->setID(proceduresPossible ? procedureButtonStyle : directButtonStyle);
            place(directButton, viewportX + e, y0 + e + c, true);
        } else {
            directButton->setVisible(false);
        }
    }

    // The zoom widget along the right edge, clear of panels drawn over this one.
    if (draggedProcedure == nullptr) {
        zoomWidgetRect = irr::core::rect<int>(rect.LowerRightCorner.X - static_cast<int>(0.65 * b), rect.UpperLeftCorner.Y,
                                              rect.LowerRightCorner.X, rect.LowerRightCorner.Y);
        if (panelManager != nullptr) {
            int top1 = zoomWidgetRect.UpperLeftCorner.Y, bottom1 = zoomWidgetRect.LowerRightCorner.Y;
            int top2 = top1, bottom2 = bottom1;
            panelManager->getYOverlapFreeBoundaries(top1, bottom1, this, zoomWidgetRect.UpperLeftCorner.X);
            panelManager->getYOverlapFreeBoundaries(top2, bottom2, this, zoomWidgetRect.LowerRightCorner.X);
            zoomWidgetRect.UpperLeftCorner.Y = std::max(top1, top2);
            zoomWidgetRect.LowerRightCorner.Y = std::min(bottom1, bottom2);
        }
        driver->setViewPort(fullScreen(driver));
        const int style = context != nullptr ? std::clamp(static_cast<int>(context->getStyle2D()), 0, 2) : 0;
        if (drawer != nullptr) {
            drawer->setTextureWrap(irr::video::ETC_CLAMP, irr::video::ETC_CLAMP);
            drawer->setColor(irr::video::SColor(zoomDragActive ? map2dStyle[style].zoomWidgetPressedColor
                                                               : map2dStyle[style].zoomWidgetColor));
            drawIn(zoomDragActive ? zoomWidgetPressedTexture : zoomWidgetTexture, zoomWidgetRect);
            drawer->setColor(irr::video::SColor(kWhite));
        }
        FlexibleFont* font = panelManager != nullptr ? panelManager->getFlexibleFont() : nullptr;
        const int x1 = zoomWidgetRect.UpperLeftCorner.X, x2 = zoomWidgetRect.LowerRightCorner.X;
        const int y1 = zoomWidgetRect.UpperLeftCorner.Y, y2 = zoomWidgetRect.LowerRightCorner.Y;
        const int width = x2 - x1;
        const irr::core::rect<int> plus(x1, y1, x2, std::min(y1 + width, y2));
        const irr::core::rect<int> minus(x1, std::max(y2 - width, y1), x2, y2);
        if (font != nullptr && width > 0) {
            const irr::core::vector2d<irr::f32> scale = font->getDefaultScale();
            const irr::f32 border = font->getDefaultBorderSize();
            const irr::video::SColor borderColour = font->getDefaultBorderColor();
            const irr::f32 fit = font->calculateOptimalScale(
                L"+",
                irr::core::dimension2d<unsigned>(static_cast<unsigned>(plus.getWidth() * 7 / 8),
                                                 static_cast<unsigned>(plus.getHeight() * 7 / 8)),
                -1);
            font->setDefaultScale(irr::core::vector2d<irr::f32>(fit, fit));
            font->setDefaultBorderSize(0.05f);
            font->setDefaultBorderColor(irr::video::SColor(0xc8000000));
            font->draw(L"+", plus, irr::video::SColor(0xc8ffffff), true, true);
            font->draw(L"-", minus, irr::video::SColor(0xc8ffffff), true, true);
            font->setDefaultScale(scale);
            font->setDefaultBorderSize(border);
            font->setDefaultBorderColor(borderColour);
        }
        if (drawer != nullptr) drawer->setTextureWrap(irr::video::ETC_REPEAT, irr::video::ETC_REPEAT);
        driver->setViewPort(rect);
    }
    if (infoButton != nullptr) infoButton->setVisible(false);
}

void Map2D::drawCentreItems(const irr::core::rect<int>& rect, int bottomReserve) {
    // 1. The centre cross, green over a selectable element.
    const int cross = static_cast<int>(0.05929275 * screenSize);
    irr::video::ITexture* crossTex = selectionPriority != -1 ? crossGreenTexture : crossTexture;
    if (drawer != nullptr && crossTex != nullptr)
        drawer->draw(crossTex, f32(static_cast<int>(viewportWidth * 0.5), static_cast<int>(viewportHeight * 0.5)),
                     size32(cross, cross), 0.f, f32(0.5, 0.5));
    driver->setViewPort(fullScreen(driver));
    FlexibleFont* font = panelManager != nullptr ? panelManager->getFlexibleFont() : nullptr;
    const int b = context != nullptr ? context->getRecommendedButtonWidth() : 0;
    const int a = b / 10;
    const bool metric = metricDistance(context);

    if (bottomReserve > 0) {
        // 2. Distance from the aircraft to the centre.
        const ChartPosition centre = calcChartPositionFromScreenCoordinates(f32(viewCentre.X, viewCentre.Y), false);
        double perNM = 1.0;
        std::wstring unitLabel = L"NM";
        if (context != nullptr && context->unitConverter != nullptr) {
            perNM = units::UnitConverter::lengthFactors[context->unitConverter->defaultUnits[units::DISTANCE]][3];
            unitLabel = context->unitConverter->getDefaultUnitLabel(units::DISTANCE);
        }
        const double distance = calcDistance2(centre, aircraftPosition) / 1852.0 * perNM;
        std::ostringstream text;
        text << "Distance: " << std::fixed << std::setprecision(1) << distance << " " << convertWStringToUtf8String(unitLabel);
        // The scale bar is sized by the measured text; without a current position the plate says
        // that there is no distance to show.
        const std::wstring measured = convertUtf8ToWString(text.str());
        const std::string distanceText = positionCurrent ? text.str() : std::string("Distance: n/A");
        const std::wstring wide = convertUtf8ToWString(distanceText);
        const auto sizeOf = [&](const std::wstring& t) {
            return font != nullptr ? font->getDimension(t.c_str()) : irr::core::dimension2d<irr::u32>(0, 0);
        };
        const irr::core::dimension2d<irr::u32> dims = sizeOf(measured);
        const int tw = static_cast<int>(dims.Width), th = static_cast<int>(dims.Height);
        const int shownWidth = static_cast<int>(sizeOf(wide).Width);
        const irr::core::rect<int> plate(viewportX, viewportY + viewportHeight - th, viewportX + shownWidth,
                                         viewportY + viewportHeight);
        drawnTexts.push_back(TextDraw{distanceText, plate.UpperLeftCorner.X, plate.UpperLeftCorner.Y,
                                      irr::video::SColor(0xff000000), false, f32(0, 0), true,
                                      irr::video::SColor(kWhite)});
        if (font != nullptr) {
            driver->draw2DRectangle(irr::video::SColor(kWhite), plate, &rect);
            font->draw(wide.c_str(), plate, irr::video::SColor(0xff000000), false, false, &rect);
        }

        // 3. The scale bar.
        const double unit = metric ? 1000.0 : 1852.0;
        const int reference = font != nullptr ? static_cast<int>(font->getDimension(L"100 NM").Width) : 0;
        const double length = chooseScaleLength((tw - reference) * metersPerPixel / unit);
        const int bar = metersPerPixel > 0.0 ? static_cast<int>(unit * length / metersPerPixel) : 0;
        const int style = context != nullptr ? std::clamp(static_cast<int>(context->getStyle2D()), 0, 2) : 0;
        const irr::video::SColor scaleColour(map2dStyle[style].scaleColor);
        const int y = viewportY + viewportHeight - (3 * th) / 2;
        const int x = viewportX + a;
        const int thickness = std::max(1, th / 10);
        const int tick = std::max(1, th / 7);
        if (drawer != nullptr) {
            drawer->setColor(scaleColour);
            drawer->drawLine(whiteTexture, irr::core::vector2d<int>(x, y), irr::core::vector2d<int>(x + bar, y), thickness);
            drawer->drawLine(whiteTexture, irr::core::vector2d<int>(x, y - tick), irr::core::vector2d<int>(x, y + tick),
                             thickness);
            drawer->drawLine(whiteTexture, irr::core::vector2d<int>(x + bar, y - tick),
                             irr::core::vector2d<int>(x + bar, y + tick), thickness);
            drawer->setColor(irr::video::SColor(kWhite));
        }
        std::ostringstream label;
        if (length <= 1.0)
            label << std::fixed << std::setprecision(1) << length;
        else
            label << static_cast<int>(length);
        label << (metric ? " km" : " NM");
        const irr::core::rect<int> labelBox(viewportX + 2 * a + bar, viewportY + viewportHeight - 2 * th,
                                            viewportX + viewportWidth, viewportY + viewportHeight - th);
        drawnTexts.push_back(TextDraw{label.str(), labelBox.UpperLeftCorner.X, labelBox.UpperLeftCorner.Y, scaleColour,
                                      false, f32(0, 0), false, {}});
        if (font != nullptr)
            font->draw(convertUtf8ToWString(label.str()).c_str(), labelBox, scaleColour, false, false, &rect);
    }

    // 4. The selection list beside the zoom widget.
    listRowRects.clear();
    IChart* chart = panelManager != nullptr ? panelManager->getChart() : nullptr;
    if (font != nullptr && chart != nullptr && !selectionIds.empty()) {
        const double portraitShare = context != nullptr && context->portrait ? 0.15 : 0.1;
        const int w = static_cast<int>(
            0.9 * std::min({1.25 * b, 0.3 * viewportWidth, screenWidth * portraitShare}));
        const int right = zoomWidgetRect.UpperLeftCorner.X;
        const int left = right - w;
        const int gap = roundHalfAway(0.005 * screenSize);
        int top = zoomWidgetRect.UpperLeftCorner.Y + listScrollOffset + gap;
        const irr::core::vector2d<irr::f32> defaultScale = font->getDefaultScale();
        const int hO = static_cast<int>(font->getDimension(L"O[|I").Height);
        const irr::f32 smallest = 0.65f * defaultScale.X;
        units::UnitConverter* converter = context != nullptr ? context->unitConverter : nullptr;
        auto drawRowText = [&](const std::string& utf8, irr::video::SColor fill, int& y) {
            std::wstring text = convertUtf8ToWString(utf8);
            irr::f32 scale = font->calculateOptimalScale(
                text.c_str(), irr::core::dimension2d<unsigned>(static_cast<unsigned>(w), static_cast<unsigned>(hO)), -1);
            scale = std::clamp(scale, smallest, defaultScale.X);
            font->setDefaultScale(irr::core::vector2d<irr::f32>(scale, scale));
            if (scale <= smallest + 0.0001f) text = makeWordWrappedText(text, static_cast<unsigned>(w), font, false, true);
            const int rowHeight = std::min(static_cast<int>(font->getDimension(text.c_str()).Height), 3 * hO);
            const irr::core::rect<int> row(left, y, right, y + rowHeight);
            driver->draw2DRectangle(fill, row, &rect);
            font->draw(text.c_str(), row, irr::video::SColor(0xff000000), true, true, &rect);
            drawnTexts.push_back(TextDraw{utf8, row.getCenter().X, row.getCenter().Y, irr::video::SColor(0xff000000),
                                          false, f32(0.5, 0.5), true, fill});
            y += rowHeight;
        };
        for (std::size_t i = 0; i < selectionIds.size(); ++i) {
            IChartElement* element = chart->getChartElement(selectionIds[i]);
            if (element == nullptr) continue;
            const int type = static_cast<int>(element->getType());
            IChartElementRenderer* renderer =
                renderers != nullptr && type >= 0 && type < Context::chartElementTypeCount ? renderers[type] : nullptr;
            const bool selected = i == selectionIndex;
            const irr::video::SColor fill(selected ? selectedColor : textBgColor);
            const int rowTop = top;
            drawRowText(renderer != nullptr ? renderer->getSelectionListLabel(element, converter)
                                            : element->getIndicatedLabel(false, converter),
                        fill, top);
            if (renderer != nullptr)
                for (const std::string& detail : renderer->getSelectionListDetails(element, converter, selected))
                    drawRowText(detail, fill, top);
            const irr::core::rect<int> row(left, rowTop, right, top);
            listRowRects.push_back(row);
            if (selected && infoButton != nullptr) {
                const int s = compassRect.getWidth(), c = compassRect.getHeight();
                const int infoTop = row.getCenter().Y - c / 2;
                infoButton->setRelativePosition(irr::core::rect<int>(left - s, infoTop, left, infoTop + c));
                infoButton->setVisible(true);
                if (menuCloseButton != nullptr &&
                    left - s < menuCloseButton->getAbsolutePosition().LowerRightCorner.X)
                    menuCloseButton->setVisible(false);
            }
            top += gap;
        }
        font->setDefaultScale(defaultScale);
    }
    driver->setViewPort(rect);

    // 5. Back to the saved mode after five seconds without interaction.
    if (TimeDiff(static_cast<uint32_t>(getMilliSecs()), lastInteractionMs) > 5000) {
        tapArmed = false;
        selectedRow = 0;
        longTapCandidate = false;
        mouseSpeed = irr::core::vector2d<double>(0.0, 0.0);
        viewMode = savedMode;
    }
}
