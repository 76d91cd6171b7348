// The WiFi sensor unit's datagrams: whatever the bytes, the parser hands out only whole packets
// with a good checksum, its buffer stays within its limit, and both clients read every packet
// within its length. The input is cut into datagrams at the bytes that follow a 0xFE marker.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "FuzzRecordManager.h"
#include "sensors/FusionProtocol.h"
#include "sensors/RadioClient.h"
#include "sensors/SensorFusionClient.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!std::freopen("/dev/null", "w", stdout)) return 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Never connected: no address, no sockets; fed directly.
    static SensorFusionClient fusion(fuzzRecordManager(), nullptr, "", 1, 1, 70000, 0);
    static RadioClient radio(fuzzRecordManager(), nullptr, "", 1, 1);
    FusionProtocolParser parser;
    size_t start = 0;
    for (size_t i = 0; i <= size; ++i) {
        if (i < size && data[i] != 0xFE) continue;
        const auto* piece = data + start;
        const auto length = static_cast<unsigned>(i - start);
        parser.parse(piece, length);
        for (const auto& packet : parser.packetList) {
            if (packet.size() < 9 || std::memcmp(packet.data(), "PREA", 4) != 0 ||
                std::memcmp(packet.data() + packet.size() - 4, "POST", 4) != 0)
                std::abort();
            if (packet.size() >= 10 && calcSFChecksum(packet.data(), static_cast<unsigned>(packet.size())) !=
                                           packet[packet.size() - 5])
                std::abort();
        }
        parser.packetList.clear();
        if (parser.bufferedBytes() > FusionProtocolParser::kMaxBuffered) std::abort();
        fusion.consumeDatagram(piece, length);
        radio.consumeDatagram(piece, length, 0.0);
        start = i + 1;
    }
    return 0;
}
