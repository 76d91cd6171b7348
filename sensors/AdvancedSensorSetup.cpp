// The advanced sensor setup: the user builds the list of configured sensors by hand and picks,
// for each data type, the sensor that supplies it. The dialog works on a copy of the settings,
// so a cancelled run leaves the caller's settings exactly as they were.
#include <irrlicht.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "gui/CMBox.h"
#include "core/Context.h"
#include "core/EventReceiver.h"
#include "gui/GUIUtils.h"
#include "core/IScreenServices.h"
#include "fusion/ISensor.h"
#include "sensors/ISensorDataFactory.h"
#include "sensors/ISensorFactory.h"
#include "common/IniFile.h"
#include "core/Logger.h"
#include "common/StringHelpers.h"
#include "core/ScreenLoop.h"
#include "sensors/SensorManager.h"
#include "sensors/SensorSetupScreen.h"
#include "common/utf8.h"

using namespace irr;

namespace {

// A data type is its number from 0 to kTypeCount - 1. The same number is its position in
// "lsensdata" and the suffix of its "D" key.
constexpr int kTypeCount = ISensorData::TYPE_COUNT;
// The loader reads no more sensors than this; listing more would only freeze the screen on a
// damaged count.
constexpr long kMaxListedSensors = 256;
// This entry is placed at position 0 of "lacsens" and "cdefsens" whenever they are filled. It has
// no section of its own, but it keeps list positions equal to sensor numbers.
constexpr const wchar_t* kNullSensorName = L"NullSensor";
constexpr const char* kAdvancedSetupHelpPage = "CustomSensorSetup.hti";

// The section number is the position in "lacsens", so the first sensor after the null sensor is
// "S1".
std::string sensorSection(long n) {
    return "S" + std::to_string(n);
}

// The key sits in the unnamed section and holds the number of the sensor that supplies the type;
// "0" stands for the null sensor.
std::string defaultKey(int type) {
    return "D" + std::to_string(type);
}

// The full range of long is let through, so callers must check the number against the registry or
// list they index with it.
long readDecimal(const IniFile& config, const std::string& section, const std::string& key) {
    return readInteger(config.get(section, key), LONG_MIN, LONG_MAX);
}

// The kind of configured sensor n: the registry entry at its stored "FactoryIndex". Null for the
// null sensor, for a sensor without a section and for an index outside the registry.
ISensorFactory* factoryOfSensor(const SensorManager& manager, const IniFile& config, long n) {
    // This also takes the -1 that a list box returns when nothing is selected, so callers can pass
    // a selection straight in.
    if (n < 1) return nullptr;
    const std::string section = sensorSection(n);
    if (!config.isSectionAvailable(section)) return nullptr;
    // The index is a position in the registry, and the stored "FactoryName" is not compared with
    // it. Reordering the registry would therefore make existing settings point at another kind of
    // sensor.
    const long index = readDecimal(config, section, "FactoryIndex");
    if (index < 0 || index >= static_cast<long>(manager.getSensorFactoryCount())) return nullptr;
    return manager.getSensorFactory(static_cast<unsigned>(index));
}

// "cdefsens" shows the stored default of the type; a number outside the list shows the null
// sensor, which is what the loader makes of it.
void showDefaultOfType(SensorSetupScreen* screen, const IniFile& config, int type) {
    // The screen can be null because setAllPossibleDefaults() passes on the manager's pointer
    // without testing it.
    if (!screen || !screen->cdefsens || type < 0 || type >= kTypeCount) return;
    const long stored = readDecimal(config, "", defaultKey(type));
    const long count = static_cast<long>(screen->cdefsens->getItemCount());
    // With three entries (null sensor, S1, S2) a stored 2 selects S2, while 3 or -1 selects the
    // null sensor. Just the display changes; the stored number stays.
    screen->cdefsens->setSelected(stored >= 0 && stored < count ? static_cast<s32>(stored) : 0);
}

void showDefaultOfSelectedType(SensorSetupScreen* screen, const IniFile& config) {
    if (screen && screen->lsensdata && screen->lsensdata->getSelected() >= 0)
        showDefaultOfType(screen, config, screen->lsensdata->getSelected());
}

// One run of the dialog over a working copy of the settings.
class AdvancedSetupRun {
public:
    // The context must not be null, as the device is fetched from it right here;
    // selectSensorSettings() tests that beforehand. The manager, screen and settings are held by
    // reference and must outlive the run.
    AdvancedSetupRun(SensorManager& manager, Context* context, SensorSetupScreen& screen, IniFile& config)
        : manager(manager), context(context), device(context->getIrrlichtDevice()), screen(screen), config(config) {}

    // The result starts as false and the OK button alone sets it, so leaving the loop in another
    // way counts as cancelled.
    bool run() {
        open();
        // One event per pass; only a pass without one does the frame work and draws.
        ScreenLoopOptions loop;
        loop.clearColour = video::SColor(255, 128, 128, 128);
        // Handlers end the dialog by clearing this flag instead of leaving the loop themselves, so
        // close() still follows and undoes what open() did.
        loop.keepRunning = [this] { return running; };
        loop.events = ModalEvents::OnePerPass;
        loop.eventsToScreen = true;
        loop.onEvent = [this](const SEvent& event) {
            if (event.EventType == EET_GUI_EVENT) handle(event.GUIEvent);
        };
        loop.afterEvents = [this] {
            if (screen.idlePassHook) screen.idlePassHook();
        };
        // A screen change cannot be applied under the dialog: end it as cancelled, the change
        // follows once the lock is dropped.
        loop.onFrameWork = [this](int screenChange) {
            if (screenChange != 0) running = false;
            return false;
        };
        loop.textInput = true;
        loop.screenshot = true;
        runScreenLoop(context, loop);
        close();
        return result;
    }

private:
    void open() {
        // The lock is taken before anything else and dropped as the last step of close(), so it
        // covers the whole time in which the window and the back key are borrowed.
        context->grabResizeLock();
        for (int i = 0; i < manager.getSensorInterfaceCount(); ++i)
            if (ISensor* sensor = manager.getSensorInterface(i)) sensor->OnSetup();

        IScreenServices* services = context->screen;
        // The old flag is read before it is overwritten, and the same goes for the back button
        // below. In the other order close() would restore the dialog's own values.
        wasModal = services ? services->getMessagesHidden() : false;
        if (services) services->setMessagesHidden(true);
        screen.window->setVisible(true);
        if (context->eventReceiver) {
            previousBackButton = context->eventReceiver->getBackButton();
            context->eventReceiver->setBackButton(screen.bcancel);
        }
        device->getGUIEnvironment()->setFocus(screen.window);

        // The kinds are listed in registry order because the selected position is later passed to
        // getSensorFactory() and stored as "FactoryIndex". Sorting this list would break both.
        screen.lsens->clear();
        for (ISensorFactory* factory : manager.getSensorFactories())
            screen.lsens->addItem(convertUtf8ToWString(factory->getName()).c_str());

        screen.lsensdata->clear();
        for (int t = 0; t < kTypeCount; ++t) {
            ISensorDataFactory* records = manager.getSensorDataFactory(static_cast<ISensorData::Type>(t));
            // Without a record factory the place still holds the type, so positions stay types.
            const std::string name = records ? records->getName() : std::to_string(t);
            screen.lsensdata->addItem(convertUtf8ToWString(name).c_str());
        }

        // "SensorCount" includes the null sensor: a stored 3 means S1 and S2, which the loop below
        // reads as k = 1 and 2. A count of 1 or less lists the null sensor alone.
        const long count = std::min(readDecimal(config, "", "SensorCount"), kMaxListedSensors);
        screen.lacsens->clear();
        screen.cdefsens->clear();
        screen.lacsens->addItem(kNullSensorName);
        screen.cdefsens->addItem(kNullSensorName, 0);
        // A sensor gets its entry even if its kind is unknown to the registry. Skipping it would
        // shift the sensors after it away from their section numbers.
        for (long k = 1; k < count; ++k) appendSensorName(config.get(sensorSection(k), "FactoryName"));

        // The number is 0 when the types are not all supplied by one sensor, and the simple view
        // is then given a null factory.
        inUse = manager.findUsedSensorFactory(&config);
        manager.setSetupGUIVisibility(true, factoryOfSensor(manager, config, inUse));
        simpleView = true;
    }

    void close() {
        screen.window->setVisible(false);
        for (int i = 0; i < manager.getSensorInterfaceCount(); ++i)
            if (ISensor* sensor = manager.getSensorInterface(i)) sensor->OnSetupExit();
        // The back key and the modal flag go back to whoever had them; the hidden "bcancel" must
        // not stay the back key's target.
        if (context->eventReceiver) context->eventReceiver->setBackButton(previousBackButton);
        if (context->screen) context->screen->setMessagesHidden(wasModal);
        context->dropResizeLock();
    }

    // Both lists must grow together, since a position in "cdefsens" is stored as a sensor number
    // and a position in "lacsens" names the section.
    void appendSensorName(const std::string& utf8) {
        const std::wstring name = convertUtf8ToWString(utf8);
        screen.lacsens->addItem(name.c_str());
        screen.cdefsens->addItem(name.c_str(), 0);
    }

    // A factory's own dialog runs with the setup window out of the way.
    void hideWindow() { screen.window->setVisible(false); }
    // The back key is claimed again because the factory's dialog may have pointed it at a button
    // of its own.
    void showWindowAgain() {
        screen.window->setVisible(true);
        if (context->eventReceiver) context->eventReceiver->setBackButton(screen.bcancel);
    }

    void handle(const SEvent::SGUIEvent& event) {
        gui::IGUIElement* caller = event.Caller;
        if (!caller) return;
        switch (event.EventType) {
            // Clicking the row that is already selected is handled like a change, so it also
            // brings "cdefsens" back in line with the stored default.
            case gui::EGET_LISTBOX_CHANGED:
            case gui::EGET_LISTBOX_SELECTED_AGAIN:
                if (caller == screen.lsensdata) showDefaultOfSelectedType(&screen, config);
                return;
            case gui::EGET_COMBO_BOX_CHANGED:
                if (caller == screen.cdefsens) onDefaultChosen();
                return;
            case gui::EGET_BUTTON_CLICKED:
                onButton(caller);
                return;
            default:
                return;
        }
    }

    void onButton(gui::IGUIElement* caller) {
        if (caller == screen.bcancel) {
            running = false;
        } else if (caller == screen.bhelp) {
            if (context != nullptr && context->screen != nullptr) context->screen->showHelpPage(kAdvancedSetupHelpPage);
        } else if (caller == screen.badd) {
            addSensor();
        } else if (caller == screen.bedit) {
            editSelectedSensor();
        } else if (caller == screen.bremove) {
            removeSelectedSensor();
        } else if (caller == screen.bsetall) {
            // A position above 0 assigns that sensor to the types it supports; any other resets
            // the defaults of all types to "0".
            manager.setAllPossibleDefaults(&config, screen.lacsens->getSelected());
        } else if (caller == screen.bok) {
            showState(device, L"Please wait...");
            // addSensor() leaves the count alone, so it is brought up to date here. The list
            // length includes the null sensor, as the stored count does: two sensors give "3".
            config.set("", "SensorCount", std::to_string(screen.lacsens->getItemCount()));
            result = true;
            running = false;
        } else if (caller == screen.beadvanced) {
            // The sensor in use is looked up afresh, because the defaults may have been changed
            // since the dialog opened.
            const int used = manager.findUsedSensorFactory(&config);
            manager.setSetupGUIVisibility(false, factoryOfSensor(manager, config, used));
            simpleView = false;
        } else if (caller == screen.beedit) {
            editSensorInUse();
        } else if (caller == screen.beuse) {
            useOneSensor();
        }
    }

    // Stores the chosen sensor for the selected type if its kind supports that type. The null
    // sensor needs no such test and is stored at once.
    void onDefaultChosen() {
        const s32 type = screen.lsensdata->getSelected();
        if (type < 0 || type >= kTypeCount) return;
        const s32 sensor = screen.cdefsens->getSelected();
        const std::string key = defaultKey(type);
        if (sensor == 0) {
            config.set("", key, "0");
            return;
        }
        ISensorFactory* factory = factoryOfSensor(manager, config, sensor);
        if (sensor > 0 && factory && factory->isDataTypeSupported(static_cast<ISensorData::Type>(type))) {
            config.set("", key, std::to_string(sensor));
            return;
        }
        // A refused choice does not bring back the earlier one: list and settings both go to the
        // null sensor, so they still agree.
        screen.cdefsens->setSelected(0);
        config.set("", key, "0");
        new CMBox(device, L"Data Type not supported by selected sensor.", 0.75f, 0.75f, L"OK", nullptr);
    }

    // The new sensor's number is the list length before it is appended: with the null sensor and
    // two others listed, it becomes "S3". If the factory's setup returns false, the list does not
    // grow and the next attempt uses the same number.
    void addSensor() {
        hideWindow();
        const s32 kind = screen.lsens->getSelected();
        ISensorFactory* factory = kind >= 0 ? manager.getSensorFactory(static_cast<unsigned>(kind)) : nullptr;
        if (factory) {
            const std::string section = sensorSection(screen.lacsens->getItemCount());
            if (factory->setup(&config, section)) {
                config.set(section, "FactoryName", factory->getName());
                config.set(section, "FactoryIndex", std::to_string(kind));
                appendSensorName(factory->getName());
            }
        }
        showWindowAgain();
    }

    // With the null sensor or nothing selected no factory is found, and the window merely comes
    // back. The setup's result is not needed, since neither the kind nor the name in the list
    // changes.
    void editSelectedSensor() {
        hideWindow();
        const s32 selected = screen.lacsens->getSelected();
        if (ISensorFactory* factory = factoryOfSensor(manager, config, selected))
            factory->setup(&config, sensorSection(selected));
        showWindowAgain();
    }

    // Sensor numbers must stay without gaps, so removing one renumbers the later sections and the
    // defaults that refer to them. The lists are shortened last, and the shown default is then
    // refreshed because positions have moved.
    void removeSelectedSensor() {
        const s32 removed = screen.lacsens->getSelected();
        if (removed < 1) return;
        const s32 count = static_cast<s32>(screen.lacsens->getItemCount());
        config.removeSection(sensorSection(removed));
        // Going upwards keeps the target free. Removing 2 of 4 sensors moves S3 to S2 and then S4
        // to S3; starting with S4 would hit an S3 still in use.
        for (s32 j = removed + 1; j < count; ++j) config.moveSection(sensorSection(j), sensorSection(j - 1));
        config.set("", "SensorCount", std::to_string(count - 1));
        for (int t = 0; t < kTypeCount; ++t) {
            const long stored = readDecimal(config, "", defaultKey(t));
            // After removing sensor 2, a default of 2 becomes 0, 3 becomes 2, and 1 stays.
            if (stored == removed)
                config.set("", defaultKey(t), "0");
            else if (stored > removed)
                config.set("", defaultKey(t), std::to_string(stored - 1));
        }
        screen.cdefsens->removeItem(static_cast<u32>(removed));
        screen.lacsens->removeItem(static_cast<u32>(removed));
        showDefaultOfSelectedType(&screen, config);
    }

    // Replaces the whole list by one sensor of the selected kind. Its setup writes to a section
    // past the end of the list, so the listed sensors are still there if the user backs out.
    void useOneSensor() {
        hideWindow();
        const s32 kind = screen.lsens->getSelected();
        ISensorFactory* factory = kind >= 0 ? manager.getSensorFactory(static_cast<unsigned>(kind)) : nullptr;
        const s32 count = static_cast<s32>(screen.lacsens->getItemCount());
        const std::string section = sensorSection(count);
        if (!factory || !factory->setup(&config, section)) {
            showWindowAgain();
            return;
        }
        config.set(section, "FactoryName", factory->getName());
        config.set(section, "FactoryIndex", std::to_string(kind));
        screen.lacsens->clear();
        screen.cdefsens->clear();
        screen.lacsens->addItem(kNullSensorName);
        screen.cdefsens->addItem(kNullSensorName, 0);
        // With three entries the new sensor was set up in S3: S0 to S2 are removed and S3 moves to
        // S1. With the null sensor alone it is in S1 already and must not be moved.
        if (count != 1) {
            for (s32 j = 0; j < count; ++j) config.removeSection(sensorSection(j));
            config.moveSection(section, sensorSection(1));
        }
        appendSensorName(factory->getName());
        // The defaults are cleared first because the next call writes just the types the new
        // sensor supports; the others would keep numbers of removed sensors. That call finds the
        // kind through S1, so the section must be complete and in place by now.
        for (int t = 0; t < kTypeCount; ++t) config.set("", defaultKey(t), "0");
        manager.setAllPossibleDefaults(&config, 1);
        manager.setSetupGUIVisibility(simpleView, factory);
        config.set("", "SensorCount", "2");
        inUse = 1;
        showWindowAgain();
    }

    // The number is looked up again, as defaults may have changed since it was last stored. If it
    // is 0, no setup opens.
    void editSensorInUse() {
        hideWindow();
        inUse = manager.findUsedSensorFactory(&config);
        if (ISensorFactory* factory = factoryOfSensor(manager, config, inUse))
            factory->setup(&config, sensorSection(inUse));
        showWindowAgain();
    }

    SensorManager& manager;
    Context* context;
    IrrlichtDevice* device;
    SensorSetupScreen& screen;
    // This is the working copy made by selectSensorSettings(); edits made here reach the caller
    // after a confirmed run.
    IniFile& config;

    bool result = false;
    bool running = true;
    // Holds the view last requested, so that useOneSensor() can update the shown factory without
    // switching views.
    bool simpleView = true;
    int inUse = 0;
    bool wasModal = false;
    gui::IGUIButton* previousBackButton = nullptr;
};

}  // namespace

// Returns a sensor number, not a registry index. Types set to 0 are ignored: defaults 0, 2, 2 give
// 2, while 2, 1 or nothing but zeros give 0. Whether that sensor exists is left to
// factoryOfSensor().
int SensorManager::findUsedSensorFactory(IniFile* config) const {
    if (!config) return 0;
    long found = 0;
    for (int t = 0; t < kTypeCount; ++t) {
        const long stored = readDecimal(*config, "", defaultKey(t));
        if (stored == 0 || stored == found) continue;
        if (found != 0) return 0;
        found = stored;
    }
    // A plain cast could turn a huge damaged number into a small one that looks like a real
    // sensor; clamping keeps it out of range.
    return static_cast<int>(std::clamp<long>(found, INT_MIN, INT_MAX));
}

// For a positive n, types the sensor does not support keep their default, so a caller wanting a
// fresh start must clear them first. The settings passed in are changed directly.
void SensorManager::setAllPossibleDefaults(IniFile* config, int n) {
    if (!config) return;
    if (n > 0) {
        ISensorFactory* factory = factoryOfSensor(*this, *config, n);
        if (!factory) {
            logLine("Sensor " + std::to_string(n) + " has no known sensor kind; its defaults stay as they are");
        } else {
            // Types outside the known range are skipped, since they would create "D" keys that no
            // list position stands for.
            for (ISensorData::Type type : factory->getSupportedDataTypes())
                if (type >= 0 && type < kTypeCount) config->set("", defaultKey(type), std::to_string(n));
        }
    } else {
        for (int t = 0; t < kTypeCount; ++t) config->set("", defaultKey(t), "0");
    }
    showDefaultOfSelectedType(setupScreen, *config);
}

// False means the caller's settings are untouched, whether the user cancelled or the dialog could
// not be shown.
bool SensorManager::selectSensorSettings(IniFile* config) {
    if (!config) return false;
    if (!context || !device || !setupScreen || !setupScreen->complete()) {
        logLine("The sensor setup screen is not available; the sensor settings stay as they are");
        return false;
    }
    // The dialog edits a copy: only a confirmed run hands its changes to the caller.
    IniFile working = *config;
    AdvancedSetupRun run(*this, context, *setupScreen, working);
    const bool confirmed = run.run();
    if (confirmed) *config = working;
    return confirmed;
}
