#pragma once
// The one word-wrapping function of the program.
#include <string>

namespace irr {
namespace gui {
class IGUIElement;
class IGUIFont;
}  // namespace gui
}  // namespace irr

// The text with line feeds inserted so that every line fits width pixels as font measures it.
// A line is broken at its last blank (which is dropped); a line without a blank is cut before
// its last fitting character, with "-\n" when hyphenate is set. Existing line feeds stay. With
// trimTrailingLineFeeds the line feeds at the end are removed. The font must not be null.
std::wstring makeWordWrappedText(const std::wstring& text, unsigned width, irr::gui::IGUIFont* font, bool hyphenate,
                                 bool trimTrailingLineFeeds);

// Replaces the element's text by its wrapped form. margin is the fraction of the element's width
// left free on each side; a margin that leaves no width wraps at width 0 (every blank breaks).
void breakGUIElementText(irr::gui::IGUIElement* element, irr::gui::IGUIFont* font, float margin, bool hyphenate,
                         bool trimTrailingLineFeeds);

// As many whole dashes ("-") as fit in the width of the text; empty when not even one does.
std::wstring calculateUnderlineDashes(irr::gui::IGUIFont* font, const std::wstring& text);
