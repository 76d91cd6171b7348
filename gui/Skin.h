#pragma once
// The application's GUI skin: colour modes and screen-dependent sizes on top of a wrapped engine
// skin. Placeholder until the skin's own drawing (button textures, styles, extensions) lands:
// today it only pushes the mode colours and sizes into the wrapped skin.
#include <EMaterialTypes.h>

#include "IExtendableSkin.h"

namespace irr {
class IrrlichtDevice;
namespace video {
class IVideoDriver;
}
}  // namespace irr
class SystemManager;

class Skin : public IExtendableSkin {
public:
    enum Mode { DARK = 0, LIGHT = 1, MODERN_DARK = 2 };

    // Background colour of each mode, indexed by Mode.
    static const irr::video::SColor bgColor[3];

    // Takes over the caller's reference to the wrapped skin.
    Skin(irr::gui::IGUISkin* base, irr::IrrlichtDevice* device, Drawer2D* drawer, SystemManager* systemManager,
         Skin::Mode mode);
    ~Skin() override;

    void setMode(Skin::Mode mode);
    Skin::Mode getMode() const { return mode; }

    // The colour with which the frame loop clears the screen.
    irr::video::SColor getBackgroundColor() const;

    // The material under which button backgrounds are drawn.
    void setButtonMaterialType(irr::video::E_MATERIAL_TYPE type) { buttonMaterialType = type; }
    irr::video::E_MATERIAL_TYPE getButtonMaterialType() const { return buttonMaterialType; }

    // Recomputes the sizes that follow the screen size.
    void OnScreenChanged();

    // Puts alpha (0..255) into every colour of the wrapped skin, keeping red, green and blue.
    void setGUITransparency(int alpha);

private:
    SystemManager* systemManager;
    irr::video::IVideoDriver* driver;
    irr::video::E_MATERIAL_TYPE buttonMaterialType;
    Skin::Mode mode;
};
