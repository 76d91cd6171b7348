/*
 * Holds the items and the chosen index, draws the closed box, and creates a child element for the
 * drop-down each time it opens. Mouse and key events on the box open and close that child or step
 * the selection, while a press and release in the child picks a row. Both ways end in choose(),
 * which closes the list, stores the index and then tells the parent. The child reads items,
 * selection and row height straight from the box, so methods that change the number of items or
 * the row geometry close the list first. Focus decides how long it stays open: it closes once the
 * focus leaves both the box and the list.
 */
#include "gui/ComboBox.h"

#include "gui/GUIUtils.h"

#include <IGUIEnvironment.h>
#include <IGUIFont.h>
#include <IGUISkin.h>

#include <algorithm>

using namespace irr;

namespace {

// Calls the parent's handler directly instead of queueing, so the parent has already reacted when
// this returns. Without a parent nobody is told.
void notifyChanged(gui::IGUIElement* caller, gui::IGUIElement* parent) {
    if (parent == nullptr) return;
    SEvent event{};
    event.EventType = EET_GUI_EVENT;
    event.GUIEvent.Caller = caller;
    event.GUIEvent.Element = nullptr;
    event.GUIEvent.EventType = gui::EGET_COMBO_BOX_CHANGED;
    parent->OnEvent(event);
}

}  // namespace

// The open list: a child drawn below the box outside its rectangle, one row per item from
// topRow on; a press and release on the same row chooses it.
class ComboBox::DropDown : public gui::IGUIElement {
public:
    DropDown(ComboBox* owner, const core::rect<s32>& rectangle)
        : gui::IGUIElement(gui::EGUIET_LIST_BOX, owner->Environment, owner, -1, rectangle), owner(owner) {
        // The list lies below its parent's rectangle and would be cut away there if it were
        // clipped like other children.
        setNotClipped(true);
        setTabStop(false);
        const s32 rows = owner->shownRows();
        // Opens scrolled towards the chosen item, but not past the last full page: with 20 items,
        // 5 rows and item 18 chosen, topRow is min(18, 15) = 15. With nothing chosen (-1) it is 0.
        topRow = std::max(0, std::min(owner->selected, static_cast<s32>(owner->items.size()) - rows));
    }

    s32 rowAt(s32 y) const {
        // With the list's top at 100, rows of 24 pixels and topRow 3, y = 130 gives 30 / 24 + 3 =
        // 4. The division rounds towards zero, so a point just above the list would count as its
        // first row; callers therefore test the rectangle first.
        const s32 row = (y - AbsoluteRect.UpperLeftCorner.Y) / owner->getItemHeight() + topRow;
        return row >= 0 && row < static_cast<s32>(owner->items.size()) ? row : -1;
    }

    bool OnEvent(const SEvent& event) override {
        if (event.EventType == EET_MOUSE_INPUT_EVENT) {
            const core::position2d<s32> p(event.MouseInput.X, event.MouseInput.Y);
            switch (event.MouseInput.Event) {
                case EMIE_LMOUSE_PRESSED_DOWN:
                    pressedRow = AbsoluteRect.isPointInside(p) ? rowAt(p.Y) : -1;
                    return true;
                case EMIE_LMOUSE_LEFT_UP: {
                    const s32 row = AbsoluteRect.isPointInside(p) ? rowAt(p.Y) : -1;
                    // Sliding to another row before letting go chooses nothing. After choose() no
                    // member may be touched, so the code returns at once.
                    if (row >= 0 && row == pressedRow) owner->choose(row);  // deletes this list
                    return true;
                }
                case EMIE_MOUSE_WHEEL: {
                    const s32 last = std::max(0, static_cast<s32>(owner->items.size()) - owner->shownRows());
                    // A positive wheel value scrolls towards the first item. With 20 items and 5
                    // rows topRow stays within 0 to 15, and a turn of -1 takes it from 2 to 3.
                    topRow = std::max(0, std::min(last, topRow - static_cast<s32>(event.MouseInput.Wheel)));
                    return true;
                }
                default:
                    return true;
            }
        }
        // A press anywhere but on the box closes the list.
        if (event.EventType == EET_GUI_EVENT && event.GUIEvent.EventType == gui::EGET_ELEMENT_FOCUS_LOST &&
            event.GUIEvent.Caller == this && event.GUIEvent.Element != owner) {
            // The box itself is exempt because choose() hands it the focus while the list is still
            // open. Returning false lets the engine carry on with the focus change, and skips the
            // base class now that the list has been removed.
            owner->closeList();
            return false;
        }
        return gui::IGUIElement::OnEvent(event);
    }

    void draw() override {
        gui::IGUISkin* skin = Environment->getSkin();
        if (skin == nullptr) return;
        skin->draw3DSunkenPane(this, skin->getColor(gui::EGDC_3D_HIGH_LIGHT), true, true, AbsoluteRect, nullptr);
        gui::IGUIFont* font = skin->getFont();
        const s32 h = owner->getItemHeight();
        core::rect<s32> row(AbsoluteRect.UpperLeftCorner.X + 2, AbsoluteRect.UpperLeftCorner.Y,
                            AbsoluteRect.LowerRightCorner.X - 2, AbsoluteRect.UpperLeftCorner.Y + h);
        for (s32 i = topRow;
             i < static_cast<s32>(owner->items.size()) && row.UpperLeftCorner.Y < AbsoluteRect.LowerRightCorner.Y;
             ++i) {
            const bool chosen = i == owner->selected;
            if (chosen) skin->draw2DRectangle(this, skin->getColor(gui::EGDC_HIGH_LIGHT), row, &AbsoluteRect);
            if (font != nullptr)
                font->draw(fitWithEllipsis(owner->items[i].text, font, row.getWidth()).c_str(), row,
                           skin->getColor(chosen ? gui::EGDC_HIGH_LIGHT_TEXT : gui::EGDC_BUTTON_TEXT),
                           owner->textCentered, true, &AbsoluteRect);
            row += core::position2d<s32>(0, h);
        }
    }

private:
    ComboBox* owner;
    s32 topRow = 0;
    s32 pressedRow = -1;
};

ComboBox::ComboBox(gui::IGUIEnvironment* environment, gui::IGUIElement* parent, s32 id,
                   const core::rect<s32>& rectangle)
    : gui::IGUIComboBox(environment, parent, id, rectangle) {
    setTabStop(true);
    // With -1 the engine assigns the next tab order after those already in use.
    setTabOrder(-1);
}

ComboBox::~ComboBox() = default;  // the list is a child: the element base drops it

const wchar_t* ComboBox::getItem(u32 index) const {
    return index < items.size() ? items[index].text.c_str() : nullptr;
}

u32 ComboBox::getItemData(u32 index) const {
    return index < items.size() ? items[index].data : 0;
}

s32 ComboBox::getIndexForItemData(u32 data) const {
    // When several items carry the same data the first one wins.
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].data == data) return static_cast<s32>(i);
    return -1;
}

u32 ComboBox::addItem(const wchar_t* text, u32 data) {
    // The open list's height was computed from the item count when it opened, so it cannot stay up
    // while the count changes.
    closeList();
    items.push_back({text != nullptr ? text : L"", data});
    if (selected < 0) selected = 0;  // like the engine's: the first item shows at once
    return static_cast<u32>(items.size() - 1);
}

void ComboBox::removeItem(u32 index) {
    if (index >= items.size()) return;
    closeList();
    items.erase(items.begin() + index);
    // Keeps the index inside the items: with three items and the last one chosen, removing it
    // moves the selection from 2 to 1. Removing the only item leaves -1, the value for no
    // selection.
    if (selected >= static_cast<s32>(items.size())) selected = static_cast<s32>(items.size()) - 1;
}

void ComboBox::clear() {
    closeList();
    items.clear();
    selected = -1;
}

void ComboBox::setSelected(s32 index) {
    selected = index >= 0 && index < static_cast<s32>(items.size()) ? index : -1;
}

void ComboBox::setTextAlignment(gui::EGUI_ALIGNMENT horizontal, gui::EGUI_ALIGNMENT vertical) {
    horizontalAlignment = horizontal;
    verticalAlignment = vertical;
}

void ComboBox::setMaxSelectionRows(u32 max) {
    closeList();
    // At least one row, since a list of no rows could be opened but not used.
    maxRows = std::max<u32>(1, max);
}

void ComboBox::setItemHeight(s32 pixels) {
    closeList();
    itemHeight = pixels;
}

s32 ComboBox::getItemHeight() const {
    if (itemHeight > 0) return itemHeight;
    gui::IGUISkin* skin = Environment->getSkin();
    gui::IGUIFont* font = skin != nullptr ? skin->getFont() : nullptr;
    // The result is above zero with or without a font, which rowAt() relies on when it divides by
    // it.
    return font != nullptr ? static_cast<s32>(font->getDimension(L"A").Height) + 4 : 16;
}

void ComboBox::setTextCentered(bool centered) {
    textCentered = centered;
}

void ComboBox::setSelectedTextCentered(bool centered) {
    selectedTextCentered = centered;
}

s32 ComboBox::shownRows() const {
    return std::min(static_cast<s32>(maxRows), static_cast<s32>(items.size()));
}

// Does nothing when the list is already open or there are no items. The box takes the focus so
// that a later press elsewhere reaches it as a loss of focus, which closes the list.
void ComboBox::openList() {
    if (list != nullptr || items.empty()) return;
    const s32 w = RelativeRect.getWidth(), h = RelativeRect.getHeight();
    list = new DropDown(this, core::rect<s32>(0, h, w, h + shownRows() * getItemHeight()));
    list->drop();  // this element holds it as a child
    // Siblings added after the box would cover the list and take its taps.
    if (Parent != nullptr) Parent->bringToFront(this);
    Environment->setFocus(this);
}

void ComboBox::closeList() {
    if (list == nullptr) return;
    DropDown* open = list;
    // The member is cleared before the removal, so a call that arrives meanwhile finds no list and
    // returns at the first test.
    list = nullptr;
    open->remove();
}

core::rect<s32> ComboBox::getListRectangle() const {
    return list != nullptr ? list->getAbsolutePosition() : core::rect<s32>();
}

// The focus goes back to the box before the list disappears, so that it does not stay on a removed
// element. The index is stored before the parent is told, so a handler that asks getSelected()
// gets the new one. Choosing the current item again just closes the list.
void ComboBox::choose(s32 index) {
    if (list != nullptr) Environment->setFocus(this);
    closeList();
    if (index < 0 || index >= static_cast<s32>(items.size()) || index == selected) return;
    selected = index;
    notifyChanged(this, Parent);
}

bool ComboBox::OnEvent(const SEvent& event) {
    if (!isEnabled()) return gui::IGUIComboBox::OnEvent(event);
    switch (event.EventType) {
        case EET_KEY_INPUT_EVENT:
            if (!event.KeyInput.PressedDown) break;
            switch (event.KeyInput.Key) {
                case KEY_UP:
                case KEY_DOWN: {
                    // The selection does not wrap at the ends, though the key is still consumed
                    // there. From no selection (-1), down gives 0 and up gives -2, which is
                    // refused.
                    const s32 next = selected + (event.KeyInput.Key == KEY_UP ? -1 : 1);
                    if (next >= 0 && next < static_cast<s32>(items.size())) choose(next);
                    return true;
                }
                case KEY_RETURN:
                case KEY_SPACE:
                    if (list != nullptr)
                        closeList();
                    else
                        openList();
                    return true;
                case KEY_ESCAPE:
                    // Escape with a closed list is left to the base class, so that something
                    // further up can use it.
                    if (list == nullptr) break;
                    closeList();
                    return true;
                default:
                    break;
            }
            break;
        case EET_MOUSE_INPUT_EVENT:
            if (event.MouseInput.Event == EMIE_LMOUSE_PRESSED_DOWN) {
                if (list != nullptr)
                    closeList();
                else
                    openList();
                return true;
            }
            if (event.MouseInput.Event == EMIE_LMOUSE_LEFT_UP) return true;
            break;
        // Focus moving to the list itself must not close it: the press on a row moves it there,
        // and the row is chosen only on release.
        case EET_GUI_EVENT:
            // A press anywhere else moves the focus away: the list closes.
            if (event.GUIEvent.EventType == gui::EGET_ELEMENT_FOCUS_LOST && event.GUIEvent.Caller == this &&
                (list == nullptr || event.GUIEvent.Element != list))
                closeList();
            break;
        default:
            break;
    }
    return gui::IGUIComboBox::OnEvent(event);
}

void ComboBox::draw() {
    if (!isVisible()) return;
    gui::IGUISkin* skin = Environment->getSkin();
    if (skin != nullptr) {
        skin->draw3DSunkenPane(this, skin->getColor(gui::EGDC_3D_HIGH_LIGHT), true, true, AbsoluteRect,
                               &AbsoluteClippingRect);
        // The arrow button is square unless the box is narrow. A box of 200 by 30 gives it min(30,
        // 66) = 30 pixels: the text runs from 2 to 168 and the button from 170 to 200.
        const s32 arrow = std::min(AbsoluteRect.getHeight(), AbsoluteRect.getWidth() / 3);
        core::rect<s32> text(AbsoluteRect.UpperLeftCorner.X + 2, AbsoluteRect.UpperLeftCorner.Y,
                             AbsoluteRect.LowerRightCorner.X - arrow - 2, AbsoluteRect.LowerRightCorner.Y);
        core::rect<s32> button(text.LowerRightCorner.X + 2, AbsoluteRect.UpperLeftCorner.Y,
                               AbsoluteRect.LowerRightCorner.X, AbsoluteRect.LowerRightCorner.Y);
        skin->draw3DButtonPaneStandard(this, button, &AbsoluteClippingRect);
        skin->drawIcon(this, gui::EGDI_CURSOR_DOWN, button.getCenter(), 0, 0, false, &AbsoluteClippingRect);
        gui::IGUIFont* font = skin->getFont();
        if (font != nullptr && selected >= 0) {
            const bool hcenter = selectedTextCentered || horizontalAlignment == gui::EGUIA_CENTER;
            // A name longer than the box ends in "..." instead of being cut off unseen.
            font->draw(fitWithEllipsis(items[selected].text, font, text.getWidth()).c_str(), text,
                       skin->getColor(isEnabled() ? gui::EGDC_BUTTON_TEXT : gui::EGDC_GRAY_TEXT), hcenter,
                       verticalAlignment == gui::EGUIA_CENTER, &AbsoluteClippingRect);
        }
    }
    gui::IGUIElement::draw();  // the open list
}
