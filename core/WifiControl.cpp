#include "core/WifiControl.h"

#include <IGUIButton.h>
#include <IGUIEditBox.h>
#include <IGUIEnvironment.h>
#include <IGUIStaticText.h>
#include <IGUIWindow.h>
#include <IrrlichtDevice.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

#include "gui/CMBox.h"
#include "core/Context.h"
#include "core/EventReceiver.h"
#include "common/IniFile.h"
#include "gui/InputSystem.h"
#include "core/Logger.h"
#include "core/ScreenLoop.h"
#include "common/utf8.h"

using namespace irr;

namespace {

constexpr const char* kHotspotSettings = "data/hotspot.ini";
constexpr size_t kMinimumKeyBytes = 8;

void log(const std::string& text) {
    if (logger) logger->log(text, 3, 0);
}

void notice(IrrlichtDevice* device, const wchar_t* text) {
    new CMBox(device, text, 0.75f, 0.75f, L"OK", nullptr);
}

gui::IGUIWindow* addDialogWindow(gui::IGUIEnvironment* env, const core::rect<s32>& area) {
    gui::IGUIWindow* window = env->addWindow(area, true, L"", nullptr, -1);
    if (window->getCloseButton()) window->getCloseButton()->setVisible(false);
    window->setDrawTitlebar(false);
    return window;
}

void addText(gui::IGUIEnvironment* env, const wchar_t* text, const core::rect<s32>& area, bool wordWrap,
             gui::IGUIElement* parent) {
    gui::IGUIStaticText* label = env->addStaticText(text, area, false, wordWrap, parent, -1, false);
    label->setTextAlignment(gui::EGUIA_CENTER, gui::EGUIA_CENTER);
}

// The dialog's two windows: the choice (start) and the hotspot name and key.
struct SetupWindows {
    gui::IGUIWindow* choice = nullptr;
    core::rect<s32> choiceArea;
    gui::IGUIButton* createHotspot = nullptr;
    gui::IGUIButton* connect = nullptr;
    gui::IGUIButton* choiceCancel = nullptr;

    gui::IGUIWindow* hotspot = nullptr;
    core::rect<s32> hotspotArea;
    gui::IGUIEditBox* ssid = nullptr;
    gui::IGUIEditBox* key = nullptr;
    gui::IGUIButton* hotspotCancel = nullptr;
    gui::IGUIButton* create = nullptr;
};

SetupWindows buildWindows(Context* context, const IniFile& settings, bool hotspotSupported) {
    gui::IGUIEnvironment* env = context->device->getGUIEnvironment();
    const core::dimension2du screen = context->device->getVideoDriver()->getScreenSize();
    const s32 cx = static_cast<s32>(screen.Width / 2);
    const s32 cy = static_cast<s32>(screen.Height / 2);
    const s32 h = context->recommendedButtonHeight;
    const s32 w = context->recommendedDialogWidth;
    using Rect = core::rect<s32>;
    SetupWindows s;

    const s32 d1 = (8 * h + 75) / 2;
    s.choiceArea = Rect(cx - (w + 10), cy - d1, cx + (w + 10), cy + d1);
    s.choice = addDialogWindow(env, s.choiceArea);
    // The note on devices that cannot make a hotspot is only for systems where this one can.
    const std::wstring intro =
        std::wstring(L"For successful receiving/sending of UDP packets it is required to establish a network "
                     L"connection. Usually one device is used to create a wifi hotspot and all other devices connect "
                     L"to this hotspot.\n") +
        (hotspotSupported ? L"Note: Not all android devices support creation of hotspots."
                          : L"This system cannot create hotspots: join an existing one.");
    addText(env, intro.c_str(), Rect(10, 10, 2 * w + 10, 5 * h + 30), true, s.choice);
    s.createHotspot = env->addButton(Rect(10, 5 * h + 35, 2 * w + 10, 6 * h + 35), s.choice, -1, L"Create a hotspot");
    s.createHotspot->setEnabled(hotspotSupported);
    s.connect =
        env->addButton(Rect(10, 6 * h + 40, 2 * w + 10, 7 * h + 40), s.choice, -1, L"Connect to an existing hotspot");
    s.choiceCancel = env->addButton(Rect(10, 7 * h + 45, 2 * w + 10, 8 * h + 45), s.choice, -1, L"Cancel");

    const s32 d2 = (6 * h + 55) / 2;
    s.hotspotArea = Rect(cx - (w + 15), cy - d2, cx + (w + 15), cy + d2);
    s.hotspot = addDialogWindow(env, s.hotspotArea);
    addText(env,
            L"A network connection must be established for successful UDP Forwarding. Do you wish to create a wifi "
            L"hotspot?",
            Rect(10, 10, 2 * w + 20, 3 * h + 10), true, s.hotspot);
    addText(env, L"Hotspot name (SSID):", Rect(10, 3 * h + 15, w + 10, 4 * h + 15), false, s.hotspot);
    s.ssid = env->addEditBox(convertUtf8ToWString(settings.get("", "SSID")).c_str(),
                             Rect(w + 20, 3 * h + 15, 2 * w + 20, 4 * h + 15), true, s.hotspot, STRING_EDIT);
    addText(env, L"Key (8 characters or more):", Rect(10, 4 * h + 20, w + 10, 5 * h + 20), false, s.hotspot);
    s.key = env->addEditBox(convertUtf8ToWString(settings.get("", "Key")).c_str(),
                            Rect(w + 20, 4 * h + 20, 2 * w + 20, 5 * h + 20), true, s.hotspot, STRING_EDIT);
    s.hotspotCancel = env->addButton(Rect(10, 5 * h + 25, w + 10, 6 * h + 25), s.hotspot, -1, L"Cancel");
    s.create = env->addButton(Rect(w + 20, 5 * h + 25, 2 * w + 20, 6 * h + 25), s.hotspot, -1, L"Create");
    s.hotspot->setVisible(false);
    // Our references keep the windows valid should the GUI be cleared while the dialog runs.
    s.choice->grab();
    s.hotspot->grab();
    return s;
}

}  // namespace

bool saveHotspotSettings(const IniFile& settings, const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) {
        // Whatever made the file may have left it readable by others; the key does not go in
        // before that is undone. The save keeps these bits on the file that replaces it.
        if (!S_ISREG(st.st_mode) || ::chmod(path.c_str(), S_IRUSR | S_IWUSR) != 0) return false;
    } else {
        if (errno != ENOENT) return false;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (fd < 0) return false;
        const bool restricted = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
        if (::close(fd) != 0 || !restricted) return false;
    }
    return settings.save(path);
}

WifiControl::WifiControl(Context* context) : context(context) {}

WifiControl::~WifiControl() = default;

bool WifiControl::isHotspotEnabled() {
    return false;
}

bool WifiControl::isHotspotSupported() {
    return false;
}

bool WifiControl::setWPAHotspot(std::string /*ssid*/, std::string /*key*/, bool /*flag*/) {
    return false;
}

bool WifiControl::isWifiConnected() {
    return false;
}

// Without an interface query on this platform the limited broadcast reaches every host of the
// network the device sits in.
std::string WifiControl::getIpv4WifiBroadcastAddress() {
    return "255.255.255.255";
}

void WifiControl::gotoWifiSettings() {
    if (!context || !context->device) return;
    notice(context->device, L"Not supported on your operating system.\nPlease go to wifi settings manually.");
}

int WifiControl::setup(Context* dialogContext) {
    Context* ctx = dialogContext ? dialogContext : context;
    if (!ctx || !ctx->device) return SETUP_CANCELLED;
    IrrlichtDevice* device = ctx->device;

    const std::string settingsPath = ctx->getPath(kHotspotSettings);
    IniFile settings(settingsPath);
    SetupWindows s = buildWindows(ctx, settings, isHotspotSupported());
    // The back key always answers the window in front: its Cancel.
    auto setBackButton = [ctx](gui::IGUIButton* button) {
        if (ctx->eventReceiver) ctx->eventReceiver->setBackButton(button);
    };
    setBackButton(s.choiceCancel);

    // The dialog runs nested in its caller's work (a sensor update): the screen is not rebuilt
    // under it. A size change is still seen, closes the dialog, and is carried out afterwards by
    // the frame loop.
    ctx->grabResizeLock();
    int result = SETUP_CANCELLED;
    bool open = true;
    int pass = 0;
    ScreenLoopOptions loop;
    loop.clearColour = video::SColor(0xFF808080);
    loop.keepRunning = [&] { return open; };
    loop.passStart = [&] {
        s.choice->setRelativePosition(s.choiceArea);
        s.hotspot->setRelativePosition(s.hotspotArea);
        if (onDialogPass) onDialogPass(pass);
        ++pass;
    };
    loop.events = ModalEvents::UntilStopped;
    loop.eventsToScreen = true;
    loop.onEvent = [&](const SEvent& event) {
        if (event.EventType != EET_GUI_EVENT || event.GUIEvent.EventType != gui::EGET_BUTTON_CLICKED) return;
        gui::IGUIElement* caller = event.GUIEvent.Caller;
        if (caller == s.create) {
            const std::string ssid = convertWStringToUtf8String(s.ssid->getText());
            const std::string key = convertWStringToUtf8String(s.key->getText());
            if (key.size() < kMinimumKeyBytes) {
                notice(device, L"Error: Key length too short. (Minimum: 8 characters)");
                return;
            }
            settings.set("", "SSID", ssid);
            settings.set("", "Key", key);
            if (!saveHotspotSettings(settings, settingsPath)) {
                // The hotspot is still asked for with what was typed; only the next start
                // will not offer it again.
                log("Could not save " + settingsPath + "\n");
                notice(device, L"Error: The hotspot settings could not be saved.");
            }
            setWPAHotspot(ssid, key, true);
            log("Creating Hotspot...\n");
            result = SETUP_HOTSPOT_REQUESTED;
            open = false;
        } else if (caller == s.hotspotCancel) {
            s.choice->setVisible(true);
            s.hotspot->setVisible(false);
            setBackButton(s.choiceCancel);
        } else if (caller == s.createHotspot) {
            s.choice->setVisible(false);
            s.hotspot->setVisible(true);
            setBackButton(s.hotspotCancel);
        } else if (caller == s.connect) {
            gotoWifiSettings();
            result = SETUP_CONNECT_TO_HOTSPOT;
            open = false;
        } else if (caller == s.choiceCancel) {
            result = SETUP_CANCELLED;
            open = false;
        }
    };
    loop.stopAfterEvents = true;
    // The windows were laid out for the old screen: give up rather than show them wrong.
    loop.onFrameWork = [&](int screenChange) {
        if (screenChange != 0) result = SETUP_CANCELLED;
        return screenChange != 0;
    };
    loop.renderBeforeGUI = true;
    loop.renderAfterGUI = true;
    loop.textInput = true;
    loop.screenshot = true;
    runScreenLoop(ctx, loop);

    ctx->dropResizeLock();

    // The receiver keeps only a plain pointer to its back button: once our buttons are gone a
    // new element could take the same address and be clicked by the back key.
    if (EventReceiver* receiver = ctx->eventReceiver) {
        gui::IGUIButton* back = receiver->getBackButton();
        if (back == s.choiceCancel || back == s.hotspotCancel) receiver->setBackButton(nullptr);
    }
    // Removing a window takes its elements along, and the modal screen around it goes with its
    // last child.
    for (gui::IGUIWindow* window : {s.choice, s.hotspot}) {
        window->remove();
        window->drop();
    }
    return result;
}
