#pragma once
// A GUI skin that forwards every engine skin operation to a wrapped engine skin, so the
// application's skin only implements what it draws differently, and that keeps the skin
// extensions through which the layout elements draw, by name and by GUI element id.
#include <IGUISkin.h>

#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "gui/ISkinExtension.h"

namespace irr {
class IrrlichtDevice;
}
class Drawer2D;

class IExtendableSkin : public irr::gui::IGUISkin {
public:
    // The drawer's device becomes the skin's device. The wrapped skin is neither grabbed nor
    // dropped here; the subclass decides who owns it.
    IExtendableSkin(irr::gui::IGUISkin* parent, Drawer2D* drawer);
    // Deletes every registered extension; the wrapped skin is left alone.
    ~IExtendableSkin() override;

    IExtendableSkin(const IExtendableSkin&) = delete;
    IExtendableSkin& operator=(const IExtendableSkin&) = delete;

    irr::video::SColor getColor(irr::gui::EGUI_DEFAULT_COLOR color) const override;
    void setColor(irr::gui::EGUI_DEFAULT_COLOR which, irr::video::SColor newColor) override;
    irr::s32 getSize(irr::gui::EGUI_DEFAULT_SIZE size) const override;
    const wchar_t* getDefaultText(irr::gui::EGUI_DEFAULT_TEXT text) const override;
    void setDefaultText(irr::gui::EGUI_DEFAULT_TEXT which, const wchar_t* newText) override;
    void setSize(irr::gui::EGUI_DEFAULT_SIZE which, irr::s32 size) override;
    irr::gui::IGUIFont* getFont(irr::gui::EGUI_DEFAULT_FONT which = irr::gui::EGDF_DEFAULT) const override;
    void setFont(irr::gui::IGUIFont* font, irr::gui::EGUI_DEFAULT_FONT which = irr::gui::EGDF_DEFAULT) override;
    irr::gui::IGUISpriteBank* getSpriteBank() const override;
    void setSpriteBank(irr::gui::IGUISpriteBank* bank) override;
    irr::u32 getIcon(irr::gui::EGUI_DEFAULT_ICON icon) const override;
    void setIcon(irr::gui::EGUI_DEFAULT_ICON icon, irr::u32 index) override;
    void draw3DButtonPaneStandard(irr::gui::IGUIElement* element, const irr::core::rect<irr::s32>& rect,
                                  const irr::core::rect<irr::s32>* clip = nullptr) override;
    void draw3DButtonPanePressed(irr::gui::IGUIElement* element, const irr::core::rect<irr::s32>& rect,
                                 const irr::core::rect<irr::s32>* clip = nullptr) override;
    void draw3DSunkenPane(irr::gui::IGUIElement* element, irr::video::SColor bgcolor, bool flat, bool fillBackGround,
                          const irr::core::rect<irr::s32>& rect,
                          const irr::core::rect<irr::s32>* clip = nullptr) override;
    irr::core::rect<irr::s32> draw3DWindowBackground(irr::gui::IGUIElement* element, bool drawTitleBar,
                                                     irr::video::SColor titleBarColor,
                                                     const irr::core::rect<irr::s32>& rect,
                                                     const irr::core::rect<irr::s32>* clip = nullptr,
                                                     irr::core::rect<irr::s32>* checkClientArea = nullptr) override;
    void draw3DMenuPane(irr::gui::IGUIElement* element, const irr::core::rect<irr::s32>& rect,
                        const irr::core::rect<irr::s32>* clip = nullptr) override;
    void draw3DToolBar(irr::gui::IGUIElement* element, const irr::core::rect<irr::s32>& rect,
                       const irr::core::rect<irr::s32>* clip = nullptr) override;
    void draw3DTabButton(irr::gui::IGUIElement* element, bool active, const irr::core::rect<irr::s32>& rect,
                         const irr::core::rect<irr::s32>* clip = nullptr,
                         irr::gui::EGUI_ALIGNMENT alignment = irr::gui::EGUIA_UPPERLEFT) override;
    void draw3DTabBody(irr::gui::IGUIElement* element, bool border, bool background,
                       const irr::core::rect<irr::s32>& rect, const irr::core::rect<irr::s32>* clip = nullptr,
                       irr::s32 tabHeight = -1,
                       irr::gui::EGUI_ALIGNMENT alignment = irr::gui::EGUIA_UPPERLEFT) override;
    void drawIcon(irr::gui::IGUIElement* element, irr::gui::EGUI_DEFAULT_ICON icon,
                  const irr::core::position2di position, irr::u32 starttime = 0, irr::u32 currenttime = 0,
                  bool loop = false, const irr::core::rect<irr::s32>* clip = nullptr) override;
    void draw2DRectangle(irr::gui::IGUIElement* element, const irr::video::SColor& color,
                         const irr::core::rect<irr::s32>& pos,
                         const irr::core::rect<irr::s32>* clip = nullptr) override;
    // Not the wrapped skin's type: the wrapper is none of the engine's own skins.
    irr::gui::EGUI_SKIN_TYPE getType() const override { return irr::gui::EGST_UNKNOWN; }

    // Takes ownership of extension and files it under its name and id. An extension already
    // held under that name and id is deleted at once; null is ignored.
    void registerExtension(ISkinExtension* extension, unsigned int id);
    // The extension filed under exactly this name and id, or null. It stays the skin's.
    ISkinExtension* getExtension(const std::string& name, unsigned int id) const;

    irr::gui::IGUISkin* getParentSkin() { return parent; }
    irr::IrrlichtDevice* getDevice() { return device; }
    Drawer2D* getDrawer2D() { return drawer; }

protected:
    Drawer2D* drawer;
    irr::IrrlichtDevice* device;
    irr::gui::IGUISkin* parent;

private:
    std::unordered_map<std::string, std::map<unsigned int, std::unique_ptr<ISkinExtension>>> extensions;
};

// True while pointer is the address of a live extendable skin (as the GUI environment hands out
// its skin); false for null and anything else. Layout elements check the environment's skin with
// it before they look for extensions.
bool isExtendableSkin(const void* pointer);
