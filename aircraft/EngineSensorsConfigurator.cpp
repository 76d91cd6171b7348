/*
 * Puts a screen-sized element under the GUI root whose buttons lead to the settings forms of one
 * aircraft's engine sensors. The constructor builds the window from its definition, activate
 * chooses the profile and shows it, and a click travels through OnEvent to editSensor, which swaps
 * the window for a form until that form is answered. Between these calls the index of the aircraft
 * is kept, not a pointer to it, so the aircraft is looked up again for each edit.
 */
#include "aircraft/EngineSensorsConfigurator.h"

#include <irrlicht.h>

#include "aircraft/Aircraft.h"
#include "aircraft/AircraftManager.h"
#include "aircraft/EngineSensorIndication.h"
#include "common/IniFile.h"
#include "common/utf8.h"
#include "core/Context.h"
#include "core/IniEditor.h"
#include "gui/CMBox.h"
#include "gui/GUI.h"
#include "gui/GUIUtils.h"
#include "gui/IniEditorGUIElement.h"

using namespace irr;

namespace {

core::rect<s32> screenRect(Context* context) {
    const core::dimension2du size = context->device->getVideoDriver()->getScreenSize();
    return core::rect<s32>(0, 0, static_cast<s32>(size.Width), static_cast<s32>(size.Height));
}

}  // namespace

EngineSensorsConfigurator::EngineSensorsConfigurator(Context* context)
    : IGUIElement(gui::EGUIET_ELEMENT, context->device->getGUIEnvironment(),
                  context->device->getGUIEnvironment()->getRootGUIElement(), -1, screenRect(context)),
      context(context) {
    IniFile definition;
    readIniWithAssetSupport(context->device->getFileSystem(), context->getPath("media/GUI/engineSensorConfig.gui"),
                            definition);
    const u32 w = static_cast<u32>(AbsoluteRect.getWidth()), h = static_cast<u32>(AbsoluteRect.getHeight());
    // An 80th of the screen stays free on each side: at 1600 by 960 the window spans 20 to 1580
    // and 12 to 948. The product with 79 is formed before the division, so little is lost to
    // rounding.
    window = addWindowForRatio(Environment, &definition,
                               core::rect<int>(static_cast<int>(w / 80), static_cast<int>(h / 80),
                                               static_cast<int>(79 * w / 80), static_cast<int>(79 * h / 80)),
                               false, this, -1);
    if (auto* win = dynamic_cast<gui::IGUIWindow*>(window)) {
        win->getCloseButton()->setVisible(false);
        win->setDrawTitlebar(false);
        win->setDraggable(false);
    }
    window->setNotClipped(true);
    window->updateAbsolutePosition();
    screen = new GUI(Environment, &definition,
                     core::rect<int>(0, 0, window->getRelativePosition().getWidth(),
                                     window->getRelativePosition().getHeight()),
                     window, true);
    title = screen->getElement("ttitle");
    headings[0] = screen->getElement("tana");
    headings[1] = screen->getElement("tthermo");
    headings[2] = screen->getElement("trpm");
    closeButton = screen->getElement("bClose");
    // The position in buttons is the sensor's index in the aircraft's indications: 0 to 11 are bA1
    // to bA12, 12 to 19 are bT1 to bT8, 20 and 21 are bC1 and bC2. A click on bT3 thus edits
    // indication 14.
    for (int k = 0; k < 12; ++k) buttons[k] = screen->getElement("bA" + std::to_string(k + 1));
    for (int k = 0; k < 8; ++k) buttons[12 + k] = screen->getElement("bT" + std::to_string(k + 1));
    for (int k = 0; k < 2; ++k) buttons[20 + k] = screen->getElement("bC" + std::to_string(k + 1));
    // The GUI root holds the element from here on.
    drop();
}

// This body runs before the base class lets go of the children, so screen is deleted while the
// window it was built in still exists.
EngineSensorsConfigurator::~EngineSensorsConfigurator() { delete screen; }

void EngineSensorsConfigurator::activate(IniFile* file, int index) {
    AircraftManager* manager = context->aircraftManager;
    Aircraft* aircraft = manager != nullptr ? manager->getAircraft(index) : nullptr;
    // Leaves before any member changes, so a failed call keeps the earlier profile and visibility.
    if (aircraft == nullptr) return;
    aircraftFile = file;
    aircraftIndex = index;
    setVisible(true);
    // The close button hides the whole element while editSensor hides the inner window alone, so
    // both have to be shown again.
    if (window != nullptr) window->setVisible(true);
    bringToFrontRecursive(this);
    if (title != nullptr)
        title->setText((L"Engine Sensor Configuration for Aircraft: " + convertUtf8ToWString(aircraft->name)).c_str());
}

bool EngineSensorsConfigurator::OnEvent(const SEvent& event) {
    if (Parent != nullptr && Parent->OnEvent(event)) return true;
    if (event.EventType != EET_GUI_EVENT || event.GUIEvent.EventType != gui::EGET_BUTTON_CLICKED) return false;
    const gui::IGUIElement* caller = event.GUIEvent.Caller;
    if (caller == nullptr) return false;
    if (caller == closeButton) {
        setVisible(false);
        return false;
    }
    for (unsigned k = 0; k < buttonCount; ++k) {
        if (caller == buttons[k]) {
            editSensor(k);
            break;
        }
    }
    return false;
}

void EngineSensorsConfigurator::editSensor(unsigned k) {
    AircraftManager* manager = context->aircraftManager;
    Aircraft* aircraft = manager != nullptr ? manager->getAircraft(aircraftIndex) : nullptr;
    // A profile may have fewer indications than there are buttons; a button beyond them does
    // nothing.
    if (aircraft == nullptr || k >= aircraft->indications.size()) return;
    const std::string section = aircraft->getSectionForEngineSensorIndication(k);
    auto* form = new IniEditor(context, section, aircraft->indications[k]->getIniEditorDefinition(), nullptr);
    auto* element = new IniEditorGUIElement(form, nullptr, true);
    // The child list now holds the form, so the reference from its creation can be dropped.
    addChild(element);
    element->drop();
    // Just the inner window is hidden: the form is a child of this element and would vanish with
    // it. Both answers of the form bring the window back.
    if (window != nullptr) window->setVisible(false);
    auto showAgain = [this] {
        if (window != nullptr) window->setVisible(true);
    };
    element->edit(manager->getAircraftFile(), showAgain, showAgain);
}
