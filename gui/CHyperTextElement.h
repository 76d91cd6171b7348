#pragma once
// The view of the hypertext help pages (".hti" documents of a help folder). For now it keeps
// the document history and shows the current document's file name; the page layout grows here.
#include <IGUIElement.h>
#include <SColor.h>

#include <string>
#include <vector>

namespace irr {
class IrrlichtDevice;
}
class FlexibleFont;

// The look of a hypertext view.
struct HyperTextStyle {
    irr::video::SColor textColor{255, 0, 0, 0};
};

class CHyperTextElement : public irr::gui::IGUIElement {
public:
    // startDocument is a file name inside documentFolder. style may be null (black text).
    // columnWidth and lineHeight size the page layout.
    CHyperTextElement(irr::IrrlichtDevice* device, const irr::core::rect<irr::s32>& rectangle,
                      const std::string& startDocument, int columnWidth, int lineHeight,
                      const std::string& documentFolder, irr::gui::IGUIElement* parent, const HyperTextStyle* style,
                      irr::s32 id);

    // Loads another document and adds it to the history. Without a directory the file is looked
    // up in the document folder. A name that would leave its folder (absolute, "..") is refused
    // and the view keeps its document; false then.
    bool gotoFile(std::string file, const char* directory);
    void setStyleTextColor(irr::video::SColor colour) { style.textColor = colour; }
    irr::video::SColor getStyleTextColor() const { return style.textColor; }
    // Null: the skin's default font.
    void setFlexibleFont(FlexibleFont* font) { flexibleFont = font; }

    // The file name shown: the current document's, empty when it does not exist.
    std::wstring getShownText() const;
    // Full paths of the documents opened, the current one last.
    const std::vector<std::string>& getHistory() const { return history; }

    void draw() override;

private:
    irr::IrrlichtDevice* device;
    std::string documentFolder;
    HyperTextStyle style;
    FlexibleFont* flexibleFont = nullptr;
    [[maybe_unused]] int columnWidth;
    [[maybe_unused]] int lineHeight;
    std::vector<std::string> history;
};
