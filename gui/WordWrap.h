#pragma once
// The one word-wrapping function of the program.
#include <string>

namespace irr {
namespace gui {
class IGUIFont;
}
}  // namespace irr

// The text with line feeds inserted so that every line fits width pixels as font measures it.
// A line is broken at its last blank (which is dropped); a line without a blank is cut before
// its last fitting character, with "-\n" when hyphenate is set. Existing line feeds stay. With
// trimTrailingLineFeeds the line feeds at the end are removed. The font must not be null.
std::wstring makeWordWrappedText(const std::wstring& text, unsigned width, irr::gui::IGUIFont* font, bool hyphenate,
                                 bool trimTrailingLineFeeds);
