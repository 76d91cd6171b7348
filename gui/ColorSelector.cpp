/*
 * Keeps one colour in step with four rows of controls in a window that is built once, stays hidden
 * and is shown again for each pick. select() copies the colour into the fields and sliders; from
 * then on processEvent() carries a change of a slider or field into the colour and into its
 * partner. "Ok" and "Cancel" both hide the window, and the success flag tells them apart. The
 * colour follows the controls while the user works, so it counts as an answer only when success is
 * set. render() paints the swatch and brings a strayed focus back to the window.
 */
#include "gui/ColorSelector.h"

#include <IGUIButton.h>
#include <IGUIEditBox.h>
#include <IGUIEnvironment.h>
#include <IGUIScrollBar.h>
#include <IGUIStaticText.h>
#include <IGUIWindow.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "gui/CMBox.h"
#include "gui/Drawer2D.h"
#include "common/ICommonAppContext.h"
#include "common/flightMath.h"

using namespace irr;

namespace {

const wchar_t* const channelLabels[4] = {L"R: ", L"G: ", L"B: ", L"A: "};

// Reads an int from the start of the text as a wide stream does: leading blanks skipped, the
// first character that cannot continue the number ends it, 0 when there is none. Values beyond
// the int range come back as its limits, which the slider then cuts to 0..255.
int readLeadingInt(const wchar_t* text) {
    std::wistringstream in(text ? text : L"");
    int value = 0;
    in >> value;
    return value;
}

}  // namespace

// The initialisers lean on the declaration order in the class: device is set before driver and
// environment, which are fetched from it, and driver before the screen size.
ColorSelector::ColorSelector(ICommonAppContext* contextIn, video::ITexture* backgroundIn, video::SColor colorIn,
                             bool modal)
    : context(contextIn),
      color(colorIn),
      device(contextIn->getIrrlichtDevice()),
      driver(device->getVideoDriver()),
      environment(device->getGUIEnvironment()),
      screenWidth(static_cast<int>(driver->getScreenSize().Width)),
      screenHeight(static_cast<int>(driver->getScreenSize().Height)),
      background(backgroundIn) {
    const int W = screenWidth;
    const int H = screenHeight;
    // Six by eight recommended buttons, cut to the screen: with buttons of 100 by 50 on a screen
    // of 1280 by 720 the window becomes 600 by 400.
    const int f = std::min(W, 6 * context->getRecommendedButtonWidth());
    const int g = std::min(H, 8 * context->getRecommendedButtonHeight());
    const int v = g - 40;
    windowRect = core::rect<s32>(W / 2 - f / 2, H / 2 - g / 2, W / 2 + f / 2, H / 2 + g / 2);

    window = environment->addWindow(windowRect, modal, L"", nullptr, -1);
    // The tree owns the window; the extra reference keeps the pointer good should the tree be
    // cleared before this selector goes.
    window->grab();
    window->setDrawTitlebar(false);
    window->getCloseButton()->setVisible(false);

    // The height v is divided into sevenths: each row is one seventh high with half a seventh
    // below it, and the buttons take the last one. With g = 440, v is 400, the rows start at 10,
    // 95, 181 and 267, the first ends at 67, and the buttons reach from 352 to 410.
    const int rowTop[4] = {10, 3 * v / 14 + 10, 3 * v / 7 + 10, 9 * v / 14 + 10};
    const int rowBottom[4] = {v / 7 + 10, 5 * v / 14 + 10, 4 * v / 7 + 10, 11 * v / 14 + 10};
    for (unsigned int i = 0; i < 4; ++i) {
        labels[i] =
            environment->addStaticText(channelLabels[i], core::rect<s32>(f / 3, rowTop[i], 5 * f / 12, rowBottom[i]),
                                       false, false, window, -1, false);
        labels[i]->setTextAlignment(gui::EGUIA_LOWERRIGHT, gui::EGUIA_CENTER);
        numbers[i] = environment->addEditBox(L"", core::rect<s32>(5 * f / 12, rowTop[i], f / 2, rowBottom[i]), false,
                                             window, -1);
        sliders[i] =
            environment->addScrollBar(true, core::rect<s32>(f / 2, rowTop[i], 11 * f / 12, rowBottom[i]), window, -1);
        sliders[i]->setMin(0);
        sliders[i]->setMax(255);
        sliders[i]->setSmallStep(1);
    }
    okButton = environment->addButton(core::rect<s32>(3 * f / 5, 6 * v / 7 + 10, 4 * f / 5, g - 30), window, -1, L"Ok",
                                      nullptr);
    cancelButton = environment->addButton(core::rect<s32>(f / 5, 6 * v / 7 + 10, 2 * f / 5, g - 30), window, -1,
                                          L"Cancel", nullptr);

    window->setVisible(false);
    window->setDraggable(false);
    // Has to follow the creation of the controls, because the walk sees just the children that
    // exist at this moment.
    addRecursiveAllowedFocus(window);
}

ColorSelector::~ColorSelector() {
    // A modal window sits in a modal screen, which goes with its last child.
    window->remove();
    // Gives back the constructor's grab(). remove() comes first, while that reference still keeps
    // the window alive.
    window->drop();
}

// Stores plain pointers without taking references; render() compares them with the focus and does
// not follow them. Children added to the element after this call are not covered.
void ColorSelector::addRecursiveAllowedFocus(gui::IGUIElement* element) {
    if (!element) return;
    allowedFocus.push_back(element);
    for (gui::IGUIElement* child : element->getChildren()) addRecursiveAllowedFocus(child);
}

u32 ColorSelector::getChannel(unsigned int channel) const {
    switch (channel) {
        case 0:
            return color.getRed();
        case 1:
            return color.getGreen();
        case 2:
            return color.getBlue();
        default:
            return color.getAlpha();
    }
}

void ColorSelector::setChannel(unsigned int channel, u32 value) {
    switch (channel) {
        case 0:
            color.setRed(value);
            break;
        case 1:
            color.setGreen(value);
            break;
        case 2:
            color.setBlue(value);
            break;
        default:
            color.setAlpha(value);
            break;
    }
}

void ColorSelector::select(bool alphaEditableIn) {
    alphaEditable = alphaEditableIn;
    window->setVisible(true);
    bringToFrontRecursive(window);
    window->setRelativePosition(windowRect);
    // Must come before the loop, so that the hidden alpha row also starts at 255 and agrees with
    // the colour.
    if (!alphaEditable) color.setAlpha(255);
    for (unsigned int i = 0; i < 4; ++i) {
        const u32 value = getChannel(i);
        numbers[i]->setText(std::to_wstring(value).c_str());
        sliders[i]->setPos(static_cast<s32>(value));
    }
    labels[3]->setVisible(alphaEditable);
    numbers[3]->setVisible(alphaEditable);
    sliders[3]->setVisible(alphaEditable);
    // Cleared on opening, so that a window closed without a click on "Ok" does not report the
    // success of an earlier pick.
    success = false;
    environment->setFocus(window);
}

// Events from elements other than this window's controls pass through without effect, so the owner
// need not sort them first.
void ColorSelector::processEvent(SEvent event) {
    if (event.EventType != EET_GUI_EVENT) return;
    const gui::IGUIElement* caller = event.GUIEvent.Caller;
    switch (event.GUIEvent.EventType) {
        case gui::EGET_BUTTON_CLICKED:
            if (caller == okButton || caller == cancelButton) {
                success = caller == okButton;
                window->setVisible(false);
            }
            break;
        case gui::EGET_SCROLL_BAR_CHANGED:
            for (unsigned int i = 0; i < 4; ++i) {
                if (caller != sliders[i]) continue;
                const s32 pos = sliders[i]->getPos();
                setChannel(i, static_cast<u32>(pos));
                numbers[i]->setText(std::to_wstring(pos).c_str());
            }
            break;
        case gui::EGET_EDITBOX_CHANGED:
            for (unsigned int i = 0; i < 4; ++i) {
                if (caller != numbers[i]) continue;
                // The slider limits the number; the colour takes the limited value so both agree.
                // The text stays as typed, so editing is not fought.
                sliders[i]->setPos(readLeadingInt(numbers[i]->getText()));
                // Reading the position back applies the limit: a typed 300 puts the slider at 255
                // and 255 into the colour, and an empty field gives 0.
                setChannel(i, static_cast<u32>(sliders[i]->getPos()));
            }
            break;
        default:
            break;
    }
}

core::rect<s32> ColorSelector::getSwatchRect() const {
    const core::rect<s32>& r = window->getAbsolutePosition();
    const s32 x = r.UpperLeftCorner.X;
    const s32 y = r.UpperLeftCorner.Y;
    const s32 w = r.getWidth();
    const s32 h = r.getHeight();
    // For a window at (100, 50) of 600 by 440 the rectangle handed on spans x 200 to 250 and y 60
    // to 288. It ends at a quarter of the width, left of the labels, which begin at a third.
    return makeXic(core::rect<s32>(x + w / 6, y + 10, x + w / 4, y + 10 + 4 * (h - 40) / 7), 1.f);
}

void ColorSelector::render() {
    if (!window->isVisible()) return;
    const core::rect<s32> swatch = getSwatchRect();
    Drawer2D* drawer = context->getDrawer();
    if (background && drawer) drawer->draw(background, swatch, nullptr);
    driver->draw2DRectangle(color, swatch);
    // Keys typed while something outside the picker has the focus would edit that element
    // behind the window.
    gui::IGUIElement* focus = environment->getFocus();
    // A null focus is not in the list either, so the window also takes the focus when no element
    // has it.
    if (std::find(allowedFocus.begin(), allowedFocus.end(), focus) == allowedFocus.end()) environment->setFocus(window);
}

bool ColorSelector::isVisible() const {
    return window->isVisible();
}
