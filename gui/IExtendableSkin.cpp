#include "gui/IExtendableSkin.h"

#include <set>
#include <utility>

#include "gui/Drawer2D.h"

using namespace irr;

namespace {

// The live extendable skins, by the address the GUI environment hands out. Never destroyed, so a
// skin that outlives static destruction can still leave it.
std::set<const void*>& extendableSkins() {
    static std::set<const void*>* skins = new std::set<const void*>();
    return *skins;
}

const void* skinAddress(const IExtendableSkin* skin) {
    return static_cast<const gui::IGUISkin*>(skin);
}

}  // namespace

bool isExtendableSkin(const void* pointer) {
    return pointer && extendableSkins().count(pointer) != 0;
}

IExtendableSkin::IExtendableSkin(gui::IGUISkin* parentSkin, Drawer2D* drawer2D)
    : drawer(drawer2D), device(drawer2D ? drawer2D->getDevice() : nullptr), parent(parentSkin) {
    extendableSkins().insert(skinAddress(this));
}

IExtendableSkin::~IExtendableSkin() {
    extendableSkins().erase(skinAddress(this));
    // Each extension is deleted exactly once by its owning entry; the wrapped skin stays.
    extensions.clear();
}

void IExtendableSkin::registerExtension(ISkinExtension* extension, unsigned int id) {
    if (!extension) return;
    std::unique_ptr<ISkinExtension>& slot = extensions[extension->getName()][id];
    if (slot.get() == extension) return;
    // Every object has exactly one owner: one that is already filed under another id moves here
    // instead of being deleted twice later.
    for (auto& byName : extensions) {
        for (auto it = byName.second.begin(); it != byName.second.end(); ++it) {
            if (it->second.get() == extension) {
                (void)it->second.release();
                byName.second.erase(it);
                break;
            }
        }
    }
    // Whatever was filed here before is deleted at once.
    slot.reset(extension);
}

ISkinExtension* IExtendableSkin::getExtension(const std::string& name, unsigned int id) const {
    const auto byName = extensions.find(name);
    if (byName == extensions.end()) return nullptr;
    const auto byId = byName->second.find(id);
    return byId == byName->second.end() ? nullptr : byId->second.get();
}

video::SColor IExtendableSkin::getColor(gui::EGUI_DEFAULT_COLOR color) const {
    return parent->getColor(color);
}

void IExtendableSkin::setColor(gui::EGUI_DEFAULT_COLOR which, video::SColor newColor) {
    parent->setColor(which, newColor);
}

s32 IExtendableSkin::getSize(gui::EGUI_DEFAULT_SIZE size) const {
    return parent->getSize(size);
}

const wchar_t* IExtendableSkin::getDefaultText(gui::EGUI_DEFAULT_TEXT text) const {
    return parent->getDefaultText(text);
}

void IExtendableSkin::setDefaultText(gui::EGUI_DEFAULT_TEXT which, const wchar_t* newText) {
    parent->setDefaultText(which, newText);
}

void IExtendableSkin::setSize(gui::EGUI_DEFAULT_SIZE which, s32 size) {
    parent->setSize(which, size);
}

gui::IGUIFont* IExtendableSkin::getFont(gui::EGUI_DEFAULT_FONT which) const {
    return parent->getFont(which);
}

void IExtendableSkin::setFont(gui::IGUIFont* font, gui::EGUI_DEFAULT_FONT which) {
    parent->setFont(font, which);
}

gui::IGUISpriteBank* IExtendableSkin::getSpriteBank() const {
    return parent->getSpriteBank();
}

void IExtendableSkin::setSpriteBank(gui::IGUISpriteBank* bank) {
    parent->setSpriteBank(bank);
}

u32 IExtendableSkin::getIcon(gui::EGUI_DEFAULT_ICON icon) const {
    return parent->getIcon(icon);
}

void IExtendableSkin::setIcon(gui::EGUI_DEFAULT_ICON icon, u32 index) {
    parent->setIcon(icon, index);
}

void IExtendableSkin::draw3DButtonPaneStandard(gui::IGUIElement* element, const core::rect<s32>& rect,
                                               const core::rect<s32>* clip) {
    parent->draw3DButtonPaneStandard(element, rect, clip);
}

void IExtendableSkin::draw3DButtonPanePressed(gui::IGUIElement* element, const core::rect<s32>& rect,
                                              const core::rect<s32>* clip) {
    parent->draw3DButtonPanePressed(element, rect, clip);
}

void IExtendableSkin::draw3DSunkenPane(gui::IGUIElement* element, video::SColor bgcolor, bool flat, bool fillBackGround,
                                       const core::rect<s32>& rect, const core::rect<s32>* clip) {
    parent->draw3DSunkenPane(element, bgcolor, flat, fillBackGround, rect, clip);
}

core::rect<s32> IExtendableSkin::draw3DWindowBackground(gui::IGUIElement* element, bool drawTitleBar,
                                                        video::SColor titleBarColor, const core::rect<s32>& rect,
                                                        const core::rect<s32>* clip, core::rect<s32>* checkClientArea) {
    return parent->draw3DWindowBackground(element, drawTitleBar, titleBarColor, rect, clip, checkClientArea);
}

void IExtendableSkin::draw3DMenuPane(gui::IGUIElement* element, const core::rect<s32>& rect,
                                     const core::rect<s32>* clip) {
    parent->draw3DMenuPane(element, rect, clip);
}

void IExtendableSkin::draw3DToolBar(gui::IGUIElement* element, const core::rect<s32>& rect,
                                    const core::rect<s32>* clip) {
    parent->draw3DToolBar(element, rect, clip);
}

void IExtendableSkin::draw3DTabButton(gui::IGUIElement* element, bool active, const core::rect<s32>& rect,
                                      const core::rect<s32>* clip, gui::EGUI_ALIGNMENT alignment) {
    parent->draw3DTabButton(element, active, rect, clip, alignment);
}

void IExtendableSkin::draw3DTabBody(gui::IGUIElement* element, bool border, bool background,
                                    const core::rect<s32>& rect, const core::rect<s32>* clip, s32 tabHeight,
                                    gui::EGUI_ALIGNMENT alignment) {
    parent->draw3DTabBody(element, border, background, rect, clip, tabHeight, alignment);
}

void IExtendableSkin::drawIcon(gui::IGUIElement* element, gui::EGUI_DEFAULT_ICON icon, const core::position2di position,
                               u32 starttime, u32 currenttime, bool loop, const core::rect<s32>* clip) {
    parent->drawIcon(element, icon, position, starttime, currenttime, loop, clip);
}

void IExtendableSkin::draw2DRectangle(gui::IGUIElement* element, const video::SColor& color, const core::rect<s32>& pos,
                                      const core::rect<s32>* clip) {
    parent->draw2DRectangle(element, color, pos, clip);
}
