#pragma once
// The keyboard shortcuts: a sub-receiver of the application's event receiver. For now it binds
// nothing and lets every event pass.
#include <IEventReceiver.h>

namespace irr {
class IrrlichtDevice;
}

class ShortcutManager : public irr::IEventReceiver {
public:
    explicit ShortcutManager(irr::IrrlichtDevice* device);
    ~ShortcutManager() override = default;
    ShortcutManager(const ShortcutManager&) = delete;
    ShortcutManager& operator=(const ShortcutManager&) = delete;

    // True when a shortcut used the event up.
    bool OnEvent(const irr::SEvent& event) override;

private:
    [[maybe_unused]] irr::IrrlichtDevice* device;
};
