// The package server's replies go to the package manager as they come: whatever the result (or
// error) of each call, it must be taken without a fault; every descriptor it stores or queues has
// passed the descriptor checks and lies directly in the descriptors' folder, and the catalogue's
// rows match its offered packages.
// Input: byte 0 picks the call (0 catalogue, 1 descriptors, 2 features, 3 application upgrade,
// 4 an error of the call in byte 0 / 5); the rest is the JSON result.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>

#include "FuzzProgram.h"
#include "common/IniFile.h"
#include "common/JSONParser.h"
#include "common/RPCValues.h"
#include "common/StringHelpers.h"
#include "online/PackageFiles.h"

namespace {

// A box the package manager waits for in one of its modal loops is answered "No" there, as a pilot
// would (no download, no page opened).
void answerBoxes(Context& context) {
    irr::gui::IGUIElement* root = context.device->getGUIEnvironment()->getRootGUIElement();
    for (irr::gui::IGUIElement* child : root->getChildren()) {
        if (dynamic_cast<CMBox*>(child) == nullptr) continue;
        irr::SEvent no{};
        no.EventType = irr::EET_GUI_EVENT;
        no.GUIEvent.EventType = irr::gui::EGET_MESSAGEBOX_NO;
        no.GUIEvent.Caller = child;
        if (context.updateManager->processEvent(no)) return;
    }
}

// Descriptors only, each named for a package; new ones wait in "pending/" until installed.
void checkDescriptorFolder(const std::string& folder, bool top) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (top && name == "pending" && it->is_directory(ec)) {
            checkDescriptorFolder(folder + "pending/", false);
            continue;
        }
        if (it->is_directory(ec) || name.size() <= 4 || name.compare(name.size() - 4, 4, ".ini") != 0) std::abort();
        if (!packages::isSingleName(name.substr(0, name.size() - 4))) std::abort();
    }
}

void checkStoredDescriptors(Context& context) {
    const std::string folder = context.getPath("data/Packages/");
    checkDescriptorFolder(folder, true);
    UpgradeShared& shared = context.updateManager->getShared();
    std::lock_guard<std::mutex> lock(shared.mutexUpgrade);
    for (const QueuedPackage& queued : shared.toUpgrade) {
        if (queued.path.compare(0, folder.size(), folder) != 0) std::abort();
        const std::string stem = stripExt(queued.path.substr(folder.size()));
        if (!packages::checkDescriptor(*queued.descriptor, stem).empty()) std::abort();
    }
}

void checkCatalogue(const CatalogueView& view) {
    if (view.availableListRows.size() != view.available.size() || view.updates > view.available.size()) std::abort();
    for (int32_t row : view.availableListRows)
        if (row < 0 || static_cast<size_t>(row) >= view.rows.size() || view.rows[row].kind != CatalogueRow::Package)
            std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The program logs every step on standard output.
    if (!std::freopen("/dev/null", "w", stdout)) return 0;
    Context* context = &fuzzprogram::program();
    static fuzzprogram::ShortWaitClock clock([context] { answerBoxes(*context); });
    setClock(&clock);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    Context& context = fuzzprogram::program();
    UpdateManager* manager = context.updateManager;
    JSONParser parser;
    std::unique_ptr<IRPCValue> value;
    if (parser.parse(std::string(reinterpret_cast<const char*>(data + 1), size - 1)) == 0)
        value.reset(parser.stealResult());
    const unsigned calls[4] = {2, 3, 4, 11};
    if (data[0] % 5 < 4) {
        const unsigned callId = calls[data[0] % 5];
        manager->OnProcedureResult(value.release(), callId);
        if (callId == 2) checkCatalogue(manager->getCatalogue());
    } else {
        manager->OnProcedureError(-32000, "fuzz", value.release(), (data[0] / 5u) % 12u);
    }
    checkStoredDescriptors(context);

    // The next input starts from an empty queue and folder.
    {
        UpgradeShared& shared = manager->getShared();
        std::lock_guard<std::mutex> lock(shared.mutexUpgrade);
        shared.toUpgrade.clear();
        shared.upPause = true;
    }
    std::error_code ec;
    std::filesystem::remove_all(context.getPath("data/Packages/"), ec);
    fuzzprogram::removeBoxes(context);
    return 0;
}
