#include "menu/NMEAEventParser.h"

#include <IGUIEditBox.h>
#include <IGUIEnvironment.h>
#include <IGUIListBox.h>
#include <IrrlichtDevice.h>
#include <heapsort.h>

#include <cstring>
#include <iostream>
#include <limits>

#include "core/Context.h"
#include "menu/DrawFocusGUIElement.h"
#include "menu/HWInputManager.h"
#include "panels/PanelManager.h"

using irr::gui::IGUIElement;

namespace {

// Characters the large ring turns through, by the id of the focused edit box, with the key code
// of each (the engine's codes; "(" and ")" are sent as the keys 8 and 9 without Shift).
const char* const alphabetDestination = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
const char* const alphabetString = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-() ";
const char* const alphabetDouble = "0123456789.-";
const char* const alphabetInt = "0123456789";
const int keyCodeDestination[] = {65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82,
                                  83, 84, 85, 86, 87, 88, 89, 90, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57};
const int keyCodeString[] = {65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85,
                             86, 87, 88, 89, 90, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 190, 189, 56, 57, 32};
const int keyCodeDouble[] = {48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 190, 189};
const int keyCodeInt[] = {48, 49, 50, 51, 52, 53, 54, 55, 56, 57};

// A field's whole number, or false when it is none (text, trailing text, beyond a long): such
// a sentence presses no key and turns nothing, rather than acting as code or ring 0.
bool readField(const std::string& text, long& value) {
    return readNMEAInteger(text, std::numeric_limits<long>::min(), std::numeric_limits<long>::max(), value);
}

struct CharacterSet {
    const char* characters = nullptr;
    const int* keyCodes = nullptr;
    long size() const { return static_cast<long>(std::strlen(characters)); }
};

CharacterSet characterSetFor(int editBoxId) {
    switch (editBoxId) {
    case -6: return {alphabetDestination, keyCodeDestination};
    case -3: return {alphabetString, keyCodeString};
    case -2: return {alphabetDouble, keyCodeDouble};
    case -1: return {alphabetInt, keyCodeInt};
    default: return {};
    }
}

bool isWindowOrRoot(IGUIElement* e) {
    return e->getType() == irr::gui::EGUIET_WINDOW || !e->getParent();
}

// heapsort sorts with operator<.
struct ReadingOrder {
    IGUIElement* element;
    bool operator<(const ReadingOrder& other) const { return GUIElementComparator()(element, other.element); }
};

}  // namespace

NMEAEventParser::NMEAEventParser(Context* ctx, irr::IrrlichtDevice* irrDevice, irr::gui::IGUIEnvironment* environment,
                                 irr::gui::ICursorControl* cursorControl, HWInputManager* owner)
    : context(ctx), device(irrDevice), env(environment), cursor(cursorControl), keyEvent{}, manager(owner) {
    keyEvent.EventType = irr::EET_KEY_INPUT_EVENT;
    keyEvent.KeyInput.Char = 0;
    keyEvent.KeyInput.Key = static_cast<irr::EKEY_CODE>(0);
    keyEvent.KeyInput.Shift = false;
    keyEvent.KeyInput.Control = false;
}

void NMEAEventParser::postKey(wchar_t character, int keyCode, bool pressed) {
    keyEvent.KeyInput.Char = character;
    keyEvent.KeyInput.Key = static_cast<irr::EKEY_CODE>(keyCode);
    keyEvent.KeyInput.PressedDown = pressed;
    device->postEventFromUser(keyEvent);
}

void NMEAEventParser::postKeyStroke(wchar_t character, int keyCode) {
    postKey(character, keyCode, true);
    postKey(character, keyCode, false);
}

bool NMEAEventParser::parse(const std::vector<std::string>& fields, bool checksumOk) {
    if (!checksumOk || fields.size() < 3) return false;
    if (fields[0] == "EVBTN") {
        long code = 0, state = 0;
        if (!readField(fields[1], code) || !readField(fields[2], state)) return false;
        const bool pressed = state != 0;
        // Buttons 10 and 11 confirm; the others are the function keys from F1 on. A code whose
        // key would lie outside the engine's 0-255 is no key at all.
        if (code == 10 || code == 11) {
            postKey(L'\n', irr::KEY_RETURN, pressed);
            return true;
        }
        const long key = irr::KEY_F1 + code;
        if (key < 0 || key > 255) return false;
        postKey(0, static_cast<int>(key), pressed);
        return true;
    }
    if (fields.size() < 4 || fields[0] != "EVROT") return false;
    long ring = 0, direction = 0;
    if (!readField(fields[1], ring) || !readField(fields[3], direction)) return false;
    if (manager && manager->getFocusFrame()) manager->getFocusFrame()->setShown(true);
    const bool forward = direction != 0;
    if (ring == 0)
        processLargeRing(forward);
    else if (ring == 1)
        processSecondRing(forward);
    else if (ring == 2)
        processSingleRing(forward);
    return false;
}

void NMEAEventParser::processSecondRing(bool forward) {
    // The engine's focus may still rest on an element of a dialog that has gone (answered with
    // Enter): such a box is out of sight, and the ring acts as with no box.
    IGUIElement* focus = getTrueFocus(env);
    if (focus && focus->getType() == irr::gui::EGUIET_EDIT_BOX) {
        auto* box = static_cast<irr::gui::IGUIEditBox*>(focus);
        if (box->isMultiLineEnabled()) return;
        const int id = box->getID();
        if (id != -6 && id != -3 && id != -2 && id != -1) return;
        if (!forward)
            postKeyStroke(8, irr::KEY_BACK);
        else if (id == -6 || id == -3)
            postKeyStroke(L'A', irr::KEY_KEY_A);
        else
            postKeyStroke(L'0', irr::KEY_KEY_0);
        return;
    }
    if (manager) manager->setDesiredBrightness(manager->getDesiredBrightness() + (forward ? 5 : -5));
}

void NMEAEventParser::processLargeRing(bool forward) {
    // Only an element in the GUI, as for the second ring.
    IGUIElement* focus = getTrueFocus(env);
    if (focus && focus->getType() == irr::gui::EGUIET_EDIT_BOX) {
        auto* box = static_cast<irr::gui::IGUIEditBox*>(focus);
        if (box->isMultiLineEnabled()) return;
        const CharacterSet set = characterSetFor(box->getID());
        if (!set.characters) return;
        const long n = set.size();
        const std::wstring text = box->getText() ? box->getText() : L"";
        const size_t length = text.size();
        long current = n - 1;
        if (length > 0) {
            wchar_t c = text.back();
            if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
            for (long i = 0; i < n; ++i) {
                if (static_cast<wchar_t>(static_cast<unsigned char>(set.characters[i])) == c) {
                    current = i;
                    break;
                }
            }
        }
        postKeyStroke(8, irr::KEY_BACK);
        // The backspace took a whole selection, not one character: start over.
        const wchar_t* after = box->getText();
        if ((!after || !after[0]) && length > 1) current = n - 1;
        const long next = forward ? (current + 1) % n : (current == 0 ? n - 1 : current - 1);
        postKeyStroke(static_cast<wchar_t>(static_cast<unsigned char>(set.characters[next])), set.keyCodes[next]);
        return;
    }
    if (focus && focus->getType() == irr::gui::EGUIET_LIST_BOX) {
        auto* list = static_cast<irr::gui::IGUIListBox*>(focus);
        const long count = static_cast<long>(list->getItemCount());
        if (count > 0) {
            const long selected = list->getSelected();
            long wanted = selected;
            if (forward && selected < count - 1) wanted = selected + 1;
            if (!forward && selected >= 1) wanted = selected - 1;
            if (wanted != selected) {
                list->setSelected(static_cast<irr::s32>(wanted));
                irr::SEvent changed{};
                changed.EventType = irr::EET_GUI_EVENT;
                changed.GUIEvent.Caller = list;
                changed.GUIEvent.Element = nullptr;
                changed.GUIEvent.EventType = irr::gui::EGET_LISTBOX_CHANGED;
                device->postEventFromUser(changed);
            }
            return;
        }
    }
    if (context && context->panelManager) context->panelManager->emitZoomEvent(forward);
}

bool NMEAEventParser::needsReorder(IGUIElement* element) const {
    auto known = orderedChildren.find(element);
    if (known == orderedChildren.end()) return true;
    // Still in the order made then, less the children removed since: nothing was added or moved.
    const std::vector<IGUIElement*>& ordered = known->second;
    size_t at = 0;
    for (IGUIElement* child : element->getChildren()) {
        while (at < ordered.size() && ordered[at] != child) ++at;
        if (at == ordered.size()) return true;
        ++at;
    }
    return false;
}

void NMEAEventParser::reorderIfNeeded(IGUIElement* element) {
    if (!isWindowOrRoot(element)) return;
    if (inStep && !checkedInStep.insert(element).second) return;
    if (!needsReorder(element)) return;
    irr::core::array<ReadingOrder> children;
    for (IGUIElement* child : element->getChildren()) children.push_back(ReadingOrder{child});
    if (children.size() > 1) irr::core::heapsort(children.pointer(), static_cast<irr::s32>(children.size()));
    std::vector<IGUIElement*>& ordered = orderedChildren[element];
    ordered.clear();
    // The list is rebuilt in that order: every child taken off from the front (where it is found
    // at once) and put back at the end, a pass over the list instead of one search per child. The
    // engine's own list operations are used, so an element that watches its children (a window
    // that remembers an inner window) sees no child leave.
    std::vector<IGUIElement*> current;
    for (IGUIElement* child : element->getChildren()) current.push_back(child);
    for (IGUIElement* child : current) {
        child->grab();
        element->IGUIElement::removeChild(child);
    }
    for (irr::u32 i = 0; i < children.size(); ++i) {
        element->IGUIElement::addChild(children[i].element);
        ordered.push_back(children[i].element);
    }
    for (IGUIElement* child : current) child->drop();
    tablesInStep.erase(element);
}

const NMEAEventParser::ChildTable& NMEAEventParser::childTable(IGUIElement* parent) {
    auto cached = tablesInStep.find(parent);
    if (cached != tablesInStep.end()) return cached->second;
    ChildTable& table = tablesInStep[parent];
    for (IGUIElement* c : parent->getChildren()) {
        table.positions.emplace(c, table.children.size());
        table.children.push_back(c);
    }
    return table;
}

std::pair<IGUIElement*, unsigned> NMEAEventParser::findDeepestAcceptableElement(IGUIElement* start) {
    reorderIfNeeded(start);
    IGUIElement* root = env->getRootGUIElement();
    IGUIElement* best = isAcceptableFocus(start, root) ? start : nullptr;
    unsigned depth = 0;
    if (!start->isVisible() || !start->isEnabled()) return {best, 0};
    for (IGUIElement* child : start->getChildren()) {
        const std::pair<IGUIElement*, unsigned> found = findDeepestAcceptableElement(child);
        if (found.first && depth <= found.second) {
            best = found.first;
            depth = found.second + 1;
        }
    }
    return {best, depth};
}

IGUIElement* NMEAEventParser::findFirstAcceptableElement(IGUIElement* start) {
    reorderIfNeeded(start);
    IGUIElement* root = env->getRootGUIElement();
    for (IGUIElement* child : start->getChildren()) {
        if (isAcceptableFocus(child, root)) return child;
        if (child->isVisible() && child->isEnabled()) {
            if (IGUIElement* found = findFirstAcceptableElement(child)) return found;
        }
    }
    return nullptr;
}

IGUIElement* NMEAEventParser::findNextAcceptableElement(IGUIElement* e) {
    IGUIElement* root = env->getRootGUIElement();
    while (e) {
        if (e->getType() == irr::gui::EGUIET_WINDOW || !e->getParent()) {
            if (isAcceptableFocus(e, root)) return e;
            if (!e->isVisible() || !e->isEnabled()) return nullptr;
            return findFirstAcceptableElement(e);
        }
        IGUIElement* parent = e->getParent();
        reorderIfNeeded(parent);
        if (tableLookups) {
            // The search below may reorder the lists below the siblings, never this one, so the
            // table stays as it is.
            const ChildTable& table = childTable(parent);
            auto at = table.positions.find(e);
            if (at != table.positions.end()) {
                for (size_t i = at->second + 1; i < table.children.size(); ++i)
                    if (IGUIElement* found = findDeepestAcceptableElement(table.children[i]).first) return found;
            }
        } else {
            const irr::core::list<IGUIElement*>& children = parent->getChildren();
            auto it = children.begin();
            while (it != children.end() && *it != e) ++it;
            if (it != children.end()) {
                for (++it; it != children.end(); ++it)
                    if (IGUIElement* found = findDeepestAcceptableElement(*it).first) return found;
            }
        }
        if (isAcceptableFocus(parent, root)) return parent;
        e = parent;
    }
    return nullptr;
}

void NMEAEventParser::processSingleRing(bool forward) {
    inStep = true;
    checkedInStep.clear();
    tablesInStep.clear();
    IGUIElement* target = nullptr;
    if (IGUIElement* focus = getTrueFocus(env)) {
        if (forward) {
            target = findNextAcceptableElement(focus);
        } else {
            // The element whose successor is the focus: walk forward until the walk comes back.
            // The walk visits every element once, so positions are looked up in tables.
            tableLookups = true;
            std::unordered_set<IGUIElement*> visited{focus};
            target = findNextAcceptableElement(focus);
            IGUIElement* c = target;
            while (c && visited.insert(c).second) {
                target = c;
                c = findNextAcceptableElement(c);
            }
        }
    } else {
        const std::pair<IGUIElement*, unsigned> deepest = findDeepestAcceptableElement(env->getRootGUIElement());
        target = deepest.first;
        std::cout << "ewd.depth: " << deepest.second << " ewd.ele: " << reinterpret_cast<uintptr_t>(target)
                  << std::endl;
    }
    inStep = false;
    tableLookups = false;
    checkedInStep.clear();
    tablesInStep.clear();
    if (!target) return;
    env->setFocus(target);
    if (target->getType() == irr::gui::EGUIET_EDIT_BOX) {
        // The box places its cursor and the text input opens, as for a tap.
        const irr::core::rect<irr::s32>& r = target->getAbsolutePosition();
        irr::SEvent tap{};
        tap.EventType = irr::EET_MOUSE_INPUT_EVENT;
        tap.MouseInput.X = (r.UpperLeftCorner.X + r.LowerRightCorner.X) / 2;
        tap.MouseInput.Y = (r.UpperLeftCorner.Y + r.LowerRightCorner.Y) / 2;
        tap.MouseInput.Wheel = 0.f;
        tap.MouseInput.Shift = false;
        tap.MouseInput.Control = false;
        tap.MouseInput.ButtonStates = irr::EMBSM_LEFT;
        tap.MouseInput.Event = irr::EMIE_LMOUSE_PRESSED_DOWN;
        device->postEventFromUser(tap);
        tap.MouseInput.Event = irr::EMIE_LMOUSE_LEFT_UP;
        device->postEventFromUser(tap);
    }
    if (manager && manager->getFocusFrame()) manager->getFocusFrame()->noteActivity();
}
