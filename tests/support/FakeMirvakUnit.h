#pragma once
// A Mirvak sensor unit on WiFi, in the test's own process on loopback: it sends its beacon from a
// chosen 127.0.0.x, listens on the fusion and radio TCP ports, collects what the clients send
// there, and sends its data packets as UDP datagrams from its own address.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "LoopbackTCPServer.h"
#include "NetTestKit.h"
#include "sensors/FusionProtocol.h"

namespace fakemirvak {

using Bytes = std::vector<unsigned char>;

inline Bytes packet(unsigned char type, const Bytes& payload = {}) { return buildSFPacket(type, payload); }

// Unit to application: status with the manual-gyro flag, calibration version, three angles and
// warning pairs (type, level).
inline Bytes status(bool gyroDone, unsigned char version, double a, double b, double c,
                    const std::vector<std::pair<unsigned char, unsigned char>>& pairs) {
    Bytes p{static_cast<unsigned char>(gyroDone ? 1 : 0), version, 0, 0, 0, 0};
    appendLE(p, a);
    appendLE(p, b);
    appendLE(p, c);
    for (const auto& pair : pairs) {
        p.push_back(pair.first);
        p.push_back(pair.second);
    }
    return packet(0, p);
}

inline Bytes record(unsigned char type, const void* form, int length) {
    Bytes p{type};
    p.insert(p.end(), static_cast<const unsigned char*>(form), static_cast<const unsigned char*>(form) + length);
    return packet(1, p);
}

inline Bytes details(const std::string& text) {
    Bytes p;
    appendLE(p, static_cast<uint32_t>(text.size()));
    p.insert(p.end(), text.begin(), text.end());
    return packet(2, p);
}

inline Bytes message(bool alert, int32_t durationMs, const std::string& text) {
    Bytes p{static_cast<unsigned char>(alert ? 1 : 0)};
    appendLE(p, durationMs);
    appendLE(p, static_cast<uint32_t>(text.size()));
    p.insert(p.end(), text.begin(), text.end());
    return packet(3, p);
}

// Unit to application, radio link.
inline Bytes radioStatus(const std::vector<uint64_t>& capabilities, const std::vector<unsigned char>& used,
                         const std::vector<uint64_t>& frequencies) {
    Bytes p{static_cast<unsigned char>(capabilities.size())};
    for (uint64_t c : capabilities) appendLE(p, c);
    p.insert(p.end(), used.begin(), used.end());
    for (uint64_t f : frequencies) appendLE(p, f);
    return packet(2, p);
}

inline Bytes radioRecord(unsigned char radio, unsigned char type, const void* form, int length) {
    Bytes p{radio, type};
    p.insert(p.end(), static_cast<const unsigned char*>(form), static_cast<const unsigned char*>(form) + length);
    return packet(1, p);
}

inline Bytes join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& b : parts) all.insert(all.end(), b.begin(), b.end());
    return all;
}

// A UDP socket bound to a loopback address of the unit's own.
class UdpSender {
public:
    explicit UdpSender(const std::string& from = "127.0.0.1") : handle(::socket(AF_INET, SOCK_DGRAM, 0)) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        ::inet_pton(AF_INET, from.c_str(), &a.sin_addr);
        ::bind(handle, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    ~UdpSender() { ::close(handle); }
    UdpSender(const UdpSender&) = delete;
    UdpSender& operator=(const UdpSender&) = delete;
    bool sendTo(int port, const Bytes& datagram) const {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return ::sendto(handle, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) ==
               static_cast<ssize_t>(datagram.size());
    }
    bool sendText(int port, const std::string& text) const { return sendTo(port, Bytes(text.begin(), text.end())); }

private:
    int handle;
};

// The unit: its address, its two TCP listeners (ports of the system's choosing unless given) and
// its data sender.
struct Unit {
    explicit Unit(std::string address_ = "127.0.0.1", int fusionPort = 0, int radioPort = 0)
        : address(std::move(address_)), fusion(fusionPort, true, address), radio(radioPort, true, address), data(address) {}
    std::string address;
    LoopbackTCPServer fusion;
    LoopbackTCPServer radio;
    UdpSender data;
};

// The ports of the unit's two links, free when chosen, so that suites running at the same time
// never share one (a second UDP socket bound to a port takes the first one's datagrams), and the
// program's settings (data/config.ini) that point it at them.
struct Ports {
    int fusion = 0, fusionData = 0, beacon = 0, radio = 0, radioData = 0;
    std::vector<std::pair<std::string, std::string>> settings() const {
        return {{"mirvakFusionPort", std::to_string(fusion)},   {"mirvakFusionDataPort", std::to_string(fusionData)},
                {"mirvakBeaconPort", std::to_string(beacon)},   {"mirvakRadioPort", std::to_string(radio)},
                {"mirvakRadioDataPort", std::to_string(radioData)}};
    }
    std::string settingsText() const {
        std::string text;
        for (const auto& s : settings()) text += s.first + " = " + s.second + "\n";
        return text;
    }
};

inline Ports freePorts() {
    Ports p;
    p.fusion = freePort(SOCK_STREAM);
    do p.radio = freePort(SOCK_STREAM);
    while (p.radio == p.fusion);
    p.fusionData = freePort();
    do p.beacon = freePort();
    while (p.beacon == p.fusionData);
    do p.radioData = freePort();
    while (p.radioData == p.fusionData || p.radioData == p.beacon);
    return p;
}

// Whether the packets stand in the bytes, in order, with anything between them (keep-alives).
inline bool containsInOrder(const std::string& stream, const std::vector<Bytes>& packets) {
    size_t at = 0;
    for (const Bytes& p : packets) {
        const size_t found = stream.find(std::string(p.begin(), p.end()), at);
        if (found == std::string::npos) return false;
        at = found + p.size();
    }
    return true;
}

// Reads the link until the packet has come (a few seconds at most).
inline bool waitForPacket(LoopbackTCPServer& link, const Bytes& packet) {
    const std::string wanted(packet.begin(), packet.end());
    for (int i = 0; i < 500; ++i) {
        if (link.received().find(wanted) != std::string::npos) return true;
        link.readFor(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace fakemirvak
