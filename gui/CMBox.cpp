#include "gui/CMBox.h"

#include <IGUIButton.h>
#include <IGUIEnvironment.h>
#include <IGUIFont.h>
#include <IGUISkin.h>
#include <IGUIStaticText.h>
#include <IGUIWindow.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "gui/GUIUtils.h"
#include "common/IrrCompat.h"
#include "gui/WordWrap.h"

using namespace irr;

namespace {

// Share of the screen unit u that the skin gives a standard button's width.
constexpr double kStandardButtonWidth = 0.12649;
constexpr double kStandardButtonHeight = 0.049410625;

gui::IGUIElement* rootOf(IrrlichtDevice* device) {
    gui::IGUIEnvironment* env = device ? device->getGUIEnvironment() : nullptr;
    return env ? env->getRootGUIElement() : nullptr;
}

core::dimension2d<u32> screenOf(IrrlichtDevice* device) {
    video::IVideoDriver* driver = device ? device->getVideoDriver() : nullptr;
    return driver ? driver->getScreenSize() : core::dimension2d<u32>(0, 0);
}

core::rect<s32> ownRect(IrrlichtDevice* device, bool modal) {
    // The engine's modal screen takes the size of its parent: a modal box spans the screen.
    if (!modal) return core::rect<s32>(0, 0, 0, 0);
    const core::dimension2d<u32> screen = screenOf(device);
    return core::rect<s32>(0, 0, static_cast<s32>(screen.Width), static_cast<s32>(screen.Height));
}

std::wstring wrapped(const std::wstring& text, s32 width, gui::IGUIFont* font) {
    return makeWordWrappedText(text, static_cast<unsigned>(std::max(width, 0)), font, true, true);
}

}  // namespace

CMBox::CMBox(IrrlichtDevice* device, std::wstring text, float widthFraction, float heightFraction,
             const wchar_t* positiveText, const wchar_t* negativeText, int positiveId, int negativeId, bool modal,
             gui::EGUI_ALIGNMENT alignmentAcross, gui::EGUI_ALIGNMENT alignmentDown)
    : gui::IGUIElement(gui::EGUIET_ELEMENT, device ? device->getGUIEnvironment() : nullptr, rootOf(device), -1,
                       ownRect(device, modal)),
      screenSize(screenOf(device)),
      env(device ? device->getGUIEnvironment() : nullptr),
      driver(device ? device->getVideoDriver() : nullptr) {
    if (!env || !driver || !Parent) {
        // Nothing to attach to: the box goes at once.
        drop();
        return;
    }

    const s32 W = static_cast<s32>(screenSize.Width);
    const s32 H = static_cast<s32>(screenSize.Height);
    const double u = std::sqrt(static_cast<double>(static_cast<s32>(screenSize.Width * screenSize.Height)));
    const s32 b0 = static_cast<s32>(u * kStandardButtonHeight);

    gui::IGUISkin* skin = env->getSkin();
    gui::IGUIFont* font = skin ? skin->getFont(gui::EGDF_DEFAULT) : nullptr;
    if (!font) font = env->getBuiltInFont();
    const s32 d = skin ? skin->getSize(gui::EGDS_TEXT_DISTANCE_X) : 8;
    const s32 m = std::max(d, static_cast<s32>(std::floor(static_cast<float>(u * 0.02) + 0.5f)));

    const s32 fullWidth = static_cast<s32>(static_cast<float>(W) * widthFraction + 0.5f) - 2 * m;
    s32 t = fullWidth;
    text = wrapped(text, t, font);
    const core::dimension2d<u32> textSize = font->getDimension(text.c_str());
    t = std::min(t, static_cast<s32>(textSize.Width));
    // A very short message must not squeeze the buttons below a standard button's width (an
    // empty one would even give them a negative width): the pilot has to be able to hit them.
    if (positiveText) {
        const s32 forButtons = 2 * static_cast<s32>(u * kStandardButtonWidth) + m;
        t = std::max(t, std::min(fullWidth, forButtons));
    }

    const s32 bw = std::min((t - m) / 2, W / 3);
    const std::wstring positiveLabel = positiveText ? wrapped(positiveText, (bw * 9) / 10, font) : std::wstring();
    const std::wstring negativeLabel = negativeText ? wrapped(negativeText, (bw * 9) / 10, font) : std::wstring();
    const s32 hmax = static_cast<s32>(
        std::max(font->getDimension(positiveLabel.c_str()).Height, font->getDimension(negativeLabel.c_str()).Height));
    const s32 bh = std::max(b0, (hmax * 10) / 9);
    const s32 available = static_cast<s32>(static_cast<float>(H) * heightFraction + 0.5f) - 3 * m - bh;
    // No room at all leaves an empty text area, never an inverted one.
    const s32 h = std::max(0, std::min(static_cast<s32>(textSize.Height), available));

    const s32 ww = 2 * m + t;
    const s32 hh = (3 * m + h + bh) / 2;
    window =
        env->addWindow(core::rect<s32>(W / 2 - ww / 2, H / 2 - hh, W / 2 + ww / 2, H / 2 + hh), modal, L"", this, -1);
    holder = window->getParent() == this ? static_cast<gui::IGUIElement*>(window) : window->getParent();
    if (window->getCloseButton()) window->getCloseButton()->setVisible(false);
    window->setDrawTitlebar(false);
    // A plain box has next to no rectangle of its own: its window must not be clipped to it.
    window->setNotClipped(true);

    textElement =
        env->addStaticText(text.c_str(), core::rect<s32>(m - d, m, m + t + d, m + h), false, false, window, -1, false);
    textElement->setTextAlignment(alignmentAcross, alignmentDown);
    textElement->setWordWrap(false);

    const s32 top = 2 * m + h;
    const s32 bottom = top + bh;
    if (positiveText && !negativeText) {
        const s32 centre = m + t / 2;
        positiveButton = env->addButton(core::rect<s32>(centre - bw / 2, top, centre + bw / 2, bottom), window,
                                        positiveId, positiveLabel.c_str());
    } else if (positiveText) {
        negativeButton =
            env->addButton(core::rect<s32>(m, top, m + bw, bottom), window, negativeId, negativeLabel.c_str());
        positiveButton =
            env->addButton(core::rect<s32>(m + t - bw, top, m + t, bottom), window, positiveId, positiveLabel.c_str());
    }

    // The newest box lies on top: it takes the keyboard also from an older box still open.
    takeFocus();
    bringToFrontRecursive(window);
    closeOnScreenResize = true;
    // The root's reference keeps the box alive from here on.
    drop();
}

CMBox::~CMBox() = default;

bool CMBox::OnEvent(const SEvent& event) {
    // Whoever hears the event first may remove the box; it lives until this call is done.
    grab();
    bool used = false;
    bool answeredNow = false;
    if (Parent && Parent->OnEvent(event)) {
        used = true;
    } else if (event.EventType == EET_GUI_EVENT && event.GUIEvent.EventType == gui::EGET_BUTTON_CLICKED &&
               event.GUIEvent.Caller &&
               (event.GUIEvent.Caller == positiveButton || event.GUIEvent.Caller == negativeButton)) {
        if (event.GUIEvent.Caller == positiveButton)
            OnPositive();
        else
            OnNegative();
        used = answeredNow = true;
    } else if (event.EventType == EET_KEY_INPUT_EVENT && event.KeyInput.Key == irrcompat::KEY_BROWSER_BACK &&
               !event.KeyInput.PressedDown) {
        closeWithoutClick();
        used = answeredNow = true;
    } else if (event.EventType == EET_KEY_INPUT_EVENT && event.KeyInput.PressedDown &&
               (event.KeyInput.Key == KEY_RETURN || event.KeyInput.Key == KEY_SPACE) && !answered) {
        // A tap beside the window lands on the box's cover, which hands the keyboard to the
        // window: a button's key reaches the box then, and answered nothing, while the box holds
        // every other key, so the keyboard was dead until a button was tapped. The keyboard goes
        // back to the box's button, which takes the key as if it had had it all along.
        takeFocus();
        gui::IGUIElement* focus = env ? env->getFocus() : nullptr;
        if (focus != nullptr && (focus == positiveButton || focus == negativeButton)) used = focus->OnEvent(event);
    }
    if (!answeredNow && screenChanged) closeWithoutClick();
    // The box may be gone after this: nothing of it is touched.
    drop();
    return used;
}

bool CMBox::isPointInside(const core::position2d<s32>&) const {
    return false;
}

void CMBox::closeWithoutClick() {
    if (negativeButton) {
        OnNegative();
    } else if (positiveButton) {
        OnPositive();
    } else if (!answered) {
        answered = true;
        setVisible(false);
        remove();
    }
}

void CMBox::remove() {
    if (Parent) handOverFocus();
    gui::IGUIElement::remove();
}

void CMBox::removeChild(gui::IGUIElement* child) {
    if (child == nullptr || child != holder) {
        gui::IGUIElement::removeChild(child);
        return;
    }
    // Removing the window may end the box's last reference but one; it lives until this is done.
    grab();
    // A modal screen still enabled keeps the keyboard among its children, even taken away.
    child->setEnabled(false);
    gui::IGUIElement::removeChild(child);
    holder = nullptr;
    window = nullptr;
    textElement = nullptr;
    positiveButton = nullptr;
    negativeButton = nullptr;
    // Taken away, not answered: no answer goes out and no callback runs, as when the owner
    // removes an open box.
    answered = true;
    setVisible(false);
    remove();
    drop();
}

namespace {

bool isUnderRoot(gui::IGUIElement* element, gui::IGUIElement* root) {
    for (gui::IGUIElement* e = element; e != nullptr; e = e->getParent())
        if (e == root) return true;
    return false;
}

}  // namespace

void CMBox::handOverFocus() {
    gui::IGUIElement* focus = env ? env->getFocus() : nullptr;
    if (focus == nullptr) return;
    gui::IGUIElement* root = env->getRootGUIElement();
    if (focus != this && !isMyChild(focus) && isUnderRoot(focus, root)) return;
    // The engine's modal screen, while enabled, takes the focus back to its window.
    if (holder) holder->setEnabled(false);
    CMBox* next = nullptr;
    const core::list<gui::IGUIElement*>& children = root->getChildren();
    for (auto it = children.getLast(); it != children.end(); --it) {
        auto* box = dynamic_cast<CMBox*>(*it);
        if (box != nullptr && box != this && box->isVisible() && !box->answered && box->window != nullptr) {
            next = box;
            break;
        }
    }
    if (next != nullptr)
        next->takeFocus();
    else
        env->setFocus(nullptr);
}

void CMBox::takeFocus() {
    gui::IGUIElement* target = positiveButton ? static_cast<gui::IGUIElement*>(positiveButton) : window;
    if (env == nullptr || target == nullptr) return;
    // On a button of the box already: moving it would let go of a button held down.
    gui::IGUIElement* focus = env->getFocus();
    if (focus != nullptr && (focus == positiveButton || focus == negativeButton)) return;
    // A modal screen that holds the focus hands it only to another modal screen or to what lies
    // directly in one: the way goes down from the box's modal screen to the button step by step.
    std::vector<gui::IGUIElement*> way;
    for (gui::IGUIElement* e = target; e != nullptr && e != this; e = e->getParent()) way.push_back(e);
    for (auto it = way.rbegin(); it != way.rend(); ++it) env->setFocus(*it);
}

void CMBox::draw() {
    if (!isVisible()) return;
    gui::IGUISkin* skin = env ? env->getSkin() : nullptr;
    if (window && skin && Parent && env && Parent != env->getRootGUIElement() && window->isVisible()) {
        // Lighter than the window by a quarter of the way to white, two pixels wide all round.
        const video::SColor base = skin->getColor(gui::EGDC_WINDOW);
        const auto lighter = [](u32 c) { return c + (255 - c) / 4 + 0x18 > 255 ? 255 : c + (255 - c) / 4 + 0x18; };
        const video::SColor frame(255, lighter(base.getRed()), lighter(base.getGreen()), lighter(base.getBlue()));
        core::rect<s32> around = window->getAbsolutePosition();
        around.UpperLeftCorner -= core::position2d<s32>(2, 2);
        around.LowerRightCorner += core::position2d<s32>(2, 2);
        skin->draw2DRectangle(this, frame, around, nullptr);
    }
    gui::IGUIElement::draw();
}

void CMBox::placeWindowIn(const core::rect<s32>& area, const core::rect<s32>& keep) {
    if (!window || !Parent) return;
    // The box's own rectangle is its parent's coordinates: it covers the screen from the corner.
    const core::position2d<s32> origin = Parent->getAbsolutePosition().UpperLeftCorner;
    setRelativePosition(core::rect<s32>(-origin.X, -origin.Y, static_cast<s32>(screenSize.Width) - origin.X,
                                        static_cast<s32>(screenSize.Height) - origin.Y));
    const core::dimension2d<s32> size = window->getRelativePosition().getSize();
    // As far in as the window's own text margin.
    const s32 margin = std::max(4, size.Height / 8);
    const s32 left = (area.UpperLeftCorner.X + area.LowerRightCorner.X) / 2 - size.Width / 2;
    core::rect<s32> place(left, area.LowerRightCorner.Y - margin - size.Height, left + size.Width,
                          area.LowerRightCorner.Y - margin);
    if (keep.getArea() > 0 && place.isRectCollided(keep))
        place = core::rect<s32>(left, area.UpperLeftCorner.Y + margin, left + size.Width,
                                area.UpperLeftCorner.Y + margin + size.Height);
    // The window's coordinates are those of its holder, which covers the box.
    updateAbsolutePosition();
    const core::position2d<s32> at =
        window->getParent() ? window->getParent()->getAbsolutePosition().UpperLeftCorner : core::position2d<s32>(0, 0);
    window->setRelativePosition(place - at);
}

void CMBox::OnPostRender(u32 timeMs) {
    gui::IGUIElement::OnPostRender(timeMs);
    if (window && env) {
        const core::rect<s32> limited =
            limitRect(window->getRelativePosition(), env->getRootGUIElement()->getRelativePosition());
        if (limited != window->getRelativePosition()) window->setRelativePosition(limited);
    }
    if (closeOnScreenResize && driver && driver->getScreenSize() != screenSize) screenChanged = true;
}

void CMBox::OnPositive() {
    answer(true);
}

void CMBox::OnNegative() {
    answer(false);
}

void CMBox::answer(bool positive) {
    // A callback that runs a loop of its own may let another event reach the hidden box; the
    // first answer is the only one.
    if (answered) return;
    answered = true;
    SEvent event;
    event.EventType = EET_GUI_EVENT;
    event.GUIEvent.Caller = this;
    event.GUIEvent.Element = positive ? positiveButton : negativeButton;
    event.GUIEvent.EventType = positive ? gui::EGET_MESSAGEBOX_YES : gui::EGET_MESSAGEBOX_NO;
    setVisible(false);
    // Whoever hears the answer may remove the box meanwhile; our reference keeps it alive.
    grab();
    if (Parent) Parent->OnEvent(event);
    // A copy: the callback may replace the box's callbacks while it runs.
    const std::function<void()> callback = positive ? positiveCallback : negativeCallback;
    callback();
    remove();
    drop();
}

void CMBox::setPositiveCallback(const std::function<void()>& callback) {
    positiveCallback = callback ? callback : [] {};
}

void CMBox::setNegativeCallback(const std::function<void()>& callback) {
    negativeCallback = callback ? callback : [] {};
}

void bringToFrontRecursive(gui::IGUIElement* element) {
    while (element && element->getParent()) {
        gui::IGUIElement* parent = element->getParent();
        parent->bringToFront(element);
        element = parent;
    }
}

namespace {

std::vector<CMBox*> linkErrorBoxesOf(IrrlichtDevice* device, const std::string& key) {
    std::vector<CMBox*> boxes;
    gui::IGUIElement* root = rootOf(device);
    if (!root || key.empty()) return boxes;
    for (gui::IGUIElement* child : root->getChildren())
        if (auto* box = dynamic_cast<CMBox*>(child); box && box->isVisible() && key == child->getName())
            boxes.push_back(box);
    return boxes;
}

}  // namespace

CMBox* showLinkErrorBox(IrrlichtDevice* device, const std::string& key, const std::wstring& text, float widthFraction,
                        float heightFraction) {
    if (!rootOf(device)) return nullptr;
    const std::vector<CMBox*> open = linkErrorBoxesOf(device, key);
    if (!open.empty()) {
        bringToFrontRecursive(open.back());
        open.back()->takeFocus();
        return open.back();
    }
    auto* box = new CMBox(device, text, widthFraction, heightFraction, L"OK", nullptr);
    box->setName(key.c_str());
    return box;
}

bool removeLinkErrorBoxes(IrrlichtDevice* device, const std::string& key) {
    const std::vector<CMBox*> open = linkErrorBoxesOf(device, key);
    for (CMBox* box : open) box->remove();
    return !open.empty();
}
