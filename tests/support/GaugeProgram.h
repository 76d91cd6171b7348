#pragma once
// The program's context on the null device for the gauge panels' tests: a scratch application
// folder whose media folder links the program's media and adds a small picture of its own for
// every named gauge image the program does not have yet (so every image role has a texture of
// its own that a recorded draw can be matched with), and a sensor manager of the test's own,
// with scripted sensors and a scratch battery folder, swapped in for the program's.
#include <IGUIButton.h>
#include <IGUIEnvironment.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../sensors/FakeSensors.h"
#include "CockpitFolder.h"
#include "DrawerRecording.h"
#include "app/AppContext.h"
#include "EngineInput.h"
#include "core/EventReceiver.h"
#include "panels/GaugeDrawing.h"
#include "sensors/ISensorDataFactory.h"
#include "common/IniFile.h"
#include "sensors/SensorManager.h"
#include "gui/Skin.h"
#include "TempDir.h"
#include "common/timing.h"
#include "TestPaths.h"

class GaugeProgram {
public:
    explicit GaugeProgram(const std::vector<std::string>& images) {
        namespace fs = std::filesystem;
        const std::string source = testpaths::sourceDir() + "/media";
        fs::create_directories(app / "media");
        for (const fs::directory_entry& entry : fs::directory_iterator(source))
            fs::create_symlink(entry.path(), fs::path(app / "media") / entry.path().filename());
        fs::copy(testpaths::sourceDir() + "/data", app / "data", fs::copy_options::recursive);
        pointUserDataIntoFolder(app);
        irr::video::IVideoDriver* driver = null.device->getVideoDriver();
        for (const std::string& name : images) {
            const std::string path = app / name;
            if (fs::exists(path)) continue;
            irr::video::IImage* image =
                driver->createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2d<irr::u32>(4, 4));
            image->fill(irr::video::SColor(0xFFFFFFFF));
            driver->writeImageToFile(image, path.c_str());
            image->drop();
        }
        context = new AppContext(null.device, (app / "cockpit").c_str(), false);
    }
    ~GaugeProgram() { delete context; }
    GaugeProgram(const GaugeProgram&) = delete;
    GaugeProgram& operator=(const GaugeProgram&) = delete;

    // The texture a gauge gets for the image (null when it cannot be loaded).
    irr::video::ITexture* image(const std::string& name) { return gauge::loadImage(context, name); }

    TempDir app;
    NullDevice null;
    Context* context = nullptr;
};

// A sensor manager with scripted sensors, in the context while it lives.
class SensorRig {
public:
    explicit SensorRig(Context* context) : context(context), saved(context->sensorManager) {
        registerSensorDataFactories(&manager);
        manager.addSensorFactory(factory);
        context->sensorManager = &manager;
    }
    ~SensorRig() { context->sensorManager = saved; }
    SensorRig(const SensorRig&) = delete;
    SensorRig& operator=(const SensorRig&) = delete;

    // The sensors become S1.. (sensor 0 is the null sensor); defaults: data type -> sensor;
    // general: more lines of the global section (such as "trackMode = Magnetic North\n").
    void load(const std::vector<ISensor*>& sensors, const std::map<int, int>& defaults,
              const std::string& general = "") {
        std::string text = general + "SensorCount = " + std::to_string(sensors.size() + 1) + "\n";
        for (const auto& d : defaults) text += "D" + std::to_string(d.first) + " = " + std::to_string(d.second) + "\n";
        for (size_t i = 1; i <= sensors.size(); ++i) text += "[S" + std::to_string(i) + "]\nFactoryIndex = 0\n";
        for (ISensor* sensor : sensors) factory->pending.push_back(sensor);
        IniFile ini;
        ini.setFromString(text.c_str());
        manager.loadSensorSettingsFromIni(&ini, false);
    }
    // Battery files as the power-supply folder of the system has them.
    void battery(const std::string& capacity, const std::string& status) {
        scratch.write("power_supply/BAT0/capacity", capacity);
        scratch.write("power_supply/BAT0/status", status);
    }
    // One frame, a little over a second after the previous one (the battery is read once a
    // second).
    void frame() {
        clock.advanceSecs(1.1);
        manager.Update();
    }

    ManualClock clock{5000000};
    ScopedClock scope{clock};
    TempDir scratch;
    SensorManager manager{nullptr, scratch / "power_supply/"};
    ScriptedSensorFactory* factory = new ScriptedSensorFactory();

private:
    Context* context;
    SensorManager* saved;
};

// Records what the drawers draw (the images as draws) and the failure flags drawn while it
// lives.
struct DrawRecording : DrawerRecording {
    DrawRecording() { gauge::flagRecorder = &flags; }
    ~DrawRecording() override { gauge::flagRecorder = nullptr; }
    std::vector<gauge::FlagDraw> flags;
    std::vector<std::wstring> flagLabels() const {
        std::vector<std::wstring> labels;
        for (const gauge::FlagDraw& f : flags) labels.push_back(f.label);
        return labels;
    }
};

// A sensor that runs a function at every sensor update (settings forms update the sensors once
// per pass of their loop).
class HookSensor : public FakeSensor {
public:
    HookSensor() : FakeSensor("hook") {}
    bool Update() override {
        if (onUpdate) onUpdate();
        return false;
    }
    std::function<void()> onUpdate;
};

// Answers the first settings form that shows up with its OK (or Cancel) button, as a click
// queued at the form loop's first pass.
inline void answerSettingsForm(Context* context, SensorRig& rig, bool ok) {
    // Events the GUI queued for the frame loop earlier in the test may name elements that are
    // gone by now; the program's frame loop would have taken them long ago.
    while (context->eventReceiver->isEventAvailable()) context->eventReceiver->popEvent();
    auto* hook = new HookSensor();
    rig.load({hook}, {});
    auto answered = std::make_shared<bool>(false);
    hook->onUpdate = [context, ok, answered] {
        if (*answered) return;
        irr::IrrlichtDevice* device = context->getIrrlichtDevice();
        const irr::s32 id = context->skin->getButtonStyle(std::string(ok ? "confirmation" : "cancellation"));
        std::vector<irr::gui::IGUIElement*> open{device->getGUIEnvironment()->getRootGUIElement()};
        while (!open.empty()) {
            irr::gui::IGUIElement* e = open.back();
            open.pop_back();
            bool shown = true;
            for (irr::gui::IGUIElement* up = e; up; up = up->getParent()) shown = shown && up->isVisible();
            if (e->getType() == irr::gui::EGUIET_BUTTON && e->getID() == id && shown) {
                irr::SEvent event{};
                event.EventType = irr::EET_GUI_EVENT;
                event.GUIEvent.Caller = e;
                event.GUIEvent.EventType = irr::gui::EGET_BUTTON_CLICKED;
                device->postEventFromUser(event);
                *answered = true;
                return;
            }
            for (irr::gui::IGUIElement* child : e->getChildren()) open.push_back(child);
        }
    };
}
