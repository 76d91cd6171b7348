#pragma once
// Small text helpers used all over the program: prefix test, fixed-point rounding to text and
// non-overlapping replacement. Text-to-number conversion (convertStringTo<T>) is the one of
// StringHelpers.h, made available here too, so there is a single implementation of it.
#include <string>

#include "common/StringHelpers.h"

// True when `text` begins with `prefix` (exact, case-sensitive); an empty prefix always matches.
template <typename S>
bool isStringPrefixEqual(const S& text, const S& prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// `value` in fixed-point notation with exactly `decimals` digits after the point (classic
// locale; correctly rounded, ties to even; a negative count behaves as 6). Instantiated for
// char and wchar_t.
template <typename C>
std::basic_string<C> roundToString(double value, int decimals);

// A copy of `text` in which every occurrence of `search` is replaced, scanning left to right:
// matches never overlap and an inserted replacement is not searched again.
template <typename S>
S replaceString(const S& text, const S& search, const S& replacement) {
    if (search.empty() || search.size() > text.size() || text.find(search) == S::npos) return text;
    S out;
    const size_t last = text.size() - search.size();
    size_t i = 0;
    while (i <= last) {
        if (text.compare(i, search.size(), search) == 0) {
            out += replacement;
            i += search.size();
        } else {
            out += text[i];
            ++i;
        }
    }
    out.append(text, i, S::npos);
    return out;
}
