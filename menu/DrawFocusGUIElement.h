#pragma once
// Which GUI elements may take the knob's focus, the reading order the knob visits them in, and
// the cyan frame that shows the pilot where the focus is and fades after each step.
#include <IGUIElement.h>
#include <SColor.h>

namespace irr {
namespace gui {
class IGUIEnvironment;
}
namespace video {
class IVideoDriver;
}
}  // namespace irr
class Context;

// The focused element when it is truly visible and attached to the live GUI tree, else null.
irr::gui::IGUIElement* getTrueFocus(irr::gui::IGUIEnvironment* env);

// Whether the element may take the knob focus below top (always the root element): a visible,
// enabled button, check box, combo box, edit box or list box that is not part of a list box's
// scroll bar and is not scrolled out of any of its containers.
bool isAcceptableFocus(irr::gui::IGUIElement* element, irr::gui::IGUIElement* top);

// Reading order of the children of a window or of the root: rows from top to bottom, left to
// right within a row; tops at most 2 pixels apart count as one row.
struct GUIElementComparator {
    bool operator()(const irr::gui::IGUIElement* a, const irr::gui::IGUIElement* b) const;
};

class DrawFocusGUIElement : public irr::gui::IGUIElement {
public:
    // A plain element of no size as a child of the GUI root (which then holds it), hidden as an
    // element: it draws itself only while shown.
    explicit DrawFocusGUIElement(Context* context);
    ~DrawFocusGUIElement() override;

    // Frames the true focus while shown; hides itself when there is nothing acceptable to frame.
    void draw() override;

    void setShown(bool show) { shown = show; }
    bool isShown() const { return shown; }
    // A focus step was completed now: the frame is opaque again.
    void noteActivity();
    double getLastActivity() const { return lastActivity; }
    // The frame's colour at the given program time: cyan, opaque right after a step, fading to
    // half transparency within a second.
    irr::video::SColor colourAt(double now) const;
    float getLineWidth() const { return lineWidth; }

private:
    Context* context;
    irr::video::IVideoDriver* driver;
    float lineWidth;
    bool shown = false;
    double lastActivity = 0.0;
};
