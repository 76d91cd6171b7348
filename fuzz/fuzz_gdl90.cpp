// GDL 90 bytes come from any device on the network or a serial line: the parser must survive any
// stream, hand out only messages decoded from their own frame, and what the builder frames must
// come back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <ostream>
#include <vector>

#include "sensors/GDL90Helpers.h"
#include "sensors/GDL90Parser.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Bad frames are reported on standard output; a flood of them would drown the run.
    if (!std::freopen("/dev/null", "w", stdout)) return 0;
    return 0;
}

namespace {
void checkMessage(const IGDL90Message& message) {
    const int type = message.getType();
    if (type < 0 || type > IGDL90Message::UNKNOWN || type == IGDL90Message::UPLINK) std::abort();
    std::ostream nowhere(nullptr);
    message.print(nowhere);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The input as a received stream.
    GDL90Parser parser;
    parser.feed(data, size, [&](std::unique_ptr<IGDL90Message> m) {
        const uint32_t n = parser.getRawDataSize();
        if (n < 5 || n > GDL90Parser::kBufferSize) std::abort();
        if (parser.getRawData()[0] != 0x7E || parser.getRawData()[n - 1] != 0x7E) std::abort();
        checkMessage(*m);
    });

    // The input as one unstuffed message of exactly its length.
    checkMessage(*GDL90Parser::decodeMessage(data, size));

    // The input framed by the builder and parsed again.
    if (size > 0 && size + 4 <= GDL90Parser::kBufferSize) {
        const std::vector<unsigned char> frame = createGDL90Message(data, static_cast<unsigned>(size));
        GDL90Parser again;
        unsigned accepted = 0;
        for (size_t i = 0; i < frame.size(); ++i) {
            if (!again.parse(frame[i])) continue;
            ++accepted;
            if (i + 1 != frame.size() || again.getRawDataSize() != size + 4 ||
                std::memcmp(again.getRawData() + 1, data, size) != 0)
                std::abort();
        }
        if (accepted != 1) std::abort();
    }
    return 0;
}
