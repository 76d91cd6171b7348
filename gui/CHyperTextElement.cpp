#include "gui/CHyperTextElement.h"

#include <IFileSystem.h>
#include <IGUIEnvironment.h>
#include <IGUIFont.h>
#include <IGUISkin.h>
#include <IrrlichtDevice.h>

#include "gui/FlexibleFont.h"
#include "common/utf8.h"

namespace {
// A document name may name a file below its folder, never one outside it.
bool staysInsideFolder(const std::string& file) {
    if (file.empty() || file[0] == '/' || file[0] == '\\') return false;
    std::size_t start = 0;
    while (start <= file.size()) {
        std::size_t end = file.find_first_of("/\\", start);
        if (end == std::string::npos) end = file.size();
        if (file.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

std::string joinPath(const std::string& folder, const std::string& file) {
    if (folder.empty()) return file;
    if (folder.back() == '/') return folder + file;
    return folder + "/" + file;
}
}  // namespace

CHyperTextElement::CHyperTextElement(irr::IrrlichtDevice* device, const irr::core::rect<irr::s32>& rectangle,
                                     const std::string& startDocument, int columnWidth, int lineHeight,
                                     const std::string& documentFolder, irr::gui::IGUIElement* parent,
                                     const HyperTextStyle* style, irr::s32 id)
    : IGUIElement(irr::gui::EGUIET_ELEMENT, device->getGUIEnvironment(), parent, id, rectangle),
      device(device),
      documentFolder(documentFolder),
      columnWidth(columnWidth),
      lineHeight(lineHeight) {
    if (style != nullptr) this->style = *style;
    if (!startDocument.empty()) gotoFile(startDocument, nullptr);
}

bool CHyperTextElement::gotoFile(std::string file, const char* directory) {
    if (!staysInsideFolder(file)) return false;
    history.push_back(joinPath(directory != nullptr ? std::string(directory) : documentFolder, file));
    return true;
}

std::wstring CHyperTextElement::getShownText() const {
    if (history.empty()) return L"";
    const std::string& path = history.back();
    irr::io::IFileSystem* fileSystem = device->getFileSystem();
    if (fileSystem == nullptr || !fileSystem->existFile(path.c_str())) return L"";
    const std::size_t slash = path.find_last_of('/');
    return convertUtf8ToWString(slash == std::string::npos ? path : path.substr(slash + 1));
}

void CHyperTextElement::draw() {
    if (!IsVisible) return;
    irr::gui::IGUIFont* font = flexibleFont;
    if (font == nullptr) {
        irr::gui::IGUISkin* skin = Environment->getSkin();
        font = skin != nullptr ? skin->getFont(irr::gui::EGDF_DEFAULT) : nullptr;
    }
    const std::wstring text = getShownText();
    if (font != nullptr && !text.empty())
        font->draw(text.c_str(), AbsoluteRect, style.textColor, true, false, &AbsoluteClippingRect);
    IGUIElement::draw();
}
