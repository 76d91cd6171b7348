#include "Skin.h"

#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <cmath>

using namespace irr;

const video::SColor Skin::bgColor[3] = {video::SColor(0xFF40465B), video::SColor(0xFFD5D6DD),
                                        video::SColor(0xFF434343)};

namespace {
// Per-mode colours pushed into the wrapped skin, indexed by Skin::Mode.
const video::SColor buttonTextColor[3] = {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF};
const video::SColor listBoxBgColor[3] = {0xFF545C78, 0xFFF5F5FF, 0xFF5A5A5A};
const video::SColor editBoxBgColor[3] = {0xFF545C78, 0xFFA8AE94, 0xFF5A5A5A};
const video::SColor editBoxFocusedBgColor[3] = {0xFF757E9F, 0xFFDFE7FF, 0xFF808080};
const video::SColor scrollBarBgColor[3] = {0xFF40465B, 0xFF9A9BA8, 0xFF434343};
const video::SColor highlightColor[3] = {0xFF0092D1, 0xFF0092D1, 0xFFDCB652};

// Square root of the screen area in pixels, the unit of every screen-dependent size.
double screenUnit(video::IVideoDriver* driver) {
    if (!driver) return 0.0;
    const core::dimension2d<u32> screen = driver->getScreenSize();
    return std::sqrt(static_cast<double>(static_cast<s32>(screen.Width * screen.Height)));
}
}  // namespace

Skin::Skin(gui::IGUISkin* base, IrrlichtDevice* device, Drawer2D* drawer, SystemManager* systemManagerIn,
           Skin::Mode initialMode)
    : IExtendableSkin(base, drawer),
      systemManager(systemManagerIn),
      driver(device ? device->getVideoDriver() : nullptr),
      buttonMaterialType(video::EMT_TRANSPARENT_ALPHA_CHANNEL),
      mode(initialMode) {
    if (!IExtendableSkin::device) IExtendableSkin::device = device;
    OnScreenChanged();
    parent->setColor(gui::EGDC_GRAY_TEXT, video::SColor(0xFF808080));
    parent->setSize(gui::EGDS_TEXT_DISTANCE_X, static_cast<s32>(0.005 * screenUnit(driver)));
    setMode(initialMode);
}

Skin::~Skin() {
    if (parent) parent->drop();
}

void Skin::setMode(Skin::Mode newMode) {
    mode = newMode;
    setColor(gui::EGDC_BUTTON_TEXT, buttonTextColor[mode]);
    setColor(gui::EGDC_3D_HIGH_LIGHT, listBoxBgColor[mode]);
    setColor(gui::EGDC_EDITABLE, editBoxBgColor[mode]);
    setColor(gui::EGDC_FOCUSED_EDITABLE, editBoxFocusedBgColor[mode]);
    setColor(gui::EGDC_SCROLLBAR, scrollBarBgColor[mode]);
    setColor(gui::EGDC_HIGH_LIGHT, highlightColor[mode]);
}

video::SColor Skin::getBackgroundColor() const {
    return bgColor[mode];
}

void Skin::OnScreenChanged() {
    if (!driver) return;
    const core::dimension2d<u32> screen = driver->getScreenSize();
    const double u = screenUnit(driver);
    const s32 buttonHeight = static_cast<s32>(0.049410625 * u);
    const s32 buttonWidth = static_cast<s32>(std::round(0.12649 * u));
    const s32 checkBoxWidth = buttonHeight * 6 / 10;
    const s32 width = static_cast<s32>(screen.Width);
    const s32 height = static_cast<s32>(screen.Height);
    parent->setSize(gui::EGDS_CHECK_BOX_WIDTH, checkBoxWidth);
    parent->setSize(gui::EGDS_BUTTON_WIDTH, buttonWidth);
    parent->setSize(gui::EGDS_BUTTON_HEIGHT, buttonHeight);
    parent->setSize(gui::EGDS_MESSAGE_BOX_GAP_SPACE, 10);
    parent->setSize(gui::EGDS_MESSAGE_BOX_MIN_TEXT_WIDTH, width / 8);
    parent->setSize(gui::EGDS_MESSAGE_BOX_MAX_TEXT_WIDTH, width / 2);
    parent->setSize(gui::EGDS_MESSAGE_BOX_MIN_TEXT_HEIGHT, height / 8);
    parent->setSize(gui::EGDS_MESSAGE_BOX_MAX_TEXT_HEIGHT, height / 2);
}

void Skin::setGUITransparency(int alpha) {
    for (s32 i = 0; i < gui::EGDC_COUNT; ++i) {
        const gui::EGUI_DEFAULT_COLOR which = static_cast<gui::EGUI_DEFAULT_COLOR>(i);
        video::SColor colour = parent->getColor(which);
        colour.setAlpha(static_cast<u32>(alpha) & 0xFFu);
        parent->setColor(which, colour);
    }
}
