#pragma once
// The base of every element that the row and column layout places: how much of the container's
// length it asks for, whether it keeps an aspect ratio, an active state that taps toggle, and the
// press, click and long-tap handling of a touch interface. Every event an element sees goes on to
// its parent afterwards, so containers further up can scroll and select.
#include <IEventReceiver.h>
#include <IGUIElement.h>

#include <functional>

class ISkinExtension;

// The GUI event type with which an element tells its parent that its active state changed
// (caller: the element, element: the parent). It lies just past the engine's own event types.
constexpr irr::gui::EGUI_EVENT_TYPE EGET_AGGREGATABLE_ACTIVE_CHANGED = static_cast<irr::gui::EGUI_EVENT_TYPE>(31);
static_assert(EGET_AGGREGATABLE_ACTIVE_CHANGED == irr::gui::EGET_COUNT, "activation event must not clash");

class IAggregatableGUIElement : public irr::gui::IGUIElement {
public:
    using Callback = std::function<void(IAggregatableGUIElement*)>;

    // Attaches itself as the last child of parent (of the environment's root element when parent
    // is null) and gives up the creator's reference: the parent owns the element.
    // Spaces are shares of a container's main-axis length; aspect ratios are width / height.
    // The second space and ratio apply while the element is active.
    IAggregatableGUIElement(irr::gui::IGUIEnvironment* environment, float recommendedSpace, float aspectRatio,
                            float recommendedActiveSpace, float activeAspectRatio, bool maintainAspectRatio,
                            bool activable, irr::s32 id, void* data, irr::gui::IGUIElement* parent,
                            const irr::core::rect<irr::s32>& rectangle);
    ~IAggregatableGUIElement() override;

    // Tap handling, then the event goes to the parent, whose answer is returned.
    bool OnEvent(const irr::SEvent& event) override;
    // Highlight, children, long-tap check.
    void draw() override;

    virtual float getAspectRatio() const;
    virtual bool mustMaintainAspectRatio() const;
    virtual float getRecommendedSpace() const;
    // Neither setter asks the container for a new layout.
    virtual void setRecommendedSpace(float space);
    virtual void setRecommendedActiveSpace(float space);
    // Length along a container's main axis for a container of the given length.
    virtual float getThisSpace(float length) const;
    // Length across the main axis that keeps the aspect ratio; fallback when the ratio is not kept.
    virtual float getOtherSpaceForAspectRatio(bool alongX, float length, float fallback) const;
    virtual bool isActive() const;
    virtual void setActivationLock(bool lock);
    // With notify, a change is reported to the parent as EGET_AGGREGATABLE_ACTIVE_CHANGED.
    virtual void setActive(bool active, bool notify);
    virtual void* getData() const;
    virtual void setData(void* data);
    virtual void setActivableFlag(bool activable);
    virtual bool getActivableFlag() const;
    // Runs when a tap ends inside the element.
    virtual void setOnClickCallback(Callback callback);
    // Runs once when the element has been held down longer than seconds.
    virtual void setLongTapCallback(Callback callback, double seconds);

    bool isActivationLocked() const { return activationLock; }
    bool isPressed() const { return pressed; }

protected:
    // The extension filed under "AggregatableSkin" and this element's id in the environment's
    // skin, or null when the skin is not extendable or has none for the id.
    ISkinExtension* getSkinExtension() const;
    // Draws the visible children in order. A callback run while drawing may remove children
    // (this one included) without invalidating the walk.
    void drawChildren();

    float recommendedSpace;
    float aspectRatio;
    float recommendedActiveSpace;
    float activeAspectRatio;
    bool maintainAspectRatio;
    bool activable;
    bool active = false;
    bool activationLock = false;
    bool pressed = false;
    void* data;
    Callback onClick;
    Callback onLongTap;
    double longTapDelay = 1000.0;
    irr::core::rect<irr::s32> pressRect;
    double pressTime = 0.0;

private:
    void handleMouse(const irr::SEvent::SMouseInput& mouse);
};

// The spacer of layouts: takes its share of the container and shows nothing of its own.
class EmptyGUIElement : public IAggregatableGUIElement {
public:
    using IAggregatableGUIElement::IAggregatableGUIElement;
};
