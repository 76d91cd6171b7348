// Laying out AML pages of nested rows and columns on the engine's null device: the two 600-byte
// pages of nested links that fuzzing found (tests/data/aml/nested-layout), and a page nested 64
// deep with 10,000 elements. The page is built once; each iteration lays the whole tree out from
// its root, as after a change of the root's size.
// Peer: the engine's own absolute-position pass (IGUIElement::updateAbsolutePosition) over a tree
// of plain engine elements of the same shape and rectangles, the least any layout of the tree
// must do.
#include <IGUIElement.h>
#include <IGUIEnvironment.h>
#include <IrrlichtDevice.h>
#include <benchmark/benchmark.h>
#include <irrlicht.h>

#include <fstream>
#include <sstream>
#include <string>

#include "gui/AMLParseCallback.h"
#include "gui/AggregateGUIElement.h"

namespace {

using namespace irr;

std::string readFixture(const char* name) {
    std::ifstream in(std::string(VANTORA_SOURCE_DIR) + "/tests/data/aml/nested-layout/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// 64 nested containers, rows and columns in turn, every fourth one scrollable; the other 9,936
// elements (spacers and short texts) are spread over the levels.
std::string makeDeepPage() {
    constexpr int depth = 64;
    constexpr int leaves = 10000 - depth;
    std::string page;
    for (int level = 0; level < depth; ++level) {
        page += std::string("<aggregate space=\"0.9\" align=\"") + (level % 2 ? "horizontal" : "vertical") +
                "\" scrollable=\"" + (level % 4 == 0 ? "yes" : "no") + "\">";
        const int here = leaves / depth + (level < leaves % depth ? 1 : 0);
        for (int i = 0; i < here; ++i) page += i % 4 == 0 ? "<text>wind 240</text>" : "<empty space=\"0.01\"/>";
    }
    for (int level = 0; level < depth; ++level) page += "</aggregate>";
    return page;
}

struct Page {
    explicit Page(const std::string& code) : device(createDevice(video::EDT_NULL, core::dimension2d<u32>(800, 600))) {
        device->getLogger()->setLogLevel(ELL_NONE);
        gui::IGUIEnvironment* env = device->getGUIEnvironment();
        root = new AggregateGUIElement(env, 1.f, 1.f, 1.f, 1.f, false, false, false, {}, {}, false, -1, nullptr,
                                       nullptr, core::rect<s32>(0, 0, 800, 600));
        AMLBuildTarget target;
        target.environment = env;
        target.language = "en";
        target.functions = &functions;
        target.ids = &ids;
        target.links = &links;
        target.scrollLinks = &scrollLinks;
        target.textures = &textures;
        target.variables = &variables;
        ok = buildAMLPage(target, root, 800.f, 600.f, code).ok;
        root->updateAbsolutePosition();
    }
    ~Page() { device->drop(); }

    IrrlichtDevice* device;
    AggregateGUIElement* root;
    bool ok = false;
    AMLFunctionMap functions;
    AMLIdMap ids;
    AMLLinkMap links;
    AMLScrollLinkMap scrollLinks;
    AMLTextureSet textures;
    AMLVariableMap variables;
};

size_t countElements(gui::IGUIElement* element) {
    size_t n = 1;
    for (gui::IGUIElement* child : element->getChildren()) n += countElements(child);
    return n;
}

// Plain engine elements with the same tree and relative rectangles as the laid-out page.
void mirror(gui::IGUIEnvironment* env, gui::IGUIElement* from, gui::IGUIElement* to) {
    for (gui::IGUIElement* child : from->getChildren()) {
        auto* copy = new gui::IGUIElement(gui::EGUIET_ELEMENT, env, to, -1, child->getRelativePosition());
        mirror(env, child, copy);
        copy->drop();
    }
}

std::string pageFor(int which) {
    if (which == 0) return readFixture("aml-nested-layout-slow.aml");
    if (which == 1) return readFixture("aml-nested-layout-timeout.aml");
    return makeDeepPage();
}

const char* const kPageNames[] = {"fixture slow", "fixture timeout", "64 deep, 10,000 elements"};

void BM_NestedLayout(benchmark::State& state) {
    Page page(pageFor(static_cast<int>(state.range(0))));
    if (!page.ok) state.SkipWithError("the page did not build");
    for (auto _ : state) page.root->updateAbsolutePosition();
    state.SetLabel(kPageNames[state.range(0)]);
    state.counters["elements"] = static_cast<double>(countElements(page.root));
}
BENCHMARK(BM_NestedLayout)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void BM_PeerEnginePositionPass(benchmark::State& state) {
    Page page(pageFor(static_cast<int>(state.range(0))));
    if (!page.ok) state.SkipWithError("the page did not build");
    gui::IGUIEnvironment* env = page.device->getGUIEnvironment();
    auto* plain = new gui::IGUIElement(gui::EGUIET_ELEMENT, env, env->getRootGUIElement(), -1,
                                       page.root->getRelativePosition());
    mirror(env, page.root, plain);
    plain->drop();
    for (auto _ : state) plain->updateAbsolutePosition();
    state.SetLabel(kPageNames[state.range(0)]);
    state.counters["elements"] = static_cast<double>(countElements(plain));
}
BENCHMARK(BM_PeerEnginePositionPass)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
