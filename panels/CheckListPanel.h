#pragma once
// The checklists of an aircraft profile, read and edited in flight: a combo box chooses the
// aircraft (it starts on the current one), the left list shows its checklists, the right list the
// items of the chosen checklist. "New", "Edit" and "Remove" change the profile's checklists through
// its checklist editor, and every change is saved at once.
#include <string>

#include "panels/IPanel.h"
#include "panels/IPanelFactory.h"

namespace irr {
namespace gui {
class IGUIButton;
class IGUIEnvironment;
class IGUIStaticText;
}  // namespace gui
namespace video {
class ITexture;
class IVideoDriver;
}  // namespace video
}  // namespace irr
class Aircraft;
class BeautifulListBox;
class CMBox;
class ComboBox;
class Context;

class CheckListPanel : public IPanel {
public:
    explicit CheckListPanel(Context* context);
    ~CheckListPanel() override;

    void OnPageChange() override { setVisible(false); }
    void OnHideGUI() override { setVisible(false); }
    void render(irr::core::rect<int> rect) override;
    bool processEvent(irr::SEvent event) override;
    std::string getName() override { return "CheckListPanel"; }

    void setVisible(bool visible);
    void setEnabled(bool enabled);
    void fillCheckListBox();
    void fillCheckListViewBox();

    // The widgets, for tests (the lists are null before the first render).
    ComboBox* getAircraftBox() const { return aircraftBox; }
    BeautifulListBox* getCheckListBox() const { return checkListBox; }
    BeautifulListBox* getItemBox() const { return itemBox; }
    irr::gui::IGUIButton* getNewButton() const { return newButton; }
    irr::gui::IGUIButton* getEditButton() const { return editButton; }
    irr::gui::IGUIButton* getRemoveButton() const { return removeButton; }
    irr::gui::IGUIButton* getHelpButton() const { return helpButton; }
    CMBox* getPendingRemoveBox() const { return pendingRemoveBox; }

private:
    // The aircraft the combo box names, or null.
    Aircraft* chosenAircraft() const;
    bool hasChosenAircraft() const;
    void save();

    Context* context;
    irr::video::IVideoDriver* driver;
    irr::gui::IGUIEnvironment* env;
    int screenWidth = 0, screenHeight = 0;
    irr::gui::IGUIStaticText* checkListLabel = nullptr;
    irr::gui::IGUIStaticText* aircraftLabel = nullptr;
    ComboBox* aircraftBox = nullptr;
    irr::gui::IGUIButton* helpButton = nullptr;
    BeautifulListBox* checkListBox = nullptr;
    irr::gui::IGUIButton* newButton = nullptr;
    irr::gui::IGUIButton* editButton = nullptr;
    irr::gui::IGUIButton* removeButton = nullptr;
    BeautifulListBox* itemBox = nullptr;
    CMBox* pendingRemoveBox = nullptr;
    irr::core::rect<int> panelRect{0, 0, 0, 0};
};

class CheckListPanelFactory : public IPanelFactory {
public:
    explicit CheckListPanelFactory(Context* context);
    void loadSetupFromIni(IniFile* ini, std::string section) override {}
    bool setup(IniFile* ini, std::string section) override;
    IPanel* Create() override;
    std::string getName() override { return "CheckListPanel"; }
    void renderPreview(irr::core::rect<int> rect) override;

private:
    irr::video::ITexture* preview = nullptr;
};
