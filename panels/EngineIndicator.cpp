/*
 * Draws one engine reading as a round dial, a horizontal or vertical bar, or plain text, and
 * provides the factory that reads the gauge's settings and creates it. At each render the gauge
 * looks up the chosen indication of the current aircraft and the current engine record, then
 * passes the value to the drawing for its style, or draws a failure flag when there is no valid
 * record. The styles share the text fitting, which picks line breaks and a scale and keeps its
 * results between frames in members of the panel. The dial's arcs are likewise built once and kept
 * until the panel is destroyed. The factory must load a section's settings before a panel or a
 * preview can show them, since both are built from the style, limits and input it holds.
 */
#include "panels/EngineIndicator.h"

#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <limits>
#include <utility>

#include "aircraft/Aircraft.h"
#include "aircraft/AircraftManager.h"
#include "aircraft/EngineSensorIndication.h"
#include "common/IniFile.h"
#include "common/StringHelpers.h"
#include "common/TextHelpers.h"
#include "common/utf8.h"
#include "core/Context.h"
#include "fusion/Engine_Data.h"
#include "gui/FlexibleFont.h"
#include "panels/GaugeDrawing.h"
#include "panels/PanelManager.h"
#include "sensors/SensorManager.h"

using irr::core::rect;
using irr::core::vector2d;
using irr::video::SColor;

namespace {

// Angle step passed for the grey ring and the coloured ranges alike, in the same degrees as their
// start and end angles.
constexpr float kAngleStep = 3.f;
// The needle picture's tip: its first row with ink, as a share of the picture's height (26 of 512).
constexpr double kNeedleTipShare = 26.0 / 512.0;
// The end of its tail below the hub: its last row with ink (317 of 512).
constexpr double kNeedleTailShare = 318.0 / 512.0;
// The needle where it passes under a text: its picture darkened towards the panel (the drawer
// takes a picture's alpha from the picture alone).
const SColor kFaintNeedle(0xFF707070);

// Turns NaN and infinity into 0, so each limit read from the settings is finite. The difference of
// two huge limits can still overflow, which is why the drawing code tests the span again.
double parseNumber(const std::string& text) {
    const double v = convertStringTo<double>(text);
    return std::isfinite(v) ? v : 0.0;
}

}  // namespace

// The keys are the words offered by calcGUICode and stored under "style", so a new style needs an
// entry in both places and a case in drawFrame.
const std::map<std::string, EngineIndicator::Style> EngineIndicator::string2style = {
    {"round", ROUND}, {"horizontal", HORIZONTAL}, {"vertical", VERTICAL}, {"text", TEXT}};
// This table and the four after it share one index, so their entries must stay in the same order.
// Ranges are drawn by rising index, which puts red over yellow and yellow over green where they
// overlap.
const SColor EngineIndicator::arcColors[rangeCount] = {SColor(0xFF00FF00), SColor(0xFFFFFF00), SColor(0xFFFFFF00),
                                                       SColor(0xFFFF0000), SColor(0xFFFF0000)};
// Stems of the settings' keys, as in "green.start". calcGUICode writes them and loadSetupFromIni
// reads them, so changing one loses values already saved under it.
const char* const EngineIndicator::limitType2String[rangeCount] = {"green", "firstYellow", "secondYellow", "firstRed",
                                                                   "secondRed"};
const char* const EngineIndicator::limitType2Name[rangeCount] = {"Green", "First Yellow", "Second Yellow", "First Red",
                                                                 "Second Red"};
// Shares of the bar's cross size. The first equals the 0.14 of the grey scale, so green just
// covers it while yellow and red stand out on both sides.
const float EngineIndicator::barWidthFactors[rangeCount] = {0.14f, 0.21f, 0.21f, 0.35f, 0.35f};
// Relative thickness on the dial, multiplied by 2.5 and the dial's size in arcsFor: 0.04 gives
// 0.1, the width of the grey ring, and 0.1 gives 0.25.
const float EngineIndicator::arcThickness[rangeCount] = {0.04f, 0.06f, 0.06f, 0.1f, 0.1f};
const SColor EngineIndicator::greyColor(0xFF606060);

EngineIndicator::EngineIndicator(Context* context, IPanelFactory* factory, const Limits& limits, Style style, int input)
    : context(context),
      driver(context->getIrrlichtDevice()->getVideoDriver()),
      drawer(context->getDrawer()),
      needle(gauge::loadImage(context, "media/alt_100.png")),
      pointer(gauge::loadImage(context, "media/aoaPointer.png")),
      line(gauge::loadImage(context, "media/airway.png")),
      limits(limits),
      style(style),
      input(input) {
    this->factory = factory;
    // drawBar divides by this ratio to get the pointer's height, so it is replaced only when there
    // is a picture with a height.
    if (pointer != nullptr && pointer->getOriginalSize().Height > 0)
        pointerRatio = static_cast<float>(pointer->getOriginalSize().Width) / pointer->getOriginalSize().Height;
    const irr::core::dimension2d<irr::u32> screen = driver->getScreenSize();
    // The geometric mean of the screen's sides, from which the text margins are taken: 1920 by
    // 1080 gives 1440. It is measured once, when the panel is built.
    screenScale = std::sqrt(static_cast<double>(screen.Width) * screen.Height);
}

// arcsFor creates the mesh buffers with new and this panel holds that reference, so it is given
// back here. Ranges that are not in use have no buffer.
EngineIndicator::~EngineIndicator() {
    for (auto& entry : arcs) {
        if (entry.second.ring) entry.second.ring->drop();
        for (Drawer2DMeshBuffer* range : entry.second.ranges)
            if (range) range->drop();
    }
}

void EngineIndicator::valueTextInto(std::wstring& out, double value) {
    const double magnitude = std::fabs(value);
    const int decimals = magnitude < 10.0 ? 2 : (magnitude < 100.0 ? 1 : 0);
    // Fixed notation as the classic locale writes it (the program never sets another one), into
    // storage kept from the frame before: a stream would allocate several times a gauge a frame.
    wchar_t buffer[400];
    // The largest double has 309 digits before the point, so the buffer holds any value in this
    // notation. A negative result means failure and leaves the text empty.
    const int n = std::swprintf(buffer, sizeof buffer / sizeof buffer[0], L"%.*f", decimals, value);
    out.assign(buffer, n < 0 ? 0 : static_cast<size_t>(n));
}

std::wstring EngineIndicator::valueText(double value) {
    std::wstring text;
    valueTextInto(text, value);
    return text;
}

// Builds the description of the setup dialog as entries of key, label, default and type. Commas
// part the fields, semicolons end an entry, and the choices within a field are parted by an
// escaped semicolon. The keys must be the ones loadSetupFromIni reads.
std::wstring EngineIndicator::calcGUICode(Aircraft* aircraft) {
    std::wstring code = L"style,Style:,round\\;horizontal\\;vertical\\;text,ONE_OF;";
    // "None" comes first and is there even without an aircraft. The other choices are interface
    // names, which loadSetupFromIni compares with the indications to find the index again.
    code += L"input,Data Source: Aircraft Setup,None";
    if (aircraft != nullptr)
        for (IEngineSensorIndication* indication : aircraft->indications)
            if (indication != nullptr) code += L"\\;" + indication->getInterfaceName();
    code += L",ONE_OF;";
    code += L"limits.minimum,Minimum Value:,0,DOUBLE;limits.maximum,Maximum Value,,DOUBLE;";
    for (int i = 0; i < rangeCount; ++i) {
        const std::wstring stem = convertStringToWString(limitType2String[i]);
        const std::wstring name = convertStringToWString(limitType2Name[i]);
        code += stem + L".used,Enable " + name + L" Arc,0,BOOLEAN;";
        code += stem + L".start," + name + L" Arc Start:,,DOUBLE;";
        code += stem + L".end," + name + L" Arc End:,,DOUBLE;";
    }
    return code;
}

// Places the dial from the rectangle alone. The scale covers 270 degrees and is open at the
// bottom, so it reaches a full radius above the centre but only 0.7071 of one below.
EngineIndicator::Dial EngineIndicator::dialFor(const rect<int>& r) {
    Dial dial;
    const double w = r.getWidth(), h = r.getHeight();
    const double s = std::sqrt(w * h);
    // The largest radius the height allows, as 1.7071 radii have to fit into it. A height of 100
    // gives 58.58.
    const double k = h / 1.7071067811140326;
    // The smaller of the two limits decides. At 200 by 100, half the width is 100 and exceeds
    // 58.58, so the height rules and the centre sits 58.58 below the top. At 100 by 100, half the
    // width is only 50, so the width rules and the centre is in the middle.
    if (w / 2 > k) {
        dial.centre = vector2d<irr::f32>(static_cast<irr::f32>(r.UpperLeftCorner.X + w / 2),
                                         static_cast<irr::f32>(r.UpperLeftCorner.Y + k));
        // The margin of 0.06 s is a little more than half the ring's width of 0.1 s.
        dial.radius = static_cast<irr::f32>(k - 0.06 * s);
    } else {
        dial.centre = vector2d<irr::f32>(static_cast<irr::f32>(r.UpperLeftCorner.X + w / 2),
                                         static_cast<irr::f32>(r.UpperLeftCorner.Y + h / 2));
        dial.radius = static_cast<irr::f32>(w / 2 - 0.06 * s);
    }
    // The cosine of 45 degrees: the two text boxes together make the square inscribed in the dial,
    // split at the centre's height. With the centre at 50, 50 and a radius of 44, the name's box
    // runs from 18 to 50 and the value's from 50 to 81.
    const float c = 0.70710677f;
    const float cx = dial.centre.X, cy = dial.centre.Y, cr = c * dial.radius;
    dial.nameRect = rect<int>(static_cast<int>(cx - cr + 1), static_cast<int>(cy - cr), static_cast<int>(cx + cr - 1),
                              static_cast<int>(cy));
    dial.valueRect = rect<int>(static_cast<int>(cx - cr + 1), static_cast<int>(cy), static_cast<int>(cx + cr - 1),
                               static_cast<int>(cy + cr));
    return dial;
}

// The smallest panel height at which the style's text still reaches the font's least readable
// scale. It is 0 without a font, which sets no lower bound.
int EngineIndicator::leastHeight() const {
    const FlexibleFont* font = context->getFlexibleFont();
    if (font == nullptr) return 0;
    const auto height = [font](const wchar_t* text) {
        // The fitting keeps one font unit of margin.
        return (static_cast<double>(font->getDimensionWithTabs(text, font->getDefaultTabSize(), {1.f, 1.f}).Height) +
                1.0) *
               font->getLeastReadableScale();
    };
    // Two lines stand for the name above the value, as the text and the vertical style show them.
    // The horizontal style replaces this by one line, because it joins both with a colon.
    double least = height(L"0\n0");
    // The label box of the bar across ends 0.07 h above the middle; the dial's name box is the
    // part above its centre, h / 1.7071 below the top.
    if (style == HORIZONTAL) least = height(L"0") / (0.5 - 0.07);
    if (style == ROUND) least *= 1.7071067811140326;
    // Rounded up, as a height one pixel short would push the text below the readable scale: 40
    // pixels for the two lines come to 68.28 on a dial, hence 69.
    return static_cast<int>(std::ceil(least));
}

// The aircraft and its indication are looked up anew at each call, so a change of aircraft takes
// effect at once. If one of them is missing, nothing is drawn at all, not even the flag.
void EngineIndicator::render(rect<int> r) {
    if (context == nullptr || context->aircraftManager == nullptr) return;
    Aircraft* aircraft = context->aircraftManager->getAircraft(context->aircraftManager->getCurrentAircraftIndex());
    // An input of -1 means no data source was matched. The upper bound matters because the index
    // was found in the list of the aircraft that was current when the settings were loaded.
    if (aircraft == nullptr || input < 0 || input >= static_cast<int>(aircraft->indications.size())) return;
    IEngineSensorIndication* indication = aircraft->indications[static_cast<size_t>(input)];
    if (indication == nullptr) return;
    SensorManager* sensors = context->sensorManager;
    Engine_Data* record = gauge::currentRecord<Engine_Data>(sensors, ISensorData::ENGINE);
    // Without a current record there is no reading: the gauge is flagged, never shown at 0.
    const bool valid = record != nullptr && record->version != 0;
    // The record may be null when it is not valid, so the indication is asked for a value only in
    // the valid case. The 0 is a filler that drawFrame does not show.
    drawFrame(valid ? indication->getFilteredValue(record) : 0.0, valid, indication, r);
}

void EngineIndicator::drawFrame(double value, bool valid, IEngineSensorIndication* indication, const rect<int>& r) {
    if (!valid) {
        gauge::drawFailureFlag(context, r, indication->getName());
        return;
    }
    switch (style) {
        case TEXT:
            drawText(value, indication, r);
            break;
        case HORIZONTAL:
            drawBar(value, indication, r, false);
            break;
        case VERTICAL:
            drawBar(value, indication, r, true);
            break;
        // ROUND is handled here, together with any style that has no case of its own.
        default:
            drawRound(value, indication, r);
            break;
    }
}

// Tries up to four ways of breaking the text and returns the largest scale at which one fits the
// box, but no more than the given maximum. The winning text is left in the member arranged, and
// candidate is overwritten, so the text passed in must be neither of these. Without a font the
// text stays as given and the scale is 1.
float EngineIndicator::arrange(const std::wstring& text, irr::core::dimension2d<unsigned> box, float most) {
    FlexibleFont* font = context->getFlexibleFont();
    arranged = text;
    if (font == nullptr) return 1.f;
    float best = std::min(most, font->calculateOptimalScale(arranged.c_str(), box, -1));
    // As given; on one line; each word on a line of its own; on two lines parted at the space
    // nearest the middle.
    for (int k = 1; k < 4; ++k) {
        candidate = text;
        // The second round turns spaces into line breaks and the other two turn line breaks into
        // spaces. The third then starts from a single line and puts one break back.
        std::replace(candidate.begin(), candidate.end(), k == 2 ? L' ' : L'\n', k == 2 ? L'\n' : L' ');
        if (k == 3) {
            size_t part = std::wstring::npos;
            // Distances from the middle are compared doubled, which avoids halves. "EXHAUST GAS
            // TEMP" has 16 characters and spaces at 7 and 11, giving distances of 2 and 6, so it
            // is parted after "EXHAUST".
            for (size_t i = candidate.find(L' '); i != std::wstring::npos; i = candidate.find(L' ', i + 1))
                if (part == std::wstring::npos ||
                    std::abs(2 * static_cast<long>(i) - static_cast<long>(candidate.size())) <
                        std::abs(2 * static_cast<long>(part) - static_cast<long>(candidate.size())))
                    part = i;
            if (part == std::wstring::npos) continue;
            candidate[part] = L'\n';
        }
        const float scale = std::min(most, font->calculateOptimalScale(candidate.c_str(), box, -1));
        // Only a strictly larger scale wins, so on a tie the earlier arrangement stays, first of
        // all the text as given.
        if (scale > best) {
            best = scale;
            arranged.swap(candidate);
        }
    }
    return best;
}

// Tells how high the text is at the least readable scale within the given width. drawBar uses it
// to reserve room below an upright scale. One result is kept, and since the text includes the
// value, it is measured again when the digits shown change.
int EngineIndicator::readableHeight(const std::wstring& text, int width) {
    FlexibleFont* font = context->getFlexibleFont();
    if (font == nullptr) return 0;
    const float readable = font->getLeastReadableScale();
    // Measured again only when the text, the width or the font changed.
    if (heightOfText.font == font && heightOfText.readable == readable && heightOfText.width == width &&
        heightOfText.text == text)
        return heightOfText.height;
    heightOfText.font = font;
    heightOfText.readable = readable;
    heightOfText.width = width;
    heightOfText.text = text;
    int least = -1, narrowest = -1, narrowestHeight = 0;
    for (int k = 0; k < 3; ++k) {
        // Tries the text as given, then on one line, then with a break at each space.
        candidate = text;
        if (k > 0) std::replace(candidate.begin(), candidate.end(), k == 1 ? L'\n' : L' ', k == 1 ? L' ' : L'\n');
        const irr::core::dimension2d<unsigned> size =
            font->getDimensionWithTabs(candidate.c_str(), font->getDefaultTabSize(), {readable, readable});
        // One font unit of margin each way, as the fitting keeps.
        const int w = static_cast<int>(std::ceil(size.Width + readable)),
                  h = static_cast<int>(std::ceil(size.Height + readable));
        // Among the arrangements that fit the width, the lowest counts. If none fits, the height
        // of the narrowest is returned instead, so the caller still gets a usable figure.
        if (w <= width && (least < 0 || h < least)) least = h;
        if (narrowest < 0 || w < narrowest) {
            narrowest = w;
            narrowestHeight = h;
        }
    }
    heightOfText.height = least >= 0 ? least : narrowestHeight;
    return heightOfText.height;
}

// Draws the text as large as its box allows, spilling into the panel around it if it would be
// unreadable, and returns the rectangles its lines cover. The returned reference points into the
// cache entry of the slot and holds until the next call for that slot. Slot 1 has an entry of its
// own and any other number uses entry 0, so drawRound can hold the lines of two texts at once.
const std::vector<rect<int>>& EngineIndicator::drawFitted(const std::wstring& text, const rect<int>& box,
                                                          const rect<int>& panel, int slot) {
    // Recorded before the early return, so a text that cannot be drawn is listed too. The fields
    // filled in at the end belong to this entry, which must still be the last one by then.
    if (gauge::textRecorder != nullptr) gauge::textRecorder->push_back({text, box, SColor(0xFFFFFFFF)});
    FlexibleFont* font = context->getFlexibleFont();
    static const std::vector<rect<int>> none;
    // The empty list is static because a reference to it is returned.
    if (font == nullptr || box.getWidth() <= 0 || box.getHeight() <= 0) return none;
    const float readable = font->getLeastReadableScale();
    Fitting& fitted = fittings[slot == 1 ? 1 : 0];
    // The fitting measures every arrangement, twice where the box is too small: done again only
    // when the text, its boxes or the font changed, not at every frame.
    if (fitted.font != font || fitted.readable != readable || fitted.box != box || fitted.panel != panel ||
        fitted.text != text) {
        // A negative size would become a huge number when converted to unsigned, so it is raised
        // to 0 first.
        const auto sizeOf = [](const rect<int>& r) {
            return irr::core::dimension2d<unsigned>(static_cast<unsigned>(std::max(0, r.getWidth())),
                                                    static_cast<unsigned>(std::max(0, r.getHeight())));
        };
        float scale = arrange(text, sizeOf(box));
        rect<int> area = box;
        if (scale < readable) {
            // Too small in its box: up to the readable size in the panel around it, never cut by it.
            const std::wstring inBox = arranged;
            const float inPanel = arrange(text, sizeOf(panel), readable);
            if (inPanel > scale) {
                scale = inPanel;
                const irr::core::dimension2d<unsigned> size =
                    font->getDimensionWithTabs(arranged.c_str(), font->getDefaultTabSize(), {scale, scale});
                // The box grows to hold the text with two pixels to spare, but not beyond the
                // panel. This also keeps the upper bound of the clamp below from falling under its
                // lower one.
                const int w = std::min(panel.getWidth(), std::max(box.getWidth(), static_cast<int>(size.Width) + 2));
                const int h = std::min(panel.getHeight(), std::max(box.getHeight(), static_cast<int>(size.Height) + 2));
                // Stays centred on the box unless that would leave the panel. With a panel from 0
                // to 100, a box from 10 to 30 and a width of 52, centring gives -6, so the area
                // starts at 0.
                const int left =
                    std::clamp(box.getCenter().X - w / 2, panel.UpperLeftCorner.X, panel.LowerRightCorner.X - w);
                const int top =
                    std::clamp(box.getCenter().Y - h / 2, panel.UpperLeftCorner.Y, panel.LowerRightCorner.Y - h);
                area = rect<int>(left, top, left + w, top + h);
            } else {
                arranged = inBox;
            }
        }
        fitted.font = font;
        fitted.readable = readable;
        fitted.box = box;
        fitted.panel = panel;
        fitted.text = text;
        fitted.scale = scale;
        fitted.area = area;
        fitted.shown = arranged;
        // Each line's ink: the font draws the lines centred in the area, one below the other a
        // baseline apart; the capitals rise their height above the baseline, descenders and
        // brackets reach a third of it below.
        fitted.lines.clear();
        const IFontLoader::Font& definition = font->getFontDefintion();
        const double whole =
            font->getDimensionWithTabs(arranged.c_str(), font->getDefaultTabSize(), {scale, scale}).Height;
        const double capital = font->getCapitalHeight(), base = definition.base;
        const irr::core::vector2d<int> middle = area.getCenter();
        size_t from = 0;
        for (int line = 0;; ++line) {
            // Without a further line break find returns npos, which the minimum turns into the end
            // of the text.
            const size_t end = std::min(arranged.find(L'\n', from), arranged.size());
            candidate.assign(arranged, from, end - from);
            const int w =
                static_cast<int>(font->getDimensionWithTabs(candidate.c_str(), font->getDefaultTabSize(), {scale, scale})
                                     .Width);
            // With a middle of 100, a total height of 80, a base of 40 and a scale of 0.5, the
            // baselines lie at 80 and 100.
            const double baseline = middle.Y - whole / 2 + (line + 1) * base * scale;
            rect<int> ink(middle.X - w / 2 - 1, static_cast<int>(std::floor(baseline - 1.1 * capital * scale)) - 1,
                          middle.X - w / 2 + w + 1, static_cast<int>(std::ceil(baseline + 0.35 * capital * scale)) + 1);
            // The text is drawn clipped to the panel, so no ink counts outside it.
            ink.clipAgainst(panel);
            // An empty line covers nothing, yet it still moves the following lines down by one
            // baseline.
            if (w > 0) fitted.lines.push_back(ink);
            if (end >= arranged.size()) break;
            from = end + 1;
        }
    }
    // The scale is a setting of the font object, which the context hands out to others as well, so
    // the earlier one is put back after drawing.
    const irr::core::vector2d<irr::f32> kept = font->getDefaultScale();
    font->setDefaultScale({fitted.scale, fitted.scale});
    font->draw(fitted.shown.c_str(), fitted.area, SColor(0xFFFFFFFF), true, true, &panel);
    font->setDefaultScale(kept);
    if (gauge::textRecorder != nullptr) {
        gauge::textRecorder->back().shown = fitted.shown;
        gauge::textRecorder->back().shownIn = fitted.area;
    }
    return fitted.lines;
}

// Returns a reference to textBuffer, which holds until the next call and spares an allocation per
// frame. The name must not be textBuffer or valueBuffer, since both are overwritten.
const std::wstring& EngineIndicator::joined(const std::wstring& name, const wchar_t* separator, double value) {
    valueTextInto(valueBuffer, value);
    textBuffer.assign(name);
    textBuffer += separator;
    textBuffer += valueBuffer;
    return textBuffer;
}

void EngineIndicator::drawText(double value, IEngineSensorIndication* indication, const rect<int>& r) {
    // The margin follows the screen, not the panel: 10 pixels at 1920 by 1080. The whole rectangle
    // is passed as the panel, so a text too small inside the margin may use that space.
    const int m = static_cast<int>(screenScale * 0.0075);
    drawFitted(
        joined(indication->getName(), L"\n", value),
        rect<int>(r.UpperLeftCorner.X + m, r.UpperLeftCorner.Y + m, r.LowerRightCorner.X - m, r.LowerRightCorner.Y - m),
        r);
}

// Draws the scale along the line from a, the place of the minimum, to b, the place of the maximum.
// Both directions share this code: only the end points, the pointer's angle and the text's place
// differ.
void EngineIndicator::drawBar(double value, IEngineSensorIndication* indication, const rect<int>& r, bool upright) {
    const int x1 = r.UpperLeftCorner.X, y1 = r.UpperLeftCorner.Y, x2 = r.LowerRightCorner.X, y2 = r.LowerRightCorner.Y;
    const double w = x2 - x1, h = y2 - y1;
    const double size = upright ? w : h;  // what widths and the pointer scale with
    const int m = static_cast<int>(screenScale * 0.005);
    vector2d<double> a, b;
    // Upright, the text under the scale takes a fifth of the panel, or what it needs to be read.
    const int textTop =
        upright ? y2 - std::max((y2 - y1) / 5, readableHeight(joined(indication->getName(), L"\n", value), x2 - x1))
                : y2;
    // The minimum is at the bottom, directly above the text, and the maximum a twentieth of the
    // height below the top.
    if (upright) {
        const double cx = (x1 + x2) / 2;
        a = vector2d<double>(cx, textTop);
        b = vector2d<double>(cx, y1 + (y2 - y1) / 20);
    } else {
        const double cy = (y1 + y2) / 2;
        a = vector2d<double>(x1 + m, cy);
        b = vector2d<double>(x2 - m, cy);
    }
    const double length = (b - a).getLength();
    vector2d<double> u(1.0, 0.0);
    // With no length there is no direction to work out, and the default to the right avoids a
    // division by zero.
    if (length > 0) u = (b - a) / length;
    const double span = limits.maximum - limits.minimum;
    // A scale of no span has no places: only the texts are drawn.
    const bool scaled = span != 0.0 && std::isfinite(span);
    // Pixels per unit. Limits of 0 and 4 on a length of 200 give 50, so a value of 1 lies 50
    // pixels from a. With the maximum below the minimum, both this and the distance change sign,
    // and the maximum still lands on b.
    const double p = scaled ? length / span : 0.0;
    const auto place = [&](double q) {
        const vector2d<double> at = a + u * ((q - limits.minimum) * p);
        return vector2d<irr::f32>(static_cast<irr::f32>(at.X), static_cast<irr::f32>(at.Y));
    };
    if (scaled) {
        drawer->setColor(greyColor);
        drawer->drawLine(line, place(limits.minimum), place(limits.maximum), static_cast<irr::f32>(0.14 * size), 0.5f);
        for (int i = 0; i < rangeCount; ++i) {
            const Range& range = limits.ranges[i];
            // A range without extent would be a line between two equal points.
            if (!range.used || range.start == range.end) continue;
            drawer->setColor(arcColors[i]);
            drawer->drawLine(line, place(range.start), place(range.end),
                             static_cast<irr::f32>(barWidthFactors[i] * size), 0.5f);
        }
        drawer->setColor(SColor(0xFFFFFFFF));
        // std::clamp needs its lower bound not to exceed the upper one, so a scale that runs
        // backwards leaves the value as it is. NaN passes through the clamp unchanged and is
        // caught by the next test.
        const double clamped =
            limits.maximum > limits.minimum ? std::clamp(value, limits.minimum, limits.maximum) : value;
        // Not a number, or infinity on a scale that does not clamp: no place for the pointer.
        if (std::isfinite(clamped)) {
            // Across the scale: downwards on a horizontal bar and to the right on an upright one.
            // A shift of 0.07 of the size is half the grey line's width, which puts the pointer at
            // its edge.
            const vector2d<double> normal(-u.Y, u.X);
            const vector2d<irr::f32> at = place(clamped);
            const vector2d<irr::f32> reference(static_cast<irr::f32>(at.X + normal.X * 0.07 * size),
                                               static_cast<irr::f32>(at.Y + normal.Y * 0.07 * size));
            // Gives -90 degrees for a horizontal bar.
            const double angle = std::atan2(-u.Y, u.X) * 180.0 / M_PI - 90.0;
            // The height follows from the width and the picture's own ratio, so the pointer is not
            // distorted.
            gauge::drawImage(drawer, pointer, reference,
                             irr::core::dimension2d<irr::f32>(static_cast<irr::f32>(0.5 * size),
                                                              static_cast<irr::f32>(0.5 * size / pointerRatio)),
                             static_cast<irr::f32>(upright ? 0.0 : angle), vector2d<irr::f32>(0.2f, 0.5f));
        }
    }
    if (upright)
        drawFitted(joined(indication->getName(), L"\n", value), rect<int>(x1, textTop, x2, y2), r);
    else
        drawFitted(joined(indication->getName(), L": ", value),
                   rect<int>(x1, y1, x2, static_cast<int>((y1 + y2) / 2 - 0.07 * h)), r);
}

// Returns the arcs of an indication and builds them at first use. The span must be finite and not
// zero, which drawRound checks before calling, because the angles are divided by it. The entry
// keeps the dial it was built with, and drawRound places texts and needle by that dial, so they
// match the arcs.
EngineIndicator::Arcs& EngineIndicator::arcsFor(IEngineSensorIndication* indication, const rect<int>& r) {
    auto found = arcs.find(indication);
    if (found != arcs.end()) return found->second;
    Arcs& made = arcs[indication];
    made.dial = dialFor(r);
    const double s = std::sqrt(static_cast<double>(r.getWidth()) * r.getHeight());
    const double span = limits.maximum - limits.minimum;
    // Degrees per unit: limits of 0 and 4 give 67.5, so a range from 1 to 3 runs from 22.5 to
    // 157.5 degrees.
    const double d = 270.0 / span;
    const float radius = made.dial.radius;
    made.ring = new Drawer2DMeshBuffer();
    // Built around the origin and moved to the dial's centre when drawn.
    drawer->fillArcMeshBuffer(made.ring, line, vector2d<irr::f32>(0.f, 0.f), radius, -45.f, 225.f, kAngleStep,
                              greyColor, static_cast<irr::f32>(0.1 * s), 0.5f, 0.01f, true, 0.4f);
    // The mesh does not change once filled, so it can stay in video memory, and setDirty announces
    // the new contents for upload.
    made.ring->setHardwareMappingHint(irr::scene::EHM_STATIC);
    made.ring->setDirty();
    for (int i = 0; i < rangeCount; ++i) {
        const Range& range = limits.ranges[i];
        // The range is left without a buffer, which drawRound and the destructor test for.
        if (!range.used) continue;
        const float t = arcThickness[i];
        made.ranges[i] = new Drawer2DMeshBuffer();
        // A thicker arc moves inwards by half of its extra width: the width grows by 2.5 and the
        // radius shrinks by 1.25 times the same difference. The last argument gives 0.4 for a
        // thickness of 0.04, the ring's own figure, and falls as the arc gets thicker.
        drawer->fillArcMeshBuffer(made.ranges[i], line, vector2d<irr::f32>(0.f, 0.f),
                                  static_cast<irr::f32>(radius - (t - 0.04) * 1.25 * s),
                                  static_cast<irr::f32>((range.start - limits.minimum) * d - 45.0),
                                  static_cast<irr::f32>((range.end - limits.minimum) * d - 45.0), kAngleStep,
                                  arcColors[i], static_cast<irr::f32>(2.5 * t * s), 0.5f, 0.01f, true, 0.016f / t);
        made.ranges[i]->setHardwareMappingHint(irr::scene::EHM_STATIC);
        made.ranges[i]->setDirty();
    }
    return made;
}

// Draws from back to front: the arcs, a faint needle, the texts, then the bright parts of the
// needle. The texts must come before the bright needle, because fitting them yields the lines it
// has to leave free.
void EngineIndicator::drawRound(double value, IEngineSensorIndication* indication, const rect<int>& r) {
    const double span = limits.maximum - limits.minimum;
    const bool scaled = span != 0.0 && std::isfinite(span);
    // Serves when there is no usable scale. The texts then still have their boxes, while the arcs
    // and the needle are left out.
    Dial dial = dialFor(r);
    if (scaled) {
        Arcs& geometry = arcsFor(indication, r);
        dial = geometry.dial;
        const vector2d<irr::f32> one(1.f, 1.f), origin(0.f, 0.f);
        drawer->draw2DMeshBuffer(geometry.ring, dial.centre, one, 0.f, origin);
        for (Drawer2DMeshBuffer* range : geometry.ranges)
            if (range != nullptr && range->getVertexCount() > 0)
                drawer->draw2DMeshBuffer(range, dial.centre, one, 0.f, origin);
    }
    // The needle's angle, when the value has a place on the scale.
    double angle = std::numeric_limits<double>::quiet_NaN();
    if (scaled && !std::isnan(value)) {
        const double clamped =
            limits.maximum > limits.minimum ? std::clamp(value, limits.minimum, limits.maximum) : value;
        // The angle falls as the value rises, turning the needle clockwise. With limits of 0 and
        // 4, a value of 0 gives -225, lower left, 2 gives -360, straight up, and 4 gives -495,
        // lower right.
        angle = -225.0 - (clamped - limits.minimum) * (270.0 / span);
        // An infinite value gets this far when the scale runs backwards and nothing clamps it. The
        // needle then rests at the scale's start.
        if (!std::isfinite(angle)) angle = -225.0;
        // Faint under the texts, so that where they fill the dial (a small window) the needle's
        // direction still shows through; bright only where it crosses no text (below).
        if (needle != nullptr && drawer != nullptr) {
            // The drawer's colour outlasts this call, so the one found is put back.
            const SColor kept = drawer->getColor(0);
            drawer->setColor(kFaintNeedle);
            gauge::drawImage(drawer, needle, dial.centre,
                             irr::core::dimension2d<irr::f32>(2.5f * dial.radius, 2.5f * dial.radius),
                             static_cast<irr::f32>(angle), vector2d<irr::f32>(0.5f, 0.5f));
            drawer->setColor(kept);
        }
    }
    FlexibleFont* font = context->getFlexibleFont();
    if (font != nullptr) {
        // Applies to both texts of the dial, and the values set after them hold for whatever the
        // font draws next.
        font->setDefaultBorderSize(0.04f);
        font->setDefaultFatness(0.4f);
    }
    valueTextInto(valueBuffer, value);
    // Each text stands out of its box, where it must, only into its own part of the panel: the
    // name above the value's box, the value from there down, so that neither covers the other.
    const int parting = std::clamp(dial.valueRect.UpperLeftCorner.Y, r.UpperLeftCorner.Y, r.LowerRightCorner.Y);
    // This reference stays good while the name is fitted, because the name goes into slot 1. The
    // value's text is read straight from valueBuffer, which must not be refilled before this call
    // returns.
    const std::vector<rect<int>>& valueLines =
        drawFitted(valueBuffer, dial.valueRect,
                   rect<int>(r.UpperLeftCorner.X, parting, r.LowerRightCorner.X, r.LowerRightCorner.Y));
    const std::vector<rect<int>>& nameLines =
        drawFitted(indication->getName(), dial.nameRect,
                   rect<int>(r.UpperLeftCorner.X, r.UpperLeftCorner.Y, r.LowerRightCorner.X, parting), 1);
    if (font != nullptr) {
        font->setDefaultBorderSize(0.f);
        font->setDefaultFatness(0.5f);
    }
    if (!std::isnan(angle)) drawNeedle(dial, angle, nameLines, valueLines);
}

// Draws the needle at full brightness, leaving out the stretches that cross a line of text, where
// the faint one drawn earlier shows. It finds the covered stretches, sorts them and draws the gaps
// between them.
void EngineIndicator::drawNeedle(const Dial& dial, double angle, const std::vector<rect<int>>& name,
                                 const std::vector<rect<int>>& value) {
    if (needle == nullptr || drawer == nullptr) return;
    // The needle picture stands upright about its middle (the hub), drawn 2.5 radii square: its
    // tip and the end of its tail are its first and last rows with ink.
    const double side = 2.5 * dial.radius;
    // For a radius of 100 the picture is 250 wide, the tip lies 112.3 from the hub and the tail
    // ends 30.3 behind it.
    const double tip = (0.5 - kNeedleTipShare) * side, tail = (kNeedleTailShare - 0.5) * side;
    const double radians = angle * M_PI / 180.0;
    // Turned counter-clockwise on the screen (y down), upright points to (-sin, -cos).
    const double along[2] = {-std::sin(radians), -std::cos(radians)};
    const double from[2] = {dial.centre.X, dial.centre.Y};
    // The stretches of the needle's line (distances from the hub, the tail negative) that cross
    // a text's line, the line widened by half the needle's width (its stem with its dark edge is
    // 20 of the picture's 512 columns).
    const double halfWidth = 10.0 / 512.0 * side + 1.0;
    needleCovered.clear();
    for (const std::vector<rect<int>>* lines : {&name, &value})
        for (const rect<int>& t : *lines) {
            const double low[2] = {t.UpperLeftCorner.X - halfWidth, t.UpperLeftCorner.Y - halfWidth};
            const double high[2] = {t.LowerRightCorner.X + halfWidth, t.LowerRightCorner.Y + halfWidth};
            // Starts with the whole needle plus a pixel at each end, and each axis narrows this to
            // the part between the rectangle's two sides. What is left after both axes lies inside
            // the rectangle. For an upright needle of radius 100 with its hub at y 100, a line of
            // text from y 40 to 60 across it covers the distances 34.1 to 65.9.
            double enter = -tail - 1.0, leave = tip + 1.0;
            for (int axis = 0; axis < 2 && enter <= leave; ++axis) {
                // The needle runs along these sides and would divide by almost zero. It is either
                // between them all the way, or it misses the rectangle, which is marked by an end
                // before the start.
                if (std::fabs(along[axis]) < 1e-9) {
                    if (from[axis] < low[axis] || from[axis] > high[axis]) leave = enter - 1.0;
                    continue;
                }
                double a = (low[axis] - from[axis]) / along[axis], b = (high[axis] - from[axis]) / along[axis];
                // A needle pointing towards smaller coordinates meets the far side first.
                if (a > b) std::swap(a, b);
                enter = std::max(enter, a);
                leave = std::min(leave, b);
            }
            if (enter <= leave) needleCovered.emplace_back(enter, leave);
        }
    // The pass below moves from tail to tip and relies on stretches ordered by their start.
    std::sort(needleCovered.begin(), needleCovered.end());
    // The picture's rows between two distances from the hub, drawn turned about the hub.
    const auto drawPart = [&](double near, double far) {
        // Pieces under a pixel are dropped, which also keeps the division by the piece's height
        // away from zero.
        if (far - near < 1.0) return;
        // Rows count downwards from the tip, so the greater distance gives the upper row. For 65.9
        // to 112.3 on a side of 250, these are 0.236 and 0.051 of the picture.
        const irr::f32 top = static_cast<irr::f32>(0.5 - far / side), bottom = static_cast<irr::f32>(0.5 - near / side);
        const vector2d<irr::f32> tc[4] = {{0.f, top}, {1.f, top}, {0.f, bottom}, {1.f, bottom}};
        // The pivot is given as a share of the piece and may lie outside it: for the piece above,
        // 0.449 / 0.186 is about 2.42, well below its lower edge. This keeps the parts in line,
        // all turning about the hub.
        drawer->draw(needle, dial.centre,
                     irr::core::dimension2d<irr::f32>(static_cast<irr::f32>(side),
                                                      static_cast<irr::f32>(side) * (bottom - top)),
                     static_cast<irr::f32>(angle), vector2d<irr::f32>(0.5f, (0.5f - top) / (bottom - top)), tc);
    };
    double shownFrom = -tail;
    for (const std::pair<double, double>& covered : needleCovered) {
        if (covered.first > shownFrom) drawPart(shownFrom, std::min(covered.first, tip));
        // Takes the larger end because stretches may overlap or lie within one another, and going
        // back would draw over a text.
        shownFrom = std::max(shownFrom, covered.second);
        if (shownFrom >= tip) break;
    }
    if (shownFrom < tip) drawPart(shownFrom, tip);
}

Aircraft* EngineIndicatorFactory::currentAircraft() const {
    if (context == nullptr || context->aircraftManager == nullptr) return nullptr;
    return context->aircraftManager->getAircraft(context->aircraftManager->getCurrentAircraftIndex());
}

// Replaces the factory's style, input and limits with those of one section. The input is stored by
// name and turned into an index here, so the current aircraft must already be there. Without one,
// or without a matching name, the input is -1 and the panel draws nothing.
void EngineIndicatorFactory::loadSetupFromIni(IniFile* ini, std::string section) {
    // A missing or unknown style falls back to the round dial.
    const auto found = EngineIndicator::string2style.find(ini->get(section, "style", "round"));
    style = found != EngineIndicator::string2style.end() ? found->second : EngineIndicator::ROUND;
    input = -1;
    const std::wstring inputName = convertUtf8ToWString(ini->get(section, "input", "None"));
    if (Aircraft* aircraft = currentAircraft()) {
        for (size_t i = 0; i < aircraft->indications.size(); ++i) {
            if (aircraft->indications[i] != nullptr && aircraft->indications[i]->getInterfaceName() == inputName) {
                input = static_cast<int>(i);
                // If several indications share a name, the first one is taken.
                break;
            }
        }
    }
    // Starts from fresh limits, so nothing of a section loaded earlier remains.
    limits = EngineIndicator::Limits();
    limits.minimum = parseNumber(ini->get(section, "limits.minimum", "0"));
    limits.maximum = parseNumber(ini->get(section, "limits.maximum", "4"));
    for (int i = 0; i < EngineIndicator::rangeCount; ++i) {
        const std::string stem = EngineIndicator::limitType2String[i];
        EngineIndicator::Range& range = limits.ranges[i];
        // Any whole number other than 0 turns the range on.
        range.used = convertStringTo<int>(ini->get(section, stem + ".used", "0")) != 0;
        range.start = parseNumber(ini->get(section, stem + ".start", "0"));
        range.end = parseNumber(ini->get(section, stem + ".end", "0"));
    }
}

// Runs the dialog for one section and passes on its result, or returns false when there is no
// panel manager to run it. The choices offered are those of the aircraft current at this moment.
bool EngineIndicatorFactory::setup(IniFile* ini, std::string section) {
    if (context == nullptr || context->panelManager == nullptr) return false;
    return context->panelManager->runIniSetup(ini, section, EngineIndicator::calcGUICode(currentAircraft()));
}

// The panel gets the settings held at this moment, so loadSetupFromIni has to run first for the
// section in question.
IPanel* EngineIndicatorFactory::Create() {
    return new EngineIndicator(context, this, limits, style, input);
}

// Builds a panel for this one call, so the preview goes through the same code as the real gauge.
// Its arcs and fitted texts are made anew each time and released at the end.
void EngineIndicatorFactory::renderPreview(rect<int> r) {
    EngineIndicator preview(context, this, limits, style, input);
    preview.render(r);
}
