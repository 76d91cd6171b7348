/*
 * Draws a cyan frame around the GUI element that holds the keyboard focus, and decides which
 * elements may carry it. Each draw asks the environment for the focus again, so no element pointer
 * is kept between frames. getTrueFocus first rejects a focus outside the live GUI tree, then
 * isAcceptableFocus checks type, state and overlap with the ancestors. noteActivity restarts the
 * fade that colourAt computes from the elapsed time.
 */
#include "menu/DrawFocusGUIElement.h"

#include <IGUIEnvironment.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <algorithm>
#include <cmath>

#include "common/timing.h"
#include "core/Context.h"
#include "gui/Drawer2D.h"
#include "gui/GUIUtils.h"

using irr::gui::IGUIElement;

// Returns null unless the parent chain of the focus leads up to the root, so an element detached
// from the tree does not count. The root itself has no parent and is rejected too.
IGUIElement* getTrueFocus(irr::gui::IGUIEnvironment* env) {
    if (!env) return nullptr;
    IGUIElement* focus = env->getFocus();
    if (!focus || !isTrulyVisible(focus) || !focus->getParent()) return nullptr;
    IGUIElement* root = env->getRootGUIElement();
    for (IGUIElement* a = focus->getParent(); a; a = a->getParent())
        if (a == root) return focus;
    return nullptr;
}

bool isAcceptableFocus(IGUIElement* e, IGUIElement* top) {
    if (!e) return false;
    IGUIElement* parent = e->getParent();
    // The buttons of a list box's scroll bar.
    if (parent && parent->getParent() && parent->getParent()->getType() == irr::gui::EGUIET_LIST_BOX) return false;
    if (!isTrulyVisible(e) || !e->isEnabled()) return false;
    switch (e->getType()) {
    case irr::gui::EGUIET_BUTTON:
    case irr::gui::EGUIET_CHECK_BOX:
    case irr::gui::EGUIET_COMBO_BOX:
    case irr::gui::EGUIET_EDIT_BOX:
    case irr::gui::EGUIET_LIST_BOX:
        break;
    default:
        return false;
    }
    // The element must overlap each ancestor's rectangle, or it is scrolled or clipped out of
    // sight. The comparisons are strict: merely touching an edge is no overlap.
    const irr::core::rect<irr::s32>& r = e->getAbsolutePosition();
    bool belowTop = false;
    // Starts at the parent, so top itself is never acceptable, only elements below it.
    for (IGUIElement* a = parent; a; a = a->getParent()) {
        const irr::core::rect<irr::s32>& ar = a->getAbsolutePosition();
        if (!(r.LowerRightCorner.Y > ar.UpperLeftCorner.Y && r.UpperLeftCorner.Y < ar.LowerRightCorner.Y &&
              r.UpperLeftCorner.X < ar.LowerRightCorner.X && r.LowerRightCorner.X > ar.UpperLeftCorner.X))
            return false;
        belowTop = belowTop || a == top;
    }
    return belowTop;
}

bool GUIElementComparator::operator()(const IGUIElement* a, const IGUIElement* b) const {
    const irr::core::rect<irr::s32> ra = a->getRelativePosition();
    const irr::core::rect<irr::s32> rb = b->getRelativePosition();
    const irr::s32 ta = ra.UpperLeftCorner.Y;
    const irr::s32 tb = rb.UpperLeftCorner.Y;
    // Tops of 100 and 102 count as one row and are ordered by their left edges. The wider type
    // keeps the subtraction from overflowing.
    if (std::abs(static_cast<long long>(ta) - tb) <= 2) return ra.UpperLeftCorner.X < rb.UpperLeftCorner.X;
    return ta < tb;
}

DrawFocusGUIElement::DrawFocusGUIElement(Context* ctx)
    : IGUIElement(irr::gui::EGUIET_ELEMENT, ctx->device->getGUIEnvironment(),
                  ctx->device->getGUIEnvironment()->getRootGUIElement(), -1, irr::core::rect<irr::s32>(0, 0, 0, 0)),
      context(ctx),
      driver(ctx->device->getVideoDriver()) {
    // Hidden as an element, so nothing that looks for visible elements on the root (hit tests,
    // open windows) ever finds it; the engine calls draw on hidden children too, and the frame
    // draws itself while it is shown.
    setVisible(false);
    const irr::core::dimension2d<irr::u32> size = driver->getScreenSize();
    // Scales with the geometric mean of the screen sides: 1920 x 1080 gives 1440 * 0.0025 = 3.6.
    lineWidth = static_cast<float>(std::sqrt(static_cast<double>(size.Width) * size.Height) * 0.0025);
}

DrawFocusGUIElement::~DrawFocusGUIElement() = default;

void DrawFocusGUIElement::noteActivity() {
    lastActivity = getSecs();
}

irr::video::SColor DrawFocusGUIElement::colourAt(double now) const {
    // Half a second after the activity, alpha is 255 - 64 = 191; after about one second it stays
    // at 128. A time before the activity gives 255.
    const long fade = std::lround((now - lastActivity) * 128.0);
    const long alpha = std::max(128L, 255L - std::max(0L, fade));
    return irr::video::SColor(static_cast<irr::u32>(alpha), 0, 255, 255);
}

void DrawFocusGUIElement::draw() {
    if (IsVisible) IGUIElement::draw();
    if (!shown) return;
    irr::gui::IGUIEnvironment* env = Environment;
    IGUIElement* focus = getTrueFocus(env);
    if (!focus || !isAcceptableFocus(focus, env->getRootGUIElement())) {
        // Losing an acceptable focus switches the frame off for good; draw never sets shown again,
        // even if the focus returns.
        shown = false;
        return;
    }
    if (!context->drawer) return;
    const irr::core::rect<irr::s32>& r = focus->getAbsolutePosition();
    Drawer2DPoints points;
    const float left = static_cast<float>(r.UpperLeftCorner.X), top = static_cast<float>(r.UpperLeftCorner.Y);
    const float right = static_cast<float>(r.LowerRightCorner.X), bottom = static_cast<float>(r.LowerRightCorner.Y);
    points.push_back(irr::core::vector2d<irr::f32>(left, top));
    points.push_back(irr::core::vector2d<irr::f32>(left, bottom));
    points.push_back(irr::core::vector2d<irr::f32>(right, bottom));
    points.push_back(irr::core::vector2d<irr::f32>(right, top));
    context->drawer->drawPolygon(points, colourAt(getSecs()), lineWidth, 0.01f, nullptr, true, 1.0f, true);
}
