#pragma once
// The package service's reply records (the account's catalogue and the descriptors), the size
// text of the package windows, trimming of typed text and the suffix test.
#include <cstdint>
#include <cstdio>
#include <string>

class IRPCValue;

// One package of the account's catalogue ("getSubscriptionData").
struct SubscriptionDataElement {
    std::string name;
    int32_t version = 0;
    int64_t spaceReq = 0;

    // From one reply element; an element that is not an object, or a member that is missing or
    // of another kind, gives that field's default (so the positions still match the reply).
    static SubscriptionDataElement createNative(const IRPCValue* value);
};

// One package descriptor as sent by the server ("getInfoFiles").
struct ReceivedFile {
    std::string name;
    std::string content;

    static ReceivedFile createNative(const IRPCValue* value);
};

// The size text: below 102400 the count in thousands ("K"), below 104857600 in millions ("M"),
// else in thousands of millions ("G"), with unit as the step; two decimals and "B" ("5.00MB").
template <typename CharT>
std::basic_string<CharT> getHumanReadableSpace(double bytes, double unit) {
    double number;
    char letter;
    if (bytes < 102400.0) {
        number = bytes / unit;
        letter = 'K';
    } else if (bytes < 104857600.0) {
        number = bytes / (unit * unit);
        letter = 'M';
    } else {
        number = bytes / (unit * unit * unit);
        letter = 'G';
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.2f%cB", number, letter);
    std::basic_string<CharT> out;
    for (const char* p = text; *p; ++p) out += static_cast<CharT>(*p);
    return out;
}

// The text without leading and trailing bytes below 32 as signed values: control characters and
// every byte from 128 up go at both ends, spaces and the middle stay.
template <typename CharT>
std::basic_string<CharT> trimString(const std::basic_string<CharT>& text) {
    auto kept = [](CharT c) { return static_cast<signed char>(c) >= 32; };
    size_t first = 0;
    while (first < text.size() && !kept(text[first])) ++first;
    if (first == text.size()) return std::basic_string<CharT>();
    size_t last = text.size() - 1;
    while (!kept(text[last])) --last;
    return text.substr(first, last - first + 1);
}

// True when text ends with suffix (case-sensitive); an empty suffix always matches.
template <typename String>
bool isStringSuffixEqual(const String& text, const String& suffix) {
    if (suffix.size() > text.size()) return false;
    return text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}
