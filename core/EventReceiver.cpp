/*
 * Takes the engine's input events, sorts out what it handles at once and queues the rest for the
 * program to drain at its own pace. Joystick events only refresh a stored state that is polled by
 * index, and key events update a table read by isKeyDown before they go on. What remains is
 * offered to the sub-receivers first; an event none of them takes is queued, and pointer events
 * over a visible GUI element carry a flag that isTakenByGUI reads later. A screenshot is made in
 * two steps: requestScreenshot sets a flag, and takePendingScreenshot does the work when the
 * caller chooses.
 */
#include "core/EventReceiver.h"

#include <IGUIButton.h>
#include <IGUIElement.h>
#include <IGUIEnvironment.h>
#include <IImage.h>
#include <ITimer.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>
#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "core/Context.h"
#include "common/IrrCompat.h"
#include "core/StandardDialogs.h"
#include "common/timing.h"

EventReceiver::EventReceiver(Context* context, int queueCapacity)
    : context(context), device(context ? context->getIrrlichtDevice() : nullptr), queueCapacity(queueCapacity) {
    init();
}

// Works without a Context: screenshots go to the fixed folder, and a memory warning is consumed
// with nothing to empty.
EventReceiver::EventReceiver(irr::IrrlichtDevice* device, const std::string& screenshotFolder, int queueCapacity)
    : device(device), fixedScreenshotFolder(screenshotFolder), queueCapacity(queueCapacity) {
    init();
}

EventReceiver::~EventReceiver() = default;

// Keeps joystickInfos, joystickStates and joystickChangeTimes parallel, one entry per joystick
// under the same index. The getters and OnEvent rely on that.
void EventReceiver::init() {
    messageOverlayVisible = true;
    hasMessageOverlayBox = false;
    joystickInfos.clear();
    joystickStates.clear();
    joystickChangeTimes.clear();
    if (device && device->activateJoysticks(joystickInfos)) {
        const std::uint32_t now = device->getTimer() ? device->getTimer()->getRealTime() : 0;
        for (irr::u32 i = 0; i < joystickInfos.size(); ++i) {
            irr::SEvent::SJoystickEvent zero;
            // A zeroed state stands in until the joystick's first event, so getJoystickStatus has
            // something defined to return from the start.
            std::memset(&zero, 0, sizeof(zero));
            joystickStates.push_back(zero);
            joystickChangeTimes.push_back(now);
        }
    } else {
        // Without active joysticks the lists stay empty, so getJoystickCount gives 0.
        joystickInfos.clear();
    }
    // One slot per key code from 0 to 255, all up; OnEvent checks the same range before it writes.
    keyDown.insert(keyDown.end(), 256, 0);
}

namespace {

bool sameJoystickState(const irr::SEvent::SJoystickEvent& a, const irr::SEvent::SJoystickEvent& b) {
    // The joystick number counts too: the zeroed start state has number 0, so the first event of
    // joystick 1 is a change even with its axes at rest.
    if (a.ButtonStates != b.ButtonStates || a.POV != b.POV || a.Joystick != b.Joystick) return false;
    for (irr::u32 i = 0; i < irr::SEvent::SJoystickEvent::NUMBER_OF_AXES; ++i)
        if (a.Axis[i] != b.Axis[i]) return false;
    return true;
}

// The element and every ancestor are visible.
bool isShownOnScreen(irr::gui::IGUIElement* element) {
    // Walks up to the root, because a hidden ancestor hides the element while the element's own
    // flag still says visible.
    for (irr::gui::IGUIElement* e = element; e; e = e->getParent())
        if (!e->isVisible()) return false;
    return true;
}

// The flag of a queued pointer event the GUI takes, in its button states: the engine uses the low
// five bits there (left, right, middle, the two extra buttons), so a high one carries the verdict
// with the copy wherever it goes.
constexpr irr::u32 kTakenByGUIFlag = 0x40000000u;

}  // namespace

// Depth-first search for a visible element under the point. A hidden element rules out its whole
// subtree, but one that merely misses the point does not, since a child may reach outside its
// parent's rectangle.
bool isShownGUIElementAt(irr::gui::IGUIElement* element, const irr::core::vector2d<int>& point) {
    if (element == nullptr || !element->isVisible()) return false;
    if (element->getAbsolutePosition().isPointInside(point)) return true;
    for (irr::gui::IGUIElement* child : element->getChildren())
        if (isShownGUIElementAt(child, point)) return true;
    return false;
}

bool EventReceiver::isTakenByGUI(const irr::SEvent& event) {
    // The type is checked first because the event's data is a union: the button states mean
    // something only in a mouse event. A pointer event kept by the message overlay is never
    // flagged, so it gives false here.
    return event.EventType == irr::EET_MOUSE_INPUT_EVENT && (event.MouseInput.ButtonStates & kTakenByGUIFlag) != 0;
}

// Returns true when the engine should not pass the event on to the GUI. The order matters: key
// states are recorded before anything can consume the event, so isKeyDown stays right even for
// keys a sub-receiver takes or the queue drops.
bool EventReceiver::OnEvent(const irr::SEvent& event) {
    if (event.EventType == irr::EET_JOYSTICK_INPUT_EVENT) {
        // Joysticks are polled through getJoystickStatus; their events never reach the queue.
        const irr::SEvent::SJoystickEvent& input = event.JoystickEvent;
        for (irr::u32 i = 0; i < joystickInfos.size() && i < joystickStates.size(); ++i) {
            if (joystickInfos[i].Joystick != input.Joystick) continue;
            // The time moves only when the state differs, so a stick that is held still keeps the
            // time of its last movement although its events go on arriving.
            if (!sameJoystickState(joystickStates[i], input))
                joystickChangeTimes[i] = static_cast<std::uint32_t>(getMilliSecs());
            joystickStates[i] = input;
            break;
        }
        return true;
    }

    // Our own event (the engine has none): nothing after this point is written for it.
    if (irrcompat::isMemoryWarning(event)) {
        // Handled here and now, not queued, so caches are emptied without waiting for the queue to
        // be drained.
        if (context) context->OnMustFreeMemory();
        return true;
    }

    // The unsigned cast turns a negative code into a huge number, so this one comparison keeps the
    // index inside the table.
    if (event.EventType == irr::EET_KEY_INPUT_EVENT && static_cast<unsigned>(event.KeyInput.Key) <= 255) {
        const unsigned key = static_cast<unsigned>(event.KeyInput.Key);
        keyDown[key] = event.KeyInput.PressedDown ? 1 : 0;
        if (event.KeyInput.Key == irr::KEY_INSERT && !event.KeyInput.PressedDown) requestScreenshot();
        // Back acts on release, in steps: an edit box with the focus only loses it; otherwise a
        // registered back button still on screen is clicked. When neither applies, the focus is
        // cleared and the key goes on to the sub-receivers and the queue like any other.
        if (event.KeyInput.Key == irrcompat::KEY_BROWSER_BACK && !event.KeyInput.PressedDown && device) {
            irr::gui::IGUIEnvironment* gui = device->getGUIEnvironment();
            irr::gui::IGUIElement* focus = gui ? gui->getFocus() : nullptr;
            if (focus && focus->getType() == irr::gui::EGUIET_EDIT_BOX) {
                gui->setFocus(nullptr);
                return true;
            }
            if (backButton) {
                irr::gui::IGUIButton* button = backButton;
                // The button is looked up in the GUI tree before isShownOnScreen reads it, as the
                // stored pointer may outlive the button.
                if (gui && findGUIElement(gui->getRootGUIElement(), button) && isShownOnScreen(button)) {
                    irr::SEvent click;
                    std::memset(&click, 0, sizeof(click));
                    click.EventType = irr::EET_GUI_EVENT;
                    click.GUIEvent.Caller = button;
                    click.GUIEvent.Element = nullptr;
                    click.GUIEvent.EventType = irr::gui::EGET_BUTTON_CLICKED;
                    // The click goes through the device and so comes back into OnEvent as a GUI
                    // event, where the sub-receivers see it like a real one.
                    device->postEventFromUser(click);
                    backButton = nullptr;
                    return true;
                }
                // A registration serves one back key: it is forgotten whether or not the button
                // could be clicked, and the next screen has to call setBackButton again.
                backButton = nullptr;
            }
            if (gui) gui->setFocus(nullptr);
        }
    }

    // Asked in the order they were added; the first to return true ends the matter, and the event
    // is not queued.
    for (irr::IEventReceiver* receiver : subReceivers)
        if (receiver->OnEvent(event)) return true;

    const bool pointer = event.EventType == irr::EET_MOUSE_INPUT_EVENT;
    const irr::core::vector2d<int> at(pointer ? event.MouseInput.X : 0, pointer ? event.MouseInput.Y : 0);
    // The message overlay keeps its pointer events from the GUI.
    const bool overlayTakes =
        pointer && messageOverlayVisible && hasMessageOverlayBox && messageOverlayBox.isPointInside(at);

    // A full queue is emptied whole instead of losing its oldest event. With a capacity of 3, the
    // fourth undrained event finds 3 waiting, clears them and is then alone in the queue.
    if (queuedEventCount >= queueCapacity) {
        eventQueue.clear();
        queuedEventCount = 0;
    }
    eventQueue.push_back(event);
    ++queuedEventCount;
    // Judged now, before the GUI handles the event: a press and a release that come together
    // reach the GUI at once, and the release may close the box before either is drained.
    if (pointer && !overlayTakes && device != nullptr)
        if (irr::gui::IGUIEnvironment* gui = device->getGUIEnvironment())
            for (irr::gui::IGUIElement* child : gui->getRootGUIElement()->getChildren())
                if (isShownGUIElementAt(child, at)) {
                    // Only the queued copy is marked; the engine's own event reaches the GUI
                    // unchanged. The root's children are tested and not the root itself, which
                    // spans the window and would claim every point.
                    eventQueue.back().MouseInput.ButtonStates |= kTakenByGUIFlag;
                    break;
                }
    return overlayTakes;
}

void EventReceiver::addSubEventReceiver(irr::IEventReceiver* receiver) {
    subReceivers.push_back(receiver);
}

void EventReceiver::removeSubEventReceiver(irr::IEventReceiver* receiver) {
    // Removes one entry per call, so a receiver added twice needs two removals; an unknown one
    // changes nothing.
    for (auto it = subReceivers.begin(); it != subReceivers.end(); ++it) {
        if (*it == receiver) {
            subReceivers.erase(it);
            return;
        }
    }
}

void EventReceiver::setBackButton(irr::gui::IGUIButton* button) {
    backButton = button;
}

irr::gui::IGUIButton* EventReceiver::getBackButton() const {
    return backButton;
}

void EventReceiver::setMessageOverlayBox(irr::core::rect<int>* box) {
    if (box) {
        // The rectangle is copied, so a box that moves has to be set again. Null switches the
        // overlay's claim on pointer events off.
        messageOverlayBox = *box;
        hasMessageOverlayBox = true;
    } else {
        hasMessageOverlayBox = false;
    }
}

void EventReceiver::setMessageOverlayVisible(bool visible) {
    messageOverlayVisible = visible;
}

bool EventReceiver::isKeyDown(irr::EKEY_CODE key) const {
    const unsigned index = static_cast<unsigned>(key);
    return index < keyDown.size() && keyDown[index] != 0;
}

bool EventReceiver::isEventAvailable() const {
    return !eventQueue.empty();
}

// Needs a non-empty queue, as popEvent does; ask isEventAvailable first.
irr::SEvent EventReceiver::getEvent() const {
    return eventQueue.front();
}

irr::SEvent EventReceiver::popEvent() {
    irr::SEvent event = eventQueue.front();
    eventQueue.pop_front();
    --queuedEventCount;
    return event;
}

std::deque<irr::SEvent>& EventReceiver::getEventQueue() {
    return eventQueue;
}

int EventReceiver::getJoystickCount() const {
    return static_cast<int>(joystickStates.size());
}

// The index is not checked here or in the two getters below; it must lie from 0 to
// getJoystickCount() - 1.
irr::SEvent::SJoystickEvent EventReceiver::getJoystickStatus(int index) const {
    return joystickStates[static_cast<size_t>(index)];
}

irr::SJoystickInfo EventReceiver::getJoystickInfo(int index) const {
    return joystickInfos[static_cast<irr::u32>(index)];
}

std::uint32_t EventReceiver::getLastJoystickUpdateTime(int index) const {
    return joystickChangeTimes[static_cast<size_t>(index)];
}

bool EventReceiver::isScreenshotPending() const {
    return screenshotPending;
}

void EventReceiver::requestScreenshot() {
    screenshotPending = true;
}

// Returns the path of the written file, or an empty string when nothing was requested or saved.
// Call it after the frame is drawn and before the buffers are swapped, since the picture may be
// read from the back buffer.
std::string EventReceiver::takePendingScreenshot() {
    if (!screenshotPending || !device) return "";
    // Cleared before the attempt, so a failed save is not repeated on each frame. Several requests
    // before this call give one picture.
    screenshotPending = false;
    return saveScreenshot(screenshotFolder(), device->getFileSystem(), device->getVideoDriver());
}

std::string EventReceiver::screenshotFolder() const {
    return context ? context->getPath("Screenshots/") : fixedScreenshotFolder;
}

namespace {

std::string withSlash(const std::string& folder) {
    if (folder.empty() || folder.back() == '/') return folder;
    return folder + "/";
}

bool fileExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// The back buffer as an image, read with the OpenGL functions the engine's driver already
// loaded. Null when they are not there.
irr::video::IImage* readBackBuffer(irr::video::IVideoDriver* driver) {
    using GetIntegerv = void (*)(unsigned, int*);
    using ReadBuffer = void (*)(unsigned);
    using PixelStorei = void (*)(unsigned, int);
    using ReadPixels = void (*)(int, int, int, int, unsigned, unsigned, void*);
    auto getIntegerv = reinterpret_cast<GetIntegerv>(dlsym(RTLD_DEFAULT, "glGetIntegerv"));
    auto readBuffer = reinterpret_cast<ReadBuffer>(dlsym(RTLD_DEFAULT, "glReadBuffer"));
    auto pixelStorei = reinterpret_cast<PixelStorei>(dlsym(RTLD_DEFAULT, "glPixelStorei"));
    auto readPixels = reinterpret_cast<ReadPixels>(dlsym(RTLD_DEFAULT, "glReadPixels"));
    // Null makes saveScreenshot fall back to the engine's own screenshot.
    if (!getIntegerv || !readBuffer || !pixelStorei || !readPixels) return nullptr;

    constexpr unsigned kReadBuffer = 0x0C02, kBack = 0x0405, kPackAlignment = 0x0D05;
    constexpr unsigned kBgra = 0x80E1, kUnsignedByte = 0x1401;
    const irr::core::dimension2d<irr::u32> size = driver->getScreenSize();
    if (size.Width == 0 || size.Height == 0) return nullptr;
    irr::video::IImage* image = driver->createImage(irr::video::ECF_A8R8G8B8, size);
    if (!image) return nullptr;
    auto* pixels = static_cast<unsigned char*>(image->lock());
    int previousReadBuffer = 0;
    int previousAlignment = 4;
    // The read buffer and the pack alignment are global OpenGL state the engine also depends on,
    // so both are remembered here and put back after the read.
    getIntegerv(kReadBuffer, &previousReadBuffer);
    getIntegerv(kPackAlignment, &previousAlignment);
    readBuffer(kBack);
    pixelStorei(kPackAlignment, 1);
    // BGRA bytes are the little-endian layout of A8R8G8B8.
    readPixels(0, 0, static_cast<int>(size.Width), static_cast<int>(size.Height), kBgra, kUnsignedByte, pixels);
    pixelStorei(kPackAlignment, previousAlignment);
    readBuffer(static_cast<unsigned>(previousReadBuffer));

    // OpenGL rows run bottom-up; images top-down. The frame has no transparency.
    const size_t pitch = image->getPitch();
    std::vector<unsigned char> row(pitch);
    // Swaps rows from both ends towards the middle: with a height of 3, rows 0 and 2 change places
    // and row 1 stays. The size check above keeps Height - 1 from wrapping round at zero.
    for (irr::u32 top = 0, bottom = size.Height - 1; top < bottom; ++top, --bottom) {
        std::memcpy(row.data(), pixels + top * pitch, pitch);
        std::memcpy(pixels + top * pitch, pixels + bottom * pitch, pitch);
        std::memcpy(pixels + bottom * pitch, row.data(), pitch);
    }
    // Alpha is the last of the four bytes of a pixel, hence the start at 3 and the step of 4.
    for (size_t i = 3; i < pitch * size.Height; i += 4) pixels[i] = 255;
    image->unlock();
    return image;
}

}  // namespace

std::string nextFreeScreenshotName(const std::string& folder) {
    // Counting the entries as the engine's listing does (the parent folder plus the files)
    // gives "1.png" in an empty folder; taken names are skipped, so nothing is overwritten.
    unsigned long count = 1;
    // A folder that cannot be opened counts as empty. With 2.png and 3.png inside, the count comes
    // to 3, which is taken, so the result is 4.png.
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) ++count;
        }
        closedir(dir);
    }
    const std::string base = withSlash(folder);
    while (fileExists(base + std::to_string(count) + ".png")) ++count;
    return std::to_string(count) + ".png";
}

std::string saveScreenshot(std::string folder, irr::io::IFileSystem* /*fileSystem*/, irr::video::IVideoDriver* driver) {
    if (!driver) return "";
    folder = withSlash(folder);
    // withSlash leaves an empty name empty, so a missing folder setting ends here and does not
    // turn into the root folder.
    if (folder.empty()) return "";
    // mkdir makes one level only; the parent folder must exist already.
    if (!fileExists(folder) && mkdir(folder.c_str(), 0770) != 0) {
        std::printf("Cannot create the screenshot folder %s\n", folder.c_str());
        return "";
    }
    irr::video::IImage* image = nullptr;
    if (driver->getDriverType() == irr::video::EDT_OPENGL) image = readBackBuffer(driver);
    if (!image) image = driver->createScreenShot();
    if (!image) return "";
    const std::string path = folder + nextFreeScreenshotName(folder);
    const bool written = driver->writeImageToFile(image, path.c_str(), 0);
    // Released before the result is looked at, so the image is freed on both ways out.
    image->drop();
    if (!written) {
        std::printf("Cannot write the screenshot %s\n", path.c_str());
        return "";
    }
    return path;
}
