/*
 * Parses one character at a time as a state machine: state 0 waits for "$", state 1 gathers the
 * name up to the first comma, state 2 gathers the fields up to the line feed. The unfinished
 * sentence lives in nameText and fields. Only a line feed in state 2 copies it to name and values,
 * so the getters keep serving the last complete sentence while the next one arrives.
 */
#include "sensors/LevilOutputParser.h"

LevilOutputParser::LevilOutputParser() : fields(8), values(8) {}

std::string LevilOutputParser::getValue(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= values.size()) return std::string();
    return values[static_cast<size_t>(index)];
}

bool LevilOutputParser::parse(char c) {
    switch (state) {
        case 0:
            if (c == '$') {
                nameText = "$";
                state = 1;
            }
            return false;
        case 1:
            if (c == ',') {
                state = 2;
                fieldIndex = 0;
                fields[0].clear();
            } else if (nameText.size() >= kMaxName) {
                state = 0;  // no name is this long: not a sentence of ours
            } else {
                nameText += c;
            }
            return false;
        case 2:
            if (c == ',') {
                ++fieldIndex;
                // Checked before fields grows: index 31 is the last one accepted, and the comma
                // that would open index 32 drops the sentence.
                if (static_cast<size_t>(fieldIndex) >= kMaxFields) {
                    state = 0;
                    return false;
                }
                if (fields.size() < static_cast<size_t>(fieldIndex) + 1) fields.emplace_back();
                fields[static_cast<size_t>(fieldIndex)].clear();
                return false;
            }
            if (c == '\n') {
                state = 0;
                // Empty fields count too: "$A,1,,3" gives 3, with an empty text at index 1.
                valueCount = fieldIndex + 1;
                if (values.size() < fields.size()) values.resize(fields.size());
                for (size_t i = 0; i < fields.size(); ++i) values[i] = fields[i];
                name = nameText;
                return true;
            }
            if (fields[static_cast<size_t>(fieldIndex)].size() >= kMaxField) {
                state = 0;
                return false;
            }
            fields[static_cast<size_t>(fieldIndex)] += c;
            return false;
        default:
            return false;
    }
}
