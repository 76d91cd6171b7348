/*
 * Shows a help page under an optional row of five buttons and passes input on to the document that
 * holds the page. Both constructors differ only in how the document gets its first page; the
 * shared set-up then settles the text style and builds the buttons. Drawing hands that style to
 * the document each time, so a changed font or colour shows at the next draw. Button clicks come
 * back as events from the child buttons and turn into history steps or text size steps.
 */
#include "gui/CHyperTextElement.h"

#include <IGUIButton.h>
#include <IGUIEnvironment.h>
#include <IGUISkin.h>
#include <IrrlichtDevice.h>

#include <algorithm>

#include "gui/FlexibleFont.h"

CHyperTextElement::CHyperTextElement(irr::IrrlichtDevice* device, const irr::core::rect<int>& rect, std::string file,
                                     int maxButtonWidth, int buttonHeight, const char* dir,
                                     irr::gui::IGUIElement* parent, Style* style, int id)
    : IGUIElement(irr::gui::EGUIET_ELEMENT, device->getGUIEnvironment(), parent, id, rect),
      style(nullptr),
      document(new Document(device, std::move(file), dir)) {
    init(device, rect, maxButtonWidth, buttonHeight, style);
}

CHyperTextElement::CHyperTextElement(irr::IrrlichtDevice* device, const irr::core::rect<int>& rect, const char* hti,
                                     int length, int maxButtonWidth, int buttonHeight, const char* dir,
                                     irr::gui::IGUIElement* parent, Style* style, int id)
    : IGUIElement(irr::gui::EGUIET_ELEMENT, device->getGUIEnvironment(), parent, id, rect),
      style(nullptr),
      document(new Document(device, hti, length, dir)) {
    init(device, rect, maxButtonWidth, buttonHeight, style);
}

CHyperTextElement::~CHyperTextElement() = default;

void CHyperTextElement::init(irr::IrrlichtDevice* device, const irr::core::rect<int>& rect, int maxButtonWidth,
                             int buttonHeight, Style* given) {
    // Stays null when there is no button row; OnEvent compares callers with these pointers.
    backButton = forwardButton = largerButton = smallerButton = resetSizeButton = nullptr;
    if (given != nullptr) {
        // A copy: setFlexibleFont and setStyleTextColor change this view's style, not the caller's
        // object.
        style = *given;
    } else {
        style = Style(nullptr);
        style.scale = 1.0f;
        irr::gui::IGUISkin* skin = Environment != nullptr ? Environment->getSkin() : nullptr;
        if (skin != nullptr) style.textColor = skin->getColor(irr::gui::EGDC_BUTTON_TEXT);
        style.backgroundColor = style.hoverColor = style.pressedColor = irr::video::SColor(255, 255, 255, 255);
    }
    if (buttonHeight <= 0) {
        // With a zero row height getTextArea returns the whole element.
        buttonRowHeight = 0;
        return;
    }
    buttonRowHeight = buttonHeight;
    irr::gui::IGUIEnvironment* environment = device->getGUIEnvironment();
    const int width = rect.getWidth();
    const int gap = width / 20;
    // Five buttons and four gaps share the width, capped by maxButtonWidth. Width 400 with a cap
    // of 100 gives gap 20 and w = min(100, 320 / 5) = 64, so the buttons start at 0, 84, 168, 252
    // and 336.
    const int w = std::min(maxButtonWidth, (width - 4 * gap) / 5);
    auto add = [&](int x1, int x2, const wchar_t* label) {
        // All buttons get the id -1, so a click can be told apart only by its caller.
        return environment->addButton(irr::core::rect<int>(x1, 0, x2, buttonHeight), this, -1, label, nullptr);
    };
    backButton = add(0, w, L"<");
    forwardButton = add(w + gap, 2 * w + gap, L">");
    largerButton = add(2 * w + 2 * gap, 3 * w + 2 * gap, L"+");
    smallerButton = add(3 * w + 3 * gap, 4 * w + 3 * gap, L"-");
    // Ends at width instead of at its start plus w, so it takes up what rounding or the cap
    // leaves: with width 400 and a cap of 40 it runs from 240 to 400.
    resetSizeButton = add(4 * w + 4 * gap, width, L"1");
}

irr::core::rect<int> CHyperTextElement::getTextArea() const {
    irr::core::rect<int> area = AbsoluteRect;
    area.UpperLeftCorner.Y += buttonRowHeight;
    return area;
}

void CHyperTextElement::gotoFile(std::string file, const char* dir) {
    document->gotoFile(std::move(file), dir, true);
}

void CHyperTextElement::setHTI(const char* text, int length) {
    document->setHTI(text, length);
}

std::string CHyperTextElement::toHTML(std::string title) {
    return document->toHTML(std::move(title));
}

void CHyperTextElement::setFlexibleFont(FlexibleFont* font) {
    style.font = font;
    // Only the horizontal scale counts. A null font keeps the scale set before.
    if (font != nullptr) style.scale = font->getDefaultScale().X;
}

void CHyperTextElement::draw() {
    if (!IsVisible) return;
    const irr::core::rect<int> textArea = getTextArea();
    if (irr::gui::IGUISkin* skin = Environment->getSkin())
        skin->draw3DSunkenPane(this, skin->getColor(irr::gui::EGDC_3D_HIGH_LIGHT), false, true, textArea,
                               &AbsoluteClippingRect);
    irr::core::rect<int> inner = textArea;
    // Keeps the page 3 pixels inside the pane on each side, so that it does not cover the sunken
    // edge.
    inner.UpperLeftCorner += irr::core::vector2d<int>(3, 3);
    inner.LowerRightCorner -= irr::core::vector2d<int>(3, 3);
    document->render(&style, inner);
    if (!IsVisible) return;
    // The base class's draw is not called, so the buttons are drawn here.
    for (irr::gui::IGUIElement* child : Children) child->draw();
}

bool CHyperTextElement::OnEvent(const irr::SEvent& event) {
    // Passed on wherever the pointer is, not only over the pane.
    if (event.EventType == irr::EET_MOUSE_INPUT_EVENT) document->processEvent(event);
    // The parent hears each event, clicks included, before a button takes effect below; for a
    // click its answer is also the return value.
    bool handled = Parent != nullptr ? Parent->OnEvent(event) : false;
    if (event.EventType == irr::EET_MOUSE_INPUT_EVENT &&
        getTextArea().isPointInside(irr::core::vector2d<int>(event.MouseInput.X, event.MouseInput.Y)))
        handled = true;
    if (event.EventType == irr::EET_GUI_EVENT && event.GUIEvent.EventType == irr::gui::EGET_BUTTON_CLICKED) {
        irr::gui::IGUIElement* caller = event.GUIEvent.Caller;
        // Without a button row the pointers below are null too, and a null caller would match
        // backButton.
        if (caller == nullptr) return handled;
        if (caller == backButton) {
            document->Backwards();
        } else if (caller == forwardButton) {
            document->Forwards();
        } else if (caller == largerButton) {
            document->setTextSizeStep(document->getTextSizeStep() + 1);
        } else if (caller == smallerButton) {
            document->setTextSizeStep(document->getTextSizeStep() - 1);
        } else if (caller == resetSizeButton) {
            document->setTextSizeStep(0);
        }
    }
    return handled;
}
