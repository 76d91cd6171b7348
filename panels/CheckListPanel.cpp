/*
 * Builds the checklist screen from Irrlicht widgets attached to the GUI root and keeps them in
 * step with the aircraft manager. The constructor makes the labels, combo box and buttons, all
 * hidden; the first render creates the two list boxes, because only then is the panel's rectangle
 * known, and places everything. The chosen aircraft fills the checklist box, whose selection in
 * turn fills the item box, so fillCheckListBox has to run before fillCheckListViewBox.
 * processEvent turns clicks into changes of the aircraft's checklists, and save writes them and
 * refills both lists.
 */
#include "panels/CheckListPanel.h"

#include <IGUIButton.h>
#include <IGUIEnvironment.h>
#include <IGUIStaticText.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <cmath>

#include "aircraft/Aircraft.h"
#include "aircraft/AircraftManager.h"
#include "common/IniFile.h"
#include "common/utf8.h"
#include "core/Context.h"
#include "core/IScreenServices.h"
#include "gui/BeautifulListBox.h"
#include "gui/CMBox.h"
#include "gui/ComboBox.h"
#include "gui/Drawer2D.h"
#include "gui/Skin.h"

using irr::core::rect;

namespace {

void removeElement(irr::gui::IGUIElement* element) {
    if (element != nullptr) element->remove();
}

}  // namespace

CheckListPanel::CheckListPanel(Context* context)
    : context(context),
      driver(context->getIrrlichtDevice()->getVideoDriver()),
      env(context->getIrrlichtDevice()->getGUIEnvironment()) {
    screenWidth = static_cast<int>(driver->getScreenSize().Width);
    screenHeight = static_cast<int>(driver->getScreenSize().Height);
    // A one-pixel placeholder; the first render sets the real positions.
    const rect<int> none(0, 0, 1, 1);
    checkListLabel = env->addStaticText(L"Checklist: ", none, false, false, nullptr, -1, false);
    checkListLabel->setTextAlignment(irr::gui::EGUIA_CENTER, irr::gui::EGUIA_CENTER);
    aircraftLabel = env->addStaticText(L"for aircraft: ", none, false, false, nullptr, -1, false);
    aircraftLabel->setTextAlignment(irr::gui::EGUIA_CENTER, irr::gui::EGUIA_CENTER);
    aircraftBox = new ComboBox(env, env->getRootGUIElement(), -1, none);
    aircraftBox->setItemHeight(context->getRecommendedButtonHeight());
    aircraftBox->setSelectedTextCentered(true);
    aircraftBox->drop();  // the root holds it
    helpButton = env->addButton(none, nullptr, -1, L"Help");
    newButton = env->addButton(none, nullptr, -1, L"New");
    editButton = env->addButton(none, nullptr, -1, L"Edit");
    removeButton = env->addButton(none, nullptr, -1, L"Remove");
    newButton->setVisible(false);
    editButton->setVisible(false);
    removeButton->setVisible(false);
    setVisible(false);
    AircraftManager* aircraft = context->aircraftManager;
    if (aircraft != nullptr && aircraft->getAircraftCount() >= 1) {
        for (int i = 0; i < aircraft->getAircraftCount(); ++i)
            if (Aircraft* a = aircraft->getAircraft(i)) aircraftBox->addItem(convertUtf8ToWString(a->name).c_str());
        aircraftBox->setSelected(aircraft->getCurrentAircraftIndex());
    }
}

// The widgets are children of the GUI root, so they would outlive the panel unless removed here.
// The two list boxes are still null if the panel was never rendered, which removeElement
// tolerates.
CheckListPanel::~CheckListPanel() {
    for (irr::gui::IGUIElement* e :
         std::initializer_list<irr::gui::IGUIElement*>{checkListLabel, aircraftLabel, aircraftBox, helpButton, newButton,
                                                       editButton, removeButton, itemBox, checkListBox})
        removeElement(e);
}

// The selected row number is handed to the aircraft manager as its index. Nothing selected (a
// negative row) or no manager gives null, which the callers treat as having no aircraft to show or
// edit.
Aircraft* CheckListPanel::chosenAircraft() const {
    if (aircraftBox == nullptr || aircraftBox->getSelected() < 0 || context->aircraftManager == nullptr) return nullptr;
    return context->aircraftManager->getAircraft(aircraftBox->getSelected());
}

bool CheckListPanel::hasChosenAircraft() const {
    return chosenAircraft() != nullptr;
}

// The three editing buttons need an aircraft to work on, so without one they stay hidden even when
// the rest is shown. The initializer_list type is spelled out because these pointers differ in
// type and a bare braced list could not be deduced; the button list below holds a single type and
// can.
void CheckListPanel::setVisible(bool visible) {
    for (irr::gui::IGUIElement* e : std::initializer_list<irr::gui::IGUIElement*>{
             checkListLabel, aircraftLabel, aircraftBox, helpButton, checkListBox, itemBox})
        if (e != nullptr) e->setVisible(visible);
    const bool buttons = visible && hasChosenAircraft();
    for (irr::gui::IGUIElement* e : {newButton, editButton, removeButton})
        if (e != nullptr) e->setVisible(buttons);
}

void CheckListPanel::setEnabled(bool enabled) {
    for (irr::gui::IGUIElement* e :
         std::initializer_list<irr::gui::IGUIElement*>{checkListLabel, aircraftLabel, aircraftBox, helpButton, newButton,
                                                       editButton, removeButton, checkListBox, itemBox})
        if (e != nullptr) e->setEnabled(enabled);
}

// Refilling selects the first checklist again, so an earlier selection is lost. The item box is
// not touched here; callers refresh it right afterwards. Before the first render there is no list
// box and the call does nothing.
void CheckListPanel::fillCheckListBox() {
    if (checkListBox == nullptr) return;
    checkListBox->clear();
    Aircraft* aircraft = chosenAircraft();
    if (aircraftBox->getSelected() < 0 || aircraft == nullptr) {
        for (irr::gui::IGUIElement* e : {newButton, editButton, removeButton}) e->setVisible(false);
        return;
    }
    for (irr::gui::IGUIElement* e : {newButton, editButton, removeButton}) e->setVisible(true);
    for (int i = 0; i < aircraft->getCheckListCount(); ++i)
        if (CheckList* list = aircraft->getCheckList(i)) checkListBox->addItem(convertUtf8ToWString(list->name).c_str());
    if (aircraft->getCheckListCount() > 0) checkListBox->setSelected(0);
}

void CheckListPanel::fillCheckListViewBox() {
    if (itemBox == nullptr) return;
    // Cleared before the checks, so that each return below leaves an empty box and not the items
    // of a checklist that is no longer chosen.
    itemBox->clear();
    if (aircraftBox->getSelected() < 0 || checkListBox == nullptr || checkListBox->getSelected() < 0) return;
    Aircraft* aircraft = chosenAircraft();
    if (aircraft == nullptr) return;
    CheckList* list = aircraft->getCheckList(checkListBox->getSelected());
    if (list == nullptr) return;
    for (const std::string& item : list->items) itemBox->addItem(convertUtf8ToWString(item).c_str());
    if (!list->items.empty()) itemBox->setSelected(0);
}

// Runs for each frame, but creates and places the widgets only while checkListBox is null.
// panelRect is stored every time, as processEvent tests mouse positions against it.
void CheckListPanel::render(rect<int> r) {
    if (context->skin != nullptr) driver->draw2DRectangle(context->skin->getBackgroundColor(), r);
    panelRect = r;
    if (checkListBox == nullptr) {
        // The margin is 2% of the geometric mean of the screen's sides: 1600 by 900 gives
        // sqrt(1440000) = 1200, so 24 pixels.
        const float m = std::sqrt(static_cast<float>(screenWidth) * static_cast<float>(screenHeight)) * 0.02f;
        const float x0 = static_cast<float>(r.UpperLeftCorner.X), y0 = static_cast<float>(r.UpperLeftCorner.Y);
        const float x1 = static_cast<float>(r.LowerRightCorner.X), y1 = static_cast<float>(r.LowerRightCorner.Y);
        const float w = x1 - x0;
        const float bh = static_cast<float>(context->getRecommendedButtonHeight());
        const auto box = [](float a, float b, float c, float d) {
            return rect<int>(static_cast<int>(a), static_cast<int>(b), static_cast<int>(c), static_cast<int>(d));
        };
        // A list box hands its reference to its parent (the root) itself.
        checkListBox = new BeautifulListBox(env, 2, 4, 10, 5, 0, nullptr,
                                            box(x0 + m, y0 + 2 * m + bh, x0 + w / 4, y1 - 3 * bh - 15 - m), -1, false);
        itemBox = new BeautifulListBox(env, 4, 4, 10, 5, 0, nullptr,
                                       box(x0 + w / 4 + m, y0 + 2 * m + bh, x1 - m, y1 - m), -1, false);
        fillCheckListBox();
        fillCheckListViewBox();
        checkListLabel->setRelativePosition(box(x0 + m, y0 + m, x0 + w / 4, y0 + m + bh + 1));
        aircraftLabel->setRelativePosition(box(x0 + w / 4, y0 + m, x0 + w / 2, y0 + m + bh + 1));
        aircraftBox->setRelativePosition(box(x0 + w / 2, y0 + m, x0 + 3 * w / 4 - m, y0 + m + bh));
        helpButton->setRelativePosition(box(x0 + 3 * w / 4, y0 + m, x1 - m, y0 + m + bh));
        // The left column is stacked upwards from the bottom margin with gaps of 5 pixels. With y1
        // = 900, a button height of 50 and a margin of 24, the checklist box ends at 711, "New"
        // spans 716 to 766, "Edit" 771 to 821 and "Remove" 826 to 876. Changing one offset means
        // changing those above it, including the list box's lower edge.
        newButton->setRelativePosition(box(x0 + m, y1 - 3 * bh - 10 - m, x0 + w / 4, y1 - 2 * bh - 10 - m));
        editButton->setRelativePosition(box(x0 + m, y1 - 2 * bh - 5 - m, x0 + w / 4, y1 - bh - 5 - m));
        removeButton->setRelativePosition(box(x0 + m, y1 - bh - m, x0 + w / 4, y1 - m));
    }
    // OnPageChange and OnHideGUI hide the widgets, so a panel that is being drawn has to show them
    // again. This also decides anew whether the editing buttons appear.
    setVisible(true);
}

void CheckListPanel::save() {
    if (context->aircraftManager != nullptr) context->aircraftManager->saveAircrafts(true);
    fillCheckListBox();
    fillCheckListViewBox();
}

// Mouse events inside the panel, edges included, return false. Everything else returns true, GUI
// events even after they were handled here.
bool CheckListPanel::processEvent(irr::SEvent event) {
    if (event.EventType == irr::EET_MOUSE_INPUT_EVENT) {
        const int x = event.MouseInput.X, y = event.MouseInput.Y;
        return !(panelRect.UpperLeftCorner.X <= x && x <= panelRect.LowerRightCorner.X &&
                 panelRect.UpperLeftCorner.Y <= y && y <= panelRect.LowerRightCorner.Y);
    }
    if (event.EventType != irr::EET_GUI_EVENT) return true;
    const irr::gui::IGUIElement* caller = event.GUIEvent.Caller;
    switch (event.GUIEvent.EventType) {
        case irr::gui::EGET_BUTTON_CLICKED:
            if (caller == newButton) {
                if (Aircraft* aircraft = chosenAircraft()) {
                    // The checklist is created first and then edited in place. If editCheckList
                    // returns false, the new entry is taken out again by its index and nothing is
                    // saved. The aircraft is looked up afresh after the editor has run instead of
                    // reusing the earlier pointer.
                    const int index = aircraft->createCheckList();
                    if (aircraft->editCheckList(index)) {
                        save();
                    } else if (Aircraft* still = chosenAircraft()) {
                        still->removeCheckList(index);
                    }
                }
            } else if (caller == editButton) {
                Aircraft* aircraft = chosenAircraft();
                if (aircraft != nullptr && checkListBox != nullptr && checkListBox->getSelected() >= 0 &&
                    aircraft->editCheckList(checkListBox->getSelected()))
                    save();
            } else if (caller == removeButton) {
                // Nothing is deleted yet: the box is only remembered, and the answer arrives later
                // as a message box event with that box as its caller.
                pendingRemoveBox = new CMBox(context->getIrrlichtDevice(),
                                             L"Do you really want to delete the selected Checklist?", 0.75f, 0.75f,
                                             L"Yes", L"No");
            } else if (caller == helpButton) {
                if (context->screen != nullptr) context->screen->showHelpPage("Checklists.hti");
            }
            break;
        case irr::gui::EGET_MESSAGEBOX_YES:
            // Only the answer of our own question deletes.
            if (caller != nullptr && caller == pendingRemoveBox) {
                // The pointer serves only to recognise the caller and is cleared on either answer,
                // so a later message box event cannot match an old question. The checklist to
                // delete is the one selected at the time of the answer, not of the click.
                pendingRemoveBox = nullptr;
                Aircraft* aircraft = chosenAircraft();
                if (aircraft != nullptr && checkListBox != nullptr && checkListBox->getSelected() >= 0) {
                    aircraft->removeCheckList(checkListBox->getSelected());
                    save();
                }
            }
            break;
        case irr::gui::EGET_MESSAGEBOX_NO:
            if (caller != nullptr && caller == pendingRemoveBox) pendingRemoveBox = nullptr;
            break;
        case irr::gui::EGET_LISTBOX_CHANGED:
        case irr::gui::EGET_LISTBOX_SELECTED_AGAIN:
            // Tapping the row that is already selected refills the items as well. Events from the
            // item box match no branch, since its rows trigger nothing.
            if (caller == checkListBox) fillCheckListViewBox();
            break;
        case irr::gui::EGET_COMBO_BOX_CHANGED:
            if (caller == aircraftBox) {
                fillCheckListBox();
                fillCheckListViewBox();
            }
            break;
        default:
            break;
    }
    return true;
}

// Without a context or device the preview picture stays null, and renderPreview then draws
// nothing.
CheckListPanelFactory::CheckListPanelFactory(Context* context) : IPanelFactory(context) {
    if (context != nullptr && context->getIrrlichtDevice() != nullptr)
        preview = context->getIrrlichtDevice()->getVideoDriver()->getTexture(
            context->getPath("media/checkPreview.png").c_str());
}

bool CheckListPanelFactory::setup(IniFile* ini, std::string section) {
    ini->set(section, "SensorCount", "0");
    return true;
}

IPanel* CheckListPanelFactory::Create() {
    auto* panel = new CheckListPanel(context);
    panel->factory = this;
    return panel;
}

void CheckListPanelFactory::renderPreview(rect<int> r) {
    if (preview != nullptr && context != nullptr && context->getDrawer() != nullptr) context->getDrawer()->draw(preview, r);
}
