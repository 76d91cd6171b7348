#pragma once
// The one event receiver on the engine device: key table, joystick state, the screenshot and
// back keys, sub-receivers, and a bounded queue of event copies that the frame loop and every
// modal loop drain.
#include <irrArray.h>
#include <rect.h>

#include <cstdint>
#include <deque>
#include <list>
#include <string>
#include <vector>

#include "common/IMultiEventReceiver.h"

namespace irr {
class IrrlichtDevice;
namespace gui {
class IGUIButton;
class IGUIElement;
}
namespace io {
class IFileSystem;
}
namespace video {
class IVideoDriver;
}
}  // namespace irr
class Context;

class EventReceiver : public IMultiEventReceiver {
public:
    EventReceiver(Context* context, int queueCapacity);
    // Without a Context (logic tests, tools): screenshots go into screenshotFolder.
    EventReceiver(irr::IrrlichtDevice* device, const std::string& screenshotFolder, int queueCapacity);
    ~EventReceiver() override;

    EventReceiver(const EventReceiver&) = delete;
    EventReceiver& operator=(const EventReceiver&) = delete;

    void init();

    bool OnEvent(const irr::SEvent& event) override;
    void addSubEventReceiver(irr::IEventReceiver* receiver) override;
    void removeSubEventReceiver(irr::IEventReceiver* receiver) override;

    void setBackButton(irr::gui::IGUIButton* button);
    irr::gui::IGUIButton* getBackButton() const;

    void setMessageOverlayBox(irr::core::rect<int>* box);
    void setMessageOverlayVisible(bool visible);

    bool isKeyDown(irr::EKEY_CODE key) const;

    // A pointer event is the GUI's when a shown GUI element lies under the pointer as the event
    // comes, that is before the GUI handles it (an open modal box covers the whole screen). The
    // queue's copy says so: the GUI may close a box on that very event, and whoever drains the
    // queue afterwards would find nothing under the pointer and hand the map a press on what the
    // box covered. Pointer events only; false for every other event.
    static bool isTakenByGUI(const irr::SEvent& event);

    bool isEventAvailable() const;
    irr::SEvent getEvent() const;
    irr::SEvent popEvent();
    std::deque<irr::SEvent>& getEventQueue();

    int getJoystickCount() const;
    irr::SEvent::SJoystickEvent getJoystickStatus(int index) const;
    irr::SJoystickInfo getJoystickInfo(int index) const;
    std::uint32_t getLastJoystickUpdateTime(int index) const;

    // The Insert key only asks for a screenshot: the picture is read from the back buffer of
    // the next frame, just before it is swapped (the front buffer reads back black under some
    // X servers). Whoever ends a frame calls takePendingScreenshot() right before endScene.
    bool isScreenshotPending() const;
    void requestScreenshot();
    // Writes the pending screenshot, if any; returns the written file name or "".
    std::string takePendingScreenshot();

private:
    std::string screenshotFolder() const;

    Context* context = nullptr;
    irr::IrrlichtDevice* device = nullptr;
    std::string fixedScreenshotFolder;
    std::deque<irr::SEvent> eventQueue;
    int queuedEventCount = 0;
    int queueCapacity = 0;
    irr::core::array<irr::SJoystickInfo> joystickInfos;
    std::vector<irr::SEvent::SJoystickEvent> joystickStates;
    std::vector<std::uint32_t> joystickChangeTimes;
    std::vector<unsigned char> keyDown;
    bool messageOverlayVisible = true;
    bool hasMessageOverlayBox = false;
    irr::core::rect<int> messageOverlayBox;
    std::list<irr::IEventReceiver*> subReceivers;
    irr::gui::IGUIButton* backButton = nullptr;
    bool screenshotPending = false;
};

// Whether the element or one of its descendants is shown and contains the point (screen pixels,
// edges included). A hidden element hides its descendants.
bool isShownGUIElementAt(irr::gui::IGUIElement* element, const irr::core::vector2d<int>& point);

// The next file name in folder that no file has yet: "<n>.png", starting at the folder's entry
// count plus one (so an empty folder starts at "1.png") and counting up past taken names.
std::string nextFreeScreenshotName(const std::string& folder);

// Writes the current frame as a PNG file into folder (created when missing) under the next free
// name. With the OpenGL driver the back buffer is read, so call it before the frame is swapped.
// Returns the full path of the written file, or "" when nothing was written.
std::string saveScreenshot(std::string folder, irr::io::IFileSystem* fileSystem, irr::video::IVideoDriver* driver);
