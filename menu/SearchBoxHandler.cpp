#include "menu/SearchBoxHandler.h"

#include <irrlicht.h>

using namespace irr;

SearchBoxHandler::SearchBoxHandler(Context* context) : context(context) {}

SearchBoxHandler::~SearchBoxHandler() = default;

void SearchBoxHandler::init(IChartElement* /*element*/, int /*elementIndex*/, gui::IGUIEditBox* searchBox,
                            gui::IGUIListBox* resultList, gui::IGUIStaticText* /*infoText*/,
                            gui::IGUICheckBox* /*positionBox*/, gui::IGUIButton* /*recentButton*/,
                            gui::IGUIButton* /*nearestButton*/, gui::IGUIButton* /*directButton*/,
                            gui::IGUIListBox* /*procedureList*/, gui::IGUIButton* /*insertButton*/,
                            bool /*keepSelection*/) {
    this->searchBox = searchBox;
    this->resultList = resultList;
    if (resultList != nullptr) {
        resultList->clear();
        resultList->setEnabled(true);
    }
}

bool SearchBoxHandler::processEvent(const SEvent& /*event*/) {
    return false;
}

int SearchBoxHandler::getSelectedChartElement() const {
    return invalidElementId;
}

void SearchBoxHandler::finish() {}

void focusTargetBox(IrrlichtDevice* device, gui::IGUIElement* element) {
    if (device == nullptr || element == nullptr) return;
    device->getGUIEnvironment()->setFocus(element);
    SEvent key{};
    key.EventType = EET_KEY_INPUT_EVENT;
    key.KeyInput.Key = KEY_END;
    key.KeyInput.Char = 0;
    key.KeyInput.PressedDown = true;
    device->postEventFromUser(key);
    key.KeyInput.PressedDown = false;
    device->postEventFromUser(key);
    key.KeyInput.Key = KEY_KEY_A;
    key.KeyInput.Char = L'a';
    key.KeyInput.Control = true;
    key.KeyInput.PressedDown = true;
    device->postEventFromUser(key);
    key.KeyInput.PressedDown = false;
    device->postEventFromUser(key);
}
