/*
 * Packs a text into a length-prefixed zlib payload and unpacks it again, with base64 as a separate
 * step around it for JSON. compressString and decompressString must change together: the length
 * one writes is the limit the other enforces. The functions work only on their arguments and share
 * no state. Damaged input is reported through ok or a false result, so callers need to test those
 * rather than the returned data.
 */
#include "online/SyncPayload.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>

#include "core/IRPC.h"

std::string compressString(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 36);
    const uint32_t length = static_cast<uint32_t>(text.size());
    // Lowest byte first, whatever the machine's byte order: a length of 300 (0x12C) is written as
    // 2C 01 00 00.
    for (int i = 0; i < 4; ++i) out += static_cast<char>((length >> (8 * i)) & 0xFF);
    z_stream z{};
    // On failure the result is the four length bytes alone, which decompressString reports as a
    // failure and not as an empty text.
    if (deflateInit(&z, 9) != Z_OK) return out;
    // Fed in pieces that fit the stream's 32-bit counter.
    const auto* data = reinterpret_cast<const Bytef*>(text.data());
    size_t offset = 0;
    unsigned char buf[512];
    // The body runs once even for an empty text, so its payload still holds a stream and exceeds
    // four bytes.
    do {
        const size_t take = std::min<size_t>(text.size() - offset, 1u << 30);
        z.next_in = const_cast<Bytef*>(data + offset);
        z.avail_in = static_cast<uInt>(take);
        offset += take;
        do {
            z.next_out = buf;
            z.avail_out = sizeof buf;
            deflate(&z, Z_SYNC_FLUSH);
            out.append(reinterpret_cast<char*>(buf), sizeof buf - z.avail_out);
        } while (z.avail_out == 0);
    } while (offset < text.size());
    deflateEnd(&z);
    return out;
}

std::string decompressString(const std::string& payload, bool* ok) {
    if (ok) *ok = false;
    if (payload.size() <= 4) return std::string();
    const auto* p = reinterpret_cast<const unsigned char*>(payload.data());
    // Each byte is widened before its shift; as an int, a top byte of 0x80 or more would be
    // shifted into the sign bit.
    const size_t declared = static_cast<size_t>(p[0]) | static_cast<size_t>(p[1]) << 8 |
                            static_cast<size_t>(p[2]) << 16 | static_cast<size_t>(p[3]) << 24;
    const size_t cap = std::min(declared, kMaxInflatedPayload);
    std::string text;
    text.reserve(std::min<size_t>(cap, 1u << 20));  // a hint only; the declared length is outside data
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return std::string();
    z.next_in = const_cast<Bytef*>(p + 4);
    z.avail_in = static_cast<uInt>(std::min<size_t>(payload.size() - 4, 0xFFFFFFFFu));
    unsigned char buf[512];
    int rc = Z_OK;
    for (;;) {
        z.next_out = buf;
        z.avail_out = sizeof buf;
        rc = inflate(&z, Z_SYNC_FLUSH);
        // Z_BUF_ERROR is left out on purpose: a text of exactly 512 bytes fills the buffer, and
        // the extra pass that follows may find nothing more to do.
        if (rc == Z_NEED_DICT || rc == Z_DATA_ERROR || rc == Z_MEM_ERROR || rc == Z_STREAM_ERROR) {
            std::fprintf(stderr, "ERROR: zlib inflate error: %d\n", rc);
            inflateEnd(&z);
            return std::string();
        }
        const size_t made = sizeof buf - z.avail_out;
        // Tested before appending, so text never grows beyond cap. With a declared length of 300,
        // a first pass that makes 400 bytes is refused.
        if (text.size() + made > cap) {
            std::fprintf(stderr, "ERROR: sync data inflates past its declared length\n");
            inflateEnd(&z);
            return std::string();
        }
        text.append(reinterpret_cast<char*>(buf), made);
        // The payload has no final block, so the usual end is a pass that leaves room in the
        // buffer, not Z_STREAM_END.
        if (made < sizeof buf || rc == Z_STREAM_END) break;
    }
    inflateEnd(&z);
    if (ok) *ok = true;
    return text;
}

namespace {
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int valueOf(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}
}  // namespace

std::string encodeBase64(const std::string& bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // The casts through unsigned char keep a byte of 0x80 or more from being sign-extended
        // over its neighbours.
        const uint32_t v = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16 |
                           static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8 |
                           static_cast<unsigned char>(bytes[i + 2]);
        for (int s = 18; s >= 0; s -= 6) out += kAlphabet[(v >> s) & 63];
    }
    const size_t rest = bytes.size() - i;
    // One or two bytes left over still make four characters: "M" becomes "TQ==" and "Ma" becomes
    // "TWE=".
    if (rest > 0) {
        uint32_t v = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
        if (rest == 2) v |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// An empty text decodes to no bytes and returns true. After a false result, bytes may hold the
// groups decoded before the error.
bool decodeBase64(const std::string& text, std::string& bytes) {
    bytes.clear();
    if (text.size() % 4 != 0) return false;
    bytes.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int pad = 0;
        // Padding counts only at the end of the last group; any other '=' reaches valueOf and is
        // refused.
        if (last && text[i + 3] == '=') pad = text[i + 2] == '=' ? 2 : 1;
        uint32_t v = 0;
        for (int k = 0; k < 4; ++k) {
            int d = 0;
            if (k < 4 - pad) {
                d = valueOf(text[i + k]);
                if (d < 0) return false;
            }
            v = v << 6 | static_cast<uint32_t>(d);
        }
        // Padding bits must be zero (canonical form), so one text has one meaning.
        if ((pad == 1 && (v & 0xFF) != 0) || (pad == 2 && (v & 0xFFFF) != 0)) return false;
        bytes += static_cast<char>((v >> 16) & 0xFF);
        if (pad < 2) bytes += static_cast<char>((v >> 8) & 0xFF);
        if (pad < 1) bytes += static_cast<char>(v & 0xFF);
    }
    return true;
}

std::string syncFileName(int kind) {
    switch (kind) {
        case 0:
            return "export.aircrafts";
        case 1:
            return "export.flightplans";
        case 2:
            return "export.logbook";
        default:
            return "export.panel";
    }
}

// The endings must stay in step with syncFileName, or a file exported under its default name would
// not match its own kind.
std::regex calcRegexFromSelected(int kind) {
    switch (kind) {
        case 0:
            return std::regex(".*\\.aircrafts", std::regex::ECMAScript);
        case 1:
            return std::regex(".*\\.flightplans", std::regex::ECMAScript);
        case 2:
            return std::regex(".*\\.logbook", std::regex::ECMAScript);
        default:
            return std::regex(".*\\.panel", std::regex::ECMAScript);
    }
}

void getNonce(IRPC* client, IRemoteProcedureCaller* caller, unsigned callId) {
    // Without a client no call goes out, so no reply with callId will follow.
    if (client) client->callRemoteProcedure("getNonce", {}, caller, callId, true);
}
