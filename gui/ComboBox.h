#pragma once
// A combo box behind the engine's interface, with what the engine's own lacks: drop-down rows of a
// chosen height (so they can be as tall as the box and easy to hit with a finger), centred list
// texts and a centred shown text. Choosing a row by mouse or keyboard sends the usual
// EGET_COMBO_BOX_CHANGED to the parent; setSelected sends nothing.
#include <IGUIComboBox.h>

#include <string>
#include <vector>

class ComboBox : public irr::gui::IGUIComboBox {
public:
    ComboBox(irr::gui::IGUIEnvironment* environment, irr::gui::IGUIElement* parent, irr::s32 id,
             const irr::core::rect<irr::s32>& rectangle);
    ~ComboBox() override;

    irr::u32 getItemCount() const override { return static_cast<irr::u32>(items.size()); }
    const wchar_t* getItem(irr::u32 index) const override;
    irr::u32 getItemData(irr::u32 index) const override;
    irr::s32 getIndexForItemData(irr::u32 data) const override;
    irr::u32 addItem(const wchar_t* text, irr::u32 data = 0) override;
    void removeItem(irr::u32 index) override;
    void clear() override;
    irr::s32 getSelected() const override { return selected; }
    // An index outside the items selects nothing (-1).
    void setSelected(irr::s32 index) override;
    void setTextAlignment(irr::gui::EGUI_ALIGNMENT horizontal, irr::gui::EGUI_ALIGNMENT vertical) override;
    void setMaxSelectionRows(irr::u32 max) override;
    irr::u32 getMaxSelectionRows() const override { return maxRows; }

    // Above 0: every drop-down row is this many pixels high and the list's height follows;
    // otherwise the rows are one line of the skin font.
    void setItemHeight(irr::s32 pixels);
    irr::s32 getItemHeight() const;       // the row height in use
    void setTextCentered(bool centered);  // the drop-down list centres its texts
    bool isTextCentered() const { return textCentered; }
    void setSelectedTextCentered(bool centered);  // the box centres its shown text
    bool isSelectedTextCentered() const { return selectedTextCentered; }

    bool isListOpen() const { return list != nullptr; }
    void openList();
    void closeList();
    // The open list's rectangle on the screen (empty when closed).
    irr::core::rect<irr::s32> getListRectangle() const;

    bool OnEvent(const irr::SEvent& event) override;
    void draw() override;

private:
    class DropDown;
    friend class DropDown;
    struct Item {
        std::wstring text;
        irr::u32 data;
    };
    void choose(irr::s32 index);  // a user's choice: selects, tells the parent when it changed
    irr::s32 shownRows() const;

    std::vector<Item> items;
    irr::s32 selected = -1;
    irr::u32 maxRows = 5;
    irr::s32 itemHeight = 0;
    bool textCentered = false;
    bool selectedTextCentered = false;
    irr::gui::EGUI_ALIGNMENT horizontalAlignment = irr::gui::EGUIA_UPPERLEFT;
    irr::gui::EGUI_ALIGNMENT verticalAlignment = irr::gui::EGUIA_CENTER;
    DropDown* list = nullptr;
};
