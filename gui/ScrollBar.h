#pragma once
// The layout-placed scroll bar. Its position runs from 0 (start) to 1 (end); the skin extension
// filed under the bar's id sizes the handle and paints bar and handle.
#include "gui/IAggregatableGUIElement.h"

class IScrollable;

class ScrollBar : public IAggregatableGUIElement {
public:
    // space: the bar's share of its row or column. alongX: the handle moves left and right.
    // autoCollapse: the bar takes no space while its scrollable has nothing to scroll.
    ScrollBar(irr::gui::IGUIEnvironment* environment, float space, bool alongX, irr::s32 id, void* data,
              irr::gui::IGUIElement* parent, const irr::core::rect<irr::s32>& rectangle, bool autoCollapse);
    ~ScrollBar() override;

    bool OnEvent(const irr::SEvent& event) override;
    void updateAbsolutePosition() override;
    void draw() override;

    // Stores the position as given; with notify the linked scrollable follows it.
    void setPos(float position, bool notify);
    float getPos() const { return position; }

    // Collapsing gives the bar's space to its neighbours; the parent lays out again.
    void setCollapsed(bool collapsed);
    bool isCollapsed() const { return collapsed; }

    // Links both sides; a former partner of either side is unlinked first.
    void linkToScrollable(IScrollable* scrollable);
    // Unlinks both sides.
    void unlinkScrollable();
    IScrollable* getScrollable() const { return scrollable; }

private:
    bool collapsesNow() const;
    int barLength() const;
    void notifyScrollable();
    // Changes the collapsed state and the space it implies, and lets the parent lay out again.
    void applyCollapsed(bool collapsedIn);

    bool alongX;
    IScrollable* scrollable = nullptr;
    float position = 0.f;
    double screenUnit;
    irr::s32 handleLength = 0;
    irr::core::rect<irr::s32> handleRect;
    irr::s32 travel = 0;
    bool draggingHandle = false;
    irr::core::position2d<irr::s32> pressPoint;
    float positionAtPress = 0.f;
    bool autoCollapse;
    float savedSpace;
    bool collapsed = false;
};
