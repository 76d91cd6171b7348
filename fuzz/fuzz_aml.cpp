// AML pages are partly composed from outside text (reports, names): any bytes must be built into
// a consistent element tree, or refused with a fault, without a crash, a leak or a hang. The
// page is laid out afterwards, as the view does after every build.
#include <irrlicht.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include "gui/AMLParseCallback.h"
#include "gui/AggregateGUIElement.h"

namespace {

irr::IrrlichtDevice* device = nullptr;
std::stringstream discarded;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Mismatched closing tags print warnings and faults go to the error stream; keep the
    // fuzzer's output readable.
    if (!std::freopen("/dev/null", "w", stdout)) return 0;
    std::cerr.rdbuf(discarded.rdbuf());
    device = irr::createDevice(irr::video::EDT_NULL, irr::core::dimension2d<irr::u32>(800, 600));
    if (device) device->getLogger()->setLogLevel(irr::ELL_NONE);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!device) return 0;
    discarded.str(std::string());
    irr::gui::IGUIEnvironment* env = device->getGUIEnvironment();
    AggregateGUIElement* root = new AggregateGUIElement(env, 1.f, 1.f, 1.f, 1.f, false, false, false, {}, {}, false, -1,
                                                        nullptr, nullptr, irr::core::rect<irr::s32>(0, 0, 800, 600));
    AMLFunctionMap functions;
    functions["even"] = [](AMLGUIElement*, XMLTag* tag) { return tag->attributes.size() % 2 == 0; };
    AMLIdMap ids;
    AMLLinkMap links;
    AMLScrollLinkMap scrollLinks;
    AMLTextureSet textures;
    AMLVariableMap variables;
    AMLBuildTarget target;
    target.environment = env;
    target.language = "en";
    target.folder = "/nonexistent-aml-fuzz-folder/";  // no picture loads
    target.functions = &functions;
    target.ids = &ids;
    target.links = &links;
    target.scrollLinks = &scrollLinks;
    target.textures = &textures;
    target.variables = &variables;

    const AMLBuildResult result =
        buildAMLPage(target, root, 800.f, 600.f, std::string(reinterpret_cast<const char*>(data), size));
    if (result.ok != result.message.empty()) std::abort();  // a fault always has its message
    root->updateAbsolutePosition();
    root->remove();
    return 0;
}
