// JSON arrives from peers over sockets and HTTPS: every byte sequence must give a code and never
// a crash or leak, and whatever tree comes out must be written as text that reads back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "common/JSONParser.h"
#include "common/RPCValues.h"

namespace {
// Control bytes are written raw here: \u0000 reads back as nothing, so escaped NULs could merge
// two member names.
void checkRoundTrip(const IRPCValue& value) {
    const std::string text = convertRPCValueToJSONString(value, false);
    JSONParser again;
    if (again.parse(text) != 0) std::abort();
    std::unique_ptr<IRPCValue> back(again.stealResult());
    if (!back || back->getType() != value.getType()) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    // A complete body in one call, which reads in runs, and the same body character by character:
    // the same code and the same tree.
    JSONParser whole;
    JSONParser byChar;
    const int wholeCode = whole.parse(text);
    int byCharCode = 1;
    for (size_t i = 0; i < size; ++i) byCharCode = byChar.parse(text[i], i + 1 < size ? text[i + 1] : '\0');
    if (wholeCode != byCharCode) std::abort();
    if (whole.getResult() && byChar.getResult() &&
        convertRPCValueToJSONString(*whole.getResult(), false) !=
            convertRPCValueToJSONString(*byChar.getResult(), false))
        std::abort();
    if ((whole.getResult() == nullptr) != (byChar.getResult() == nullptr)) std::abort();
    if (wholeCode == 0) {
        std::unique_ptr<IRPCValue> value(whole.stealResult());
        if (!value) std::abort();
        checkRoundTrip(*value);
    }

    // A stream of messages: take each value, reset after a value or an error, go on.
    JSONParser stream;
    stream.setMessageSizeLimit(512);
    for (size_t i = 0; i < size; ++i) {
        const int code = stream.parse(text[i], i + 1 < size ? text[i + 1] : '\0');
        if (code == 0) {
            std::unique_ptr<IRPCValue> value(stream.stealResult());
            if (!value) std::abort();
            stream.reset();
        } else if (code == 2) {
            stream.reset();
        } else if (code != 1) {
            std::abort();
        }
    }
    return 0;
}
