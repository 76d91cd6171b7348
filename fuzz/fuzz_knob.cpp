// The knob unit's sentences come off a serial line: whatever the bytes, its parser must turn them
// into key presses, ring steps and focus moves without a fault, never move the focus out of the
// GUI, never type where the pilot cannot see it (into a box of a window or dialog that has gone,
// on which the engine leaves its focus), and type only the characters of the focused box's set.
// The GUI: a window with the four typed edit boxes, a list and a button, a second window with a
// box of its own, and over them a text dialog that the unit's Enter answers; the focus starts in
// the dialog.
#include <irrlicht.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>

#include "fusion/NMEA_Parser.h"
#include "gui/EditBoxDialog.h"
#include "menu/DrawFocusGUIElement.h"
#include "menu/NMEAEventParser.h"

namespace {

using irr::core::rect;
using irr::gui::IGUIElement;

irr::IrrlichtDevice* knobDevice() {
    static irr::IrrlichtDevice* device = [] {
        irr::SIrrlichtCreationParameters p;
        p.DriverType = irr::video::EDT_NULL;
        p.WindowSize = irr::core::dimension2du(1280, 720);
        p.LoggingLevel = irr::ELL_NONE;
        return irr::createDeviceEx(p);
    }();
    return device;
}

bool inTree(IGUIElement* root, IGUIElement* element) {
    for (IGUIElement* e = element; e != nullptr; e = e->getParent())
        if (e == root) return true;
    return false;
}

// A ring types a character or a backspace (the buttons' keys carry no character, or Enter's): only
// into a box the pilot sees.
struct TypingWatch : irr::IEventReceiver {
    irr::gui::IGUIEnvironment* env = nullptr;
    bool OnEvent(const irr::SEvent& event) override {
        if (event.EventType != irr::EET_KEY_INPUT_EVENT) return false;
        const wchar_t c = event.KeyInput.Char;
        if (c != 0 && c != L'\n' && getTrueFocus(env) == nullptr) std::abort();
        return false;
    }
};

// Characters a box of the id may hold after the knob typed into it (its starting text included).
const wchar_t* allowedFor(int id) {
    switch (id) {
        case -6:
            return L"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        case -3:
            return L"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-() ";
        case -2:
            return L"0123456789.-";
        case -1:
            return L"0123456789";
        default:
            return nullptr;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The focus step reports what it found on standard output.
    if (!std::freopen("/dev/null", "w", stdout)) return 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    irr::IrrlichtDevice* device = knobDevice();
    if (device == nullptr) return 0;
    irr::gui::IGUIEnvironment* env = device->getGUIEnvironment();
    env->clear();
    irr::gui::IGUIWindow* window = env->addWindow(rect<int>(20, 20, 900, 600), false, L"knob");
    irr::gui::IGUIEditBox* boxes[5];
    const int ids[5] = {-6, -3, -2, -1, -1};
    const wchar_t* texts[5] = {L"EDDF", L"A B", L"1.5", L"42", L"7"};
    for (int i = 0; i < 4; ++i)
        boxes[i] = env->addEditBox(texts[i], rect<int>(10, 30 + 50 * i, 300, 70 + 50 * i), true, window, ids[i]);
    irr::gui::IGUIListBox* list = env->addListBox(rect<int>(320, 30, 600, 300), window);
    for (const wchar_t* item : {L"one", L"two", L"three"}) list->addItem(item);
    env->addButton(rect<int>(320, 320, 600, 380), window, -1, L"OK");
    irr::gui::IGUIWindow* second = env->addWindow(rect<int>(950, 20, 1270, 400), false, L"second");
    boxes[4] = env->addEditBox(texts[4], rect<int>(10, 30, 300, 70), true, second, ids[4]);
    // The dialog takes the focus to its box.
    // Ours too: a window the unit's Enter closes takes its boxes with it.
    for (irr::gui::IGUIEditBox* box : boxes) box->grab();
    new EditBoxDialog([](EditBoxDialog*, const wchar_t*, bool) {}, device, L"Name", L"OK", L"Cancel", L"AB", false,
                      false, L'*', nullptr);
    static TypingWatch watch;
    watch.env = env;
    device->setEventReceiver(&watch);

    NMEAEventParser events(nullptr, device, env, nullptr, nullptr);
    NMEA_Parser nmea(NMEA_Parser::NMEA_ANY_TALKER, 5000);
    nmea.setAdditionalParser(&events);
    IGUIElement* root = env->getRootGUIElement();
    for (size_t i = 0; i < size; ++i) {
        IGUIElement* before = env->getFocus();
        nmea.doStep(static_cast<char>(data[i]));
        IGUIElement* focus = env->getFocus();
        if (focus != before && focus != nullptr && !inTree(root, focus)) std::abort();
    }
    for (irr::gui::IGUIEditBox* box : boxes) {
        const wchar_t* allowed = allowedFor(box->getID());
        for (const wchar_t* c = box->getText(); *c; ++c)
            if (std::wcschr(allowed, *c) == nullptr) std::abort();
        box->drop();
    }
    device->setEventReceiver(nullptr);
    env->clear();
    return 0;
}
