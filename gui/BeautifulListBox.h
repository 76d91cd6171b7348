#pragma once
// The program's single-selection list of texts. It offers the engine's list-box interface, so
// screens can use it like an engine list box, but it is made of layout elements: every item is an
// activable row holding a spacer and a text, the rows stand in a column that scrolls by dragging
// (with coasting), and a slim scroll bar beside the column takes space only while the rows do not
// fit. Icons, per-item colours and item swapping are accepted and ignored.
//
// The list box gives up its creation reference: its parent (the root element when none is given)
// holds it, and the creator keeps a plain pointer that it must not drop.
#include <IGUIListBox.h>

#include <vector>

class AggregateGUIElement;
class BeautifulGUIText;
class ScrollBar;

class BeautifulListBox : public irr::gui::IGUIListBox {
public:
    // The ids choose the skin extensions that paint the outer container, the rows column, the
    // scroll bar, each row (its highlight) and each text. allowNoSelection: a tap on the selected
    // row leaves the list without a selection.
    BeautifulListBox(irr::gui::IGUIEnvironment* environment, irr::s32 containerId, irr::s32 rowsId,
                     irr::s32 scrollBarId, irr::s32 rowId, irr::s32 textId, irr::gui::IGUIElement* parent,
                     const irr::core::rect<irr::s32>& rectangle, irr::s32 id, bool allowNoSelection);
    ~BeautifulListBox() override;

    // Only the rows column's list-box-changed event is handled: it selects the tapped row and is
    // passed to the parent with the list box as caller. Everything else stops here.
    bool OnEvent(const irr::SEvent& event) override;

    irr::u32 getItemCount() const override;
    // Null for an index past the end.
    const wchar_t* getListItem(irr::u32 index) const override;
    irr::u32 addItem(const wchar_t* text) override;
    irr::u32 addItem(const wchar_t* text, irr::s32 icon) override;
    // Scrolls back to the top; the selection becomes the first row still active, or none.
    void removeItem(irr::u32 index) override;
    irr::s32 getItemAt(irr::s32 x, irr::s32 y) const override;
    irr::s32 getIcon(irr::u32 index) const override;
    void setSpriteBank(irr::gui::IGUISpriteBank* bank) override;
    void clear() override;
    irr::s32 getSelected() const override;
    // Marks the row; an index outside the list is stored as it is and marks no row. No event.
    void setSelected(irr::s32 index) override;
    // The first item with exactly this text; nothing happens when none has it.
    void setSelected(const wchar_t* item) override;
    void setAutoScrollEnabled(bool scroll) override;
    bool isAutoScrollEnabled() const override;
    void setItemOverrideColor(irr::u32 index, irr::video::SColor color) override;
    void setItemOverrideColor(irr::u32 index, irr::gui::EGUI_LISTBOX_COLOR colorType,
                              irr::video::SColor color) override;
    void clearItemOverrideColor(irr::u32 index) override;
    void clearItemOverrideColor(irr::u32 index, irr::gui::EGUI_LISTBOX_COLOR colorType) override;
    bool hasItemOverrideColor(irr::u32 index, irr::gui::EGUI_LISTBOX_COLOR colorType) const override;
    irr::video::SColor getItemOverrideColor(irr::u32 index, irr::gui::EGUI_LISTBOX_COLOR colorType) const override;
    irr::video::SColor getItemDefaultColor(irr::gui::EGUI_LISTBOX_COLOR colorType) const override;
    void setItem(irr::u32 index, const wchar_t* text, irr::s32 icon) override;
    // Appends; the index is ignored.
    irr::s32 insertItem(irr::u32 index, const wchar_t* text, irr::s32 icon) override;
    void swapItems(irr::u32 index1, irr::u32 index2) override;
    // Height of rows added from now on; existing rows keep theirs. A row whose text needs more
    // (an item of several lines) is made as high as its text with the skin's font.
    void setItemHeight(irr::s32 height) override;
    void setDrawBackground(bool draw) override;

    // Centres every item text across its row (or not), now and for later items.
    void setTextCentered(bool centered);

    // The parts, for screens and tests that need to look inside.
    AggregateGUIElement* getRowsElement() const { return rows; }
    ScrollBar* getScrollBarElement() const { return scrollBar; }

private:
    // Item height as a share of the list box's height; a list box without height gets 0.1.
    float heightShare(double pixels) const;
    // Pixels a row needs for the text's lines with the skin's default font; 0 without a font.
    double textRowPixels(const wchar_t* text) const;

    ScrollBar* scrollBar;
    AggregateGUIElement* container;
    AggregateGUIElement* rows;
    std::vector<BeautifulGUIText*> items;
    float itemHeight;
    bool textCentered = false;
    irr::s32 textId;
    irr::s32 rowId;
    irr::s32 selected = -1;
    float scrollBarSpace;
    bool allowNoSelection;
};
