// Laying out and measuring 10,000 characters with the distance-field font, and filling its mesh
// buffer, on the engine's null device.
// Peer: the engine's built-in bitmap font measuring the same text (IGUIFont::getDimension), the
// path engine widgets take when no distance-field font is installed.
#include <CMeshBuffer.h>
#include <IGUIEnvironment.h>
#include <IGUIFont.h>
#include <IrrlichtDevice.h>
#include <benchmark/benchmark.h>
#include <irrlicht.h>

#include <string>

#include "gui/FlexibleFont.h"
#include "gui/FlexibleFontManager.h"

namespace {

using namespace irr;

// Printable ASCII with Roboto-like metrics, and a few hundred kerning pairs as real fonts carry.
void fillDefinition(IFontLoader::Font& font) {
    font.lineHeight = 38;
    font.base = 30;
    for (u32 c = 32; c < 127; ++c) {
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

// 10,000 characters of words, line feeds now and then, and a tab.
std::wstring makeText() {
    const std::wstring words[] = {L"Runway ", L"heading ", L"QNH 1013 ", L"Wind 270/12 ", L"Vantora\t", L"Taxi\n"};
    std::wstring text;
    for (size_t i = 0; text.size() < 10000; ++i) text += words[i % 6];
    text.resize(10000);
    return text;
}

struct Fixture {
    Fixture() : device(createDevice(video::EDT_NULL)), manager(new FlexibleFontManager(device)) {
        font = new FlexibleFont(manager);
        fillDefinition(font->getFontDefintion());
    }
    ~Fixture() {
        font->drop();
        manager->drop();
        device->drop();
    }
    IrrlichtDevice* device;
    FlexibleFontManager* manager;
    FlexibleFont* font;
    const std::wstring text = makeText();
};

void BM_FlexibleFontMeasure10k(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) benchmark::DoNotOptimize(f.font->getDimension(f.text.c_str()));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(f.text.size()));
}
BENCHMARK(BM_FlexibleFontMeasure10k);

void BM_FlexibleFontFillMesh10k(benchmark::State& state) {
    Fixture f;
    scene::CMeshBuffer<video::S3DVertex> buffer;
    for (auto _ : state) {
        buffer.Vertices.set_used(0);
        buffer.Indices.set_used(0);
        f.font->fillMeshBuffer(buffer, f.text.c_str(), 4, state.range(0) != 0, video::SColor(0xFFFFFFFF), 0.f, nullptr,
                               video::EMT_TRANSPARENT_ALPHA_CHANNEL, true, true);
        benchmark::DoNotOptimize(buffer.Vertices.const_pointer());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(f.text.size()));
}
BENCHMARK(BM_FlexibleFontFillMesh10k)->Arg(0)->Arg(1)->ArgName("centerLines");

void BM_EngineBuiltInFontMeasure10k(benchmark::State& state) {
    Fixture f;
    gui::IGUIFont* builtIn = f.device->getGUIEnvironment()->getBuiltInFont();
    if (!builtIn) {
        state.SkipWithError("no built-in font");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(builtIn->getDimension(f.text.c_str()));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(f.text.size()));
}
BENCHMARK(BM_EngineBuiltInFontMeasure10k);

}  // namespace

BENCHMARK_MAIN();
