#pragma once
// Finding elements on the screen by walking the GUI tree: what the screen tests look for when a
// dialog, a message box or a button is to be shown.
#include <irrlicht.h>

#include <functional>
#include <string>
#include <vector>

#include "gui/CMBox.h"

// Every element below root, root first, depth first.
inline void collect(irr::gui::IGUIElement* root, std::vector<irr::gui::IGUIElement*>& out) {
    out.push_back(root);
    for (irr::gui::IGUIElement* child : root->getChildren()) collect(child, out);
}

// The shown message boxes (oldest first) holding an element whose text matches.
inline std::vector<CMBox*> shownBoxesWhere(irr::gui::IGUIElement* root,
                                           const std::function<bool(const std::wstring&)>& matches) {
    std::vector<irr::gui::IGUIElement*> all;
    collect(root, all);
    std::vector<CMBox*> boxes;
    for (irr::gui::IGUIElement* e : all) {
        auto* box = dynamic_cast<CMBox*>(e);
        if (box == nullptr || !box->isVisible()) continue;
        std::vector<irr::gui::IGUIElement*> inner;
        collect(box, inner);
        for (irr::gui::IGUIElement* i : inner)
            if (i != box && i->getText() != nullptr && matches(i->getText())) {
                boxes.push_back(box);
                break;
            }
    }
    return boxes;
}

inline std::vector<CMBox*> boxesSaying(irr::gui::IGUIElement* root, const std::wstring& text) {
    return shownBoxesWhere(root, [&](const std::wstring& t) { return t == text; });
}

inline std::vector<CMBox*> boxesStartingWith(irr::gui::IGUIElement* root, const std::wstring& text) {
    return shownBoxesWhere(root, [&](const std::wstring& t) { return t.rfind(text, 0) == 0; });
}

// The first button below root with exactly that text, or null.
inline irr::gui::IGUIButton* buttonSaying(irr::gui::IGUIElement* root, const wchar_t* text) {
    std::vector<irr::gui::IGUIElement*> all;
    collect(root, all);
    for (irr::gui::IGUIElement* e : all)
        if (e->getType() == irr::gui::EGUIET_BUTTON && e->getText() != nullptr && std::wstring(text) == e->getText())
            return static_cast<irr::gui::IGUIButton*>(e);
    return nullptr;
}

// The parent of the last shown button (it and every element above it visible) below root with
// exactly that text: the window of a form by its "Ok"; null while none is shown.
inline irr::gui::IGUIElement* windowOfShownButton(irr::gui::IGUIElement* root, const wchar_t* text) {
    std::vector<irr::gui::IGUIElement*> all;
    collect(root, all);
    irr::gui::IGUIElement* window = nullptr;
    for (irr::gui::IGUIElement* e : all) {
        bool shown = true;
        for (irr::gui::IGUIElement* up = e; up != nullptr; up = up->getParent()) shown = shown && up->isVisible();
        if (shown && e->getType() == irr::gui::EGUIET_BUTTON && e->getText() != nullptr && std::wstring(text) == e->getText())
            window = e->getParent();
    }
    return window;
}
