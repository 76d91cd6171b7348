#include "FlexibleFont.h"

#include <IGUIEnvironment.h>
#include <IrrlichtDevice.h>

#include <algorithm>

#include "FlexibleFontManager.h"

using namespace irr;

FlexibleFont::FlexibleFont(FlexibleFontManager* managerIn)
    : manager(managerIn),
      device(managerIn ? managerIn->getDevice() : nullptr),
      engineFont(nullptr),
      defaultScale(1.f, 1.f),
      defaultMaterialType(video::EMT_TRANSPARENT_ALPHA_CHANNEL),
      defaultFatness(0.5f) {
    gui::IGUIEnvironment* env = device ? device->getGUIEnvironment() : nullptr;
    engineFont = env ? env->getBuiltInFont() : nullptr;
    if (engineFont) engineFont->grab();
}

FlexibleFont::~FlexibleFont() {
    if (engineFont) engineFont->drop();
}

void FlexibleFont::draw(const core::stringw& text, const core::rect<s32>& position, video::SColor color, bool hcenter,
                        bool vcenter, const core::rect<s32>* clip) {
    if (engineFont) engineFont->draw(text, position, color, hcenter, vcenter, clip);
}

core::dimension2d<u32> FlexibleFont::getDimension(const wchar_t* text) const {
    return engineFont && text ? engineFont->getDimension(text) : core::dimension2d<u32>(0, 0);
}

s32 FlexibleFont::getCharacterFromPos(const wchar_t* text, s32 pixelX) const {
    return engineFont && text ? engineFont->getCharacterFromPos(text, pixelX) : -1;
}

s32 FlexibleFont::getKerningWidth(const wchar_t* thisLetter, const wchar_t* previousLetter) const {
    return engineFont ? engineFont->getKerningWidth(thisLetter, previousLetter) : 0;
}

float FlexibleFont::calculateOptimalScale(const wchar_t* text, core::dimension2d<unsigned> box, int /*tabSize*/) {
    const core::dimension2d<u32> size = getDimension(text);
    if (size.Width == 0 || size.Height == 0) return 1.f;
    return std::min(static_cast<float>(box.Width) / static_cast<float>(size.Width),
                    static_cast<float>(box.Height) / static_cast<float>(size.Height));
}
