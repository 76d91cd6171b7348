#pragma once
// The whole program on the engine's null device, started once per fuzzing run in a quiet
// application folder below /tmp (as the program's own tests start it): no server address, no
// keyring, and a package download thread that never wakes during a run, so nothing leaves the
// machine whatever the inputs say.
#include <chrono>
#include <cstdlib>
#include <functional>
#include <vector>

#include "QuietAppFolder.h"
#include "TempDir.h"
#include "common/timing.h"
#include "core/Context.h"
#include "gui/CMBox.h"
#include "online/UpdateManager.h"

namespace fuzzprogram {

inline Context& program() {
    static TempDir folder;
    // Never stopped: the run ends with the process, and the targets may have put their own server
    // channel into the context.
    static NullDeviceApp& app = *new NullDeviceApp;
    static Context* context = [] {
        // The account password stays in memory, never in the user's keyring.
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        UpdateManager::testSeams().poll = std::chrono::hours(24);
        seedQuietAppFolder(folder, true);
        app.device = createQuietNullDevice(1280, 720);
        if (app.device == nullptr) std::abort();
        return &app.start(folder);
    }();
    return *context;
}

// The program's clock with its waits cut short: its modal loops pace their frames for a person
// watching, and nobody watches a fuzzing run. Before each wait, the hook may act as the pilot would.
class ShortWaitClock : public IClock {
public:
    explicit ShortWaitClock(std::function<void()> beforeWait = {})
        : real(currentClock()), beforeWait(std::move(beforeWait)) {}
    MonotonicReading monotonic() const override { return real.monotonic(); }
    int64_t epochSeconds() const override { return real.epochSeconds(); }
    void sleepMicroseconds(uint64_t us) override {
        if (beforeWait) beforeWait();
        real.sleepMicroseconds(us < 1000 ? us : 1000);
    }

private:
    IClock& real;
    std::function<void()> beforeWait;
};

// Removes every message box below the root (answered or not), so one input's boxes do not pile up
// under the next input's.
inline void removeBoxes(Context& context) {
    irr::gui::IGUIElement* root = context.device->getGUIEnvironment()->getRootGUIElement();
    std::vector<irr::gui::IGUIElement*> boxes;
    for (irr::gui::IGUIElement* child : root->getChildren())
        if (dynamic_cast<CMBox*>(child) != nullptr) boxes.push_back(child);
    for (irr::gui::IGUIElement* box : boxes) box->remove();
}

}  // namespace fuzzprogram
