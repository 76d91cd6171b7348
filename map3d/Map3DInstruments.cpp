// The 3D view's overlay: speed, altitude and vertical-speed tapes, the angle-of-attack scale,
// the track tape, bank and slip, the heading texts and the cockpit overlay.
#include <ICameraSceneNode.h>
#include <IGUIEnvironment.h>
#include <IGUIFont.h>
#include <IGUISkin.h>
#include <ISceneCollisionManager.h>
#include <ISceneManager.h>
#include <IVideoDriver.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "aircraft/Aircraft.h"
#include "aircraft/AircraftManager.h"
#include "chart/IChart.h"
#include "chart/IChartElement.h"
#include "common/UnitConverter.h"
#include "common/flightMath.h"
#include "common/mathUtils.h"
#include "common/utf8.h"
#include "core/Context.h"
#include "core/ITerrainSource.h"
#include "fusion/SensorData.h"
#include "gui/ButtonStyle.h"
#include "gui/Drawer2D.h"
#include "gui/FlexibleFont.h"
#include "map3d/Map3D.h"
#include "map3d/Map3DMath.h"
#include "map3d/Map3DRecords.h"
#include "panels/GaugeDrawing.h"
#include "panels/PanelManager.h"
#include "panels/SpeedIndicator.h"
#include "procedures/IProcedure.h"
#include "procedures/ProcedureManager.h"
#include "sensors/SensorManager.h"

namespace {

// Altitudes arrive here in metres: without a converter, or with a unit index outside 0 to 4, the
// result is 3.2808 feet per metre. Callers multiply by it just before display, so comparisons and
// differences stay in metres until then; 350 m becomes 1148.28 ft.
double altitudeFactor(Context* context) {
    if (context->unitConverter != nullptr) {
        const unsigned unit = context->unitConverter->defaultUnits[units::ALTITUDE];
        if (unit < 5) return units::UnitConverter::lengthFactors[unit][0];
    }
    return 3.2808;
}

// The factor from knots to the unit chosen for speeds, and 1.0 (knots as they are) without a
// converter or with an index outside the table. The aircraft's V-speeds, the ground speed and the
// airspeeds all go through this one factor, so they stay comparable on the tape.
double speedFactor(Context* context) {
    if (context->unitConverter != nullptr) {
        const unsigned unit = context->unitConverter->defaultUnits[units::SPEED];
        if (unit < 5) return units::UnitConverter::speedFactors[unit][2];
    }
    return 1.0;
}

// The fallback has to name the unit that altitudeFactor, speedFactor and the like return without a
// converter (ft, kt, NM), because the number and its label are fetched separately.
std::wstring unitLabel(Context* context, units::Quantity q, const wchar_t* fallback) {
    return context->unitConverter != nullptr ? context->unitConverter->getDefaultUnitLabel(q) : std::wstring(fallback);
}

// White is also the colour the drawing code hands back: helpers that set another colour on the
// drawer put white back afterwards, so that the next image is not tinted.
const irr::video::SColor white(0xFFFFFFFF);
const irr::video::SColor black(0xFF000000);

}  // namespace

// ---- Drawing helpers ----

int Map3D::textHeight() const {
    // The height of the skin font's "O" is the layout unit t of the tapes, boxes and margins.
    // Without a font it is 12, and it is at least 1, so sizes derived from it do not collapse to
    // zero.
    irr::gui::IGUIFont* font = guiEnvironment != nullptr && guiEnvironment->getSkin() != nullptr
                                   ? guiEnvironment->getSkin()->getFont()
                                   : nullptr;
    const int h = font != nullptr ? static_cast<int>(font->getDimension(L"O").Height) : 12;
    return std::max(1, h);
}

// The result is relative to the font's default scale, as measure and drawText expect it. With a
// default of 0.5 and a least readable scale of 0.3 it is 0.6; with 0.1 it would be 0.2 and is
// raised to 0.4. It does not exceed 1, so small text is at most as large as normal text.
float Map3D::smallScale() const {
    constexpr float least = 1.f / 2.5f;
    FlexibleFont* font = context->getFlexibleFont();
    const float d = font != nullptr ? font->getDefaultScale().Y : 0.f;
    // Written as a negation so that a NaN scale, like zero or a negative one, takes this way out
    // before the division.
    if (!(d > 0.f)) return least;
    return std::clamp(font->getLeastReadableScale() / d, least, 1.f);
}

// The space correctPFDRect keeps free above and below a tape. The sums repeat the layouts of
// drawSpeedTape and drawAltitudeTape, title at the small scale and value at scale 1, so a box
// added or enlarged there needs its height added here, or it runs out of the panel.
int Map3D::tapeMargin() const {
    const int t = textHeight();
    // Under the speed tape the ground-speed and true-airspeed boxes, each a title and a value.
    const int speedBoxes = 2 * (measure(L"GS", smallScale()).Height + measure(L"0", 1.f).Height);
    // Past the altitude tape's bottom the clearance box (at most t below its inner rectangle),
    // then the altimeter setting and the height above ground, t each.
    const int altitudeBoxes = 3 * t;
    return std::max({(5 * t) / 2, speedBoxes, altitudeBoxes});
}

// A null texture gives a flat rectangle in the same colour, so the text placed on the box keeps
// its background. The clip applies in both cases, and the box may reach past it.
void Map3D::drawBox(ButtonTexture* texture, const irr::core::rect<int>& r, irr::video::SColor colour,
                    const irr::core::rect<int>* clip) const {
    // Boxes lie over the ticks drawn before them.
    flushTicks();
    if (texture != nullptr) {
        // The tapes' frames and boxes are large and their images' middles one colour.
        if (plainBoxMiddles)
            texture->drawButtonPlainMiddle(r, clip, colour);
        else
            texture->drawButton(r, clip, &colour, false);
    } else if (driver != nullptr) {
        driver->draw2DRectangle(colour, r, clip);
    }
}

// The size a text takes in drawText at the same scale. Both multiply the font's default scale, so
// a box measured here fits what is drawn later. The skin font, used when there is no flexible
// font, ignores the scale, and with no font at all the size is zero by zero.
irr::core::dimension2d<int> Map3D::measure(const std::wstring& text, float scale) const {
    FlexibleFont* font = context->getFlexibleFont();
    if (font != nullptr) {
        const irr::core::vector2d<irr::f32> kept = font->getDefaultScale();
        // The font object is shared through the context, so its default scale is changed only
        // around the measurement. Leaving before it is put back would resize later text drawn with
        // it.
        font->setDefaultScale(kept * scale);
        const irr::core::dimension2d<irr::u32> d = font->getDimension(text.c_str());
        font->setDefaultScale(kept);
        return {static_cast<int>(d.Width), static_cast<int>(d.Height)};
    }
    irr::gui::IGUIFont* skinFont = guiEnvironment != nullptr && guiEnvironment->getSkin() != nullptr
                                       ? guiEnvironment->getSkin()->getFont()
                                       : nullptr;
    if (skinFont == nullptr) return {0, 0};
    const irr::core::dimension2d<irr::u32> d = skinFont->getDimension(text.c_str());
    return {static_cast<int>(d.Width), static_cast<int>(d.Height)};
}

// Unlike drawBox and drawPointer this does not send out the pending ticks. Text drawn while ticks
// are queued therefore ends up under them; where the two can overlap, the caller has to run
// flushTicks first.
void Map3D::drawText(const std::wstring& text, const irr::core::rect<int>& r, irr::video::SColor colour, float scale,
                     const irr::core::rect<int>* clip, bool centreX) const {
    // The recorder gets the text before a font is looked up and without regard to the clip, so a
    // recorded text need not be visible.
    if (gauge::textRecorder != nullptr) gauge::textRecorder->push_back(gauge::TextDraw{text, r, colour});
    FlexibleFont* font = context->getFlexibleFont();
    if (font != nullptr) {
        const irr::core::vector2d<irr::f32> kept = font->getDefaultScale();
        font->setDefaultScale(kept * scale);
        font->draw(text.c_str(), r, colour, centreX, true, clip);
        font->setDefaultScale(kept);
        return;
    }
    irr::gui::IGUIFont* skinFont = guiEnvironment != nullptr && guiEnvironment->getSkin() != nullptr
                                       ? guiEnvironment->getSkin()->getFont()
                                       : nullptr;
    if (skinFont != nullptr) skinFont->draw(text.c_str(), r, colour, centreX, true, clip);
}

void Map3D::drawScaleNumber(const std::wstring& text, int left, int right, int y, int t,
                            const irr::core::rect<int>& band) const {
    // Centred in its column; a number wider than the column ends at the column's right (the ticks
    // begin there) and stands out to the left, whole. A number the band's top or bottom would cut
    // is left out: a part of a digit reads as another digit or a dash.
    FlexibleFont* font = context->getFlexibleFont();
    // Half the height of a capital at the default scale, rounded up. Digits fill less than the
    // line height t, so testing with t / 2 would drop numbers that still fit.
    const int half = font != nullptr
                         ? static_cast<int>(std::ceil(font->getCapitalHeight() * font->getDefaultScale().Y / 2.f))
                         : t / 2;
    // With a band starting at 100 and a half height of 6, a number centred at 105 is left out,
    // since its top would be at 99, and one at 106 is drawn.
    if (y - half < band.UpperLeftCorner.Y || y + half > band.LowerRightCorner.Y) return;
    const int width = measure(text, 1.f).Width + 2;
    // For a column from 40 to 70 and a text needing 36 pixels, left becomes 34: the right end
    // stays at the ticks and the surplus goes left.
    if (width > right - left) left = right - width;
    irr::core::rect<int> clip = band;
    // The band would cut the part that stands out to the left, so the clip is widened to it and
    // then cut back to the panel. Its top and bottom stay those of the band.
    clip.UpperLeftCorner.X = std::min(clip.UpperLeftCorner.X, left);
    clip.clipAgainst(panelRect);
    drawText(text, irr::core::rect<int>(left, y - t / 2, right, y + t / 2), white, 1.f, &clip);
}

// Nothing appears until flushTicks runs. drawBox, drawPointer and drawNoReading run it first by
// themselves; a method ending with ticks still queued would leave them to the next one's drawing.
void Map3D::drawTick(float x0, float y, float x1, irr::video::SColor colour, float width) const {
    if (drawer == nullptr) return;
    // Kept for flushTicks: a tape's ticks go out in one draw instead of one each.
    pendingTicks.push_back({irr::core::vector2d<irr::f32>(x0, y), irr::core::vector2d<irr::f32>(x1, y), width, colour});
}

// Sends the queued ticks in one call, in the order they were added. The queue is emptied even
// without a drawer, so old ticks do not come back in a later frame.
void Map3D::flushTicks() const {
    if (pendingTicks.empty()) return;
    if (drawer != nullptr) drawer->drawLines(roundLineTexture, pendingTicks);
    pendingTicks.clear();
}

// Draws the pointer image rotated, with centre given as a fraction of the size: (0, 0) is the
// upper left corner and (0, 0.5) the middle of the left edge. Ticks go out first so that the
// pointer lies over them.
void Map3D::drawPointer(irr::core::vector2d<irr::f32> pos, irr::core::dimension2d<irr::f32> size, float rotation,
                        irr::core::vector2d<irr::f32> centre, irr::video::SColor colour, bool mirrored) const {
    flushTicks();
    if (drawer == nullptr || pfdPointerTexture == nullptr) return;
    drawer->setColor(colour);
    // Clamping keeps the filtering at the image's edge from mixing in texels of the opposite edge.
    // Afterwards wrap, mirroring and colour are set to fixed values (repeat, off, white) rather
    // than to what they were before, so a caller with its own settings has to set them again.
    drawer->setTextureWrap(irr::video::ETC_CLAMP, irr::video::ETC_CLAMP);
    if (mirrored) drawer->setMirrorTexCoords(true, false);
    drawer->draw(pfdPointerTexture, pos, size, rotation, centre);
    if (mirrored) drawer->setMirrorTexCoords(false, false);
    drawer->setTextureWrap(irr::video::ETC_REPEAT, irr::video::ETC_REPEAT);
    drawer->setColor(white);
}

// The form without rotation: the image is stretched to fill the rectangle, so the rectangle alone
// decides the pointer's proportions.
void Map3D::drawPointer(const irr::core::rect<int>& r, irr::video::SColor colour, bool mirrored) const {
    drawPointer(
        irr::core::vector2d<irr::f32>(static_cast<float>(r.UpperLeftCorner.X), static_cast<float>(r.UpperLeftCorner.Y)),
        irr::core::dimension2d<irr::f32>(static_cast<float>(r.getWidth()), static_cast<float>(r.getHeight())), 0.f,
        irr::core::vector2d<irr::f32>(0.f, 0.f), colour, mirrored);
}

// Ticks still queued would otherwise be painted over the flag by a later flush. The label names
// the missing quantity, and the area is the part of the tape to cover.
void Map3D::drawNoReading(const irr::core::rect<int>& area, const wchar_t* label) const {
    flushTicks();
    gauge::drawFailureFlag(context, area, label);
}

// Shrinks a tape that reaches into the margin, keeping its middle and its proportions: what one
// end loses the other loses too, and each side moves in by that amount times the width-to-height
// ratio. In a panel 300 high with margin 60 and ratio 0.4, a tape 100 wide from 25 to 275 has d =
// 35 and k = 14 and becomes 72 wide from 60 to 240.
void Map3D::correctPFDRect(irr::core::rect<int>& r, int margin) const {
    const int y = panelRect.UpperLeftCorner.Y, H = panelRect.getHeight();
    const double ratio = map3dmath::usableRatio(pfdVertRatio);
    if (r.UpperLeftCorner.Y < y + margin) {
        const int d = y + margin - r.UpperLeftCorner.Y;
        const int k = static_cast<int>(std::lround(d * ratio));
        r.UpperLeftCorner.X += k;
        r.LowerRightCorner.X -= k;
        r.UpperLeftCorner.Y = y + margin;
        r.LowerRightCorner.Y -= d;
    }
    // This looks at the rectangle already corrected at the top, so a tape centred in the panel is
    // not shrunk twice for the same overlap.
    if (r.LowerRightCorner.Y > y + H - margin) {
        const int d = r.LowerRightCorner.Y - (y + H - margin);
        const int k = static_cast<int>(std::lround(d * ratio));
        r.UpperLeftCorner.X += k;
        r.LowerRightCorner.X -= k;
        r.UpperLeftCorner.Y += d;
        r.LowerRightCorner.Y = y + H - margin;
    }
}

namespace {

// A readout box grown to hold its text (of the given drawn size) with 1 % to spare: leftwards, and
// evenly up and down.
void growReadoutBox(irr::core::rect<int>& box, const irr::core::dimension2d<int>& size) {
    // The right edge stays because the pointer is attached there. A text 60 wide in a box of 45
    // gives 60.6 - 45, cut to 15, all of it to the left. A negative difference leaves the box as
    // it is: it grows but does not shrink.
    const int ex = static_cast<int>(1.01 * size.Width - box.getWidth());
    if (ex > 0) box.UpperLeftCorner.X -= ex;
    const int ey = static_cast<int>(1.01 * size.Height - box.getHeight());
    if (ey > 0) {
        box.UpperLeftCorner.Y -= ey / 2;
        box.LowerRightCorner.Y += ey / 2;
    }
}

// A title's rectangle widened about its middle to the title's width: a title wider than its tape
// stands out on both sides rather than being cut.
irr::core::rect<int> asWideAs(irr::core::rect<int> r, int width) {
    // Two pixels are spare, and an odd surplus puts the extra pixel on the right: for a text of 61
    // in a rectangle of 50, grow is 13, with 6 to the left and 7 to the right.
    const int grow = width + 2 - r.getWidth();
    if (grow > 0) {
        r.UpperLeftCorner.X -= grow / 2;
        r.LowerRightCorner.X += grow - grow / 2;
    }
    return r;
}

// The inset is 8 % of the shorter side and the same on all four edges, which keeps the scale off
// the frame: 100 by 250 gives 8, leaving 84 by 234. The fraction is cut off, so a very small
// rectangle gets no inset.
irr::core::rect<int> inner(const irr::core::rect<int>& r) {
    const int s = static_cast<int>(0.08 * std::min(r.getWidth(), r.getHeight()));
    return irr::core::rect<int>(r.UpperLeftCorner.X + s, r.UpperLeftCorner.Y + s, r.LowerRightCorner.X - s,
                                r.LowerRightCorner.Y - s);
}

}  // namespace

// ---- Speed tape ----

void Map3D::drawSpeedTape() {
    // The order of drawing decides what covers what: frame, coloured bands, limit lines, numbers
    // and ticks, title, readout with its pointer, then the boxes below. The scale moves past a
    // fixed middle, where the readout box stands.
    const int x = panelRect.UpperLeftCorner.X, W = panelRect.getWidth(), H = panelRect.getHeight();
    const double r = tapeWidthRatio, ratio = map3dmath::usableRatio(pfdVertRatio);
    const int range = map3dmath::usableRange(speedRange, 40);
    const int t = textHeight(), m = tapeMargin();
    const float small = smallScale();
    const double tapeH = r * W / ratio;
    const int centre = panelRect.UpperLeftCorner.Y + H / 2;
    // The second column from the left: with a panel 1000 wide at x = 0, a width ratio of 0.1 and a
    // height ratio of 0.4 it runs from 100 to 200 and is 250 high, until correctPFDRect shrinks
    // it.
    irr::core::rect<int> tape(static_cast<int>(x + r * W), static_cast<int>(centre - tapeH / 2),
                              static_cast<int>(x + 2 * r * W), static_cast<int>(centre + tapeH / 2));
    correctPFDRect(tape, m);
    drawBox(pfdRectTexture, tape, pfdColor, &panelRect);
    const irr::core::rect<int> in = inner(tape);
    const int iw = in.getWidth(), ih = in.getHeight();
    // A small panel can leave nothing inside the margins. Returning here leaves the tape, its
    // title and the boxes below undrawn, and everything after it can rely on a positive width and
    // height.
    if (iw <= 0 || ih <= 0) return;
    SensorManager* sensors = context->sensorManager;
    // The airspeed gauge's choice of speed: the airspeed, else the ground speed, each only while
    // its sensor has current data.
    const SpeedIndicator::Reading reading = SpeedIndicator::readSpeed(sensors);
    auto* ground = currentRecordOf<GroundSpeed_Data>(sensors, ISensorData::GROUND_SPEED);
    // A NaN, infinite or negative ground speed counts as no record, so it does not reach the
    // rounding of the box below the tape.
    if (ground != nullptr && !(std::isfinite(ground->groundSpeed) && ground->groundSpeed >= 0.0)) ground = nullptr;
    // True only when the tape shows an airspeed. It is false both without a reading and when the
    // ground speed has stepped in for the airspeed.
    const bool airspeed = reading.available && !reading.groundSpeed;
    // The title and, without a current speed, the flag name the same speed.
    const std::wstring title = std::wstring(reading.name()) + L" ";
    const std::wstring titleText = title + unitLabel(context, units::SPEED, L"kt");
    const irr::core::dimension2d<int> titleSize = measure(titleText, small);
    // The title's band at the tape's top: the scale's numbers pass under it, not through it.
    const int titleBottom = tape.UpperLeftCorner.Y + std::max(t / 2, titleSize.Height);
    irr::core::rect<int> numbers = in;
    // drawScaleNumber leaves out numbers that cross this band's edges, so starting it at the
    // title's lower edge makes a number vanish whole before it reaches the title.
    numbers.UpperLeftCorner.Y = std::max(numbers.UpperLeftCorner.Y, titleBottom);
    // The separate box is for a tape that shows airspeed. When the tape itself shows the ground
    // speed, the box would only repeat it.
    const bool groundBox = airspeed && ground != nullptr;
    // Only an airspeed goes through shownAirspeed; a ground speed is taken as it was read.
    const double knots = airspeed ? map3dmath::shownAirspeed(reading.knots) : reading.knots;
    const double f = speedFactor(context);
    const double v = knots * f;
    const double p = static_cast<double>(ih) / range;
    // Gives a row counted from the inner rectangle's top, with the current speed at ih / 2 and
    // higher speeds above it. For ih = 200, a range of 40 and v = 100, p is 5: 110 lies at row 50
    // and 90 at row 150. Callers add top to get a screen row.
    auto yOf = [&](double value) { return static_cast<int>(ih / 2 + p * (v - value)); };
    const int top = in.UpperLeftCorner.Y;
    const int x75 = static_cast<int>(in.UpperLeftCorner.X + 0.75 * iw);
    if (reading.available) {
        // Bands from the current aircraft's V-speeds.
        int vso = 55, vs = 48, vfe = 105, vno = 140, vne = 200, vsse = -1;
        // The values above stay in use when there is no aircraft manager or no current aircraft,
        // so the tape has bands in that case too.
        if (context->aircraftManager != nullptr)
            if (Aircraft* a =
                    context->aircraftManager->getAircraft(context->aircraftManager->getCurrentAircraftIndex())) {
                vso = a->Vso;
                vs = a->Vs;
                vfe = a->Vfe;
                vno = a->Vno;
                vne = a->Vne;
                vsse = a->Vsse;
            }
        // Bands, lines and ticks keep below the title's band, as the numbers do.
        const int clearTop = std::clamp(titleBottom - top, 0, ih);
        // Converts a V-speed from knots to the shown unit and holds it within the visible scale.
        // In the example of 100 kt over 200 pixels and 40 kt, 140 kt would lie at row -100 and
        // becomes clearTop, while 48 kt at row 360 becomes 200, so that band fills the column.
        auto clampY = [&](int knotsValue) {
            return std::clamp(yOf(static_cast<int>(knotsValue * f)), clearTop, ih);
        };
        const float x85 = static_cast<float>(in.UpperLeftCorner.X + 0.85 * iw);
        // The ends may come in either order. A band wholly above or below the scale has both ends
        // clamped to the same row and is skipped. It is drawn at once, not queued, so ticks added
        // later lie over it.
        auto band = [&](int fromKnots, int toKnots, irr::video::SColor colour, float left) {
            const int y0 = clampY(fromKnots), y1 = clampY(toKnots);
            if (y0 == y1 || drawer == nullptr) return;
            drawer->setColor(colour);
            drawer->draw(speedBarTexture, irr::core::rect<int>(static_cast<int>(left), top + std::min(y0, y1),
                                                               in.LowerRightCorner.X, top + std::max(y0, y1)));
            drawer->setColor(white);
        };
        band(vno, vs, irr::video::SColor(0xFF00FF00), x85);
        band(vne, vno, irr::video::SColor(0xFFFFFF00), x85);
        // Drawn last and starting 7.5 % of the width further right, the white band covers only
        // half of the green one, so both can be seen where they overlap: at iw = 80, 12 pixels of
        // green with 6 of white on them.
        band(vfe, vso, white, x85 + static_cast<float>(0.075 * iw));
        const float lineWidth = static_cast<float>(static_cast<int>(0.075 * H));
        auto line = [&](int knotsValue, irr::video::SColor colour) {
            const int y = yOf(static_cast<int>(knotsValue * f));
            // A line is drawn whole or not at all: if half its width would reach into the title's
            // band it is dropped.
            if (y > 0 && y < ih && y - lineWidth / 2 >= clearTop)
                drawTick(static_cast<float>(in.UpperLeftCorner.X), static_cast<float>(top + y),
                         static_cast<float>(in.LowerRightCorner.X), colour, lineWidth);
        };
        line(vne, irr::video::SColor(0xFFCC3B54));
        if (static_cast<int>(vsse * f) >= 0) line(vsse, irr::video::SColor(0xFF004589));
        // The limit lines cross the numbers' column: they go out before the numbers.
        flushTicks();
        const float tickWidth = static_cast<float>(static_cast<int>(0.025 * H));
        // Starts at the first multiple of ten at or above the scale's lower end and climbs until
        // the row passes the top by more than t. At v = 123 with a range of 40 the lower end is
        // 103, so it starts at 110. The start must not lie far below the scale, because the first
        // row out of bounds ends the loop.
        for (double value = std::ceil((v - range / 2.0) / 10.0) * 10.0;; value += 10.0) {
            const int y = yOf(value);
            if (!(y >= -t && y < ih + t)) break;
            // Near zero the scale reaches below it. These steps are passed over, not ended at,
            // since the values from 0 upwards still follow: v = 5 with a range of 40 starts at -10
            // and first shows 0.
            if (value < 0) continue;
            if (y >= 0 && y < ih && y - tickWidth / 2 >= clearTop)
                drawTick(static_cast<float>(x75), static_cast<float>(top + y),
                         static_cast<float>(in.LowerRightCorner.X), white, tickWidth);
            drawScaleNumber(std::to_wstring(static_cast<long>(value)), in.UpperLeftCorner.X, x75, top + y, t, numbers);
        }
        // The short ticks halfway between the numbers. Taking 5 off before rounding up and adding
        // it afterwards gives the first value ending in 5 at or above the lower end: 103 gives 98,
        // then 100, then 105.
        for (double value = std::ceil((v - range / 2.0 - 5.0) / 10.0) * 10.0 + 5.0;; value += 10.0) {
            const int y = yOf(value);
            // The first value can fall exactly on the lower edge, row ih, which is outside but
            // must not end the loop; only a row above the top does.
            if (!(y >= 0 && y < ih)) {
                if (y < 0) break;
                continue;
            }
            if (value >= 0 && y - tickWidth / 2 >= clearTop)
                drawTick(x85, static_cast<float>(top + y), static_cast<float>(in.LowerRightCorner.X), white, tickWidth);
        }
        // The title that follows is plain text and does not flush, so the ticks are sent out here.
        flushTicks();
    }
    drawText(titleText,
             asWideAs(irr::core::rect<int>(tape.UpperLeftCorner.X, tape.UpperLeftCorner.Y, tape.LowerRightCorner.X,
                                           titleBottom),
                      titleSize.Width),
             black, small, &panelRect);
    if (reading.available) {
        const std::wstring readout = std::to_wstring(std::lround(v));
        const int midY = (in.UpperLeftCorner.Y + in.LowerRightCorner.Y) / 2;
        // The box ends at three quarters of the inner width, where the ticks begin, and the
        // pointer takes the remaining quarter. Growing it moves the left edge only, so the pointer
        // still meets it.
        irr::core::rect<int> box(tape.UpperLeftCorner.X, midY - t / 2, x75, midY + t / 2);
        growReadoutBox(box, measure(readout, 1.4f));
        // Grown past a narrow tape, the box stands out of it rather than cutting the number.
        drawBox(pfdLabelTexture, box, readoutColors[0], &panelRect);
        drawText(readout, box, white, 1.4f, &panelRect);
        drawPointer(
            irr::core::rect<int>(x75, box.UpperLeftCorner.Y, x75 + static_cast<int>(0.25 * iw), box.LowerRightCorner.Y),
            black);
    } else {
        // Neither speed has a current source: no scale that would show a speed, no readout.
        drawNoReading(in, reading.name());
    }
    // Ground-speed and true-airspeed boxes below the tape.
    int below = tape.LowerRightCorner.Y;
    const std::wstring unit = unitLabel(context, units::SPEED, L"kt");
    // Each call puts its box at below and moves below down to the box's lower edge. Without a
    // ground-speed box the true airspeed thus moves up to the tape. tapeMargin reserves room for
    // two such boxes.
    auto infoBox = [&](const std::wstring& label, const std::wstring& value) {
        const irr::core::dimension2d<int> l = measure(label, small);
        const irr::core::dimension2d<int> n = measure(value, 1.f);
        const irr::core::rect<int> box(tape.UpperLeftCorner.X, below, tape.LowerRightCorner.X,
                                       below + l.Height + n.Height);
        drawBox(pfdRectTexture, box, pfdColor, &panelRect);
        drawText(label,
                 asWideAs(irr::core::rect<int>(box.UpperLeftCorner.X, below, box.LowerRightCorner.X, below + l.Height),
                          l.Width),
                 black, small, &panelRect);
        drawText(value,
                 irr::core::rect<int>(box.UpperLeftCorner.X, below + l.Height, box.LowerRightCorner.X,
                                      below + l.Height + n.Height),
                 white, 1.f, &panelRect);
        below = box.LowerRightCorner.Y;
    };
    // groundBox is true only with a ground record, which is what allows the pointer to be used
    // here unchecked.
    if (groundBox) infoBox(L"GS " + unit, std::to_wstring(std::lround(ground->groundSpeed * f)));
    // The true airspeed only from current airspeed, temperature and pressure records (-1 else).
    const double tas = sensors != nullptr ? sensors->getTrueAirspeed() : -1.0;
    // With renderTrueAirspeed set the box stays even when there is no value and then reads n/A;
    // without the setting it appears only when there is one.
    if (renderTrueAirspeed || tas > -0.5) {
        // The limit of 15 is in knots and is tested before the conversion: 14.9 kt shows 0 and 15
        // kt shows the converted number.
        const std::wstring text = tas < 0 ? L"n/A" : tas < 15.0 ? L"0" : std::to_wstring(std::lround(tas * f));
        infoBox(L"TAS " + unit, text);
    }
}

// ---- Altitude tape ----

void Map3D::drawAltitudeTape() {
    // The mirror image of the speed tape: second column from the right, with the vertical-speed
    // tape beside it. Two altitudes are in use: frame.indicatedAltitude drives the scale and the
    // readout, while the member altitude is what the clearance and the height above ground are
    // reckoned from.
    const int x = panelRect.UpperLeftCorner.X, W = panelRect.getWidth(), H = panelRect.getHeight();
    const double r = tapeWidthRatio, ratio = map3dmath::usableRatio(pfdVertRatio);
    const int range = map3dmath::usableRange(altRange, 400);
    const int t = textHeight(), m = tapeMargin();
    const float small = smallScale();
    const double tapeH = r * W / ratio;
    const int centre = panelRect.UpperLeftCorner.Y + H / 2;
    irr::core::rect<int> tape(static_cast<int>(x + W - 2 * r * W), static_cast<int>(centre - tapeH / 2),
                              static_cast<int>(x + W - r * W), static_cast<int>(centre + tapeH / 2));
    correctPFDRect(tape, m);
    drawBox(pfdRectTexture, tape, pfdColor, &panelRect);
    const irr::core::rect<int> in = inner(tape);
    const int iw = in.getWidth(), ih = in.getHeight();
    if (iw <= 0 || ih <= 0) return;
    const double factor = altitudeFactor(context);
    SensorManager* sensors = context->sensorManager;
    // Covers the scale and the readout only; the boxes that depend on terrain have their own
    // condition further down. Without a sensor manager the frame's flag decides.
    const bool indicated = sensors != nullptr ? sensors->hasCurrentIndicatedAltitude() : frame.altitudeCurrent;
    // Rounded once, so that the scale and the readout work from the same whole number, 1148 for
    // 350 m in feet.
    const long a = std::lround(frame.indicatedAltitude * factor);
    const double p = static_cast<double>(ih) / range;
    // As on the speed tape, rows count from the inner top and the current value is at ih / 2. With
    // ih = 200, a range of 400 and a = 1148, p is 0.5, so 1200 lies at row 74 and 1100 at row 124.
    auto yOf = [&](double value) { return static_cast<int>(ih / 2 + p * (a - value)); };
    const int top = in.UpperLeftCorner.Y;
    const float tickWidth = static_cast<float>(static_cast<int>(0.025 * H));
    const int x75 = static_cast<int>(in.UpperLeftCorner.X + 0.75 * iw);
    const std::wstring titleText = L"MSL (100" + unitLabel(context, units::ALTITUDE, L"ft") + L")";
    const irr::core::dimension2d<int> titleSize = measure(titleText, small);
    const int titleBottom = tape.UpperLeftCorner.Y + std::max(static_cast<int>(t / 2.5), titleSize.Height);
    irr::core::rect<int> numbers = in;
    numbers.UpperLeftCorner.Y = std::max(numbers.UpperLeftCorner.Y, titleBottom);
    if (indicated) {
        // The first multiple of 100 at or above the lower end: 1148 less 200 is 948, so it starts
        // at 1000. Values below zero are kept here, unlike on the speed tape, because altitudes
        // can be negative.
        for (double value = std::ceil((a - range / 2.0) / 100.0) * 100.0;; value += 100.0) {
            const int y = yOf(value);
            if (!(y >= -t && y < ih + t)) break;
            // Ticks, like the numbers, keep below the title's band.
            if (y >= 0 && y < ih && top + y - tickWidth / 2 >= titleBottom)
                drawTick(static_cast<float>(x75), static_cast<float>(top + y),
                         static_cast<float>(in.LowerRightCorner.X), white, tickWidth);
            // The title says the scale counts in hundreds, so 1200 is written as 12.
            drawScaleNumber(std::to_wstring(static_cast<long>(value) / 100), in.UpperLeftCorner.X, x75, top + y, t,
                            numbers);
        }
        // Rounding down can start this loop below the scale: 948 gives 850 at row 249 of 200. So a
        // row under the lower end is merely not drawn, and only one above the top ends the loop;
        // the next value, 950, is the first visible one.
        for (double value = std::floor((a - range / 2.0 - 50.0) / 100.0) * 100.0 + 50.0;; value += 100.0) {
            const int y = yOf(value);
            if (y < 0) break;
            if (y < ih && top + y - tickWidth / 2 >= titleBottom)
                drawTick(static_cast<float>(in.UpperLeftCorner.X + 0.85 * iw), static_cast<float>(top + y),
                         static_cast<float>(in.LowerRightCorner.X), white, tickWidth);
        }
        flushTicks();
    }
    // The lower edge of what has been drawn in this column so far. The clearance box can hang
    // below the tape, and the altimeter setting goes under whichever reaches lower.
    int lowest = tape.LowerRightCorner.Y;
    // The clearance altitude and the height above ground compare the terrain around the own
    // position with the own altitude: without both current they state a clearance nobody has.
    const bool ownPlace = frame.altitudeCurrent && frame.positionCurrent;
    // The clearance altitude. Shown only over a near mesh whose heights are all known: over
    // unknown terrain it would state a clearance that a mountain there may exceed.
    ITerrainSource* terrain = context->panelManager != nullptr ? context->panelManager->getTerrainManager() : nullptr;
    const bool clearanceKnown =
        terrain != nullptr && !terrain->isWholeMeshUndefined() && !terrain->isMeshPartlyUndefined();
    if (activeFilter.terrain && clearanceKnown && ownPlace) {
        const double c = frame.clearance;
        const std::wstring text = std::to_wstring(std::lround(c * factor));
        // The distance from the middle is altitude less clearance, not the indicated value less
        // clearance, so it shows the actual margin even when the indicated altitude differs. With
        // altitude 500 m, clearance 450 m, p = 0.5 and feet, it is 100 + 0.5 * 50 * 3.2808, row
        // 182; the text on the box reads 1476.
        int y = static_cast<int>(std::lround(ih / 2 + p * (altitude - c) * factor));
        // A clearance off the scale stays visible: its box is held at the tape's end, standing
        // half a text height past it.
        y = std::clamp(y, -t / 2, ih + t / 2);
        const irr::video::SColor colour = map3dmath::clearanceColour(altitude - c);
        irr::core::rect<int> box(tape.UpperLeftCorner.X, top + y - t / 2,
                                 tape.UpperLeftCorner.X + static_cast<int>(0.75 * iw), top + y + t / 2);
        const irr::core::dimension2d<int> size = measure(text, 1.f);
        // Only the left edge gives way for a wide number, since the pointer is attached to the
        // right one.
        if (size.Width > box.getWidth()) box.UpperLeftCorner.X -= size.Width - box.getWidth();
        // A box held at the end no longer marks its true place, so it gets the other texture and
        // no pointer into the scale.
        const bool inside = y >= 0 && y <= ih;
        drawBox(inside ? pfdLabelTexture : pfdLabel2Texture, box, colour, &panelRect);
        if (inside)
            drawPointer(
                irr::core::rect<int>(box.LowerRightCorner.X, box.UpperLeftCorner.Y,
                                     box.LowerRightCorner.X + static_cast<int>(0.25 * iw), box.LowerRightCorner.Y),
                colour);
        drawText(text, box, black, 1.f, &panelRect);
        lowest = std::max(lowest, box.LowerRightCorner.Y);
    }
    drawText(titleText,
             asWideAs(irr::core::rect<int>(tape.UpperLeftCorner.X, tape.UpperLeftCorner.Y, tape.LowerRightCorner.X,
                                           titleBottom),
                      titleSize.Width),
             black, small, &panelRect);
    if (indicated) {
        // Readout, split into hundreds and the last two digits.
        std::string head, tail;
        map3dmath::altitudeReadout(static_cast<double>(a), head, tail);
        const std::wstring wHead = convertUtf8ToWString(head), wTail = convertUtf8ToWString(tail);
        const int midY = (in.UpperLeftCorner.Y + in.LowerRightCorner.Y) / 2;
        irr::core::rect<int> box(tape.UpperLeftCorner.X, midY - t / 2,
                                 tape.UpperLeftCorner.X + static_cast<int>(0.75 * iw), midY + t / 2);
        const irr::core::dimension2d<int> size = measure(wHead, 1.4f);
        // The box takes the head and the tail beside it: grown to the left where the tape is too
        // narrow for both, never cutting the last digits. It stands out of the tape then.
        const irr::core::dimension2d<int> tailSize =
            tail.empty() ? irr::core::dimension2d<int>(0, 0) : measure(wTail, 0.9f);
        // Grown for the widths of head and tail together but the height of the head alone, which
        // is drawn at the larger scale.
        growReadoutBox(box, irr::core::dimension2d<int>(size.Width + tailSize.Width, size.Height));
        drawBox(pfdLabelTexture, box, readoutColors[0], &panelRect);
        // Without a tail the head is centred in the box. With one it starts at the left, because
        // the tail's place is computed from the box's left edge plus the head's width.
        drawText(wHead, box, white, 1.4f, &panelRect, tail.empty());
        const int pointerX = tape.UpperLeftCorner.X + static_cast<int>(0.75 * iw);
        drawPointer(irr::core::rect<int>(pointerX, box.UpperLeftCorner.Y, pointerX + static_cast<int>(0.25 * iw),
                                         box.LowerRightCorner.Y),
                    black);
        if (!tail.empty()) {
            // The tail begins right where the head ends. Its rectangle reaches at least to the
            // pointer and is wider if the tail needs it, so the digits have room.
            const int left = box.UpperLeftCorner.X + size.Width;
            drawText(wTail,
                     irr::core::rect<int>(left, box.UpperLeftCorner.Y,
                                          std::max(left + tailSize.Width, pointerX), box.LowerRightCorner.Y),
                     white, 0.9f, &panelRect, false);
        }
    } else {
        drawNoReading(in, L"ALT");
    }
    // The altimeter setting, fitted into its box (never above the default scale), and the height
    // above ground.
    // Fitted into its box up to the default scale, never below the small scale (the least that
    // reads): a text too wide for the tape then widens the box to the left.
    irr::core::rect<int> setting(tape.UpperLeftCorner.X, lowest, tape.LowerRightCorner.X, lowest + t);
    std::wstring settingText;
    float settingScale = 1.f;
    if (sensors != nullptr) {
        settingText = sensors->getAltimeterSetting();
        if (FlexibleFont* font = context->getFlexibleFont()) {
            const float d = font->getDefaultScale().X;
            const irr::core::dimension2d<unsigned> size(static_cast<unsigned>(std::max(0, setting.getWidth())),
                                                        static_cast<unsigned>(std::max(0, setting.getHeight())));
            // The optimal scale is absolute, so dividing by the default makes it relative like the
            // other scales. With a default of 0.5, an optimum of 0.3 gives 0.6, one of 0.8 is held
            // at 1, and one of 0.1 is raised to the small scale.
            if (d > 0.f)
                settingScale =
                    std::max(small, std::min(d, font->calculateOptimalScale(settingText.c_str(), size, -1)) / d);
        }
        // Reached when even the small scale is too wide. The box grows left by what is missing,
        // but no further than the panel's edge.
        const int need = measure(settingText, settingScale).Width + 2 - setting.getWidth();
        if (need > 0)
            setting.UpperLeftCorner.X = std::max(panelRect.UpperLeftCorner.X, setting.UpperLeftCorner.X - need);
    }
    drawBox(pfdRectTexture, setting, pfdColor, &panelRect);
    // The empty box stays without a sensor manager, and the height above ground below takes its
    // place from this box either way.
    if (sensors != nullptr) drawText(settingText, setting, white, settingScale, &panelRect);
    if (activeFilter.terrain && terrain != nullptr && ownPlace) {
        const double elevation = terrain->getCurrentElevation(false);
        // A ground height that is not a finite number gives no box at all.
        if (std::isfinite(elevation)) {
            // Rounded to whole tens of the shown unit, after conversion: 500 m over ground at 412
            // m is 288.7 ft and reads 290.
            const long agl = std::lround((altitude - elevation) * factor / 10.0) * 10;
            // Wider than the tape: it runs on to the right edge of the vertical-speed column,
            // since label, number and unit need more room than one column has.
            const irr::core::rect<int> aglBox(tape.UpperLeftCorner.X, setting.LowerRightCorner.Y,
                                              static_cast<int>(x + W - 0.1 * r * W), setting.LowerRightCorner.Y + t);
            drawBox(pfdRectTexture, aglBox, pfdColor, &panelRect);
            drawText(L"AGL: " + std::to_wstring(agl) + L" " + unitLabel(context, units::ALTITUDE, L"ft"), aglBox, white,
                     1.f, &panelRect);
        }
    }
}

// ---- Vertical-speed tape ----

void Map3D::drawVerticalSpeedTape() {
    // The outermost column on the right. The scale is fixed, and the readout box moves along it,
    // the reverse of the other two tapes. It is drawn in any case; only the readout depends on a
    // current vertical speed.
    const int x = panelRect.UpperLeftCorner.X, W = panelRect.getWidth(), H = panelRect.getHeight();
    const double r = tapeWidthRatio, ratio = map3dmath::usableRatio(pfdVertRatio);
    const int t = textHeight(), m = tapeMargin();
    const float small = smallScale();
    // Height and width are both nine tenths of the altitude tape's, so the proportions are the
    // same and correctPFDRect keeps them.
    const double tapeH = 0.9 * r * W / ratio;
    const int centre = panelRect.UpperLeftCorner.Y + H / 2;
    irr::core::rect<int> tape(static_cast<int>(x + W - r * W), static_cast<int>(centre - tapeH / 2),
                              static_cast<int>(x + W - 0.1 * r * W), static_cast<int>(centre + tapeH / 2));
    correctPFDRect(tape, t / 2 + m);
    drawBox(pfdRectTexture, tape, pfdColor, &panelRect);
    const irr::video::SColor vSpeedColor(0xFFF6FCF3);
    const std::wstring titleText = unitLabel(context, units::VERTICAL_SPEED, L"ft/min");
    const irr::core::dimension2d<int> titleSize = measure(titleText, small);
    const int titleHeight = std::max(static_cast<int>(t / 2.5), titleSize.Height);
    drawText(titleText,
             asWideAs(irr::core::rect<int>(tape.UpperLeftCorner.X, tape.UpperLeftCorner.Y, tape.LowerRightCorner.X,
                                           tape.UpperLeftCorner.Y + titleHeight),
                      titleSize.Width),
             black, small, &panelRect);
    SensorManager* sensors = context->sensorManager;
    const double metresPerSecond = sensors != nullptr ? sensors->getFilteredVerticalSpeed() : 0.0;
    // From metres per second to whole feet per minute: 5.08 m/s becomes 1000. v keeps that unit to
    // the end, both for the box's place and as the base of the conversion for display.
    const int v = static_cast<int>(std::lround(metresPerSecond / 0.3048 * 60.0));
    const int h = tape.getHeight(), w = tape.getWidth();
    const float tickWidth = static_cast<float>(static_cast<int>(0.025 * H));
    // The scale's ends stand a 4/75 of the tape in from its ends, and the top one below the
    // title: where the title is taller than that (the readable size in a small window), both ends
    // move in alike, so that the scale's middle stays at the tape's.
    const int clearOfTitle = titleHeight + static_cast<int>(std::ceil(tickWidth / 2.f)) + 1;
    // The larger of the usual inset and the room the title needs, but less than half the height,
    // so that the scale does not turn upside down in a very low tape. At h = 300 the usual inset
    // is 16; a title 12 high with ticks 15 wide needs 21, and the scale is then 258 high.
    const int a4 = std::min(std::max((4 * h) / 75, clearOfTitle), std::max(0, h / 2 - 1));
    const int sh = h - 2 * a4, yb = tape.LowerRightCorner.Y - a4;
    unsigned unit = 1;
    if (context->unitConverter != nullptr) unit = context->unitConverter->defaultUnits[units::VERTICAL_SPEED];
    // The factor from feet per minute to the chosen unit. Without a converter unit stays 1, which
    // the readout below treats as feet per minute.
    const double toUnit = unit < 5 ? units::UnitConverter::speedFactors[unit][1] : 1.0;
    // Five ticks from the bottom up, standing for -2000, -1000, 0, 1000 and 2000 ft/min. The two
    // at 1000 are longer and carry a label.
    for (int i = 0; i < 5; ++i) {
        const int y = yb - (i * sh) / 4;
        const int from = tape.UpperLeftCorner.X + (i % 2 == 1 ? (3 * w) / 4 : (4 * w) / 5);
        drawTick(static_cast<float>(from), static_cast<float>(y), static_cast<float>(tape.LowerRightCorner.X),
                 vSpeedColor, tickWidth);
        if (i == 1 || i == 3) {
            const long n = std::lround(std::fabs((i * 1000 - 2000) * toUnit));
            // Only the first digit of the converted amount is written, 1 for 1000 ft/min, with a
            // minus on the lower label. The space at the end parts the digit from the tick, which
            // starts at the text's right edge.
            std::wstring label = (i == 1 ? L"-" : L"") + std::to_wstring(n).substr(0, 1) + L" ";
            const irr::core::dimension2d<int> size = measure(label, 1.f);
            const int right = tape.UpperLeftCorner.X + (3 * w) / 4;
            drawText(label, irr::core::rect<int>(right - size.Width, y - size.Height / 2, right, y + size.Height / 2),
                     vSpeedColor, 1.f, &panelRect);
        }
    }
    flushTicks();
    if (sensors == nullptr || !sensors->hasCurrentVerticalSpeed()) {
        // The fixed scale stays; no readout box without a current vertical speed.
        drawNoReading(tape, L"VS");
        return;
    }
    std::wstring text;
    // Feet per minute are shown in tens, so 1234 reads 1230 and the last digit does not flicker.
    if (unit == 1) {
        text = std::to_wstring(std::lround(v / 10.0) * 10);
    } else {
        const double converted = v * toUnit;
        // Other units get one decimal, left off when the value is within 0.01 of a whole number:
        // 2.54 m/s reads 2.5 and 3.996 reads 4.
        if (std::fabs(converted - std::round(converted)) >= 0.01) {
            wchar_t buffer[32];
            std::swprintf(buffer, 32, L"%.1f", converted);
            text = buffer;
        } else {
            text = std::to_wstring(std::lround(converted));
        }
    }
    // The offset is computed with the scale's height sh and not the tape's, which keeps the box
    // level with the ticks; it is subtracted because rows count downwards.
    const int cy = (tape.UpperLeftCorner.Y + tape.LowerRightCorner.Y) / 2 - map3dmath::verticalSpeedOffset(sh, v);
    const int bh = std::max(1, measure(text, 1.4f).Height);
    irr::core::rect<int> box(tape.UpperLeftCorner.X, cy - bh / 2, tape.UpperLeftCorner.X + static_cast<int>(0.8 * w),
                             cy + bh / 2);
    const int pointerLeft = box.LowerRightCorner.X;
    // The text as large as the box takes it, but never below the default size: in a narrow tape
    // the box grows to the left for it instead of squeezing the number.
    float scale = 1.f;
    if (FlexibleFont* font = context->getFlexibleFont()) {
        const float d = font->getDefaultScale().X;
        const irr::core::dimension2d<unsigned> size(static_cast<unsigned>(box.getWidth()),
                                                    static_cast<unsigned>(box.getHeight()));
        // The text fills the box, here with no upper limit but the box itself: with a default of
        // 0.5, an optimum of 0.9 gives 1.8. An optimum of 0.3 is raised to 1, and growReadoutBox
        // then makes the room.
        if (d > 0.f) scale = std::max(1.f, font->calculateOptimalScale(text.c_str(), size, -1) / d);
    }
    growReadoutBox(box, measure(text, scale));
    drawBox(pfdLabelTexture, box, readoutColors[0], &panelRect);
    drawPointer(irr::core::rect<int>(pointerLeft, box.UpperLeftCorner.Y, pointerLeft + static_cast<int>(0.2 * w),
                                     box.LowerRightCorner.Y),
                readoutColors[0]);
    drawText(text, box, white, scale, &panelRect);
}

// ---- Angle of attack ----

void Map3D::drawAngleOfAttack() {
    // The scale is left out altogether, with no failure flag, when there is no sensor, its warning
    // is WRONG or higher, or there is no current record. A maximum angle of zero also ends here,
    // because it is the divisor below.
    SensorManager* sensors = context->sensorManager;
    ISensor* sensor = sensors != nullptr ? sensors->getDefaultSensor(ISensorData::ANGLE_OF_ATTACK) : nullptr;
    if (sensor == nullptr || sensor->getWarning(ISensorData::ANGLE_OF_ATTACK) >= ISensor::WRONG) return;
    auto* record = currentRecordOf<AngleOfAttack_Data>(sensors, ISensorData::ANGLE_OF_ATTACK);
    if (record == nullptr || record->maxAngle == 0.f || drawer == nullptr) return;
    const int x = panelRect.UpperLeftCorner.X, W = panelRect.getWidth(), H = panelRect.getHeight();
    const double r = tapeWidthRatio, ratio = map3dmath::usableRatio(pfdVertRatio);
    const double tapeH = r * W / ratio;
    const int centre = panelRect.UpperLeftCorner.Y + H / 2;
    // The leftmost column, beside the speed tape, from a sixth of the tape's height below the
    // middle down to the tape's uncorrected lower end.
    const irr::core::rect<int> area(x, static_cast<int>(centre + tapeH / 6), static_cast<int>(x + r * W),
                                    static_cast<int>(centre + tapeH / 2));
    const irr::core::rect<int> scale = makeXic(area, aoaAspect);
    const double share = record->angleOfAttack / record->maxAngle;
    // Seven images for seven equal steps: 9 of 18 degrees is a share of 0.5, and 3.5 is cut to
    // image 3. Clamping gives image 6 at and beyond the maximum and image 0 for negative angles.
    const int index = std::clamp(static_cast<int>(7 * share), 0, 6);
    if (aoaTextures[index] != nullptr) drawer->draw(aoaTextures[index], scale, &panelRect);
    // The share is not clamped here, so an angle beyond the maximum puts the pointer above the
    // scale: at a share of 1.2, a fifth of its height above. The panel's clip cuts what leaves the
    // panel.
    const int y = static_cast<int>(scale.LowerRightCorner.Y - scale.getHeight() * share);
    // Half of a seventh of the scale: the rectangle the pointer is fitted into is as high as one
    // step.
    const int half = scale.getHeight() / 14;
    const int mid = (scale.UpperLeftCorner.X + scale.LowerRightCorner.X) / 2;
    const irr::core::rect<int> pointer =
        makeXic(irr::core::rect<int>(mid, y - half, static_cast<int>(scale.LowerRightCorner.X + 1.5 * scale.getWidth()),
                                     y + half),
                aoaPointerAspect);
    if (aoaPointerTexture != nullptr) drawer->draw(aoaPointerTexture, pointer, &panelRect);
}

// ---- Track tape ----

void Map3D::drawTrackTape() {
    // The horizontal tape at the bottom, with the slip marks, turn rate and procedure line hung
    // below it and the desired bearing above. Their rows follow from each other: infoTop tells
    // where the procedure line starts, and the topmost and lowest rows are reported to the panel
    // manager at the end.
    const int x = panelRect.UpperLeftCorner.X, y = panelRect.UpperLeftCorner.Y, W = panelRect.getWidth(),
              H = panelRect.getHeight();
    const double r = tapeWidthRatio, ratio = map3dmath::usableRatio(pfdVertRatio);
    const int range = map3dmath::usableRange(trackRange, 40);
    const int t = textHeight();
    const double tapeH = r * W / ratio;
    const int bottom = static_cast<int>(y + H / 2 + tapeH / 2);
    irr::core::rect<int> tape(static_cast<int>(x + 2.25 * r * W), bottom - static_cast<int>(2.1 * t),
                              static_cast<int>(x + W - 2.25 * r * W), bottom);
    irr::core::rect<int> in = inner(tape);
    const int ih0 = in.getHeight();
    // Below the scale there must be room for the slip bars, the turn-rate box and the procedure
    // line. With a panel 600 high, the inner bottom at 560, ih0 = 30 and t = 20, this is 560 + 20
    // + 40 - 600 = 20, and the whole tape moves up by that.
    const int excess = in.LowerRightCorner.Y + 2 * ih0 / 3 + 2 * t - y - H;
    if (excess > 0) {
        tape -= irr::core::vector2d<int>(0, excess);
        in = inner(tape);
    }
    const int iw = in.getWidth(), ih = in.getHeight();
    if (iw <= 0 || ih <= 0) return;
    drawBox(pfdRectTexture, tape, pfdColor, &panelRect);
    // Above the band of the desired bearing's box (t over the inner rectangle), which would
    // otherwise cover it; in the same place with and without a procedure.
    const std::wstring titleText = L"GroundTrack/Bearing";
    const float small = smallScale();
    const irr::core::dimension2d<int> titleSize = measure(titleText, small);
    const int titleBottom = std::min(tape.UpperLeftCorner.Y, in.UpperLeftCorner.Y - t);
    const int titleTop = titleBottom - std::max(static_cast<int>(t / 2.5), titleSize.Height);
    drawText(titleText,
             asWideAs(irr::core::rect<int>(tape.UpperLeftCorner.X, titleTop, tape.LowerRightCorner.X, titleBottom),
                      titleSize.Width),
             black, small, &panelRect);
    const int cx = (in.UpperLeftCorner.X + in.LowerRightCorner.X) / 2, yb = in.LowerRightCorner.Y;
    SensorManager* sensors = context->sensorManager;
    // Slip scale.
    if (frame.hasAcceleration && drawer != nullptr) {
        const int s = map3dmath::slipOffset(frame.lateral, iw);
        auto bar = [&](int atX, float width, irr::video::SColor colour) {
            drawer->setColor(colour);
            drawer->drawLine(
                roundLineTexture, irr::core::vector2d<irr::f32>(static_cast<float>(atX), static_cast<float>(yb)),
                irr::core::vector2d<irr::f32>(static_cast<float>(atX), static_cast<float>(yb + ih / 3)), width);
        };
        // The wide blue bar moves with the lateral acceleration and is drawn first, so the fixed
        // black centre mark stays visible on top of it. The white marks stand a quarter of the
        // width to either side.
        bar(cx + s, 1.5f * ih, irr::video::SColor(0xFF0080FF));
        bar(cx, ih / 2.f, black);
        bar(cx - iw / 4, static_cast<float>(ih), white);
        bar(cx + iw / 4, static_cast<float>(ih), white);
        drawer->setColor(white);
    }
    // Turn rate.
    int infoTop = yb;
    if (auto* turn = currentRecordOf<TurnRate_Data>(sensors, ISensorData::TURN_RATE)) {
        // The shown rate is the mean of the last finished window of about 0.2 s and holds still
        // until the next one ends. The current sample opens the new window, hence the count
        // restarts at 1, not 0, which also keeps the division defined.
        if (frame.secs - turnRateWindowStart > 0.2) {
            turnRateWindowStart = frame.secs;
            turnRateAverage = turnRateSum / turnRateSamples;
            turnRateSamples = 1;
            turnRateSum = turn->turnRate;
        } else {
            turnRateSum += turn->turnRate;
            ++turnRateSamples;
        }
        const double a = turnRateAverage;
        // The direction of the turn: an arrow outside the tape's end on the side turned to.
        if (std::fabs(a) > 0.35) {
            const float side = ih / 2.f;
            const float arrowTop = static_cast<float>(yb - 0.75 * ih + ih / 3.0);
            // The arrow for a left turn is the same image turned by 180 degrees about its upper
            // left corner. It then lies to the left of and above its position, so that position is
            // lower by one side to end at the same height.
            if (a > 0)
                drawPointer(irr::core::vector2d<irr::f32>(static_cast<float>(tape.LowerRightCorner.X), arrowTop),
                            irr::core::dimension2d<irr::f32>(side, side), 0.f, irr::core::vector2d<irr::f32>(0.f, 0.f),
                            white);
            else
                drawPointer(irr::core::vector2d<irr::f32>(static_cast<float>(tape.UpperLeftCorner.X), arrowTop + side),
                            irr::core::dimension2d<irr::f32>(side, side), 180.f,
                            irr::core::vector2d<irr::f32>(0.f, 0.f), white);
        }
        wchar_t buffer[32];
        // A rate closer to zero than 0.01 prints as 0.0, so a tiny negative one does not show a
        // minus sign.
        std::swprintf(buffer, 32, L"%.1f \u00b0/s", std::fabs(a) < 0.01 ? 0.0 : a);
        const std::wstring text = buffer;
        const irr::core::dimension2d<int> size = measure(text, 1.f);
        const int centreX = cx + map3dmath::turnRateOffset(a, iw);
        const irr::core::rect<int> box(centreX - size.Width / 2, yb + 2 * ih / 3, centreX + size.Width / 2,
                                       yb + 2 * ih / 3 + size.Height);
        // Over the text, pointing up at the scale: where the rate stands on it.
        const float side = ih / 3.f;
        drawPointer(irr::core::vector2d<irr::f32>(centreX - ih / 6.f, static_cast<float>(yb + 2 * ih / 3)),
                    irr::core::dimension2d<irr::f32>(side, side), 90.f, irr::core::vector2d<irr::f32>(0.f, 0.f), black);
        drawBox(pfdLabel2Texture, box, readoutColors[0], &panelRect);
        drawText(text, box, white, 1.f, &panelRect);
        // The procedure line goes below the turn-rate box, or right under the scale when no turn
        // rate is current.
        infoTop = box.LowerRightCorner.Y;
    }
    // Procedure: desired bearing and the info line. The bearing is shown when the top bar's is: it
    // needs a current position, as do the remaining distance (and the time en route a current
    // ground speed as well). Its place on the tape needs a current track; without one the box
    // stands over the middle of the flagged tape, with no pointer to a place on it.
    ProcedureManager* procedures = context->procedureManager;
    IProcedure* current = procedures != nullptr ? procedures->getCurrentProcedure() : nullptr;
    // The tape is centred on this value: the bearing's place, the ticks and the readout are all
    // taken from it. Without a sensor manager the view's heading stands in.
    const double track = sensors != nullptr ? sensors->getDesiredTrack() : heading;
    int bearingBoxHeight = 0, infoBottom = tape.LowerRightCorner.Y;
    if (current != nullptr && current != procedures->getNullProcedure()) {
        // As the top bar: a procedure of the null kind has nothing to fly to, and a negative
        // bearing is none.
        const bool flying = frame.positionCurrent && current->getType() != IProcedure::NULL_PROCEDURE;
        const double b = flying ? current->getDesiredBearing(sensors) : -1.0;
        // -1 stands for no bearing. The comparison with -0.5 also drops NaN, and the second test
        // drops infinity.
        if (b > -0.5 && std::isfinite(b)) {
            const std::wstring text = std::to_wstring(std::lround(b));
            const irr::core::dimension2d<int> size = measure(text, 1.f);
            const int w = size.Width;
            const int left = in.UpperLeftCorner.X, right = in.LowerRightCorner.X, boxTop = in.UpperLeftCorner.Y - t;
            const irr::video::SColor magenta(0xFFB400B4);
            irr::core::rect<int> box;
            // The place in pixels from the inner left edge: below 0 is off the scale to the left,
            // iw or more off to the right. It is only used when the track is current.
            const double q = map3dmath::bearingPosition(track, b, iw, range);
            if (!frame.trackCurrent) {
                box = irr::core::rect<int>(cx - w / 2, boxTop, cx + w / 2, in.UpperLeftCorner.Y);
            } else if (q < 0) {
                // Off the scale to the left: the box at the tape's left end behind an arrow.
                box = irr::core::rect<int>(left + t, boxTop, left + t + w, in.UpperLeftCorner.Y);
                drawPointer(irr::core::rect<int>(left, boxTop, left + t, in.UpperLeftCorner.Y), magenta, true);
            } else if (q >= iw) {
                // The counterpart at the right end. The image points right by itself, so it is
                // mirrored only on the left.
                box = irr::core::rect<int>(right - t - w, boxTop, right - t, in.UpperLeftCorner.Y);
                drawPointer(irr::core::rect<int>(right - t, boxTop, right, in.UpperLeftCorner.Y), magenta);
            } else {
                // On the scale: the box over the bearing's place, its pointer down into the tape.
                const int at = left + static_cast<int>(q);
                box = irr::core::rect<int>(at - w / 2, boxTop, at + w / 2, in.UpperLeftCorner.Y);
                drawPointer(
                    irr::core::vector2d<irr::f32>(static_cast<float>(at), static_cast<float>(in.UpperLeftCorner.Y)),
                    irr::core::dimension2d<irr::f32>(static_cast<float>(static_cast<int>(1.5 * t)),
                                                     static_cast<float>(size.Height)),
                    -90.f, irr::core::vector2d<irr::f32>(0.f, 0.5f), magenta);
            }
            drawBox(pfdLabel2Texture, box, magenta, &panelRect);
            drawText(text, box, white, 1.f, &panelRect);
            // Kept for the rows reported at the end, which must include this box above the tape.
            bearingBoxHeight = t;
        }
        std::wstring info;
        // Only a location of type 2 is looked up in the chart by its index; without a chart or an
        // element the line starts with the distance.
        if (current->getLocationType() == 2 && chart != nullptr)
            if (IChartElement* e = chart->getChartElement(current->getLocationChartIndex()))
                info += convertUtf8ToWString(e->getIndicatedLabel(false, context->unitConverter)) + L" ";
        const double length = current->getLength();
        // A negative length means there is none to show, with a little tolerance so that a
        // rounding error around zero still counts as zero.
        if (frame.positionCurrent && length > -1e-8) {
            double inUnit = length;
            if (context->unitConverter != nullptr) {
                const unsigned unit = context->unitConverter->defaultUnits[units::DISTANCE];
                if (unit < 5) inUnit = length * units::UnitConverter::lengthFactors[unit][3];
            }
            wchar_t buffer[32];
            // One decimal below 10 and whole numbers from there on: 9.4 stays 9.4 and 12.6 becomes
            // 13.
            if (inUnit < 10.0)
                std::swprintf(buffer, 32, L"%.1f", inUnit);
            else
                std::swprintf(buffer, 32, L"%ld", std::lround(inUnit));
            info += buffer + unitLabel(context, units::DISTANCE, L"NM");
        }
        const bool groundSpeedCurrent = sensors != nullptr && sensors->hasCurrentData(ISensorData::GROUND_SPEED);
        const std::string ete =
            frame.positionCurrent && groundSpeedCurrent ? map3dmath::eteText(current->getETE()) : "";
        if (!ete.empty()) info += L" " + convertUtf8ToWString(ete);
        // A name alone ends with the space meant to part it from the distance.
        while (!info.empty() && info.back() == L' ') info.pop_back();
        // With no name, distance or time there is no box, and the lowest row stays the tape's own.
        if (!info.empty()) {
            const int w2 = measure(info, 1.f).Width;
            const int mid = x + W / 2;
            const irr::core::rect<int> line(mid - w2 / 2, infoTop, mid + w2 / 2, infoTop + t);
            drawBox(pfdLabel2Texture, line, readoutColors[1], &panelRect);
            drawText(info, line, black, 1.f, &panelRect);
            infoBottom = line.LowerRightCorner.Y;
        }
    }
    if (frame.trackCurrent) {
        // Ticks and the track readout.
        const double p = static_cast<double>(iw) / range;
        const float tickWidth = static_cast<float>(static_cast<int>(0.025 * H));
        const float tickTop = static_cast<float>(in.UpperLeftCorner.Y + 0.6 * ih);
        // Starts and ends about one step of ten outside the visible range, and the test on the
        // pixel position drops what is off the tape. The value itself may run below 0 or past 360;
        // Angle0to360 brings 365 to 5, so ticks continue across north.
        for (double value = std::ceil((track - range / 2.0) / 10.0) * 10.0 - 10.0; value <= track + range / 2.0 + 10.0;
             value += 5.0) {
            const double at = iw / 2.0 - AngleDiff(Angle0to360(track), Angle0to360(value)) * p;
            if (!(at >= 0 && at < iw) || drawer == nullptr) continue;
            // Multiples of ten get the full tick and the fives between them one half as long. The
            // small tolerance allows for rounding in the division.
            const bool major = std::fmod(std::fabs(value), 10.0) < 1e-6;
            const float xAt = static_cast<float>(in.UpperLeftCorner.X + at);
            drawer->setColor(white);
            drawer->drawLine(roundLineTexture,
                             irr::core::vector2d<irr::f32>(xAt, major ? tickTop : (tickTop + yb) / 2.f),
                             irr::core::vector2d<irr::f32>(xAt, static_cast<float>(yb)), tickWidth);
        }
        // The readout box fills the upper 60 % of the inner height and the long ticks begin at the
        // same 60 %, so the two do not overlap; a change to one share has to be made to both.
        const std::wstring readout = std::to_wstring(std::lround(Angle0to360(track)));
        const irr::core::dimension2d<int> size = measure(readout, 1.f);
        const irr::core::rect<int> box(cx - size.Width / 2, in.UpperLeftCorner.Y, cx + size.Width / 2,
                                       in.UpperLeftCorner.Y + static_cast<int>(0.6 * ih));
        drawBox(pfdLabel2Texture, box, readoutColors[0], &panelRect);
        // Under the readout, pointing down at the track's place on the scale.
        drawPointer(irr::core::vector2d<irr::f32>(static_cast<float>(cx), static_cast<float>(box.LowerRightCorner.Y)),
                    irr::core::dimension2d<irr::f32>(static_cast<float>(static_cast<int>(0.5 * t)),
                                                     static_cast<float>(size.Height)),
                    -90.f, irr::core::vector2d<irr::f32>(0.f, 0.5f), black);
        drawText(readout, box, white, 1.f, &panelRect);
    } else {
        drawNoReading(in, L"TRK");
    }
    // Reports the rows this tape and its boxes take up, but not in portrait layout and only if the
    // tape crosses the middle of the screen. The upper row is the title's or the bearing box's,
    // whichever is higher.
    if (context->panelManager != nullptr && !context->portrait) {
        const int halfScreen = static_cast<int>(screenSize.Width) / 2;
        if (tape.UpperLeftCorner.X < halfScreen && halfScreen < tape.LowerRightCorner.X)
            context->panelManager->updateNonMessageYArea(std::min(titleTop, tape.UpperLeftCorner.Y - bearingBoxHeight),
                                                         infoBottom);
    }
}

// ---- Bank and slip ----

void Map3D::drawBank() {
    // The bank scale stands between the two tapes in the upper half of the panel. Its three images
    // share one pivot, the middle of their lower edge at B, so the scale turns around the same
    // point on which the arrows stand.
    if (drawer == nullptr) return;
    const int x = panelRect.UpperLeftCorner.X, y = panelRect.UpperLeftCorner.Y, W = panelRect.getWidth(),
              H = panelRect.getHeight();
    const double r = tapeWidthRatio;
    irr::core::rect<int> area(static_cast<int>(x + 2 * r * W), y, static_cast<int>(x + W - 2 * r * W), y + H / 2);
    // The width allowed is the mean of the gap between the tapes and the larger of the reference
    // width and step. With a gap of 600 and 400 for the latter it is 500, so the area loses 50 on
    // each side.
    const int g = static_cast<int>(std::lround((W - 4 * r * W) / 2 + std::max(frame.referenceWidth, frame.step) / 2));
    if (area.getWidth() > g) {
        const int excess = area.getWidth() - g;
        area.UpperLeftCorner.X += excess / 2;
        area.LowerRightCorner.X -= excess - excess / 2;
    }
    const irr::core::rect<int> fit = makeXic(area, 2.f);
    const float bw = static_cast<float>(fit.getWidth()), bh = static_cast<float>(fit.getHeight());
    const irr::core::vector2d<irr::f32> B(static_cast<float>(fit.UpperLeftCorner.X) + bw / 2.f,
                                          static_cast<float>(fit.LowerRightCorner.Y));
    // Without a current attitude the scale is left out: drawn level, it would read as wings level.
    auto* attitude = currentRecordOf<Attitude_Data>(context->sensorManager, ISensorData::ATTITUDE);
    if (attitude == nullptr) return;
    const irr::core::vector3d<double> f = attitude->orientation.getForwardVector();
    const irr::core::vector3d<double> u = attitude->orientation.getUpVector();
    double roll = CalcIndicatedRoll(
        irr::core::vector3df(static_cast<float>(f.X), static_cast<float>(f.Y), static_cast<float>(f.Z)),
        irr::core::vector3df(static_cast<float>(u.X), static_cast<float>(u.Y), static_cast<float>(u.Z)));
    // A roll that is not a finite number is drawn as zero.
    if (!std::isfinite(roll)) roll = 0.0;
    // The material type belongs to the shared drawer and is put back at the end. The return for a
    // missing attitude comes before the change, and a new early exit after it would have to
    // restore it too.
    const irr::video::E_MATERIAL_TYPE kept = drawer->getMaterialType();
    drawer->setMaterialType(irr::video::EMT_TRANSPARENT_ALPHA_CHANNEL);
    drawer->setColor(irr::video::SColor(0xFFE6E6E6));
    const irr::core::vector2d<irr::f32> bottomMiddle(0.5f, 1.f);
    irr::video::ITexture* const images[3] = {bankBackgroundTexture, bankArrowTexture, bankArrow2Texture};
    // The parts are found once and kept in bankParts. If the images were exchanged, the old parts
    // would stay in use until this flag is cleared.
    if (!bankPartsMeasured) {
        // Cells of 16 texels, with 8 texels of margin: what bilinear filtering with trilinear
        // mipmapping reaches down to level 2, the images not drawn smaller than a quarter.
        for (int i = 0; i < 3; ++i) Drawer2D::coveredCells(images[i], 16, 8, bankParts[i]);
        bankPartsMeasured = true;
    }
    // Mostly transparent images: only their parts that hold something are shaded.
    auto image = [&](int i, irr::core::vector2d<irr::f32> at, irr::core::dimension2d<irr::f32> size, float rotation) {
        if (images[i] == nullptr) return;
        const irr::core::dimension2d<irr::u32> texels = images[i]->getSize();
        // The measured parts hold only down to a quarter of the image's size: one 512 texels wide
        // must be drawn at least 128 wide. Smaller than that, or with no parts found, the whole
        // image is drawn.
        if (plainBoxMiddles && bankParts[i].size() > 0 && 4.f * size.Width >= static_cast<float>(texels.Width) &&
            4.f * size.Height >= static_cast<float>(texels.Height))
            drawer->drawParts(images[i], at, size, rotation, bottomMiddle, bankParts[i]);
        else
            drawer->draw(images[i], at, size, rotation, bottomMiddle);
    };
    // Only the background turns with the roll. The first arrow is fixed as the reference, and the
    // second moves sideways with the lateral acceleration, over a scale half as wide as the image.
    image(0, B, irr::core::dimension2d<irr::f32>(bw, bh), static_cast<float>(roll));
    image(1, B, irr::core::dimension2d<irr::f32>(bw / 16.f, bh), 0.f);
    const float shift = static_cast<float>(map3dmath::slipOffset(frame.lateral, 2.5 * bw / 5.0));
    image(2, B + irr::core::vector2d<irr::f32>(shift, 0.f), irr::core::dimension2d<irr::f32>(bw / 16.f, bh), 0.f);
    drawer->setColor(white);
    drawer->setMaterialType(kept);
}

// ---- Heading texts ----

void Map3D::drawHeadingTexts() {
    // The best available direction wins: true heading, then magnetic heading, then magnetic track.
    // The starting label and n/A remain if none applies, so the text does not vanish. A magnetic
    // heading needs no label of its own, as it already is the starting one.
    std::wstring label = L"Mag. Heading:", value = L"n/A";
    SensorManager* sensors = context->sensorManager;
    ISensor* sensor = sensors != nullptr ? sensors->getDefaultSensor(ISensorData::EXTENDED_HEADING) : nullptr;
    bool done = false;
    // A sensor whose warning is WRONG or higher is passed over even if its record is current, and
    // the magnetic track gets its turn instead.
    if (sensor != nullptr && sensor->getWarning(ISensorData::EXTENDED_HEADING) < ISensor::WRONG)
        if (auto* h = currentRecordOf<ExtendedHeading_Data>(sensors, ISensorData::EXTENDED_HEADING)) {
            if (std::isfinite(h->trueHeading)) {
                label = L"True Heading:";
                value = std::to_wstring(std::lround(h->trueHeading));
                done = true;
            } else if (std::isfinite(h->magneticHeading)) {
                value = std::to_wstring(std::lround(h->magneticHeading));
                done = true;
            }
        }
    // The track stands in only when it is current and the magnetic variation is known.
    if (!done && sensors != nullptr && frame.trackCurrent && sensors->isMagneticVariationAvailable()) {
        label = L"Mag. Track:";
        value = std::to_wstring(std::lround(sensors->getMagneticTrack()));
    }
    const int x = panelRect.UpperLeftCorner.X, y = panelRect.UpperLeftCorner.Y, W = panelRect.getWidth();
    const float small = smallScale();
    const int lh = measure(label, small).Height, vh = measure(value, 1.f).Height;
    drawText(label, irr::core::rect<int>(x, y, x + W, y + lh), black, small, &panelRect);
    drawText(value, irr::core::rect<int>(x, y + lh, x + W, y + lh + vh), black, 1.f, &panelRect);
}

// ---- Cockpit overlay ----

void Map3D::drawCockpitOverlay() {
    // Draws the horizon, pitch lines, landing-system bars and aircraft symbol over the 3D view.
    // Coordinates here are relative to the panel's viewport, from 0 to W and H, unlike the tapes'
    // screen coordinates; only the degree labels go back to the latter.
    irr::scene::ICameraSceneNode* active = sceneManager->getActiveCamera();
    if (active == nullptr || drawer == nullptr) return;
    // The node's absolute position is a stored value, so it is refreshed before project uses it
    // through getAbsolutePosition.
    active->updateAbsolutePosition();
    const int W = panelRect.getWidth(), H = panelRect.getHeight();
    Matrix3x3 attitude;
    if (auto* record = currentRecordOf<Attitude_Data>(context->sensorManager, ISensorData::ATTITUDE))
        attitude = record->orientation;
    irr::core::vector3d<double> forward = attitude.getForwardVector();
    forward.Y = 0.0;
    // With the nose straight up or down nothing is left of the forward vector once its height is
    // removed. A fixed direction then takes its place, since a zero vector cannot be normalized.
    if (forward.getLength() < 1e-9) forward = irr::core::vector3d<double>(0, 0, 1);
    forward.normalize();
    const Matrix3x3 level(irr::core::vector3d<double>(0, 1, 0), forward);
    // Half the length of a test line at distance 1, spanning half the field of view: 60 degrees
    // give tan 15 degrees, 0.268. The line's projected ends only supply place and direction; its
    // drawn length comes from scaled.
    const float q = std::tan(active->getFOV() / 4.f);
    const irr::core::vector3df cameraPosition = active->getAbsolutePosition();
    // Takes a direction in a frame that follows the aircraft's heading but stays level, and adds
    // the camera's position, so the result depends on where the camera looks and not on where it
    // is. That makes the lines behave as if infinitely far away.
    auto project = [&](const irr::core::vector3d<double>& point) {
        const irr::core::vector3d<double> world = level * point;
        const irr::core::vector3df p(static_cast<float>(world.X), static_cast<float>(world.Y),
                                     static_cast<float>(world.Z));
        const irr::core::position2d<irr::s32> s =
            collisionManager->getScreenCoordinatesFrom3DPosition(p + cameraPosition, active, true);
        return irr::core::vector2d<irr::f32>(static_cast<float>(s.X), static_cast<float>(s.Y));
    };
    const float width = std::max(2.f, static_cast<float>(static_cast<int>(0.004 * H)));
    const irr::video::SColor lineColour(0xFFDCDCDC);
    // Gives a line a new total length about its own middle. From (0,0) to (10,0) with length 40, d
    // becomes (20,0) and the ends (-15,0) and (25,0). Ends that coincide have no direction and are
    // left alone, which avoids dividing by zero.
    auto scaled = [](irr::core::vector2d<irr::f32>& a, irr::core::vector2d<irr::f32>& b, float length) {
        const irr::core::vector2d<irr::f32> mid = (a + b) * 0.5f;
        irr::core::vector2d<irr::f32> d = b - a;
        const float l = static_cast<float>(d.getLength());
        if (l <= 0.f) return;
        d *= length / l / 2.f;
        a = mid - d;
        b = mid + d;
    };
    auto line = [&](irr::core::vector2d<irr::f32> a, irr::core::vector2d<irr::f32> b) {
        drawer->setColor(lineColour);
        drawer->drawLine(whiteAATexture, a, b, width);
        drawer->setColor(white);
    };
    {
        irr::core::vector2d<irr::f32> a = project({-q, 0, 1}), b = project({q, 0, 1});
        // The horizon gets twice the panel's diagonal, so with its middle in view it crosses the
        // whole panel at any bank.
        scaled(a, b, 2.f * std::sqrt(static_cast<float>(W * W + H * H)));
        line(a, b);
    }
    irr::gui::IGUIFont* font = guiEnvironment != nullptr && guiEnvironment->getSkin() != nullptr
                                   ? guiEnvironment->getSkin()->getFont()
                                   : nullptr;
    // Pitch lines every 5 degrees from -85 to 85. Zero is skipped because the horizon is already
    // drawn.
    for (int i = -17; i <= 17; ++i) {
        if (i == 0) continue;
        const double angle = 5.0 * i;
        const Matrix3x3 pitch = createPitchMatrix(angle / 57.29577950560105);
        // The transpose of a rotation is its inverse, so the line is turned the opposite way to
        // createPitchMatrix.
        const Matrix3x3 turn = pitch.getTranspose();
        irr::core::vector2d<irr::f32> a = project(turn * irr::core::vector3d<double>(-q, 0, 1));
        irr::core::vector2d<irr::f32> b = project(turn * irr::core::vector3d<double>(q, 0, 1));
        auto inside = [&](const irr::core::vector2d<irr::f32>& p) {
            return p.X >= 0 && p.X < W && p.Y >= 0 && p.Y < H;
        };
        // Judged on the projected test line, before it gets its drawn length: a line with both
        // ends off the panel is skipped, along with its label.
        if (!inside(a) && !inside(b)) continue;
        // Even steps, the multiples of ten degrees, are twice as long as the fives and carry a
        // number. The number has no sign, so 10 degrees below the horizon also reads 10.
        if (i % 2 == 0) {
            scaled(a, b, frame.referenceWidth / 2.f);
            if (font != nullptr) {
                const std::wstring text = std::to_wstring(std::abs(static_cast<int>(angle))) + L"\u00b0";
                const irr::core::dimension2d<irr::u32> d = font->getDimension(text.c_str());
                const int lx = static_cast<int>(b.X) + panelRect.UpperLeftCorner.X;
                const int ly = static_cast<int>(b.Y) + panelRect.UpperLeftCorner.Y;
                // The label is placed in screen coordinates, which the panel's viewport would
                // shift, so the viewport covers the whole screen for this one text. It has to be
                // put back before the next line, whose coordinates count from the panel again.
                const irr::core::rect<int> viewport = driver->getViewPort();
                driver->setViewPort(irr::core::rect<int>(0, 0, static_cast<int>(driver->getScreenSize().Width),
                                                         static_cast<int>(driver->getScreenSize().Height)));
                font->draw(text.c_str(),
                           irr::core::rect<int>(lx, ly - static_cast<int>(d.Height) / 2, lx + static_cast<int>(d.Width),
                                                ly + static_cast<int>(d.Height) / 2),
                           white, false, true, &panelRect);
                driver->setViewPort(viewport);
            }
        } else {
            scaled(a, b, frame.referenceWidth / 4.f);
        }
        line(a, b);
    }
    // Localizer and glideslope bars.
    const int m2 = std::min(W, H);
    const float barWidth = std::max(4.f, static_cast<float>(static_cast<int>(0.00948684 * screenScale)));
    const irr::video::SColor barColour(0xE6E6E6E6);
    for (ISensorData::Type type : {ISensorData::LOCALIZER, ISensorData::GLIDESLOPE}) {
        auto* record = currentRecordOf<LocGs_Data>(context->sensorManager, type);
        if (record == nullptr) continue;
        const double k = map3dmath::deviationShare(record->amplitude90Hz, record->amplitude150Hz);
        // A negative share means the amplitudes give no deviation, so there is no bar.
        if (k < 0) continue;
        // A share of 0.5 is the middle and 1 is half the shorter panel side away: with m2 = 600,
        // 0.75 gives 150. The localizer moves an upright bar sideways by this, the glideslope a
        // level bar up or down.
        double deviation = (2 * k - 1) * (m2 / 2.0);
        drawer->setColor(barColour);
        if (type == ISensorData::LOCALIZER) {
            deviation = std::min(deviation, W / 2.0);
            const float bx = static_cast<float>(static_cast<int>(deviation + W / 2.0));
            drawer->drawLine(whiteAATexture, irr::core::vector2d<irr::f32>(bx, H / 2.f - m2 / 4.f),
                             irr::core::vector2d<irr::f32>(bx, H / 2.f + m2 / 4.f), barWidth);
        } else {
            deviation = std::min(deviation, H / 2.0);
            const float by = static_cast<float>(static_cast<int>(deviation + H / 2.0));
            drawer->drawLine(whiteAATexture, irr::core::vector2d<irr::f32>(W / 2.f - m2 / 4.f, by),
                             irr::core::vector2d<irr::f32>(W / 2.f + m2 / 4.f, by), barWidth);
        }
        drawer->setColor(white);
    }
    // Drawn last, so the symbol lies over the lines and bars in the panel's middle, which stays
    // its place whatever the attitude.
    if (cockpitSymbolTexture != nullptr) {
        const float side = std::max(frame.step, frame.referenceWidth);
        drawer->setColor(lineColour);
        drawer->draw(cockpitSymbolTexture, irr::core::vector2d<irr::f32>(W / 2.f, H / 2.f),
                     irr::core::dimension2d<irr::f32>(side, side), 0.f, irr::core::vector2d<irr::f32>(0.5f, 0.5f));
        drawer->setColor(white);
    }
}
