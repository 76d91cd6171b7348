// A sync download's result comes from the server: whatever it holds, the sync window must end the
// transfer without a fault and back at rest (a failed call leaves it where the transfer stopped, as
// the pilot's next choice starts over), and hand the kind's taker exactly the text a sound
// result carries (result code 0, base64 content that inflates to a text), once, with the pilot's
// merge answer, and nothing otherwise.
// Input: byte 0 picks the kind (bits 0-1) and the answer to the merge question (bit 2, merge);
// the rest is the JSON result of "downloadUserData" (not JSON: the call fails).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../tests/online/FakeRPC.h"
#include "FuzzProgram.h"
#include "common/JSONParser.h"
#include "common/RPCValues.h"
#include "core/BlockingProcedureCaller.h"
#include "gui/EditBoxDialog.h"
#include "menu/Menu.h"
#include "online/NonceChallenge.h"
#include "online/SyncManager.h"
#include "online/SyncPayload.h"
#include "panels/PanelManager.h"

namespace {

struct Taken {
    int kind;
    std::string text;
    bool merge;
};

struct SyncBench {
    FakeRPC server;
    std::unique_ptr<BlockingProcedureCaller> caller;
    std::vector<Taken> taken;
    std::unique_ptr<IRPCValue> reply;  // handed out to the download call
    // The program's own channel, put aside for the run.
    IRPC* programRpc = nullptr;
    BlockingProcedureCaller* programCaller = nullptr;
};

SyncBench& bench() {
    static SyncBench& b = *[] {
        auto* made = new SyncBench;
        Context& context = fuzzprogram::program();
        made->caller =
            std::make_unique<BlockingProcedureCaller>(&made->server, context.device, context.drawer, nullptr);
        // The scripted channel stands in for the server; the address only has to be set.
        made->programRpc = context.rpc;
        made->programCaller = context.blockingCaller;
        context.rpc = &made->server;
        context.blockingCaller = made->caller.get();
        context.serverRpcAddress = "https://127.0.0.1:9/rpc";
        configureChallengeSuffix("0123456789abcdefghij");
        context.updateManager->saveSubId("acc-1", "pw-1");
        for (int kind = 0; kind < SyncManager::KIND_COUNT; ++kind)
            SyncManager::setKindHandlers(
                kind, [](Context*) { return std::string("local data\n"); },
                [made, kind](Context*, const std::string& text, bool merge) {
                    made->taken.push_back({kind, text, merge});
                });
        made->server.script = [made](const FakeRPC::Call& call) {
            if (call.method == "getNonce") return FakeRPC::result(new StringValue("n-0001"));
            if (call.method == "downloadUserData" && made->reply) return FakeRPC::result(made->reply.release());
            return FakeRPC::Answer{nullptr, -32603, "no reply"};
        };
        return made;
    }();
    return b;
}

void click(irr::gui::IGUIElement* button) {
    if (button == nullptr) std::abort();
    irr::SEvent e{};
    e.EventType = irr::EET_GUI_EVENT;
    e.GUIEvent.EventType = irr::gui::EGET_BUTTON_CLICKED;
    e.GUIEvent.Caller = button;
    button->getParent()->OnEvent(e);
}

// The text a sound result carries, or false.
bool soundText(const IRPCValue* value, std::string& text) {
    if (value == nullptr || value->getType() != IRPCValue::TYPE_OBJECT) return false;
    const auto& fields = static_cast<const ObjectValue*>(value)->fields;
    const auto code = fields.find("resultCode");
    const auto content = fields.find("content");
    if (code == fields.end() || code->second == nullptr || code->second->getType() != IRPCValue::TYPE_LONG ||
        static_cast<const LongValue*>(code->second)->value != 0)
        return false;
    if (content == fields.end() || content->second == nullptr || content->second->getType() != IRPCValue::TYPE_STRING)
        return false;
    std::string bytes;
    if (!decodeBase64(static_cast<const StringValue*>(content->second)->value, bytes)) return false;
    bool readable = false;
    text = decompressString(bytes, &readable);
    return readable && !text.empty();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The program logs every step on standard output.
    if (!std::freopen("/dev/null", "w", stdout)) return 0;
    bench();
    static fuzzprogram::ShortWaitClock clock;
    setClock(&clock);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    SyncBench& b = bench();
    Context& context = fuzzprogram::program();
    const int kind = data[0] & 3;
    const bool mergeAnswer = (data[0] & 4) != 0;
    JSONParser parser;
    if (parser.parse(std::string(reinterpret_cast<const char*>(data + 1), size - 1)) == 0)
        b.reply.reset(parser.stealResult());
    std::string expected;
    const bool sound = soundText(b.reply.get(), expected);
    const bool answered = b.reply != nullptr;
    b.taken.clear();

    Menu* menu = dynamic_cast<Menu*>(context.panelManager->getMenu());
    SyncManager* sync = menu != nullptr ? menu->getSyncWindow() : nullptr;
    if (sync == nullptr) std::abort();
    sync->getKindList()->setSelected(kind);
    click(sync->getDownloadButton());
    if (!sync->getChoiceButtons().empty()) click(sync->getChoiceButtons()[mergeAnswer ? 1 : 0]);
    // A refused password asks again: the pilot cancels.
    if (sync->getPasswordDialog() != nullptr) click(sync->getPasswordDialog()->getCancelButton());

    if ((answered && sync->getState() != 0) || sync->getPasswordDialog() != nullptr) std::abort();
    if (sound) {
        if (b.taken.size() != 1 || b.taken[0].kind != kind || b.taken[0].text != expected ||
            b.taken[0].merge != (kind != 3 && mergeAnswer))
            std::abort();
    } else if (!b.taken.empty()) {
        std::abort();
    }
    b.reply.reset();
    sync->OnPostRender(0);
    fuzzprogram::removeBoxes(context);
    return 0;
}
