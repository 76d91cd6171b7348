#pragma once
// The user-data sync window: an element the main menu creates hidden and shows, hides and
// removes. Syncing comes with the online services; until then the window says so, and its "OK"
// hides it again.
#include <IGUIElement.h>

class Context;
namespace irr {
namespace gui {
class IGUIButton;
}
}  // namespace irr

class SyncManager : public irr::gui::IGUIElement {
public:
    explicit SyncManager(Context* context);
    bool OnEvent(const irr::SEvent& event) override;
    // The element covers nothing itself; only its window takes the pointer.
    bool isPointInside(const irr::core::position2d<irr::s32>& point) const override;
    irr::gui::IGUIButton* getOkButton() const { return okButton; }

private:
    irr::gui::IGUIButton* okButton = nullptr;
};
