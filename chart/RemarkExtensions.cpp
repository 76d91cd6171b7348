/*
 * Splits a remark into readable text and a block of escaped key=value pairs, and builds such
 * remarks again. Reading is a small state machine over the bytes behind the separator; writing
 * escapes just the bytes that this machine would otherwise act on. Merging parses both remarks,
 * unites their maps and writes one new block, so the reading and writing rules have to change
 * together.
 */
#include "chart/RemarkExtensions.h"

#include "core/Logger.h"

size_t findEndOfRealRemarks(const std::string& remark) {
    size_t p = remark.rfind('\x02');
    return p == std::string::npos ? remark.size() : p;
}

void parseRemarksExtension(const std::string& remark, std::string* text,
                           std::unordered_map<std::string, std::string>* extensions) {
    const size_t s = findEndOfRealRemarks(remark);
    if (text != nullptr) *text = remark.substr(0, s);
    if (extensions == nullptr || s >= remark.size()) return;
    enum { KEY, KEY_ESCAPE, VALUE, VALUE_ESCAPE } state = KEY;
    std::string buffer, key;
    // For example, a=1\;2;b=3 gives a the value "1;2" and b the value "3".
    for (size_t i = s + 1; i < remark.size(); ++i) {
        const char c = remark[i];
        switch (state) {
            case KEY:
                if (c == '\\')
                    state = KEY_ESCAPE;
                else if (c == '=') {
                    key = buffer;
                    buffer.clear();
                    state = VALUE;
                } else
                    buffer += c;
                break;
            case KEY_ESCAPE:
                buffer += c;
                state = KEY;
                break;
            case VALUE:
                if (c == '\\')
                    state = VALUE_ESCAPE;
                else if (c == ';') {
                    extensions->emplace(key, buffer);
                    buffer.clear();
                    state = KEY;
                } else
                    buffer += c;
                break;
            case VALUE_ESCAPE:
                buffer += c;
                state = VALUE;
                break;
        }
    }
    // The last pair needs no closing ';'. Text that never reached an unescaped '=' is left out, so
    // an empty block gives no pairs.
    if (state == VALUE) extensions->emplace(key, buffer);
}

namespace {
std::string escaped(const std::string& s, char special) {
    std::string out;
    for (char c : s) {
        // Only the backslash and the byte that ends the field need escaping: a ';' in a key and a
        // '=' in a value are plain text to the parser. The key a=b is written a\=b.
        if (c == '\\' || c == special) out += '\\';
        out += c;
    }
    return out;
}
}  // namespace

std::string addExtensionsToRemark(const std::string& remark,
                                  const std::unordered_map<std::string, std::string>& extensions) {
    if (extensions.empty()) return remark;
    std::string out = remark.substr(0, remark.find('\x02'));
    out += '\x02';
    bool first = true;
    for (const auto& [key, value] : extensions) {
        // The separator inside a pair would cut the block in two on reading.
        if (key.find('\x02') != std::string::npos || value.find('\x02') != std::string::npos) {
            logLine("Remark extension pair holding the byte 0x02 dropped");
            continue;
        }
        if (!first) out += ';';
        first = false;
        out += escaped(key, '=') + "=" + escaped(value, ';');
    }
    return out;
}

std::string mergeRemarksWithExtensions(const std::string& first, const std::string& separator,
                                       const std::string& second) {
    // With one side empty the other comes back byte for byte, without the separator.
    if (first.empty()) return second;
    if (second.empty()) return first;
    std::string text1, text2;
    std::unordered_map<std::string, std::string> map1, map2;
    parseRemarksExtension(first, &text1, &map1);
    parseRemarksExtension(second, &text2, &map2);
    // Assignment, not emplace, lets the second remark's value replace the first's.
    for (const auto& [key, value] : map2) map1[key] = value;
    return addExtensionsToRemark(text1 + separator + text2, map1);
}
