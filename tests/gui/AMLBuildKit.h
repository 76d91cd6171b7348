#pragma once
// Building AML pages on the null device: a root column of a chosen pixel size, a font whose sizes
// are easy to reason about, the registries a view would hold, and a compact dump of the element
// tree built below the root.
#include <IGUIEnvironment.h>
#include <IGUIFont.h>
#include <IGUISkin.h>
#include <irrlicht.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "gui/AMLParseCallback.h"
#include "gui/AggregateGUIElement.h"
#include "gui/BeautifulGUIButton.h"
#include "gui/BeautifulGUIImage.h"
#include "gui/BeautifulGUIText.h"
#include "EngineInput.h"
#include "gui/ScrollBar.h"
#include "common/utf8.h"

namespace amlkit {

// Every character is 10 pixels wide, every line 20 pixels high; a text is as wide as its
// longest line.
class LineFont : public irr::gui::IGUIFont {
public:
    void draw(const irr::core::stringw&, const irr::core::rect<irr::s32>&, irr::video::SColor, bool, bool,
              const irr::core::rect<irr::s32>*) override {}
    irr::core::dimension2d<irr::u32> getDimension(const wchar_t* text) const override {
        irr::u32 longest = 0, current = 0, lines = 1;
        for (const wchar_t* c = text; *c; ++c) {
            if (*c == L'\n') {
                ++lines;
                current = 0;
            } else {
                longest = std::max(longest, ++current);
            }
        }
        return irr::core::dimension2d<irr::u32>(10 * longest, 20 * lines);
    }
    irr::s32 getCharacterFromPos(const wchar_t*, irr::s32 pixelX) const override { return pixelX / 10; }
    void setKerningWidth(irr::s32) override {}
    void setKerningHeight(irr::s32) override {}
    irr::s32 getKerningWidth(const wchar_t*, const wchar_t*) const override { return 0; }
    irr::s32 getKerningHeight() const override { return 0; }
    void setInvisibleCharacters(const wchar_t*) override {}
};

// A null device whose skin draws text with LineFont, the view's registries, and a root column of
// rootWidth x rootHeight pixels that receives the page.
class Page {
public:
    Page(float rootWidth = 1000.f, float rootHeight = 600.f) : width(rootWidth), height(rootHeight) {
        nd.device->getLogger()->setLogLevel(irr::ELL_NONE);
        irr::gui::IGUIFont* font = new LineFont();
        nd.env()->getSkin()->setFont(font);
        font->drop();
        root = new AggregateGUIElement(
            nd.env(), 1.f, 1.f, 1.f, 1.f, false, false, false, {}, {}, false, -1, nullptr, nullptr,
            irr::core::rect<irr::s32>(0, 0, static_cast<irr::s32>(rootWidth), static_cast<irr::s32>(rootHeight)));
        target.environment = nd.env();
        target.language = "en";
        target.defaultTextColor = irr::video::SColor(255, 10, 20, 30);
        target.contentId = 11;
        target.scrollBarId = 12;
        target.linkId = 13;
        target.functions = &functions;
        target.ids = &ids;
        target.links = &links;
        target.scrollLinks = &scrollLinks;
        target.textures = &textures;
        target.variables = &variables;
    }

    AMLBuildResult build(const std::string& code) { return buildAMLPage(target, root, width, height, code); }

    irr::IrrlichtDevice* device() const { return nd.device; }
    irr::gui::IGUIEnvironment* env() const { return nd.env(); }

    NullDevice nd;
    float width, height;
    AggregateGUIElement* root = nullptr;
    AMLBuildTarget target;
    AMLFunctionMap functions;
    AMLIdMap ids;
    AMLLinkMap links;
    AMLScrollLinkMap scrollLinks;
    AMLTextureSet textures;
    AMLVariableMap variables;
};

inline std::string number(float v) {
    char buf[32];
    std::snprintf(buf, sizeof(buf), "%g", static_cast<double>(v));
    return buf;
}

// One element: kind and recommended space, containers with their children in brackets, texts
// with their text in quotes. Kinds: col, row, link (a button; "link-row" when side by side),
// text, img, empty, bar.
inline std::string dump(IAggregatableGUIElement* e) {
    std::string out;
    const std::string space = "(" + number(e->getRecommendedSpace()) + ")";
    if (auto* agg = dynamic_cast<AggregateGUIElement*>(e)) {
        const bool link = dynamic_cast<BeautifulGUIButton*>(e) != nullptr;
        out = std::string(link ? (agg->isRow() ? "link-row" : "link") : (agg->isRow() ? "row" : "col")) + space + "[";
        for (irr::u32 i = 0; i < agg->getSubElementCount(); ++i) {
            if (i) out += " ";
            out += dump(agg->getSubElement(i));
        }
        out += "]";
    } else if (dynamic_cast<BeautifulGUIText*>(e)) {
        out = "text" + space + "\"" + convertWStringToUtf8String(e->getText() ? e->getText() : L"") + "\"";
    } else if (dynamic_cast<BeautifulGUIImage*>(e)) {
        out = "img" + space;
    } else if (dynamic_cast<ScrollBar*>(e)) {
        out = "bar" + space;
    } else {
        out = "empty" + space;
    }
    return out;
}

// The root's children, without the root itself.
inline std::string dumpChildren(AggregateGUIElement* root) {
    std::string out;
    for (irr::u32 i = 0; i < root->getSubElementCount(); ++i) {
        if (i) out += " ";
        out += dump(root->getSubElement(i));
    }
    return out;
}

}  // namespace amlkit
