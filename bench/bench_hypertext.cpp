// Help pages: a generated document of about 200 screens made of the committed pages (their mix
// of headings, styled titles, paragraphs and links), parsed, laid out, laid out again after a
// zoom step, and drawn in a steady frame from the middle; and the longest committed page laid out
// again and drawn, as the help view does when the pilot zooms or scrolls. On the null device.
// Peer: measuring the same characters as one text and filling them into glyph meshes, the path
// bench_text_layout measures (FlexibleFont::getDimension and fillMeshBuffer), which is what the
// layout has to do at the least.
#include <CMeshBuffer.h>
#include <IrrlichtDevice.h>
#include <benchmark/benchmark.h>
#include <irrlicht.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/utf8.h"
#include "gui/FlexibleFont.h"
#include "gui/FlexibleFontManager.h"
#include "gui/HyperTextDocument.h"
#include "gui/HyperTextElements.h"

namespace {

using namespace irr;

constexpr int kWidth = 1240;
constexpr int kScreen = 620;  // the manual window's pane at 1280 x 720

// Printable ASCII with Roboto-like metrics, as bench_text_layout uses.
void fillDefinition(IFontLoader::Font& font) {
    font.lineHeight = 38;
    font.base = 30;
    for (u32 c = 32; c < 256; ++c) {
        IFontLoader::FontCharacter g;
        g.width = 12 + c % 16;
        g.height = 20 + c % 12;
        g.xoffset = -3;
        g.yoffset = static_cast<s32>(c % 8);
        g.xadvance = c == 32 ? 8 : 9 + c % 14;
        g.texCoords = core::rect<f32>(0.1f, 0.2f, 0.3f, 0.4f);
        font.characters[c] = g;
    }
    for (wchar_t a = L'A'; a <= L'Z'; ++a)
        for (wchar_t b = L'a'; b <= L'z'; b += 2) {
            core::stringw pair;
            pair.append(a);
            pair.append(b);
            font.kerning[pair] = -1;
        }
}

std::vector<std::string> committedPages() {
    std::vector<std::string> pages;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(VANTORA_SOURCE_DIR) + "/media/doc")) {
        if (entry.path().extension() != ".hti") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        pages.push_back(text.str());
    }
    std::sort(pages.begin(), pages.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    return pages;
}

// The texts of a tree, joined, as one text would hold them.
void collectText(const IDocElement* e, std::string& out) {
    if (auto* t = dynamic_cast<const TextElement*>(e)) out += t->getText() + "\n";
    if (auto* h = dynamic_cast<const HeadElement*>(e)) collectText(h->getChild(), out);
    if (auto* s = dynamic_cast<const StyleElement*>(e)) collectText(s->getChild(), out);
    if (auto* l = dynamic_cast<const LinkElement*>(e)) collectText(l->getChild(), out);
    if (auto* d = dynamic_cast<const DivideElement*>(e))
        for (const IDocElement* c : d->getChildren()) collectText(c, out);
}

struct Fixture {
    Fixture() : device(createDevice(video::EDT_NULL, core::dimension2d<u32>(1280, 720))) {
        manager = new FlexibleFontManager(device);
        font = new FlexibleFont(manager);
        fillDefinition(font->getFontDefintion());
        font->setDefaultScale(core::vector2d<f32>(0.6f, 0.6f));
        pages = committedPages();
        // Rows of whole pages, repeated until the document is 200 screens long.
        for (int copies = 1;; copies *= 2) {
            std::string text = "\\R\n";
            for (int k = 0; k < copies; ++k)
                for (std::size_t p = 0; p < pages.size(); ++p) text += (k || p ? "\n\\\n" : "") + pages[p];
            text += "\n\\n";
            Document doc(device, text.data(), static_cast<int>(text.size()), nullptr);
            Style style = this->style();
            doc.render(&style, area());
            if (doc.getLayoutRect().getHeight() >= 200 * kScreen) {
                big = text;
                screens = doc.getLayoutRect().getHeight() / kScreen;
                collectText(doc.getRoot(), plain);
                break;
            }
        }
    }
    ~Fixture() {
        font->drop();
        manager->drop();
        device->drop();
    }
    Style style() const {
        Style s(font);
        s.scale = font->getDefaultScale().X;
        return s;
    }
    static core::rect<int> area() { return core::rect<int>(20, 60, 20 + kWidth, 60 + kScreen); }

    IrrlichtDevice* device;
    FlexibleFontManager* manager;
    FlexibleFont* font;
    std::vector<std::string> pages;
    std::string big;
    std::string plain;
    int screens = 0;
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_HyperTextParse200Screens(benchmark::State& state) {
    Fixture& f = fixture();
    Document doc(f.device, "", 0, nullptr);
    for (auto _ : state) {
        doc.setHTI(f.big.data(), static_cast<int>(f.big.size()));
        benchmark::DoNotOptimize(doc.getRoot());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(f.big.size()));
    state.counters["screens"] = f.screens;
}
BENCHMARK(BM_HyperTextParse200Screens)->Unit(benchmark::kMillisecond);

void BM_HyperTextLayout200Screens(benchmark::State& state) {
    Fixture& f = fixture();
    Document doc(f.device, f.big.data(), static_cast<int>(f.big.size()), nullptr);
    Style style = f.style();
    int width = kWidth;
    for (auto _ : state) {
        width = width == kWidth ? kWidth - 1 : kWidth;  // a new width: a whole new layout
        benchmark::DoNotOptimize(doc.getRoot()->calcRelativeViewPort(&style, width));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(f.plain.size()));
}
BENCHMARK(BM_HyperTextLayout200Screens)->Unit(benchmark::kMillisecond);

void BM_HyperTextRelayoutAfterZoom200Screens(benchmark::State& state) {
    Fixture& f = fixture();
    Document doc(f.device, f.big.data(), static_cast<int>(f.big.size()), nullptr);
    Style style = f.style();
    for (auto _ : state) {
        doc.setTextSizeStep(doc.getTextSizeStep() == 0 ? 1 : 0);
        doc.render(&style, Fixture::area());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(f.plain.size()));
}
BENCHMARK(BM_HyperTextRelayoutAfterZoom200Screens)->Unit(benchmark::kMillisecond);

// Mid-document: the view scrolled to the middle, nothing changed since the last frame.
void BM_HyperTextSteadyFrameMid200Screens(benchmark::State& state) {
    Fixture& f = fixture();
    Document doc(f.device, f.big.data(), static_cast<int>(f.big.size()), nullptr);
    Style style = f.style();
    doc.render(&style, Fixture::area());
    SEvent e{};
    e.EventType = EET_MOUSE_INPUT_EVENT;
    e.MouseInput.Event = EMIE_LMOUSE_PRESSED_DOWN;
    e.MouseInput.Y = 2000000000;
    doc.processEvent(e);
    e.MouseInput.Event = EMIE_MOUSE_MOVED;
    e.MouseInput.Y = 2000000000 - doc.getLayoutRect().getHeight() / 2;
    doc.processEvent(e);
    e.MouseInput.Event = EMIE_LMOUSE_LEFT_UP;
    doc.processEvent(e);
    for (auto _ : state) doc.render(&style, Fixture::area());
    state.counters["scroll"] = doc.getScrollPosition();
}
BENCHMARK(BM_HyperTextSteadyFrameMid200Screens)->Unit(benchmark::kMicrosecond);

// The peer: the same characters measured and filled as one text (in buffers of the most glyphs
// one mesh takes).
void BM_FillSameCharactersAsOneText(benchmark::State& state) {
    Fixture& f = fixture();
    const std::wstring text = convertUtf8ToWString(f.plain);
    const std::size_t chunk = FlexibleFont::maxVertices / 4;
    scene::CMeshBuffer<video::S3DVertex> buffer;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.font->getDimension(text.c_str()));
        for (std::size_t at = 0; at < text.size(); at += chunk) {
            const std::wstring part = text.substr(at, chunk);
            buffer.Vertices.set_used(0);
            buffer.Indices.set_used(0);
            f.font->fillMeshBuffer(buffer, part.c_str(), 4, false, video::SColor(0xFFFFFFFF), 0.f, nullptr,
                                   video::EMT_TRANSPARENT_ALPHA_CHANNEL, true, true);
            benchmark::DoNotOptimize(buffer.Vertices.const_pointer());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_FillSameCharactersAsOneText)->Unit(benchmark::kMillisecond);

// The longest committed page, re-laid out after a zoom step: must fit one 36 ms frame.
void BM_HyperTextRelayoutLongestPage(benchmark::State& state) {
    Fixture& f = fixture();
    const std::string& page = f.pages.front();
    Document doc(f.device, page.data(), static_cast<int>(page.size()), nullptr);
    Style style = f.style();
    for (auto _ : state) {
        doc.setTextSizeStep(doc.getTextSizeStep() == 0 ? 1 : 0);
        doc.render(&style, Fixture::area());
    }
}
BENCHMARK(BM_HyperTextRelayoutLongestPage)->Unit(benchmark::kMicrosecond);

// The same page in a steady frame.
void BM_HyperTextSteadyFrameLongestPage(benchmark::State& state) {
    Fixture& f = fixture();
    const std::string& page = f.pages.front();
    Document doc(f.device, page.data(), static_cast<int>(page.size()), nullptr);
    Style style = f.style();
    doc.render(&style, Fixture::area());
    for (auto _ : state) doc.render(&style, Fixture::area());
}
BENCHMARK(BM_HyperTextSteadyFrameLongestPage)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
