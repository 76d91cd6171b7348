/*
 * Turns settings text into pairs with a six-state machine that takes one byte per call. Section,
 * key and value grow in member strings while the state moves along the line, and doStep returns
 * true on the line feed that ends a pair. The caller reads the strings then, before feeding the
 * next byte, because that byte clears key and value.
 */
#include "common/IniParser.h"

bool IniParser::doStep(char c) {
    switch (state) {
        case LineStart:
            key.clear();
            value.clear();
            switch (c) {
                case ';':
                case '#':
                    state = Comment;
                    break;
                case '[':
                    section.clear();
                    state = SectionName;
                    break;
                case '\t':
                case '\n':
                case '\r':
                case ' ':
                    break;
                default:
                    key.push_back(c);
                    state = Key;
                    break;
            }
            return false;
        case Comment:
            // The text after a closing bracket is skipped here too, up to the line feed.
            if (c == '\n') state = LineStart;
            return false;
        case SectionName:
            // A header without "]" runs on over the following lines; that is how the format
            // has always read such text, so the line feeds are kept in the name.
            if (c == ']')
                state = Comment;
            else
                section.push_back(c);
            return false;
        case Key:
            if (c == '=') {
                // Blanks before the equals sign are cut and inner ones stay: "a b =" gives the key
                // "a b".
                const size_t end = key.find_last_not_of(" \t");
                key.erase(end == std::string::npos ? 0 : end + 1);
                state = BeforeValue;
            } else {
                key.push_back(c);
            }
            return false;
        case BeforeValue:
            switch (c) {
                case '\t':
                case '\r':
                case ' ':
                    return false;
                case '\n':
                    state = LineStart;
                    // "k=" followed by a line feed is a pair with an empty value.
                    return true;
                default:
                    value.push_back(c);
                    state = Value;
                    return false;
            }
        case Value:
            if (c == '\n') {
                state = LineStart;
                return true;
            }
            // Dropping carriage returns makes CRLF and LF text read alike; trailing blanks stay in
            // the value.
            if (c != '\r') value.push_back(c);
            return false;
    }
    return false;
}
