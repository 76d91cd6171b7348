#include "common/CSVParser.h"

namespace {
// States of the byte machine.
enum { kHeader = 0, kField = 1, kQuoted = 2, kAfterQuote = 3, kHeaderQuoted = 4, kHeaderAfterQuote = 5 };
}  // namespace

CSVParser::CSVParser(char separator) : separator_(separator) {}

void CSVParser::clear() {
    state_ = kHeader;
    separatorCount_ = 0;
    fieldIndex_ = 0;
    lineStarted_ = false;
    // Text of a field cut off here must not end up in front of the next file's first field.
    buffer_.str(std::string());
    buffer_.clear();
}

void CSVParser::countSeparator() {
    if (separatorCount_ < kMaxSlots - 2) ++separatorCount_;
}

void CSVParser::createSlots() {
    separatorCount_ += 2;
    line_.assign(static_cast<size_t>(separatorCount_), std::string());
    fieldIndex_ = 0;
    lineStarted_ = false;
    buffer_.str(std::string());
    buffer_.clear();
}

void CSVParser::endField() {
    if (fieldIndex_ < static_cast<int>(line_.size())) line_[static_cast<size_t>(fieldIndex_)] = buffer_.str();
    buffer_.str(std::string());
    buffer_.clear();
}

// Each data line starts from empty slots, so a short line never shows fields of an earlier one.
void CSVParser::startLineIfNeeded() {
    if (lineStarted_) return;
    lineStarted_ = true;
    for (std::string& slot : line_) slot.clear();
}

bool CSVParser::parse(char c) {
    switch (state_) {
        case kHeader:
            if (c == separator_) {
                countSeparator();
            } else if (c == '\n') {
                createSlots();
                state_ = kField;
            } else if (c == '"') {
                state_ = kHeaderQuoted;
            }
            return false;
        case kHeaderQuoted:
            if (c == '"') state_ = kHeaderAfterQuote;
            return false;
        case kHeaderAfterQuote:
            if (c == '"') {
                state_ = kHeaderQuoted;
            } else if (c == separator_) {
                countSeparator();
            } else if (c == '\n') {
                createSlots();
                state_ = kField;
            } else {
                state_ = kHeader;
            }
            return false;
        default:
            break;
    }

    startLineIfNeeded();
    switch (state_) {
        case kAfterQuote:
            if (c == '"') {
                buffer_.put('"');
                state_ = kQuoted;
                return false;
            }
            // Any other byte ends the quoted part and is read as in an unquoted field.
            state_ = kField;
            [[fallthrough]];
        case kField:
            if (c == separator_) {
                endField();
                ++fieldIndex_;
            } else if (c == '\n') {
                endField();
                fieldIndex_ = 0;
                lineStarted_ = false;
                return true;
            } else if (c == '"') {
                state_ = kQuoted;
            } else if (c != '\r') {
                buffer_.put(c);
            }
            return false;
        case kQuoted:
            if (c == '"') {
                state_ = kAfterQuote;
            } else {
                buffer_.put(c);
            }
            return false;
        default:
            return false;
    }
}

bool CSVParser::finish() {
    if (state_ == kHeader || state_ == kHeaderQuoted || state_ == kHeaderAfterQuote || !lineStarted_) return false;
    // An unclosed quote at the end of the input ends the field with the text read so far.
    endField();
    fieldIndex_ = 0;
    lineStarted_ = false;
    state_ = kField;
    return true;
}
