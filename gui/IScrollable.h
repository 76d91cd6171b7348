#pragma once
// What a ScrollBar moves. A bar and a scrollable are linked both ways: the bar moves the
// scrollable, and a scrollable that scrolls by itself moves the bar's handle.
class ScrollBar;

class IScrollable {
public:
    IScrollable() = default;
    IScrollable(const IScrollable&) = delete;
    IScrollable& operator=(const IScrollable&) = delete;
    // Leaves the linked bar unlinked.
    virtual ~IScrollable();

    // Links both sides; a former partner of either side is unlinked first.
    virtual void linkToScrollBar(ScrollBar* bar);
    // Unlinks both sides.
    virtual void unlinkScrollBar();
    // The linked bar's position changed through the user.
    virtual void OnScrollBarChanged(ScrollBar* bar) = 0;
    // The change of the bar position for one wheel notch.
    virtual float getScrollStepSize() const = 0;
    // Whether there is anything to scroll.
    virtual bool isTrulyScrollable() const = 0;

    ScrollBar* getScrollBar() const { return scrollBar; }

protected:
    ScrollBar* scrollBar = nullptr;
};
