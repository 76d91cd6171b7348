#pragma once
// The row or column container. Its elements take their share of the container's length one
// after another and the whole cross axis. A scrollable container lets them overflow and scrolls
// by dragging (with coasting after the release), by the wheel, by a linked ScrollBar or by the
// program. A second list of elements replaces the first while the container is active. Taps that
// activate an element deactivate its siblings (unless the container is multi-selectable) and are
// reported to the parent as the engine's list-box-changed event naming the element.
#include <vector>

#include "gui/IAggregatableGUIElement.h"
#include "gui/IScrollable.h"

class AggregateGUIElement : public IAggregatableGUIElement, public IScrollable {
public:
    // Every listed element becomes a child of the container; the activated ones are hidden.
    AggregateGUIElement(irr::gui::IGUIEnvironment* environment, float recommendedSpace, float aspectRatio,
                        float recommendedActiveSpace, float activeAspectRatio, bool maintainAspectRatio, bool row,
                        bool scrollable, const std::vector<IAggregatableGUIElement*>& subElements,
                        const std::vector<IAggregatableGUIElement*>& activatedSubElements, bool activable, irr::s32 id,
                        void* data, irr::gui::IGUIElement* parent, const irr::core::rect<irr::s32>& rectangle);
    ~AggregateGUIElement() override;

    bool OnEvent(const irr::SEvent& event) override;
    // Lays both lists out; the next draw does it when something changed.
    void updateAbsolutePosition() override;
    void draw() override;
    // Taking a listed element away by any route also takes it out of the lists.
    void removeChild(irr::gui::IGUIElement* child) override;
    // On every element of both lists (nested containers pass it on), then on the container.
    void setActivationLock(bool lock) override;

    void addSubElement(IAggregatableGUIElement* element);
    void addActivatedSubElement(IAggregatableGUIElement* element);
    // Removes and releases the element at index; an index past the end does nothing.
    void removeSubElement(irr::u32 index);
    void removeActivatedSubElement(irr::u32 index);
    // Removes every element of both lists.
    void clear();

    irr::u32 getSubElementCount() const { return static_cast<irr::u32>(subElements.size()); }
    irr::u32 getActivatedSubElementCount() const { return static_cast<irr::u32>(activatedSubElements.size()); }
    // Null for an index past the end.
    IAggregatableGUIElement* getSubElement(irr::u32 index) const;
    IAggregatableGUIElement* getActivatedSubElement(irr::u32 index) const;

    void setMultiSelectable(bool multiSelectable);
    bool getMultiSelectable() const { return multiSelectable; }
    // Index of the first active sub element (activated elements are not searched), also stored
    // through out when given; -1 and no store when none is active.
    irr::s32 getSingleSelected(irr::s32* out = nullptr) const;

    using IAggregatableGUIElement::setActive;
    // Sets the active state with its event and shows the activated elements instead of the
    // sub elements while active (when there are any).
    void setActive(bool active);

    // 0 at the start, 1 at the end of the scroll range.
    void setScrollPosition(float position, bool updateScrollBar = true);
    float getScrollPosition() const;

    void OnScrollBarChanged(ScrollBar* bar) override;
    float getScrollStepSize() const override;
    bool isTrulyScrollable() const override;

    // Called once per drawn frame: samples the drag speed, or moves the coasting content.
    void updateScrollSpeed();

    bool isRow() const { return row; }
    bool isScrollable() const { return scrollable; }
    irr::s32 getScrollOffset() const { return scrollOffset; }
    // Pixels by which the content exceeds the container along the main axis.
    irr::s32 getScrollRange() const;

protected:
    // Whether the next draw lays the elements out again; for subclasses that draw on their own.
    bool isLayoutPending() const { return needsLayout; }

private:
    // Walks the list as the layout places it, placing the elements only when place is set; the
    // length by which the list exceeds the container along the main axis (negative when short).
    float layoutList(const std::vector<IAggregatableGUIElement*>& list, bool place);
    void moveScrollBar();
    bool accepts(const IAggregatableGUIElement* element) const;
    irr::s32 mainLength() const;

    std::vector<IAggregatableGUIElement*> subElements;
    std::vector<IAggregatableGUIElement*> activatedSubElements;
    bool row;
    bool scrollable;
    int dragState = 0;  // 0 idle, 1 dragging, 2 coasting
    irr::core::position2d<irr::s32> pressPoint;
    irr::s32 offsetAtPress = 0;
    irr::s32 scrollOffset = 0;
    irr::s32 lastSampledOffset = 0;
    double scrollSpeed = 0.0;
    double lastSampleTime = 0.0;
    double stopSpeed;
    double releaseTime = 0.0;
    irr::s32 overflow;
    irr::s32 activatedOverflow;
    bool multiSelectable = false;
    bool needsLayout = true;
};
