// Record text files (language lists, phrase and label files) come from the installation and may
// be hand-edited: decoding and parsing must survive any bytes, and an escaped text must read back.
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <streambuf>
#include <string>

#include "common/UnicodeCfgParser.h"
#include "common/utf8.h"

namespace {
class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
};
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Surplus-field reports would flood the output.
    static NullBuffer nullBuffer;
    std::cerr.rdbuf(&nullBuffer);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte picks the field count, the rest is the file.
    const unsigned int fieldCount = data[0] % 6;
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::wstring text = convertUtf8ToWString(bytes);
    if (text.size() > bytes.size()) __builtin_trap();

    UnicodeCfgParser parser(fieldCount);
    parser.parse(text);
    const size_t expectedFields = fieldCount == 0 ? 1 : fieldCount;
    for (const auto& record : parser.getResult()) {
        if (record.size() != expectedFields) __builtin_trap();
    }

    // One escaped field reads back as itself, less carriage returns and leading blanks and tabs.
    std::wstring expected;
    for (wchar_t c : text) {
        if (c == L'\r') continue;
        if (expected.empty() && (c == L' ' || c == L'\t')) continue;
        expected += c;
    }
    UnicodeCfgParser single(1);
    single.parse(escapeForUnicodeCfgParser(text) + L";");
    if (single.getResult().size() != 1 || single.getResult().front()[0] != expected) __builtin_trap();

    // Valid text survives encoding and decoding.
    const std::string encoded = convertWStringToUtf8String(text);
    if (convertUtf8ToWString(encoded) != text) __builtin_trap();
    return 0;
}
