// Settings-form descriptions come from every setup dialog and from files such as the unit list;
// whatever the text, reading it into records and the per-type helpers must not fail, and records
// written back with escaped fields must read back as the same records.
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <streambuf>
#include <string>
#include <vector>

#include "gui/CommonIniEditor.h"
#include "common/UnicodeCfgParser.h"
#include "common/utf8.h"

namespace {

class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
};

// Leading blanks and carriage returns are dropped by the reader even when escaped text is
// written back, so only fields without them can be compared after a round trip.
bool survivesEscaping(const std::wstring& field) {
    if (!field.empty() && (field[0] == L' ' || field[0] == L'\t')) return false;
    return field.find(L'\r') == std::wstring::npos;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Surplus-field reports would flood the output.
    static NullBuffer nullBuffer;
    std::cerr.rdbuf(&nullBuffer);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<CommonIniEditor::Record> records = CommonIniEditor::parseSpec(convertUtf8ToWString(bytes));

    std::wstring rewritten;
    std::vector<const CommonIniEditor::Record*> kept;
    for (const CommonIniEditor::Record& record : records) {
        if (record.type < CommonIniEditor::INT || record.type >= CommonIniEditor::VALUE_TYPE_COUNT) __builtin_trap();

        size_t separators = 0;
        for (char c : record.defaultValue) separators += c == ';';
        if (CommonIniEditor::splitOptions(record.defaultValue).size() != separators + 1) __builtin_trap();
        (void)CommonIniEditor::colorFromComponents(CommonIniEditor::splitColorComponents(record.defaultValue));
        for (int t = 0; t < CommonIniEditor::VALUE_TYPE_COUNT; ++t)
            (void)CommonIniEditor::isValidText(convertUtf8ToWString(record.defaultValue),
                                               static_cast<CommonIniEditor::ValueType>(t));

        const std::wstring key = convertUtf8ToWString(record.key);
        const std::wstring defaultValue = convertUtf8ToWString(record.defaultValue);
        if (!survivesEscaping(key) || !survivesEscaping(record.label) || !survivesEscaping(defaultValue)) continue;
        rewritten += escapeForUnicodeCfgParser(key) + L"," + escapeForUnicodeCfgParser(record.label) + L"," +
                     escapeForUnicodeCfgParser(defaultValue) + L"," +
                     convertUtf8ToWString(CommonIniEditor::valueTypeStr[record.type]) + L";";
        kept.push_back(&record);
    }

    const std::vector<CommonIniEditor::Record> again = CommonIniEditor::parseSpec(rewritten);
    if (again.size() != kept.size()) __builtin_trap();
    for (size_t i = 0; i < again.size(); ++i) {
        const CommonIniEditor::Record& a = again[i];
        const CommonIniEditor::Record& b = *kept[i];
        if (a.key != b.key || a.label != b.label || a.defaultValue != b.defaultValue || a.type != b.type)
            __builtin_trap();
    }
    return 0;
}
