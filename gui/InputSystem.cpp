#include "gui/InputSystem.h"

#include <IGUIEditBox.h>
#include <IGUIEnvironment.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <cstdlib>

#include "common/ICommonAppContext.h"
#include "gui/IInput.h"
#include "common/IMultiEventReceiver.h"
#include "common/IniFile.h"
#include "gui/KeyInput.h"
#include "gui/TouchKeyboard.h"
#include "common/timing.h"
#include "common/utf8.h"

using namespace irr;

namespace {
// How long after the mouse release an edit box's text is marked, so the release has placed the
// cursor first.
constexpr double markingDelaySecs = 0.25;

// The low 8 bits of the leading decimal integer of the text; 0 when there is none.
u32 colourByte(const std::string& text) {
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    return static_cast<u32>(static_cast<unsigned long long>(value) & 0xFFu);
}

bool isEditBox(const gui::IGUIElement* element) {
    return element && element->getType() == gui::EGUIET_EDIT_BOX;
}

bool isVisibleWithAncestors(const gui::IGUIElement* element) {
    for (; element; element = element->getParent()) {
        if (!element->isVisible()) return false;
    }
    return true;
}
}  // namespace

bool InvalidIntDetector::nextChar(char c) {
    const bool keep = (c >= '0' && c <= '9') || (c == '-' && first);
    first = false;
    return keep;
}

bool InvalidDoubleDetector::nextChar(char c) {
    const bool digit = c >= '0' && c <= '9';
    switch (state) {
        case 0:
            if (digit || c == '-') {
                state = 1;
                return true;
            }
            if (c == '.') {
                state = 2;
                return true;
            }
            return false;
        case 1:
            if (digit) return true;
            if (c == '.') {
                state = 2;
                return true;
            }
            return false;
        default:
            return digit;
    }
}

std::wstring filterText(IInvalidCharDetector& detector, const std::wstring& text) {
    detector.reset();
    const std::string bytes = convertWStringToUtf8String(text);
    std::string kept;
    kept.reserve(bytes.size());
    for (char c : bytes) {
        if (detector.nextChar(c)) kept.push_back(c);
    }
    return convertUtf8ToWString(kept);
}

InputSystem::InputSystem(ICommonAppContext* contextIn, const std::vector<KeyboardDefinition>& layouts,
                         const std::string& changeKeyTexture, const std::vector<IInput*>& extraInputs,
                         bool platformInputPreferred)
    : context(contextIn),
      device(contextIn ? contextIn->getIrrlichtDevice() : nullptr),
      driver(device ? device->getVideoDriver() : nullptr),
      env(device ? device->getGUIEnvironment() : nullptr),
      receiver(nullptr),
      color(0xFFFFFFFF),
      changeKey(nullptr),
      currentIndex(layouts.empty() ? 0 : 1) {
    const int width = context ? static_cast<int>(1.5 * context->getRecommendedButtonWidth()) : 0;
    const int height = context ? static_cast<int>(1.5 * context->getRecommendedButtonHeight()) : 0;
    changeKeySize = core::dimension2d<s32>(width, height);
    video::ITexture* texture =
        driver && context ? driver->getTexture(context->getPath(changeKeyTexture).c_str()) : nullptr;
    changeKey = new TouchKey(context, 0, 0, KEY_TAB, core::rect<int>(0, 0, width, height), texture);

    inputs.push_back(new KeyInput(context, platformInputPreferred));
    for (const KeyboardDefinition& layout : layouts) {
        inputs.push_back(new TouchKeyboard(context, video::SColor(0xA000FF00), layout));
    }
    for (IInput* input : extraInputs) {
        if (input) inputs.push_back(input);
    }

    filters[INT_EDIT] = new InvalidIntDetector();
    filters[DOUBLE_EDIT] = new InvalidDoubleDetector();

    setColor(color);

    receiver = context ? context->getEventReceiver() : nullptr;
    if (receiver) receiver->addSubEventReceiver(this);
}

InputSystem::~InputSystem() {
    if (active) inputs[static_cast<size_t>(currentIndex)]->OnDeSelect();
    if (receiver) receiver->removeSubEventReceiver(this);
    delete changeKey;
    for (IInput* input : inputs) delete input;
    for (auto& entry : filters) delete entry.second;
}

bool InputSystem::OnEvent(const SEvent& event) {
    return !processEvent(event);
}

bool InputSystem::processEvent(const SEvent& event) {
    if (active && !inputs[static_cast<size_t>(currentIndex)]->processEvent(event)) return false;

    if (event.EventType == EET_MOUSE_INPUT_EVENT) {
        const SEvent::SMouseInput& mouse = event.MouseInput;
        if (mouse.isLeftPressed() && mouse.Event != EMIE_LMOUSE_LEFT_UP) {
            mouseHeld = true;
            // A press that may focus an edit box: the method appears once the button is up.
            if (!active) return true;
        } else {
            mouseHeld = false;
        }
        if (active) {
            bool inside = false;
            if (changeKey->processMouseEvent(mouse, &inside) && !changeKey->isPressed()) {
                inputs[static_cast<size_t>(currentIndex)]->OnDeSelect();
                currentIndex = (currentIndex + 1) % static_cast<int>(inputs.size());
                inputs[static_cast<size_t>(currentIndex)]->OnSelect();
            }
            if (inside) return false;
        }
        if (mouse.Event == EMIE_LMOUSE_LEFT_UP && markingState == 1) {
            markingState = 2;
            markingTime = getSecs();
        }
        return true;
    }

    if (event.EventType == EET_GUI_EVENT) {
        gui::IGUIElement* caller = event.GUIEvent.Caller;
        switch (event.GUIEvent.EventType) {
            case gui::EGET_EDITBOX_CHANGED:
                if (isEditBox(caller)) {
                    const auto filter = filters.find(caller->getID());
                    if (filter != filters.end()) {
                        filterEditBox(static_cast<gui::IGUIEditBox*>(caller), *filter->second);
                    }
                }
                return true;
            case gui::EGET_EDITBOX_ENTER:
                if (caller && caller->getID() != MULTILINE_STRING_EDIT && caller->getID() != TERMINAL_EDIT && env) {
                    env->setFocus(nullptr);
                }
                return true;
            case gui::EGET_ELEMENT_FOCUSED:
                if (isEditBox(caller)) markingState = 1;
                return true;
            default:
                return true;
        }
    }
    return true;
}

void InputSystem::filterEditBox(gui::IGUIEditBox* editBox, IInvalidCharDetector& detector) {
    const wchar_t* text = editBox->getText();
    const std::wstring original = text ? text : L"";
    const std::wstring kept = filterText(detector, original);
    // Setting the same text again would only reset the box's scrolling.
    if (kept != original) editBox->setText(kept.c_str());
}

void InputSystem::render() {
    const bool wasActive = active;
    gui::IGUIElement* focus = env ? env->getFocus() : nullptr;
    const bool wanted =
        isEditBox(focus) && focus->getID() != NO_EDIT && !(mouseHeld && !active) && isVisibleWithAncestors(focus);
    if (wanted) {
        if (!active) {
            const int id = focus->getID();
            if (!inputs[static_cast<size_t>(currentIndex)]->isPreferredInput(id)) {
                for (size_t i = 0; i < inputs.size(); ++i) {
                    if (inputs[i]->isPreferredInput(id)) {
                        currentIndex = static_cast<int>(i);
                        break;
                    }
                }
            }
        }
        active = true;
        IInput* current = inputs[static_cast<size_t>(currentIndex)];
        if (!wasActive) current->OnSelect();
        // The key joins what the method covers (at the top of a keyboard, say), never the text of
        // the window the method serves; it is drawn last, over the method's own drawing.
        const core::rect<s32> place = current->placeChangeKey(changeKeySize);
        if (place.getWidth() > 0 && place.getHeight() > 0) changeKey->setRectangle(place);
        current->render();
        changeKey->render(context ? context->getFlexibleFont() : nullptr, true, color);
    } else {
        active = false;
        if (wasActive) inputs[static_cast<size_t>(currentIndex)]->OnDeSelect();
    }

    if (markingState == 2 && getSecs() - markingTime > markingDelaySecs) {
        markingState = 0;
        handleEditBoxMarking();
    }
}

core::rect<s32> InputSystem::getCoveredArea() const {
    if (!active || currentIndex < 0 || static_cast<size_t>(currentIndex) >= inputs.size()) return {};
    core::rect<s32> covered = inputs[static_cast<size_t>(currentIndex)]->getCoveredArea();
    const core::rect<s32>& key = changeKey->getRectangle();
    if (covered.getWidth() <= 0 || covered.getHeight() <= 0) return key;
    if (key.getWidth() > 0 && key.getHeight() > 0) {
        covered.addInternalPoint(key.UpperLeftCorner);
        covered.addInternalPoint(key.LowerRightCorner);
    }
    return covered;
}

void InputSystem::postKey(EKEY_CODE key, wchar_t character, bool control) {
    SEvent event{};
    event.EventType = EET_KEY_INPUT_EVENT;
    event.KeyInput.Key = key;
    event.KeyInput.Char = character;
    event.KeyInput.Control = control;
    event.KeyInput.Shift = false;
    event.KeyInput.PressedDown = true;
    device->postEventFromUser(event);
    event.KeyInput.PressedDown = false;
    device->postEventFromUser(event);
}

void InputSystem::handleEditBoxMarking() {
    gui::IGUIElement* focus = env ? env->getFocus() : nullptr;
    if (!device || !isEditBox(focus)) return;
    const int id = focus->getID();
    if (id == STRING_EDIT) {
        postKey(KEY_END, 0, false);
    } else if (id == INT_EDIT || id == DOUBLE_EDIT || id == DESTINATION_EDIT) {
        postKey(KEY_END, 0, false);
        postKey(KEY_KEY_A, L'a', true);
    }
}

void InputSystem::setColor(video::SColor newColor) {
    color = newColor;
    for (IInput* input : inputs) input->setColor(color);
}

void InputSystem::loadInputSettingsFromIni(IniFile* ini) {
    if (!ini) return;
    const u32 blue = colourByte(ini->get("", "inputColor.B"));
    const u32 green = colourByte(ini->get("", "inputColor.G"));
    const u32 red = colourByte(ini->get("", "inputColor.R"));
    const u32 alpha = colourByte(ini->get("", "inputColor.A"));
    setColor(video::SColor(alpha, red, green, blue));
}

void InputSystem::setChangeButtonLocation(const core::rect<int>& rectangle) {
    changeKey->setRectangle(rectangle);
}

const core::rect<int>& InputSystem::getChangeButtonLocation() const {
    return changeKey->getRectangle();
}

void InputSystem::setPlatformDependentInputPreferred(bool preferred) {
    static_cast<KeyInput*>(inputs[0])->setPreferred(preferred);
    if (preferred) currentIndex = 0;
}

bool InputSystem::isPlatformDependentInputPreferred() const {
    return static_cast<const KeyInput*>(inputs[0])->isPreferred();
}
