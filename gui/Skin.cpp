/*
 * Builds a skin on top of a wrapped engine skin and keeps its colours, sizes and extensions in
 * step with a colour mode and the screen size. The constructor registers the extensions that do
 * not depend on the mode, saves the engine's colours, loads textures and styles, and ends in
 * setMode, which fills in the rest. The current mode is the shared index into the colour tables
 * here, so it is checked before it is stored. Sizes derive from the square root of the screen area
 * and are pushed into the wrapped skin. Transparency and brightness write straight to the wrapped
 * skin.
 */
#include "gui/Skin.h"

#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <cmath>

#include "gui/AggregateSkinExtension.h"
#include "gui/BeautifulGUIText.h"
#include "gui/IAggregatableSkinExtension.h"
#include "gui/IItemSelectIconSource.h"
#include "gui/RectangularAggregation.h"
#include "gui/ScrollBarImageSkinExtension.h"
#include "gui/ScrollBarSkinExtension.h"

using namespace irr;

const video::SColor Skin::bgColor[3] = {video::SColor(0xFF40465B), video::SColor(0xFFD5D6DD),
                                        video::SColor(0xFF434343)};

namespace {
// Per-mode colours, indexed by Skin::Mode.
const video::SColor buttonTextColor[3] = {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF};
const video::SColor listBoxBgColor[3] = {0xFF545C78, 0xFFF5F5FF, 0xFF5A5A5A};
const video::SColor editBoxBgColor[3] = {0xFF545C78, 0xFFA8AE94, 0xFF5A5A5A};
const video::SColor editBoxFocusedBgColor[3] = {0xFF757E9F, 0xFFDFE7FF, 0xFF808080};
const video::SColor scrollBarBgColor[3] = {0xFF40465B, 0xFF9A9BA8, 0xFF434343};
const video::SColor highlightColor[3] = {0xFF0092D1, 0xFF0092D1, 0xFFDCB652};
const video::SColor scrollHandleColor[3] = {0xFF7AB4FF, 0xFF7AB4FF, 0xFFDCB652};
const video::SColor scrollBackgroundColor[3] = {0xFF606060, 0xFFFFFFFF, 0xFF434343};
const video::SColor lightBgListItemColor[3] = {0xFF2B4055, 0xFF9DB5CD, 0xFF434343};
// The mode extensions receive the address of an entry in this table and the one above, so both
// need static storage and must not become locals.
const video::SColor darkBgListItemColor[3] = {0xFF1D2C39, 0xFF789BBA, 0xFF434343};

// The pane of the layout containers' extensions in Dark and Light; Modern Dark draws none.
const char* const sunkenPaneBgAlphaImagePath[3] = {
    "media/sunkenPaneBgAlphaLight.png", "media/sunkenPaneBgAlphaLight.png", "media/sunkenPaneBgAlphaLight.png"};

const std::wstring modeName[3] = {L"Dark", L"Light", L"Modern Dark"};
// The keys have to match modeName letter for letter, because callers may hand a displayed name
// back to setMode; change both tables together.
const std::unordered_map<std::string, Skin::Mode> modeNameMap = {
    {"Dark", Skin::DARK}, {"Light", Skin::LIGHT}, {"Modern Dark", Skin::MODERN_DARK}};

// Square root of the screen area in pixels: the unit of every size that follows the screen.
double skinScreenUnit(const core::dimension2d<u32>& screen) {
    return std::sqrt(static_cast<double>(static_cast<s32>(screen.Width * screen.Height)));
}

// Guards the three-entry tables: a Mode can hold any integer after a cast, and an index outside
// 0..2 would read past their ends.
bool isValidMode(Skin::Mode mode) {
    return mode >= Skin::DARK && mode <= Skin::MODERN_DARK;
}
}  // namespace

// On 1920 x 1080, u is 1440: the button height is 71.15 cut to 71, the width 182.15 rounded to
// 182, the check box 71 * 6 / 10 = 42, the tick 42 * 64 / 50 = 53 and the text distance 7. The
// check box and the tick are integer steps from the already truncated height, so a change to the
// height factor moves them too.
SkinSizes computeSkinSizes(u32 width, u32 height) {
    const double u = skinScreenUnit(core::dimension2d<u32>(width, height));
    SkinSizes sizes;
    sizes.buttonHeight = static_cast<int>(0.049410625 * u);
    sizes.buttonWidth = static_cast<int>(std::round(0.12649 * u));
    sizes.checkBoxWidth = sizes.buttonHeight * 6 / 10;
    sizes.tickSize = sizes.checkBoxWidth * 64 / 50;
    // On 1600 x 900 the check box is 35 and the tick comes out as 44, which becomes 45 here.
    if (sizes.tickSize % 2 == 0) sizes.tickSize += 1;
    sizes.textDistance = static_cast<int>(0.005 * u);
    return sizes;
}

Skin::Skin(gui::IGUISkin* parentSkin, IrrlichtDevice* deviceIn, Drawer2D* drawerIn, AbsolutePathFunction absolutePathIn,
           Skin::Mode initialMode)
    : IExtendableSkin(parentSkin, drawerIn),
      absolutePath(std::move(absolutePathIn)),
      driver(deviceIn ? deviceIn->getVideoDriver() : nullptr),
      mode(isValidMode(initialMode) ? initialMode : MODERN_DARK) {
    // A device already set by the base class wins over the argument.
    if (!device) device = deviceIn;
    const double u = screenUnit();

    // The second arguments used in this constructor (0, 1, 8, 9, 11) and in registerModeExtensions
    // (2 to 7, 10) do not overlap; keep a new one distinct from both sets.
    registerExtension(
        new ScrollBarSkinExtension(this, {video::SColor(0xFFFFFFFF), video::SColor(0xFFC4C6C9)}, 0.1f, 0.3f), 1);
    registerExtension(new ScrollBarImageSkinExtension(this, {video::SColor(0xFFFFFFFF), video::SColor(0xFFFFFFFF)},
                                                      0.09f, 0.3f, drawer, 0.33f, static_cast<float>(0.01 * u), 0.f,
                                                      loadTexture("media/button_normal_bright.png"),
                                                      loadTexture("media/button_normal_pressed_bright.png")),
                      11);
    registerExtension(new RectangularAggregation(this, false, true, nullptr, nullptr, false), 8);
    registerExtension(
        new AggregateSkinExtension(this, false, true, loadTexture("media/sunkenPaneBg.png"), nullptr, false), 9);
    registerExtension(new IAggregatableSkinExtension(this, true, false), 0);

    // Saved before the grey text colour is replaced further down, so setGUIBrightness scales the
    // engine's own grey. These values are not touched again.
    baseColors.resize(gui::EGDC_COUNT);
    for (s32 i = 0; i < gui::EGDC_COUNT; ++i) baseColors[i] = parent->getColor(static_cast<gui::EGUI_DEFAULT_COLOR>(i));

    OnScreenChanged();

    tickTexture = loadTexture("media/tick.png");
    modernTickTexture = loadTexture("media/modernTick.png");
    buttonImage = loadTexture("media/button.png");
    buttonPressedImage = loadTexture("media/button_pressed.png");

    createButtonTextures();

    itemSelectIconSource = new IItemSelectIconSource(
        loadTexture("media/ascending.png"), loadTexture("media/descending.png"), loadTexture("media/mkdir.png"),
        loadTexture("media/file.png"), loadTexture("media/folder.png"));

    createButtonStyles();

    const video::SColor perMode[3] = {0xFF283C4E, 0xFFFFFFFF, 0xFF434343};
    // Three consecutive entries belong to each mode: Light, for instance, owns 3 to 5.
    // getWindowColor relies on this layout.
    for (int m = 0; m < 3; ++m)
        for (int i = 0; i < 3; ++i) windowColors[m * 3 + i] = perMode[m];

    parent->setColor(gui::EGDC_GRAY_TEXT, video::SColor(0xFF808080));
    parent->setSize(gui::EGDS_TEXT_DISTANCE_X, static_cast<s32>(0.005 * u));

    // Runs last and repeats the mode check harmlessly; it sets the mode's colours and registers
    // the extensions that were left out above.
    setMode(mode);
}

// Gives up the reference to the wrapped skin that the constructor took over. The icon source is a
// raw owning pointer, so it has to be deleted by hand.
Skin::~Skin() {
    buttonTextures.clear();
    if (parent) parent->drop();
    delete itemSelectIconSource;
}

// Gives null without a driver, so users of the stored textures have to test them before drawing.
video::ITexture* Skin::loadTexture(const std::string& relativePath) const {
    if (!driver) return nullptr;
    const std::string path = absolutePath ? absolutePath(relativePath) : relativePath;
    return driver->getTexture(path.c_str());
}

// Without a driver the unit is 0, and so are the lengths multiplied by it.
double Skin::screenUnit() const {
    return driver ? skinScreenUnit(driver->getScreenSize()) : 0.0;
}

// The mode is stored first because the table reads below and registerModeExtensions both use it.
// The button text colour goes through the override of setColor, which also recolours the texts. A
// "bg" colour set by name is overwritten at each call.
void Skin::setMode(Skin::Mode newMode) {
    mode = isValidMode(newMode) ? newMode : MODERN_DARK;
    setColor(gui::EGDC_BUTTON_TEXT, buttonTextColor[mode]);
    setColor(gui::EGDC_3D_HIGH_LIGHT, listBoxBgColor[mode]);
    setColor(gui::EGDC_EDITABLE, editBoxBgColor[mode]);
    setColor(gui::EGDC_FOCUSED_EDITABLE, editBoxFocusedBgColor[mode]);
    setColor(gui::EGDC_SCROLLBAR, scrollBarBgColor[mode]);
    setColor(gui::EGDC_HIGH_LIGHT, highlightColor[mode]);
    namedColors["bg"] = bgColor[mode];
    registerModeExtensions();
}

void Skin::setMode(const std::string& name) {
    const auto found = modeNameMap.find(name);
    setMode(found == modeNameMap.end() ? MODERN_DARK : found->second);
}

// Creates new extension objects at every mode change, since pane, item colours and scroll bar
// colours are fixed when they are constructed.
void Skin::registerModeExtensions() {
    video::ITexture* pane = mode == MODERN_DARK ? nullptr : loadTexture(sunkenPaneBgAlphaImagePath[mode]);
    registerExtension(new AggregateSkinExtension(this, true, true, pane, nullptr, false), 2);
    registerExtension(new AggregateSkinExtension(this, true, false, pane, nullptr, false), 5);
    registerExtension(new AggregateSkinExtension(this, false, true, pane, nullptr, false), 3);
    registerExtension(new AggregateSkinExtension(this, false, false, pane, nullptr, false), 4);
    registerExtension(new AggregateSkinExtension(this, true, false, pane, &lightBgListItemColor[mode], false), 6);
    registerExtension(new AggregateSkinExtension(this, true, false, pane, &darkBgListItemColor[mode], false), 7);

    // Taken afresh, so the scroll bar follows the screen size at the time of the mode change: 14.4
    // for a unit of 1440.
    const double u = screenUnit();
    registerExtension(new ScrollBarImageSkinExtension(this, {scrollHandleColor[mode], scrollBackgroundColor[mode]},
                                                      0.09f, 0.3f, drawer, 0.33f, static_cast<float>(0.01 * u), 0.f,
                                                      loadTexture("media/button_normal_bright.png"),
                                                      loadTexture("media/button_normal_pressed_bright.png")),
                      10);
}

const std::wstring& Skin::getModeName(Skin::Mode which) {
    // Static, because the function returns a reference that must outlive the call.
    static const std::wstring none;
    return isValidMode(which) ? modeName[which] : none;
}

video::SColor Skin::getBackgroundColor() const {
    return bgColor[mode];
}

// Points into the skin's own array: valid as long as the skin lives, but a pointer kept over a
// mode change still shows the old mode's colours.
const video::SColor* Skin::getWindowColor() const {
    return &windowColors[mode * 3];
}

void Skin::setColor(gui::EGUI_DEFAULT_COLOR which, video::SColor colour) {
    IExtendableSkin::setColor(which, colour);
    if (which == gui::EGDC_BUTTON_TEXT) setAllBeautifulTextStandardColor(colour);
}

video::SColor Skin::getColor(const std::string& name) const {
    const auto found = namedColors.find(name);
    return found != namedColors.end() ? found->second : parent->getColor(gui::EGDC_3D_HIGH_LIGHT);
}

void Skin::setColor(const std::string& name, video::SColor colour) {
    namedColors[name] = colour;
}

// Only the low byte of alpha counts. Named colours are not affected.
void Skin::setGUITransparency(int alpha) {
    for (s32 i = 0; i < gui::EGDC_COUNT; ++i) {
        const gui::EGUI_DEFAULT_COLOR which = static_cast<gui::EGUI_DEFAULT_COLOR>(i);
        video::SColor colour = parent->getColor(which);
        colour.setAlpha(static_cast<u32>(alpha) & 0xFFu);
        parent->setColor(which, colour);
    }
}

// Starts from the saved colours, not the current ones, so repeated calls do not add up, and a
// factor of 1 brings the saved red, green and blue back. Alpha is read from the current colour,
// which keeps an earlier setGUITransparency in force.
void Skin::setGUIBrightness(float factor) {
    // Truncation to an integer, then the low byte: bright factors wrap instead of saturating.
    auto scaled = [factor](u32 channel) {
        // With a factor of 1.5 a channel of 200 becomes 300 and ends as 44. The step through s64
        // keeps values beyond the range of u32 from being converted directly from float, which
        // would be undefined.
        return static_cast<u32>(static_cast<s64>(static_cast<float>(channel) * factor)) & 0xFFu;
    };
    for (s32 i = 0; i < gui::EGDC_COUNT; ++i) {
        const gui::EGUI_DEFAULT_COLOR which = static_cast<gui::EGUI_DEFAULT_COLOR>(i);
        const video::SColor& base = baseColors[i];
        parent->setColor(which, video::SColor(parent->getColor(which).getAlpha(), scaled(base.getRed()),
                                              scaled(base.getGreen()), scaled(base.getBlue())));
    }
}

// Without a driver the stored sizes stay as they were, zero after construction.
void Skin::OnScreenChanged() {
    if (!driver) return;
    const core::dimension2d<u32> screen = driver->getScreenSize();
    const SkinSizes now = computeSkinSizes(screen.Width, screen.Height);
    sizes.buttonWidth = now.buttonWidth;
    sizes.buttonHeight = now.buttonHeight;
    sizes.checkBoxWidth = now.checkBoxWidth;
    sizes.tickSize = now.tickSize;
    const s32 width = static_cast<s32>(screen.Width);
    const s32 height = static_cast<s32>(screen.Height);
    parent->setSize(gui::EGDS_CHECK_BOX_WIDTH, sizes.checkBoxWidth);
    parent->setSize(gui::EGDS_BUTTON_WIDTH, sizes.buttonWidth);
    parent->setSize(gui::EGDS_BUTTON_HEIGHT, sizes.buttonHeight);
    parent->setSize(gui::EGDS_MESSAGE_BOX_GAP_SPACE, 10);
    // Message box text gets between an eighth and a half of the screen: on 1920 x 1080, 240 to 960
    // pixels wide and 135 to 540 high.
    parent->setSize(gui::EGDS_MESSAGE_BOX_MIN_TEXT_WIDTH, width / 8);
    parent->setSize(gui::EGDS_MESSAGE_BOX_MAX_TEXT_WIDTH, width / 2);
    parent->setSize(gui::EGDS_MESSAGE_BOX_MIN_TEXT_HEIGHT, height / 8);
    parent->setSize(gui::EGDS_MESSAGE_BOX_MAX_TEXT_HEIGHT, height / 2);
}
