/*
 * Turns INI text into a sorted map of sections and back. The file constructor and setFromString
 * both push bytes through an IniLoader, which stores each pair the parser completes with its
 * escapes removed, so the map holds plain text and the escapes exist in the text form alone.
 * toString walks the map and escapes again, and save passes that text on to be written. The free
 * functions at the end read and write typed values in one section's map and hold both halves of
 * the escaping.
 */
#include "common/IniFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <locale>
#include <sstream>
#include <system_error>

#include "common/FileReplace.h"
#include "common/IniIterator.h"
#include "common/IniParser.h"
#include "common/utf8.h"

namespace {

// Feeds bytes to the parser and stores every completed pair, unescaped.
class IniLoader {
public:
    explicit IniLoader(IniSectionsMap& target) : sections(target) {}

    void feed(const char* bytes, size_t count) {
        for (size_t i = 0; i < count; ++i) step(bytes[i]);
    }
    // One extra line feed so that a last line without one still yields its pair.
    void finish() { step('\n'); }

private:
    // A section enters the map along with its first pair, so a header with no pairs under it
    // leaves no trace after loading. A key that comes twice keeps its last value.
    void step(char c) {
        if (parser.doStep(c))
            sections[unescapeIniStrings(parser.getSection())][unescapeIniStrings(parser.getKey())] =
                unescapeIniStrings(parser.getValue());
    }

    IniSectionsMap& sections;
    // Keeps its state between feed calls, so a pair cut in two by the end of a read buffer is
    // still put together.
    IniParser parser;
};

// The file a save replaces: a symbolic link is followed, so saving through it keeps the link
// and updates the file it points to, as writing in place always did.
std::string saveTarget(const std::string& path) {
    struct stat st;
    // lstat looks at the link itself, where stat would report the file behind it and S_ISLNK could
    // never hold. When realpath fails, path is used as given.
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved) != nullptr) return resolved;
    }
    return path;
}

// Tries digit counts from digits10 up to max_digits10 and stops at the first text that reads back
// as the same value. For a double that is 15 to 17: 1.0 / 3 fails with 15 threes and passes with
// 16. The last count is kept even without a match.
template <typename F>
std::string shortestRoundTrip(F value) {
    if (!std::isfinite(value)) return convertToString<F>(value);
    std::string text;
    for (int digits = std::numeric_limits<F>::digits10; digits <= std::numeric_limits<F>::max_digits10; ++digits) {
        std::ostringstream stream;
        // The classic locale fixes the decimal point and leaves out digit grouping, whatever
        // global locale is set.
        stream.imbue(std::locale::classic());
        stream.precision(digits);
        stream << value;
        text = stream.str();
        if (convertStringTo<F>(text) == value) break;
    }
    return text;
}

}  // namespace

std::string roundTripNumberText(float value) {
    return shortestRoundTrip(value);
}
std::string roundTripNumberText(double value) {
    return shortestRoundTrip(value);
}
std::string roundTripNumberText(long double value) {
    return shortestRoundTrip(value);
}
std::string roundTripDecimalText(double value) {
    char text[400];  // the longest double in fixed notation has some 330 characters
    // Without a precision argument to_chars gives the fewest digits that read back as the same
    // value. It writes no terminating NUL, so the string is built from the two pointers.
    const std::to_chars_result written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    return written.ec == std::errc() ? std::string(text, written.ptr) : roundTripNumberText(value);
}

IniFile::IniFile(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return;
    IniLoader loader(sections);
    char buffer[16384];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) loader.feed(buffer, n);
    std::fclose(f);
    loader.finish();
}

void IniFile::setFromString(const char* text) {
    if (text == nullptr) return;
    IniLoader loader(sections);
    for (const char* p = text; *p != '\0'; ++p) loader.feed(p, 1);
    loader.finish();
}

std::string IniFile::toString() const {
    // Escaped in place: a settings form of many thousand pairs (an airport with every runway) is
    // written without a temporary text per field.
    std::string out;
    for (const auto& section : sections) {
        // The empty name sorts before all others, so its pairs are written at the top, ahead of
        // the first header; anywhere later they would stand under the header of the section
        // before.
        if (!section.first.empty()) {
            out += '[';
            appendEscapedIniString(out, section.first);
            out += "]\n";
        }
        for (const auto& pair : section.second) {
            appendEscapedIniString(out, pair.first);
            out += " = ";
            appendEscapedIniString(out, pair.second);
            out += '\n';
        }
        out += '\n';
    }
    return out;
}

bool IniFile::save(const std::string& path) const {
    const std::string target = saveTarget(path);
    struct stat old;
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode)) return false;
    if (exists && !S_ISREG(old.st_mode)) {
        // A device or pipe cannot be replaced by a rename; write into it as before.
        const int out = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (out < 0) return false;
        const bool written = files::writeAllTo(out, toString());
        // close runs before written is looked at, so the descriptor is released after a failed
        // write too, and an error that close reports also makes the save fail.
        return ::close(out) == 0 && written;
    }

    return files::replaceFileAtomically(target, toString(), 0666, true);
}

void IniFile::print() const {
    std::cout << toString();
}

const std::string& IniFile::emptyString() {
    // Never destroyed, so references handed out stay valid during static destruction too.
    static const std::string* const empty = new std::string();
    return *empty;
}

const IniSectionMap& IniFile::emptySection() {
    static const IniSectionMap* const emptyMap = new IniSectionMap();
    return *emptyMap;
}

const std::string& IniFile::get(const std::string& section, const std::string& key) const {
    return get(section, key, emptyString());
}

// The result can be defaultValue itself, so a temporary passed as the default must not be read
// through it after the full expression ends.
const std::string& IniFile::get(const std::string& section, const std::string& key,
                                const std::string& defaultValue) const {
    const auto s = sections.find(section);
    if (s == sections.end()) return defaultValue;
    return get(s, key, defaultValue);
}

// sectionPosition is dereferenced unchecked and must not be end().
const std::string& IniFile::get(IniSectionsMap::const_iterator sectionPosition, const std::string& key,
                                const std::string& defaultValue) {
    const auto v = sectionPosition->second.find(key);
    return v == sectionPosition->second.end() ? defaultValue : v->second;
}

bool IniFile::isSectionAvailable(const std::string& section) const {
    return sections.count(section) != 0;
}

bool IniFile::isAvailable(const std::string& section, const std::string& key) const {
    const auto s = sections.find(section);
    return s != sections.end() && s->second.count(key) != 0;
}

const IniSectionMap& IniFile::getSection(const std::string& section) const {
    const auto s = sections.find(section);
    return s == sections.end() ? emptySection() : s->second;
}

void IniFile::set(const std::string& section, const std::string& key, const std::string& value) {
    sections[section][key] = value;
}

// Map nodes do not move, so the reference stays good while other sections come and go, until this
// one is removed.
IniSectionMap& IniFile::sectionToWrite(const std::string& section) {
    return sections[section];
}

void IniFile::setSection(const std::string& section, const IniSectionMap& map) {
    sections[section] = map;
}

void IniFile::removeSection(const std::string& section) {
    sections.erase(section);
}

void IniFile::removeValue(const std::string& section, const std::string& key) {
    sections[section].erase(key);
}

void IniFile::moveSection(const std::string& from, const std::string& to) {
    if (from == to) return;  // would otherwise lose the section
    IniSectionMap& target = sections[to];
    // Looked up after target is created: inserting into or erasing from a std::map leaves
    // references to its other elements valid.
    const auto source = sections.find(from);
    if (source == sections.end()) {
        target.clear();
        return;
    }
    target = source->second;
    sections.erase(source);
}

IniIterator* IniFile::createNewIterator() const {
    return new IniIterator(&sections);
}

const std::string& getFromIniSection(const IniSectionMap& section, const std::string& key,
                                     const std::string& defaultValue) {
    const auto v = section.find(key);
    return v == section.end() ? defaultValue : v->second;
}

std::string getFromIniSection(const IniSectionMap& section, const std::string& key, const char* defaultValue) {
    const auto v = section.find(key);
    if (v != section.end()) return v->second;
    return defaultValue == nullptr ? std::string() : std::string(defaultValue);
}

std::wstring getFromIniSection(const IniSectionMap& section, const std::string& key, const wchar_t* defaultValue) {
    // The explicit std::wstring selects the overload that takes a string; the bare pointer would
    // call this one again.
    return getFromIniSection(section, key, std::wstring(defaultValue == nullptr ? L"" : defaultValue));
}

bool getFromIniSection(const IniSectionMap& section, const std::string& key, bool defaultValue) {
    const auto v = section.find(key);
    if (v == section.end()) return defaultValue;
    // Nonzero numbers count as true: 2 gives true and 0 gives false, whatever the default is.
    return convertStringTo<int>(v->second) != 0;
}

std::wstring getFromIniSection(const IniSectionMap& section, const std::string& key, const std::wstring& defaultValue) {
    const auto v = section.find(key);
    if (v == section.end()) return defaultValue;
    return convertUtf8ToWString(v->second);
}

void setToIniSection(IniSectionMap& section, const std::string& key, bool value) {
    section[key] = value ? "1" : "0";
}

void setToIniSection(IniSectionMap& section, const std::string& key, const std::string& value) {
    section[key] = value;
}

void setToIniSection(IniSectionMap& section, const std::string& key, const std::wstring& value) {
    section[key] = convertWStringToUtf8String(value);
}

void setToIniSection(IniSectionMap& section, const std::string& key, const char* value) {
    // A null pointer stores an empty value, and the key then counts as present, so reading it
    // gives the empty text and not the default.
    section[key] = value == nullptr ? "" : value;
}

void setToIniSection(IniSectionMap& section, const std::string& key, const wchar_t* value) {
    setToIniSection(section, key, std::wstring(value == nullptr ? L"" : value));
}

void appendEscapedIniString(std::string& out, const std::string& s) {
    for (const char c : s) {
        switch (c) {
            case ' ':
            case '#':
            case ';':
            case '\\':
                out += '\\';
                out += c;
                break;
            // Brackets and the equals sign become digit codes, so the raw characters never occur
            // inside a written field: the value x=1 is written as x\21, which unescapes as x, then
            // \2, then 1.
            case '[':
                out += "\\0";
                break;
            case ']':
                out += "\\1";
                break;
            case '=':
                out += "\\2";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += c;
                break;
        }
    }
}

std::string escapeIniStrings(const std::string& s) {
    std::string out;
    out.reserve(s.size() + s.size() / 8);
    appendEscapedIniString(out, s);
    return out;
}

std::string unescapeIniStrings(const std::string& s) {
    if (s.find('\\') == std::string::npos) return s;
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        // A final backslash or an unknown escape: the whole field is taken as it stands.
        if (++i == s.size()) return s;
        // Mirrors the cases of appendEscapedIniString; an escape added on one side has to be added
        // on the other, or fields stop surviving a save and load.
        switch (s[i]) {
            case ' ':
            case '#':
            case ';':
            case '\\':
                out += s[i];
                break;
            case '0':
                out += '[';
                break;
            case '1':
                out += ']';
                break;
            case '2':
                out += '=';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            default:
                // Drops what was decoded so far: in C:\new\docs the \n is decoded first, then \d
                // is unknown, and the field comes back with both backslashes.
                return s;
        }
    }
    return out;
}
