#pragma once
// A screen-wide, invisible wrapper around a pop-up window: a tap released outside the window
// closes the pop-up and tells the wrapper's parent with the engine's message-box-no event
// (caller: the wrapper). Everything else passes on to the parent. The window operations are the
// inner window's.
//
// The wrapper gives up its creation reference: the root element holds it, and its creator keeps
// a plain pointer.
#include <IGUIWindow.h>

class OutsideCancelWindow : public irr::gui::IGUIWindow {
public:
    // window is taken out of its parent and becomes the wrapper's only child.
    OutsideCancelWindow(irr::gui::IGUIEnvironment* environment, irr::gui::IGUIWindow* window, irr::s32 id);
    ~OutsideCancelWindow() override;

    bool OnEvent(const irr::SEvent& event) override;
    // Taking the inner window away leaves a wrapper that forwards to nothing.
    void removeChild(irr::gui::IGUIElement* child) override;

    irr::gui::IGUIButton* getCloseButton() const override;
    irr::gui::IGUIButton* getMinimizeButton() const override;
    irr::gui::IGUIButton* getMaximizeButton() const override;
    bool isDraggable() const override;
    void setDraggable(bool draggable) override;
    void setDrawBackground(bool draw) override;
    bool getDrawBackground() const override;
    void setDrawTitlebar(bool draw) override;
    bool getDrawTitlebar() const override;
    irr::core::rect<irr::s32> getClientRect() const override;

    irr::gui::IGUIWindow* getInnerWindow() const { return innerWindow; }

private:
    irr::gui::IGUIWindow* innerWindow;
};
