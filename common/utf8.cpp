#include "common/utf8.h"

#include <cstdint>
#include <locale>

namespace {

bool isContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

// Code points that never stand in text exchanged as UTF-8.
bool isForbiddenCodePoint(uint32_t cp) {
    return cp > 0x10FFFF || cp == 0xFFFE || cp == 0xFFFF || (cp >= 0xD800 && cp <= 0xDFFF);
}

}  // namespace

std::wstring convertUtf8ToWString(const std::string& utf8) {
    std::wstring out;
    out.reserve(utf8.size());
    const size_t n = utf8.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char b = static_cast<unsigned char>(utf8[i]);
        if (b == 0) break;
        if (b < 0x80) {
            out += static_cast<wchar_t>(b);
            ++i;
            continue;
        }
        size_t needed;
        uint32_t cp;
        if (b < 0xC0) {
            out += L'?';
            ++i;
            continue;
        } else if (b < 0xE0) {
            needed = 1;
            cp = b & 0x1F;
        } else if (b < 0xF0) {
            needed = 2;
            cp = b & 0x0F;
        } else if (b < 0xF8) {
            needed = 3;
            cp = b & 0x07;
        } else if (b < 0xFC) {
            needed = 4;
            cp = 0;
        } else {
            needed = 5;
            cp = 0;
        }
        bool complete = i + needed < n;
        for (size_t k = 1; complete && k <= needed; ++k) {
            const unsigned char c = static_cast<unsigned char>(utf8[i + k]);
            if (!isContinuation(c)) {
                complete = false;
            } else {
                cp = (cp << 6) | (c & 0x3F);
            }
        }
        if (!complete) {
            // Truncated or interrupted sequence: only the lead byte is spent.
            out += L'?';
            ++i;
            continue;
        }
        bool valid;
        switch (needed) {
            case 1:
                valid = cp >= 0x80;
                break;
            case 2:
                valid = cp >= 0x800 && !isForbiddenCodePoint(cp);
                break;
            case 3:
                valid = cp >= 0x10000 && cp <= 0x10FFFF;
                break;
            default:  // 5- and 6-byte forms are not UTF-8 any more
                valid = false;
                break;
        }
        out += valid ? static_cast<wchar_t>(cp) : L'?';
        i += needed + 1;
    }
    return out;
}

bool isUtf8Text(const std::string& bytes) {
    return bytes.find('\0') == std::string::npos && convertWStringToUtf8String(convertUtf8ToWString(bytes)) == bytes;
}

std::string convertWStringToUtf8String(const std::wstring& text) {
    std::string out;
    out.reserve(text.size());
    for (wchar_t wc : text) {
        const uint32_t cp = static_cast<uint32_t>(wc);
        if (cp == 0) break;
        if (isForbiddenCodePoint(cp)) {
            out += '?';
        } else if (cp <= 0x7F) {
            out += static_cast<char>(cp);
        } else if (cp <= 0x7FF) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp <= 0xFFFF) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

std::wstring convertStringToWString(const std::string& ascii) {
    return to_wstring(ascii);
}

std::string convertWStringToString(const std::wstring& text) {
    std::string out(text.size(), '\0');
    for (size_t i = 0; i < text.size(); ++i) out[i] = static_cast<char>(static_cast<uint32_t>(text[i]) & 0xFF);
    return out;
}

struct Widen::State {
    std::locale locale;
    const std::ctype<wchar_t>* facet;
};

Widen::Widen() : state(new State{std::locale(), nullptr}) {
    state->facet = &std::use_facet<std::ctype<wchar_t>>(state->locale);
}

Widen::~Widen() = default;

void Widen::widenRange(const char* begin, const char* end, wchar_t* out) const {
    // A static initialiser in another file may run before to_wstring is built; it then gets the
    // classic locale's facet, which is what to_wstring holds anyway.
    const std::ctype<wchar_t>& facet =
        state ? *state->facet : std::use_facet<std::ctype<wchar_t>>(std::locale::classic());
    facet.widen(begin, end, out);
}

std::wstring Widen::operator()(const std::string& bytes) const {
    std::wstring out(bytes.size(), L'\0');
    if (!bytes.empty()) widenRange(bytes.data(), bytes.data() + bytes.size(), &out[0]);
    return out;
}

wchar_t Widen::operator()(char c) const {
    wchar_t out = 0;
    widenRange(&c, &c + 1, &out);
    return out;
}

const Widen to_wstring;
