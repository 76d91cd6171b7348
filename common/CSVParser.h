#pragma once
// A push parser for comma-separated text, fed one byte at a time. The first line is a header: it
// is not reported, and its separator count fixes how many fields a data line can hold (one more
// than the header has columns). Fields may be double-quoted; inside quotes separators and line
// breaks are text and a doubled quote stands for one quote.
#include <sstream>
#include <string>
#include <vector>

class CSVParser {
public:
    // A header of a file the program imports has a dozen columns; separators beyond this many are
    // not counted, so a hostile header cannot make a giant line of slots.
    static constexpr int kMaxSlots = 1024;

    explicit CSVParser(char separator);

    // True exactly when c ended a data line; its fields are then in getCurrentCSVLine().
    bool parse(char c);
    // Call at the end of the input: completes a last data line that has no line feed. True when a
    // line was completed.
    bool finish();
    // Fields of the last completed line; every slot the line did not reach is empty. Valid until
    // the next parse.
    std::vector<std::string>& getCurrentCSVLine() { return line_; }
    // Back to reading a header; a half-read field is dropped.
    void clear();

private:
    void countSeparator();
    void createSlots();
    void endField();
    void startLineIfNeeded();

    int state_ = 0;
    int separatorCount_ = 0;
    int fieldIndex_ = 0;
    std::stringstream buffer_;
    std::vector<std::string> line_;
    char separator_;
    bool lineStarted_ = false;  // a byte of the current data line has been read
};
