#pragma once
// Helpers for the hypertext tests: a distance-field font whose every glyph advances 10 units and
// whose lines are 10 units high, a compact signature of a parsed element tree, and a probe element
// that records where it is drawn.
#include <IrrlichtDevice.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gui/FlexibleFont.h"
#include "gui/FlexibleFontManager.h"
#include "gui/HyperTextDocument.h"
#include "gui/HyperTextElements.h"

namespace htkit {

// Printable ASCII, 10 units per character (space included), lines 10 units apart, no kerning.
struct KnownFont {
    explicit KnownFont(irr::IrrlichtDevice* device) : manager(new FlexibleFontManager(device)) {
        font = new FlexibleFont(manager);
        IFontLoader::Font& definition = font->getFontDefintion();
        definition.lineHeight = 10;
        definition.base = 10;
        for (irr::u32 c = 32; c < 127; ++c) {
            IFontLoader::FontCharacter g;
            g.width = 10;
            g.height = 10;
            g.xoffset = 0;
            g.yoffset = 0;
            g.xadvance = 10;
            g.texCoords = irr::core::rect<irr::f32>(0.f, 0.f, 0.1f, 0.1f);
            definition.characters[c] = g;
        }
    }
    ~KnownFont() {
        font->drop();
        manager->drop();
    }
    KnownFont(const KnownFont&) = delete;
    KnownFont& operator=(const KnownFont&) = delete;
    FlexibleFontManager* manager;
    FlexibleFont* font;
};

// "T[text]", "H(child)", "S{size,r,g,b,c}(child)", "F[name|h|v]", "L[target](child)",
// "R(a,b)" / "C(a,b)"; "" for no element.
inline std::string signature(const IDocElement* e) {
    if (e == nullptr) return "";
    if (auto* t = dynamic_cast<const TextElement*>(e)) return "T[" + t->getText() + "]";
    if (auto* h = dynamic_cast<const HeadElement*>(e)) return "H(" + signature(h->getChild()) + ")";
    if (auto* s = dynamic_cast<const StyleElement*>(e)) {
        char b[96];
        std::snprintf(b, sizeof b, "S{%d,%u,%u,%u,%d}", s->getSizeStep(), s->getColor().getRed(),
                      s->getColor().getGreen(), s->getColor().getBlue(), s->isCentered() ? 1 : 0);
        return b + ("(" + signature(s->getChild()) + ")");
    }
    if (auto* f = dynamic_cast<const FigureElement*>(e)) {
        char b[64];
        std::snprintf(b, sizeof b, "|%g|%g]", static_cast<double>(f->getHSpace()), static_cast<double>(f->getVSpace()));
        return "F[" + f->getFileName() + b;
    }
    if (auto* l = dynamic_cast<const LinkElement*>(e))
        return "L[" + l->getTarget() + "](" + signature(l->getChild()) + ")";
    if (auto* d = dynamic_cast<const DivideElement*>(e)) {
        std::string out = d->getIsRow() ? "R(" : "C(";
        for (std::size_t i = 0; i < d->getChildren().size(); ++i)
            out += (i ? "," : "") + signature(d->getChildren()[i]);
        return out + ")";
    }
    return "?";
}

// Every link target and figure name of a tree.
inline void references(const IDocElement* e, std::vector<std::string>& links,
                       std::vector<const FigureElement*>& figures) {
    if (e == nullptr) return;
    if (auto* h = dynamic_cast<const HeadElement*>(e)) references(h->getChild(), links, figures);
    if (auto* s = dynamic_cast<const StyleElement*>(e)) references(s->getChild(), links, figures);
    if (auto* f = dynamic_cast<const FigureElement*>(e)) figures.push_back(f);
    if (auto* l = dynamic_cast<const LinkElement*>(e)) {
        links.push_back(l->getTarget());
        references(l->getChild(), links, figures);
    }
    if (auto* d = dynamic_cast<const DivideElement*>(e))
        for (const IDocElement* c : d->getChildren()) references(c, links, figures);
}

// All texts of a tree in reading order.
inline void texts(const IDocElement* e, std::string& out) {
    if (e == nullptr) return;
    if (auto* t = dynamic_cast<const TextElement*>(e)) out += t->getText();
    if (auto* h = dynamic_cast<const HeadElement*>(e)) texts(h->getChild(), out);
    if (auto* s = dynamic_cast<const StyleElement*>(e)) texts(s->getChild(), out);
    if (auto* l = dynamic_cast<const LinkElement*>(e)) texts(l->getChild(), out);
    if (auto* d = dynamic_cast<const DivideElement*>(e))
        for (const IDocElement* c : d->getChildren()) texts(c, out);
}

// An element of fixed height that records the width it was laid out in and where it was drawn.
struct Probe : IDocElement {
    explicit Probe(int height) : height(height) {}
    void print(int) override {}
    irr::core::rect<int> calcRelativeViewPort(Style*, int w) override {
        width = w;
        return irr::core::rect<int>(0, 0, w, height);
    }
    void render(const irr::core::rect<int>& position, const irr::core::rect<int>&, int,
                irr::core::vector2d<int>) const override {
        drawnAt.push_back(position);
    }
    std::string toHTML() override { return "p"; }
    int height;
    int width = -1;
    mutable std::vector<irr::core::rect<int>> drawnAt;
};

}  // namespace htkit
