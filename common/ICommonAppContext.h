#pragma once
// The application as the GUI library and shared widgets see it. The application's Context is
// its only implementation; this layer only knows the interface.
#include <string>

namespace irr {
class IrrlichtDevice;
}
class IMultiEventReceiver;
class Drawer2D;
class FlexibleFont;

class ICommonAppContext {
public:
    virtual ~ICommonAppContext() = default;
    virtual IMultiEventReceiver* getEventReceiver() = 0;
    virtual Drawer2D* getDrawer() = 0;
    virtual irr::IrrlichtDevice* getIrrlichtDevice() = 0;
    virtual FlexibleFont* getFlexibleFont() = 0;
    virtual int getRecommendedButtonWidth() = 0;
    virtual int getRecommendedButtonHeight() = 0;
    virtual std::string getPath(const std::string& relative) = 0;
    virtual void setSoftInputVisibility(bool visible) = 0;
    virtual void gotoURL(const std::string& url) = 0;
    // One pass of the application's per-frame work for a modal loop of the GUI library: the
    // background work, the frame pacing (so the loop does not spin at full load) and pending
    // screen changes. Called once per pass, outside beginScene/endScene; the loop draws its own
    // frame. Returns 0 with no screen change pending, 1 when one was carried out in this call, 2
    // while one waits (for the size to settle or for the resize lock).
    virtual int runModalFrameWork() = 0;
};
