#pragma once
// Reader of the record text format shared by the language files and the settings-editor field
// descriptions: records ended by ';', N fields separated by ',', backslash as escape character.
#include <list>
#include <string>
#include <vector>

namespace irr {
namespace io {
class IFileSystem;
}
}  // namespace irr

class UnicodeCfgParser {
public:
    using Record = std::vector<std::wstring>;
    using Result = std::list<Record>;

    // fieldCount is the number of fields of every record; 0 is taken as 1.
    explicit UnicodeCfgParser(unsigned int fieldCount);

    // Replaces the result with the records of text.
    void parse(const std::wstring& text);

    // Reads a UTF-8 file through the engine's file system and parses it. False (result untouched)
    // when the file cannot be opened.
    bool parseFromUTF8File(irr::io::IFileSystem* fileSystem, const char* path);

    const Result& getResult() const { return result; }

private:
    void endField(Record& record, unsigned int fieldIndex, std::wstring& buffer) const;

    unsigned int fieldCount;
    Result result;
};

// Replaces every character of text found at position k of charsToEscape by escapeChar followed
// by replacements[k]; the result is allocated once.
template <typename T>
std::basic_string<T> escapeString(const std::basic_string<T>& text, const std::basic_string<T>& charsToEscape,
                                  const std::basic_string<T>& replacements, const T& escapeChar) {
    size_t count = 0;
    for (T c : text) {
        if (charsToEscape.find(c) != std::basic_string<T>::npos) ++count;
    }
    if (count == 0) return text;
    std::basic_string<T> out;
    out.reserve(text.size() + count);
    for (T c : text) {
        const size_t k = charsToEscape.find(c);
        if (k == std::basic_string<T>::npos) {
            out += c;
        } else {
            out += escapeChar;
            out += k < replacements.size() ? replacements[k] : c;
        }
    }
    return out;
}

// Makes any text safe to store as one field: ';' ',' '\' get a backslash, a line feed becomes "\n".
std::wstring escapeForUnicodeCfgParser(const std::wstring& text);
