#pragma once
// The view of the hypertext help pages: a row of five buttons (back, forward, larger, smaller,
// normal text size) along the top and below it a sunken pane with the page, scrolled by dragging
// and followed through its links. Pages are ".hti" files of one help folder (see Document).
#include <IGUIElement.h>
#include <SColor.h>

#include <memory>
#include <string>

#include "gui/HyperTextDocument.h"

namespace irr {
class IrrlichtDevice;
namespace gui {
class IGUIButton;
}
}  // namespace irr
class FlexibleFont;

class CHyperTextElement : public irr::gui::IGUIElement {
public:
    // The page file in the folder dir. style null: the skin's button text colour, no font.
    // buttonHeight 0 or less: no button row.
    CHyperTextElement(irr::IrrlichtDevice* device, const irr::core::rect<int>& rect, std::string file,
                      int maxButtonWidth, int buttonHeight, const char* dir, irr::gui::IGUIElement* parent,
                      Style* style, int id);
    // A page from memory; dir is not used (the working folder stays "./").
    CHyperTextElement(irr::IrrlichtDevice* device, const irr::core::rect<int>& rect, const char* hti, int length,
                      int maxButtonWidth, int buttonHeight, const char* dir, irr::gui::IGUIElement* parent,
                      Style* style, int id);
    ~CHyperTextElement() override;

    // Shows a page (added to the history); a null dir keeps the working folder.
    void gotoFile(std::string file, const char* dir);
    void setHTI(const char* text, int length);
    std::string toHTML(std::string title);
    void setStyleTextColor(irr::video::SColor color) { style.textColor = color; }
    irr::video::SColor getStyleTextColor() const { return style.textColor; }
    // Also takes the font's own scale as the base text scale.
    void setFlexibleFont(FlexibleFont* font);
    const Style& getStyle() const { return style; }

    Document& getDocument() { return *document; }
    // The pane below the button row, in screen pixels (follows the view when it moves).
    irr::core::rect<int> getTextArea() const;
    irr::gui::IGUIButton* getBackButton() const { return backButton; }
    irr::gui::IGUIButton* getForwardButton() const { return forwardButton; }
    irr::gui::IGUIButton* getLargerButton() const { return largerButton; }
    irr::gui::IGUIButton* getSmallerButton() const { return smallerButton; }
    irr::gui::IGUIButton* getResetSizeButton() const { return resetSizeButton; }

    bool OnEvent(const irr::SEvent& event) override;
    void draw() override;

private:
    void init(irr::IrrlichtDevice* device, const irr::core::rect<int>& rect, int maxButtonWidth, int buttonHeight,
              Style* style);

    Style style;
    std::unique_ptr<Document> document;
    irr::gui::IGUIButton* backButton = nullptr;
    irr::gui::IGUIButton* forwardButton = nullptr;
    irr::gui::IGUIButton* largerButton = nullptr;
    irr::gui::IGUIButton* smallerButton = nullptr;
    irr::gui::IGUIButton* resetSizeButton = nullptr;
    int buttonRowHeight = 0;
};
