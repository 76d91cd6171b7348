#pragma once
// Driving the procedures' windows and setup dialogs on the null device: their screen definitions
// copied into the test's application folder, GUI events and the back key handed to the event
// receiver, and a screen that steps in once a setup dialog is shown.
#include <IEventReceiver.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>

#include "PlanTestKit.h"
#include "TestPaths.h"
#include "common/IrrCompat.h"
#include "core/EventReceiver.h"

namespace plantestkit {

// Copies the named screen definitions from the source tree's media/GUI into the application folder.
inline void copyScreenDefinitions(const std::string& appDir, std::initializer_list<const char*> names) {
    namespace fs = std::filesystem;
    fs::create_directories(fs::path(appDir) / "media/GUI");
    for (const char* name : names)
        fs::copy_file(testpaths::sourceDir() + "/media/GUI/" + name, fs::path(appDir) / "media/GUI" / name);
}

// A GUI event of the type from the caller, straight to the receiver.
inline void postGuiEvent(EventReceiver& receiver, irr::gui::IGUIElement* caller, irr::gui::EGUI_EVENT_TYPE type) {
    irr::SEvent event;
    std::memset(&event, 0, sizeof(event));
    event.EventType = irr::EET_GUI_EVENT;
    event.GUIEvent.Caller = caller;
    event.GUIEvent.EventType = type;
    receiver.OnEvent(event);
}

// The back key let go, straight to the receiver.
inline void postBackKey(EventReceiver& receiver) {
    irr::SEvent event;
    std::memset(&event, 0, sizeof(event));
    event.EventType = irr::EET_KEY_INPUT_EVENT;
    event.KeyInput.Key = irrcompat::KEY_BROWSER_BACK;
    event.KeyInput.PressedDown = false;
    receiver.OnEvent(event);
}

// The screen under a setup dialog's frame loop: onShown on the second frame (the dialog is on
// screen by then), eachFrame on every frame, and at frame 200 cancel, a safety net for a test
// whose own clicks did not end the dialog.
class SetupDialogScreen : public RecordingScreen {
public:
    static constexpr int cancelFrame = 200;
    void RenderAfterGUI() override {
        ++frames;
        if (frames == 2 && onShown) onShown();
        if (eachFrame) eachFrame();
        if (frames == cancelFrame && cancel) cancel();
    }
    std::function<void()> onShown;
    std::function<void()> eachFrame;
    std::function<void()> cancel;
    int frames = 0;
};

}  // namespace plantestkit
