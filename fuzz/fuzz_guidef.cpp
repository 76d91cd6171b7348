// Screen definitions from any source (asset files, user folders): building a screen must take
// every definition text without crashing, place every element under the given parent, and leave
// nothing of the screen under that parent once the screen is deleted. Each input is built twice,
// with and without keep-ratio placement, and the check boxes get a change event each so the
// show/hide, enable/disable and exclusive-counterpart wiring runs too.
#include <IGUIElement.h>
#include <IGUIEnvironment.h>
#include <ILogger.h>
#include <IrrlichtDevice.h>
#include <irrlicht.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "gui/GUI.h"
#include "common/IniFile.h"
#include "common/IniIterator.h"

using namespace irr;

namespace {

struct Engine {
    IrrlichtDevice* device = nullptr;
    gui::IGUIEnvironment* env = nullptr;
    gui::IGUIElement* parent = nullptr;

    Engine() {
        device = createDevice(video::EDT_NULL, core::dimension2d<u32>(1280, 720));
        if (!device) std::abort();
        device->getLogger()->setLogLevel(ELL_NONE);
        env = device->getGUIEnvironment();
        // A dialog-like parent that is not the root, at an offset, as owners build screens.
        parent = env->addTab(core::rect<s32>(40, 30, 1240, 690));
        if (!parent) std::abort();
    }
};

Engine& engine() {
    static Engine instance;  // kept for the whole run: one device, many screens
    return instance;
}

// Every Id the definition names, whether or not a section of it is built.
std::vector<std::string> idsOf(const IniFile& definition) {
    std::vector<std::string> ids = {"", "ok", "cancel", "list", "missing"};
    IniIterator* it = definition.createNewIterator();
    for (; it->isSectionAvail(); it->gotoNextSection())
        for (; it->isValueAvail(); it->gotoNextValue())
            if (it->getCurrentKey() == "Id" && ids.size() < 64) ids.push_back(it->getCurrentValue());
    delete it;
    return ids;
}

bool isChildOf(gui::IGUIElement* parent, const gui::IGUIElement* element) {
    for (gui::IGUIElement* child : parent->getChildren())
        if (child == element) return true;
    return false;
}

void buildAndTearDown(Engine& e, IniFile& definition, const std::vector<std::string>& ids, bool keepRatio) {
    GUI* screen = new GUI(e.env, &definition, core::rect<s32>(0, 0, 1200, 660), e.parent, keepRatio);

    std::vector<gui::IGUIElement*> built;
    for (const std::string& id : ids) {
        gui::IGUIElement* element = screen->getElement(id);
        (void)screen->getSpecialRectangle(id);
        if (!element) continue;
        if (element->getParent() != e.parent) std::abort();
        built.push_back(element);
        if (element->getType() == gui::EGUIET_CHECK_BOX) {
            SEvent::SGUIEvent event{};
            event.Caller = element;
            event.EventType = gui::EGET_CHECKBOX_CHANGED;
            screen->Update(event);
        }
    }
    (void)screen->getAllSpecialRectangles();
    screen->setDefaults();
    screen->setVisible(!screen->isVisible());
    e.parent->draw();

    delete screen;
    for (gui::IGUIElement* element : built)
        if (isChildOf(e.parent, element)) std::abort();  // a screen's element outlived it

    // Elements whose Id a later section took over stay by design; clear them so every input
    // starts from an empty parent and memory stays flat.
    while (!e.parent->getChildren().empty()) e.parent->removeChild(*e.parent->getChildren().begin());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Engine& e = engine();
    const std::string text(reinterpret_cast<const char*>(data), size);
    IniFile definition;
    definition.setFromString(text.c_str());
    const std::vector<std::string> ids = idsOf(definition);

    buildAndTearDown(e, definition, ids, false);
    buildAndTearDown(e, definition, ids, true);
    return 0;
}
