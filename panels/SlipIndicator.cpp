/*
 * Draws a band whose two pointers show lateral acceleration and turn rate, and holds the factory
 * that configures and builds such panels. Each render reads both values afresh, fits the band into
 * the panel and turns the values into pixel offsets. The tube and pointers are placed relative to
 * the panel's corner, while the background, failure flags and text box use screen coordinates, so
 * each group depends on its side of the viewport switch. Settings flow from the ini section into
 * the factory's fields and are copied into every panel it creates.
 */
#include "panels/SlipIndicator.h"

#include <IGUIFont.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <cmath>
#include <cstdlib>

#include "core/Context.h"
#include "gui/Drawer2D.h"
#include "panels/GaugeDrawing.h"
#include "common/IniFile.h"
#include "panels/TurnRateIndicator.h"

namespace {
// Artwork units across the band; the pointer offsets are given in them.
constexpr float bandUnits = 747.f;

// One colour stored as the keys K.R, K.G, K.B and K.A; each component keeps the low 8 bits of
// its decimal number, and a missing component is 0.
irr::video::SColor readColour(IniFile* ini, const std::string& section, const std::string& key) {
    // strtol stops at the first character that is not part of a number, so "12x" gives 12. The
    // mask wraps instead of clamping: 300 becomes 44 and -1 becomes 255.
    unsigned parts[4] = {0, 0, 0, 0};
    const char* suffixes[4] = {".R", ".G", ".B", ".A"};
    for (int i = 0; i < 4; ++i) {
        const std::string& text = ini->get(section, key + suffixes[i]);
        parts[i] = static_cast<unsigned>(std::strtol(text.c_str(), nullptr, 10)) & 0xFFu;
    }
    // SColor takes alpha first, so the fourth part leads.
    return irr::video::SColor(parts[3], parts[0], parts[1], parts[2]);
}
}  // namespace

// driver is initialised from the device member, so device must stay declared before driver. The
// defaulted destructor releases none of the three textures.
SlipIndicator::SlipIndicator(Context* context, bool drawText, irr::video::SColor textColour,
                             irr::video::SColor backgroundColour)
    : context(context),
      drawer(context->getDrawer()),
      sensorManager(context->sensorManager),
      device(context->getIrrlichtDevice()),
      driver(device->getVideoDriver()),
      drawText(drawText),
      textColour(textColour),
      backgroundColour(backgroundColour),
      tube(gauge::loadImage(context, tubeImage)),
      lower(gauge::loadImage(context, lowerImage)),
      upper(gauge::loadImage(context, upperImage)) {}

// Only one inset is ever non-zero. An 800 x 400 panel with ratio 5.26 is too tall: top = 200 -
// 76.04 + 0.5, cut to 124, which leaves a band 152 high. An empty panel or an exact match yields
// zero insets.
SlipIndicator::Fit SlipIndicator::fit(int width, int height, float ratio) {
    Fit result;
    if (width <= 0 || height <= 0) return result;
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    const float actual = w / h;
    if (actual > ratio)
        result.side = static_cast<int>(0.5f * w - 0.5f * ratio * h + 0.5f);
    else if (actual < ratio)
        result.top = static_cast<int>(0.5f * h - 0.5f * w / ratio + 0.5f);
    return result;
}

// The curve is computed on the magnitude and the sign put back, so left and right mirror each
// other. A rate of 3 gives 84; a rate of 10 gives 254 where the straight line would give 280.
int SlipIndicator::rateOffset(double rate) {
    const double magnitude = std::fabs(rate);
    if (magnitude <= 6.0) return static_cast<int>(28.0 * rate);
    // Meets the linear piece at 6 degrees per second (168) with the same slope (28 / 205).
    const int offset = static_cast<int>(373.0 - 465.22547207943126 * std::exp(-0.13658536585365855 * magnitude));
    return rate < 0.0 ? -offset : offset;
}

void SlipIndicator::render(irr::core::rect<int> rect) {
    const int W = rect.getWidth();
    const int H = rect.getHeight();
    if (W <= 0 || H <= 0) return;

    // Both values start at 0, so a failed read still leaves a defined offset of 0; the two flags
    // decide what is drawn.
    double lateral = 0.0;
    const bool hasLateral = TurnRateIndicator::readLateral(sensorManager, lateral);
    double rate = 0.0;
    const bool hasRate = TurnRateIndicator::readTurnRate(sensorManager, rate);
    const int offset = rateOffset(rate);

    const Fit band = fit(W, H, bandRatio);
    // E, t and b are insets within the panel, and L and T its screen position; adding them gives
    // screen coordinates.
    const int E = band.side;
    const int w = W - 2 * E;
    const int t = band.top;
    const int b = H - band.top;
    const int h = b - t;
    // Each pointer takes 45 percent of the band's height, one from the top edge and one from the
    // bottom, so they never meet. The width is rounded down to an even number to match the N / 2
    // used for centring.
    const int N = static_cast<int>(0.45 * h);
    const float pointerWidth = static_cast<float>(2 * (N / 2));
    const float pointerHeight = static_cast<float>(N);
    const int L = rect.UpperLeftCorner.X;
    const int T = rect.UpperLeftCorner.Y;

    driver->draw2DRectangle(backgroundColour, irr::core::rect<int>(L + E, T + t, rect.LowerRightCorner.X - E, T + b));
    // Set after the background, which is placed in screen coordinates; the pictures below are
    // placed from the panel's own corner.
    driver->setViewPort(rect);

    const irr::core::vector2d<irr::f32> topLeft(0.f, 0.f);
    // The picture is a square as wide as the band, with its top set so that a strip 0.479 of the
    // band's height is centred in the panel.
    const float tubeTop = static_cast<float>(H / 2 - static_cast<int>(0.47887325 * h + 0.5) / 2);
    gauge::drawImage(drawer, tube, irr::core::vector2d<irr::f32>(static_cast<float>(E), tubeTop),
                     irr::core::dimension2d<irr::f32>(static_cast<float>(w), static_cast<float>(w)), 0.f, topLeft);

    // A pointer without its value is left out: in the middle it would read as none.
    if (hasLateral) {
        // lateral = +-1 moves the pointer's middle by half the band's width.
        const int upperX = W / 2 + static_cast<int>(w * lateral * 0.5) - N / 2;
        gauge::drawImage(drawer, upper,
                         irr::core::vector2d<irr::f32>(static_cast<float>(upperX), static_cast<float>(t)),
                         irr::core::dimension2d<irr::f32>(pointerWidth, pointerHeight), 0.f, topLeft);
    }

    // Scales artwork units to pixels: offset 84 on a band 800 wide gives 89. The text box uses the
    // same shift to follow the pointer.
    const int P = static_cast<int>(static_cast<float>(offset) * static_cast<float>(w) / bandUnits);
    if (hasRate) {
        if (drawer) drawer->setColor(irr::video::SColor(0xFF000000));
        gauge::drawImage(drawer, lower,
                         irr::core::vector2d<irr::f32>(static_cast<float>(W / 2 + P - N / 2), static_cast<float>(b - N)),
                         irr::core::dimension2d<irr::f32>(pointerWidth, pointerHeight), 0.f, topLeft);
        // The drawer comes from the context, so the black tint is taken off again before anything
        // else draws with it.
        if (drawer) drawer->setColor(irr::video::SColor(0xFFFFFFFF));
    }
    gauge::endSquare(driver);

    // The upper pointer's half of the band and the lower one's.
    const int middle = T + t + h / 2;
    if (!hasLateral)
        gauge::drawFailureFlag(context, irr::core::rect<int>(L + E, T + t, rect.LowerRightCorner.X - E, middle), L"SLIP");
    if (!hasRate)
        gauge::drawFailureFlag(context, irr::core::rect<int>(L + E, middle, rect.LowerRightCorner.X - E, T + b), L"TRN");

    if (!drawText || !hasRate) return;
    irr::gui::IGUIFont* font = gauge::defaultFont(context);
    if (!font) return;
    const std::wstring text = TurnRateIndicator::rateText(rate);
    const irr::core::dimension2d<irr::u32> size = font->getDimension(text.c_str());
    const int tw = static_cast<int>(size.Width);
    const int th = static_cast<int>(size.Height);
    // Screen coordinate of the lower pointer's middle; the box extends two pixels past the text on
    // either side.
    const int c = L + W / 2 + P;
    const irr::core::rect<int> box(c - tw / 2 - 2, static_cast<int>(T + 0.85 * b), c + tw / 2 + 2,
                                   static_cast<int>(T + 0.85 * b + th));
    driver->draw2DRectangle(irr::video::SColor(0xFF000000), box);
    gauge::drawCentredText(font, text, box, textColour);
}

SlipIndicatorFactory::SlipIndicatorFactory(Context* context)
    : IPanelFactory(context), preview(gauge::loadImage(context, previewImage)) {}

// Without an ini the fields keep their previous values, at first no text and fully transparent
// colours.
void SlipIndicatorFactory::loadSetupFromIni(IniFile* ini, std::string section) {
    if (!ini) return;
    textColour = readColour(ini, section, "Color");
    drawText = getFromIniSection(ini->getSection(section), "drawText", false);
    backgroundColour = readColour(ini, section, "pfdColor");
}

// The arrays run in parallel and the 3 must match their length. The fields are not touched here;
// loadSetupFromIni fills them.
bool SlipIndicatorFactory::setup(IniFile* ini, std::string section) {
    std::string keys[] = {"Color", "drawText", "pfdColor"};
    std::string labels[] = {"Select Textcolor", "Draw TurnRate", "Select Backgroundcolor"};
    std::string defaults[] = {"255,255,255,255", "1", "128,128,128,64"};
    CommonIniEditor::ValueType types[] = {CommonIniEditor::COLOR_RGBA, CommonIniEditor::BOOLEAN,
                                          CommonIniEditor::COLOR_RGBA};
    const bool confirmed = gauge::runSettingsForm(context, ini, section, 3, keys, labels, defaults, types);
    gauge::writeSensorKeys(ini, section, 0);
    return confirmed;
}

// The panel gets copies of the settings, so a later load does not alter it. The factory keeps no
// pointer to it.
IPanel* SlipIndicatorFactory::Create() {
    IPanel* panel = new SlipIndicator(context, drawText, textColour, backgroundColour);
    panel->factory = this;
    return panel;
}

// Places the picture in screen coordinates without a viewport. A 300 x 300 rectangle gets a top
// inset of 109 and a picture 82 high.
void SlipIndicatorFactory::renderPreview(irr::core::rect<int> rect) {
    const int W = rect.getWidth();
    const int H = rect.getHeight();
    if (W <= 0 || H <= 0) return;
    const SlipIndicator::Fit inset = SlipIndicator::fit(W, H, previewRatio);
    const float x = static_cast<float>(rect.UpperLeftCorner.X + inset.side);
    const float y = static_cast<float>(rect.UpperLeftCorner.Y + inset.top);
    gauge::drawImage(
        context->getDrawer(), preview, irr::core::vector2d<irr::f32>(x, y),
        irr::core::dimension2d<irr::f32>(static_cast<float>(W - 2 * inset.side), static_cast<float>(H - 2 * inset.top)),
        0.f, irr::core::vector2d<irr::f32>(0.f, 0.f));
}
