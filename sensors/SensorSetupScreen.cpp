// The sensor setup screen: one full-screen window, hidden until the advanced sensor setup runs,
// with a simple view (one sensor as the data source) and an advanced view (every configured
// sensor and the default sensor of each data type).
#include "sensors/SensorSetupScreen.h"

#include <irrlicht.h>

#include <algorithm>
#include <string>

#include "core/Context.h"
#include "gui/GUI.h"
#include "gui/GUIUtils.h"
#include "fusion/ISensor.h"
#include "sensors/ISensorFactory.h"
#include "common/IniFile.h"
#include "core/Logger.h"
#include "sensors/SensorManager.h"
#include "gui/Skin.h"
#include "gui/WordWrap.h"
#include "common/utf8.h"

using namespace irr;

namespace {

constexpr const char* kLandscapeDefinition = "media/GUI/sensorsetup.gui";
constexpr const char* kPortraitDefinition = "media/GUI/sensorsetup_portrait.gui";

// The element of the id when it is of the expected kind; otherwise null, and the fault logged
// once per build so a broken definition file shows up in the log rather than as a crash.
template <class Element>
Element* lookUp(GUI* gui, const std::string& file, const char* id, gui::EGUI_ELEMENT_TYPE kind) {
    gui::IGUIElement* element = gui->getElement(id);
    if (element && element->getType() == kind) return static_cast<Element*>(element);
    logLine("Sensor setup screen " + file + ": element \"" + id + (element ? "\" has the wrong kind" : "\" missing"));
    return nullptr;
}

void show(gui::IGUIElement* element, bool visible) {
    if (element) element->setVisible(visible);
}

}  // namespace

bool SensorSetupScreen::complete() const {
    return window && gui && tsens && lsens && bcancel && bhelp && bok && tacsens && lacsens && bremove && bedit &&
           bsetall && tsensdata && lsensdata && tdefsens && cdefsens && badd && beuse && teactSens && beedit &&
           beadvanced;
}

void SensorManager::initScreenRelated() {
    if (!context || !device || !device->getVideoDriver() || !device->getGUIEnvironment()) return;
    gui::IGUIEnvironment* env = device->getGUIEnvironment();
    const core::dimension2du size = device->getVideoDriver()->getScreenSize();
    setupScreenWidth = static_cast<int>(size.Width);
    setupScreenHeight = static_cast<int>(size.Height);
    const core::rect<s32> area(0, 0, setupScreenWidth - 1, setupScreenHeight - 1);

    auto* screen = new SensorSetupScreen();
    screen->window = env->addWindow(area, false, L"", nullptr, -1);
    // Our own reference: the pointer stays valid even if the GUI tree is cleared behind us.
    screen->window->grab();
    if (screen->window->getCloseButton()) screen->window->getCloseButton()->setVisible(false);
    screen->window->setDrawTitlebar(false);
    screen->window->setVisible(false);
    screen->window->setDraggable(false);

    screen->definitionPath = context->getPath(context->portrait ? kPortraitDefinition : kLandscapeDefinition);
    IniFile definition;
    readIniWithAssetSupport(device->getFileSystem(), screen->definitionPath, definition);
    screen->gui = new GUI(env, &definition, area, screen->window, false);

    GUI* g = screen->gui;
    const std::string& file = screen->definitionPath;
    using gui::IGUIButton;
    using gui::IGUIComboBox;
    using gui::IGUIListBox;
    using gui::IGUIStaticText;
    screen->tsens = lookUp<IGUIStaticText>(g, file, "tsens", gui::EGUIET_STATIC_TEXT);
    screen->lsens = lookUp<IGUIListBox>(g, file, "lsens", gui::EGUIET_LIST_BOX);
    screen->bcancel = lookUp<IGUIButton>(g, file, "bcancel", gui::EGUIET_BUTTON);
    screen->bhelp = lookUp<IGUIButton>(g, file, "bhelp", gui::EGUIET_BUTTON);
    screen->bok = lookUp<IGUIButton>(g, file, "bok", gui::EGUIET_BUTTON);
    screen->tacsens = lookUp<IGUIStaticText>(g, file, "tacsens", gui::EGUIET_STATIC_TEXT);
    screen->lacsens = lookUp<IGUIListBox>(g, file, "lacsens", gui::EGUIET_LIST_BOX);
    screen->bremove = lookUp<IGUIButton>(g, file, "bremove", gui::EGUIET_BUTTON);
    screen->bedit = lookUp<IGUIButton>(g, file, "bedit", gui::EGUIET_BUTTON);
    screen->bsetall = lookUp<IGUIButton>(g, file, "bsetall", gui::EGUIET_BUTTON);
    screen->tsensdata = lookUp<IGUIStaticText>(g, file, "tsensdata", gui::EGUIET_STATIC_TEXT);
    screen->lsensdata = lookUp<IGUIListBox>(g, file, "lsensdata", gui::EGUIET_LIST_BOX);
    screen->tdefsens = lookUp<IGUIStaticText>(g, file, "tdefsens", gui::EGUIET_STATIC_TEXT);
    screen->cdefsens = lookUp<IGUIComboBox>(g, file, "cdefsens", gui::EGUIET_COMBO_BOX);
    screen->badd = lookUp<IGUIButton>(g, file, "badd", gui::EGUIET_BUTTON);
    screen->beuse = lookUp<IGUIButton>(g, file, "beuse", gui::EGUIET_BUTTON);
    screen->teactSens = lookUp<IGUIStaticText>(g, file, "teactSens", gui::EGUIET_STATIC_TEXT);
    screen->beedit = lookUp<IGUIButton>(g, file, "beedit", gui::EGUIET_BUTTON);
    screen->beadvanced = lookUp<IGUIButton>(g, file, "beadvanced", gui::EGUIET_BUTTON);

    // The long caption of "bsetall" wraps inside the button.
    gui::IGUIFont* font = env->getSkin() ? env->getSkin()->getFont() : nullptr;
    if (screen->bsetall && font && screen->bsetall->getText()) {
        const unsigned width =
            static_cast<unsigned>(0.9 * static_cast<double>(screen->bsetall->getRelativePosition().getWidth()));
        screen->bsetall->setText(makeWordWrappedText(screen->bsetall->getText(), width, font, true, true).c_str());
    }

    if (context->skin) {
        if (screen->bcancel) screen->bcancel->setID(context->skin->getButtonStyle("cancellation"));
        if (screen->bok) screen->bok->setID(context->skin->getButtonStyle("confirmation"));
    }

    // Rows a finger can hit. The engine's combo box has no row height of its own: its pop-up
    // rows follow the font.
    const int okHeight = screen->bok ? screen->bok->getRelativePosition().getHeight() : 0;
    const int rowHeight = std::max(okHeight, context->getRecommendedButtonHeight());
    for (gui::IGUIListBox* list : {screen->lsens, screen->lacsens, screen->lsensdata})
        if (list) list->setItemHeight(rowHeight);

    setupScreen = screen;
}

void SensorManager::removeSetupScreen() {
    if (!setupScreen) return;
    delete setupScreen->gui;
    if (setupScreen->window) {
        setupScreen->window->remove();
        setupScreen->window->drop();
    }
    delete setupScreen;
    setupScreen = nullptr;
}

void SensorManager::setSetupGUIVisibility(bool simple, ISensorFactory* factory) {
    SensorSetupScreen* s = setupScreen;
    if (!s) return;
    for (gui::IGUIElement* element :
         std::initializer_list<gui::IGUIElement*>{s->badd, s->tacsens, s->lacsens, s->bremove, s->bedit, s->bsetall,
                                                  s->tsensdata, s->lsensdata, s->tdefsens, s->cdefsens})
        show(element, !simple);
    for (gui::IGUIElement* element :
         std::initializer_list<gui::IGUIElement*>{s->beuse, s->teactSens, s->beedit, s->beadvanced})
        show(element, simple);

    std::wstring source = L"Actual Sensor Data Source:\n";
    if (factory) {
        source += convertUtf8ToWString(factory->getName());
    } else {
        source += L"see Advanced Setup";
        show(s->beedit, false);
    }
    if (s->teactSens) s->teactSens->setText(source.c_str());
}

bool SensorManager::OnCalibrationButtonPressed() {
    bool offered = false;
    // Every sensor is asked, also after one has offered a calibration.
    for (ISensor* sensor : sensors)
        if (sensor && sensor->OnCalibrate()) offered = true;
    return offered;
}
