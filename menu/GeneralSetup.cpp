/*
 * Shows one modal form over the general settings and, once it is confirmed, writes them to disk
 * and has the program reload them. The form's fields come from a spec text put together from fixed
 * entries, the font list and the unit converter's entries. The form works on an IniFile in memory,
 * and a screen loop drives it until it hides itself or a screen change comes up. The file is saved
 * before the reload, so a failed save leaves the running settings alone. The resize lock is held
 * throughout and dropped on each way out.
 */
#include "menu/GeneralSetup.h"

#include <irrlicht.h>

#include <memory>

#include "common/IniFile.h"
#include "common/IniIterator.h"
#include "common/UnitConverter.h"
#include "common/utf8.h"
#include "core/Context.h"
#include "core/IniEditor.h"
#include "core/Logger.h"
#include "core/ScreenLoop.h"
#include "core/SystemManager.h"
#include "gui/CMBox.h"
#include "gui/GUIUtils.h"
#include "gui/Skin.h"
#include "panels/PanelManager.h"

using namespace irr;

namespace {

constexpr const char* configFile = "data/config.ini";

// One frame on black with the text centred in white, for the wait while settings reload.
void drawWaitFrame(Context* context, const wchar_t* text) {
    video::IVideoDriver* driver = context->device->getVideoDriver();
    gui::IGUIEnvironment* env = context->device->getGUIEnvironment();
    if (driver == nullptr) return;
    driver->beginScene(true, true, video::SColor(255, 0, 0, 0));
    // Without a GUI environment, skin or font the frame is still drawn, but stays plain black.
    gui::IGUIFont* font = env != nullptr && env->getSkin() != nullptr ? env->getSkin()->getFont() : nullptr;
    if (font != nullptr) {
        const core::dimension2du size = driver->getScreenSize();
        font->draw(text, core::rect<s32>(0, 0, static_cast<s32>(size.Width), static_cast<s32>(size.Height)),
                   video::SColor(255, 255, 255, 255), true, true);
    }
    driver->endScene();
}

// The log takes the path as it is, while the message box needs wide text, hence the conversion
// from UTF-8.
void reportSaveFailure(Context* context, const std::string& path) {
    logLine("Could not save " + path);
    new CMBox(context->device, L"Error: Could not save the settings (" + convertUtf8ToWString(path) + L").", 0.75f,
              0.75f, L"OK", nullptr);
}

}  // namespace

// Each entry reads key, label, default or choices, type, and ends with a semicolon. A comma or
// semicolon that belongs to a field's text is escaped with a backslash, so the choices of a ONE_OF
// entry are parted by an escaped semicolon.
std::wstring makeGeneralSetupSpec(const IniFile& fonts, const std::wstring& unitEntries) {
    std::wstring spec =
        L"terrainDetailLevel,Terrain Detail Level: ,LOW\\;MEDIUM\\;HIGH,ONE_OF;"
        L"blacklist,Irrelevant airspace blacklist: ,,STRING;"
        L"font,Font: ,";
    std::unique_ptr<IniIterator> it(fonts.createNewIterator());
    bool first = true;
    // The separator goes in front of each section but the first: sections A and B give "A\;B", and
    // an empty font list leaves the choices empty.
    for (; it->isSectionAvail(); it->gotoNextSection()) {
        if (!first) spec += L"\\;";
        spec += convertUtf8ToWString(it->getCurrentSection());
        first = false;
    }
    spec +=
        L",ONE_OF;"
        L"drawFPS,Draw Frames/Second,0,BOOLEAN;"
        L"inputColor,Color of input devices,0\\,255\\,0\\,160,COLOR_RGBA;"
        L"fontOffset,Font size (<0 smaller\\, >0 greater than default size): "
        L",-8\\;-7\\;-6\\;-5\\;-4\\;-3\\;-2\\;-1\\;0\\;1\\;2\\;3\\;4\\;5\\;6\\;7\\;8,ONE_OF;"
        L"useColoredButtons,Use colored menu buttons,0,BOOLEAN;"
        L"messagesDisabled,Disable general messages and warnings (not recommended),0,BOOLEAN;"
        L"preLandingReminder,Pre Landing Reminder:,,STRING;"
        L"trafficWarningAlitude,Altitude Difference for Traffic Warning [feet]:,10000,INT;"
        L"enableTrafficWarnings,Enable Traffic Warnings,1,BOOLEAN;"
        L"deriveVerticalSpeedFromPressure,Derive vertical speed from pressure sensor if available,0,BOOLEAN;"
        L"screenMode,Screen Orientation (restart required if changed): ,Auto\\;Landscape\\;Portrait\\;Dynamic,ONE_OF;"
        L"skinMode,Skin Mode / GUI Style: ,";
    spec += Skin::getModeName(Skin::DARK) + L"\\;" + Skin::getModeName(Skin::LIGHT) + L"\\;" +
            Skin::getModeName(Skin::MODERN_DARK);
    spec +=
        L",ONE_OF;"
        L"trackMode,Track/Bearing Reference: ,True North\\;Magnetic North,ONE_OF;"
        L"iaqSensitivity,Air quality / CO warning sensitivity:,high\\;medium\\;low,ONE_OF;";
    // The unit entries are appended unchanged behind a closed entry, so they must follow the same
    // syntax; an empty text adds nothing.
    spec += unitEntries;
    return spec;
}

// The comparison is exact, so "landscape" in lower case gives 0. runGeneralSetup casts the result
// to SystemManager::ScreenModePreference, so these numbers have to agree with that enumeration.
int screenModePreferenceOf(const std::string& screenMode) {
    if (screenMode == "Landscape") return 1;
    if (screenMode == "Portrait") return 2;
    if (screenMode == "Dynamic") return 3;
    return 0;
}

bool runGeneralSetup(Context* context) {
    // Each of the three returns below must drop this lock exactly once.
    context->grabResizeLock();
    const std::string path = context->getPath(configFile);
    IniFile settings(path);

    IniFile fonts;
    readIniWithAssetSupport(context->device->getFileSystem(), context->getPath("media/sdff/fonts.ini"), fonts);
    // Read before the form can change the settings; the restart notice at the end compares against
    // it.
    const std::string previousScreenMode = settings.get("", "screenMode");
    const std::wstring spec = makeGeneralSetupSpec(
        fonts, context->unitConverter != nullptr ? context->unitConverter->getIniEditorCfg() : std::wstring());

    PanelManager* panels = context->panelManager;
    auto form = std::make_unique<IniEditor>(context, "", spec, "GeneralSetup.hti");
    // Settings files keep the old spelling of the option; the form shows the right one.
    form->setOptionLabel("TEMPERATURE", L"Celcius", L"Celsius");
    form->edit(&settings);
    // The state found here is put back after the loop, so messages that were already switched off
    // stay off.
    const bool accepting = panels != nullptr && panels->isAcceptMessagesEnabled();
    if (panels != nullptr) panels->setAcceptMessagesEnabled(false);

    // The callbacks hold this plain pointer; it stays valid because the form is not released until
    // the loop has returned.
    IniEditor* shown = form.get();
    ScreenLoopOptions loop;
    loop.clearColour = video::SColor(255, 128, 128, 128);
    loop.deviceFirst = true;
    loop.keepRunning = [shown] { return shown->isVisible(); };
    loop.sensors = ScreenLoopOptions::SENSORS_BEFORE_EVENTS;
    loop.events = ModalEvents::AllQueued;
    loop.eventsToScreen = true;
    loop.onEvent = [shown](const SEvent& event) { shown->processEvent(event); };
    // A pending screen change ends the dialog (cancelled unless already confirmed).
    loop.onFrameWork = [](int screenChange) { return screenChange != 0; };
    loop.drawAfterGUI = [shown] { shown->render(); };
    loop.renderAfterGUI = true;
    loop.textInput = true;
    runScreenLoop(context, loop);

    if (panels != nullptr) panels->setAcceptMessagesEnabled(accepting);
    // Reached after a cancel or when a screen change broke the loop. In the second case the form
    // is still visible and has to be cancelled before it is destroyed.
    if (!form->lastSuccess()) {
        if (form->isVisible()) form->cancelEdit();
        form.reset();
        context->dropResizeLock();
        return false;
    }

    context->yieldAndUpdate();
    drawWaitFrame(context, L"Please wait...");
    if (!settings.save(path)) {
        // Reloading would apply settings the file does not hold.
        form.reset();
        context->dropResizeLock();
        reportSaveFailure(context, path);
        return false;
    }
    const std::string screenMode = settings.get("", "screenMode");
    if (context->systemManager != nullptr)
        context->systemManager->setScreenModePreference(
            static_cast<SystemManager::ScreenModePreference>(screenModePreferenceOf(screenMode)));
    context->reloadAllSettings(&settings, false);
    // Going from "Auto" to "Portrait" brings up the notice; confirming with the orientation
    // unchanged does not.
    if (screenMode != previousScreenMode)
        new CMBox(context->device, L"Please restart Vantora to apply the screen orientation changes.", 0.75f, 0.75f,
                  L"OK", nullptr);
    form.reset();
    context->dropResizeLock();
    return true;
}

