#include "CMBox.h"

#include <IGUIButton.h>
#include <IGUIEnvironment.h>
#include <IGUISkin.h>
#include <IGUIWindow.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

using namespace irr;

namespace {
core::rect<s32> screenRect(IrrlichtDevice* device) {
    video::IVideoDriver* driver = device ? device->getVideoDriver() : nullptr;
    if (!driver) return core::rect<s32>(0, 0, 0, 0);
    const core::dimension2d<u32> screen = driver->getScreenSize();
    return core::rect<s32>(0, 0, static_cast<s32>(screen.Width), static_cast<s32>(screen.Height));
}
}  // namespace

CMBox::CMBox(IrrlichtDevice* device, std::wstring text, float /*widthFraction*/, float /*heightFraction*/,
             const wchar_t* positiveText, const wchar_t* negativeText, int /*positiveId*/, int /*negativeId*/,
             bool modal, gui::EGUI_ALIGNMENT /*alignmentAcross*/, gui::EGUI_ALIGNMENT /*alignmentDown*/)
    : gui::IGUIElement(
          gui::EGUIET_ELEMENT, device ? device->getGUIEnvironment() : nullptr,
          device && device->getGUIEnvironment() ? device->getGUIEnvironment()->getRootGUIElement() : nullptr, -1,
          screenRect(device)) {
    if (!Environment) return;
    // The engine's box centres itself on its parent, so this element spans the screen.
    setNotClipped(true);

    gui::IGUISkin* skin = Environment->getSkin();
    s32 flags = 0;
    core::stringw okText, cancelText;
    if (skin && positiveText) {
        flags = gui::EMBF_OK;
        okText = skin->getDefaultText(gui::EGDT_MSG_BOX_OK);
        skin->setDefaultText(gui::EGDT_MSG_BOX_OK, positiveText);
        if (negativeText) {
            flags |= gui::EMBF_CANCEL;
            cancelText = skin->getDefaultText(gui::EGDT_MSG_BOX_CANCEL);
            skin->setDefaultText(gui::EGDT_MSG_BOX_CANCEL, negativeText);
        }
    }
    gui::IGUIWindow* box = Environment->addMessageBox(L"", text.c_str(), modal, flags, this, -1);
    if (box) {
        if (box->getCloseButton()) box->getCloseButton()->setVisible(false);
        box->setDrawTitlebar(false);
    }
    // The box read its button labels while it was built; the skin gets its own texts back.
    if (flags & gui::EMBF_OK) skin->setDefaultText(gui::EGDT_MSG_BOX_OK, okText.c_str());
    if (flags & gui::EMBF_CANCEL) skin->setDefaultText(gui::EGDT_MSG_BOX_CANCEL, cancelText.c_str());

    // The parent's child list holds the only reference from now on.
    drop();
}

bool CMBox::isPointInside(const core::position2d<s32>&) const {
    return false;
}

void CMBox::removeChild(gui::IGUIElement* child) {
    gui::IGUIElement::removeChild(child);
    // The answered box took its window with it: nothing is left to show.
    if (Children.empty()) remove();
}
