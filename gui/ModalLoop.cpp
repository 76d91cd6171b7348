#include "gui/ModalLoop.h"

#include <IGUIEnvironment.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include "common/ICommonAppContext.h"

using namespace irr;

bool runModalLoop(ICommonAppContext* context, video::SColor clearColour, const std::function<bool()>& keepRunning,
                  const std::function<void()>& drawAfterGUI, const std::function<void()>& afterFrame) {
    IrrlichtDevice* device = context ? context->getIrrlichtDevice() : nullptr;
    if (!device) return false;
    video::IVideoDriver* driver = device->getVideoDriver();
    gui::IGUIEnvironment* env = device->getGUIEnvironment();
    for (;;) {
        if (keepRunning && !keepRunning()) return true;
        if (!device->run()) return false;
        driver->beginScene(true, true, clearColour);
        env->drawAll();
        if (drawAfterGUI) drawAfterGUI();
        driver->endScene();
        context->runModalFrameWork();
        device->yield();
        if (afterFrame) afterFrame();
    }
}
