#pragma once
// Splits the text output of a Levil AHRS into sentences: "$" name, comma-separated fields, line
// feed. No checksum: a "*..." and a carriage return belong to the last field. A sentence whose
// name passes 16 bytes, a field 64 bytes or which has more than 32 fields is dropped, and the
// parser waits for the next "$".
#include <sstream>
#include <string>
#include <vector>

class LevilOutputParser {
public:
    static constexpr size_t kMaxName = 16;
    static constexpr size_t kMaxField = 64;
    static constexpr size_t kMaxFields = 32;

    LevilOutputParser();
    // True when c completed a sentence.
    bool parse(char c);
    std::string getName() const { return name; }
    int getValueCount() const { return valueCount; }
    // index 0 .. getValueCount() - 1; an empty text outside.
    std::string getValue(int index) const;

private:
    std::string nameText;
    std::string name;
    std::vector<std::string> fields;
    std::vector<std::string> values;
    int valueCount = 0;
    int state = 0;
    int fieldIndex = 0;
};
