#pragma once
// The in-memory model of every settings and description file: sorted sections of sorted
// key/value pairs, all plain byte strings. The text form (reader, writer, escaping) lives here
// and in IniParser; nothing else in the program reads or writes it by hand.
#include <map>
#include <string>
#include <type_traits>

#include "common/StringHelpers.h"

class IniIterator;

// std::string orders by char_traits<char>::compare, which compares bytes as unsigned values with
// a proper prefix first: exactly the order the text form is written in.
using IniSectionMap = std::map<std::string, std::string>;
using IniSectionsMap = std::map<std::string, IniSectionMap>;

class IniFile {
public:
    IniFile() = default;
    // Loads the file; a file that cannot be opened gives an empty model.
    explicit IniFile(const std::string& path);

    // Merges the pairs of a NUL-terminated text into the present content (nothing is cleared).
    void setFromString(const char* text);

    std::string toString() const;
    // Writes the text form to a temporary file beside path and renames it over path, so an
    // interrupted or failed save never leaves a half-written settings file. False on any failure
    // (open, write, flush, rename); the previous file then stays as it was.
    bool save(const std::string& path) const;
    void print() const;

    // A reference to a shared empty string when the section or key is missing.
    const std::string& get(const std::string& section, const std::string& key) const;
    // The value, or the defaultValue reference itself when the section or key is missing.
    const std::string& get(const std::string& section, const std::string& key, const std::string& defaultValue) const;
    // The same lookup inside the section that a position in a model's map of sections points to.
    static const std::string& get(IniSectionsMap::const_iterator sectionPosition, const std::string& key,
                                  const std::string& defaultValue);

    bool isSectionAvailable(const std::string& section) const;
    bool isAvailable(const std::string& section, const std::string& key) const;
    // The section, or a shared empty section when it is missing.
    const IniSectionMap& getSection(const std::string& section) const;

    void set(const std::string& section, const std::string& key, const std::string& value);
    void setSection(const std::string& section, const IniSectionMap& map);
    // The section itself, created empty when missing, for a writer that sets many keys of one
    // section: set() finds the section again for every key.
    IniSectionMap& sectionToWrite(const std::string& section);
    void removeSection(const std::string& section);
    // Creates the section (empty) when it is missing; it stays.
    void removeValue(const std::string& section, const std::string& key);
    // `to` receives a copy of `from`'s pairs (or ends up empty when `from` is missing), then
    // `from` is removed. The two names must differ.
    void moveSection(const std::string& from, const std::string& to);

    // A cursor on the first section and its first pair; the caller deletes it.
    IniIterator* createNewIterator() const;

private:
    static const std::string& emptyString();
    static const IniSectionMap& emptySection();

    IniSectionsMap sections;
};

// Section helpers: typed access to one section's map.
const std::string& getFromIniSection(const IniSectionMap& section, const std::string& key,
                                     const std::string& defaultValue);
bool getFromIniSection(const IniSectionMap& section, const std::string& key, bool defaultValue);
std::wstring getFromIniSection(const IniSectionMap& section, const std::string& key, const std::wstring& defaultValue);
// String literals would otherwise pick the bool forms (a pointer converts to bool before it
// converts to a string class); the text is returned by value since the default is a temporary.
std::string getFromIniSection(const IniSectionMap& section, const std::string& key, const char* defaultValue);
std::wstring getFromIniSection(const IniSectionMap& section, const std::string& key, const wchar_t* defaultValue);

// Measured values are stored with as many significant digits as reading them back needs (and no
// more: 1.5 stays "1.5"), so a save and load never shifts a stored value.
std::string roundTripNumberText(float value);
std::string roundTripNumberText(double value);
std::string roundTripNumberText(long double value);
// The same in plain decimal notation, never with an exponent (0.00001, not 1e-05), for formats
// whose numbers are decimals (GPX, KML): as many digits as reading it back needs.
std::string roundTripDecimalText(double value);

void setToIniSection(IniSectionMap& section, const std::string& key, bool value);
void setToIniSection(IniSectionMap& section, const std::string& key, const std::string& value);
void setToIniSection(IniSectionMap& section, const std::string& key, const std::wstring& value);
void setToIniSection(IniSectionMap& section, const std::string& key, const char* value);
void setToIniSection(IniSectionMap& section, const std::string& key, const wchar_t* value);
template <typename T,
          typename std::enable_if<std::is_arithmetic<T>::value && !std::is_same<T, bool>::value, int>::type = 0>
void setToIniSection(IniSectionMap& section, const std::string& key, T value) {
    if constexpr (std::is_floating_point<T>::value)
        section[key] = roundTripNumberText(value);
    else
        section[key] = convertToString<T>(value);
}

// Escaping of names, keys and values for the text form, and its inverse. A field with a lone
// final backslash or an unknown escape is taken unchanged by unescapeIniStrings.
std::string escapeIniStrings(const std::string& s);
// The same escaping, appended to out.
void appendEscapedIniString(std::string& out, const std::string& s);
std::string unescapeIniStrings(const std::string& s);
