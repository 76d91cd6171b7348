#pragma once
// Character-level reader of the settings text form. Fed one byte at a time, it reports each
// completed pair; the section name, key and value it then holds are still escaped.
#include <string>

class IniParser {
public:
    enum State { LineStart = 0, Comment = 1, SectionName = 2, Key = 3, BeforeValue = 4, Value = 5 };

    IniParser() = default;

    // Feeds one byte (any value 0x00-0xFF); true exactly when this byte completed a pair.
    bool doStep(char c);

    State getState() const { return state; }
    // The current section stays in force from its header until the next header.
    const std::string& getSection() const { return section; }
    const std::string& getKey() const { return key; }
    const std::string& getValue() const { return value; }

private:
    State state = LineStart;
    std::string section;
    std::string key;
    std::string value;
};
