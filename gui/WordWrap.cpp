/*
 * Breaks text into lines by measuring ever longer pieces of it with the GUI font.
 * breakGUIElementText turns an element's width and margin into a pixel limit, passes the text
 * through makeWordWrappedText and writes the result back; the dash helper only measures. Without a
 * font the text functions return an empty string and the element is left as it was.
 */
#include "gui/WordWrap.h"

#include <IGUIElement.h>
#include <IGUIFont.h>

#include <algorithm>

std::wstring makeWordWrappedText(const std::wstring& text, unsigned width, irr::gui::IGUIFont* font, bool hyphenate,
                                 bool trimTrailingLineFeeds) {
    std::wstring result;
    if (text.empty() || !font) return result;
    const wchar_t* breakText = hyphenate ? L"-\n" : L"\n";
    constexpr size_t none = std::wstring::npos;
    size_t lineStart = 0;
    size_t lastBlank = none;
    // The line being built runs from lineStart to i, and result holds what came before it, so a
    // branch that appends must also move lineStart.
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c == L'\n') {
            result.append(text, lineStart, i + 1 - lineStart);
            lineStart = i + 1;
            lastBlank = none;
            continue;
        }
        if (c == L' ' || c == L'\t') lastBlank = i;
        const std::wstring line = text.substr(lineStart, i + 1 - lineStart);
        if (font->getDimension(line.c_str()).Width <= width) continue;
        // With room for five equally wide characters, "hello world" overflows at i = 5, where the
        // blank itself is lastBlank: "hello" is written and lineStart becomes 6.
        if (lastBlank != none) {
            // The blank at the break is dropped.
            result.append(text, lineStart, lastBlank - lineStart);
            result += L'\n';
            lineStart = lastBlank + 1;
            lastBlank = none;
        } else if (i > lineStart + 1) {
            // The last character that still fitted moves on with c, leaving room for the hyphen.
            result.append(text, lineStart, i - 1 - lineStart);
            // With the same room "abcdefgh" overflows at i = 5: "abcd" and the break are written
            // and the next line starts at 4 with "e".
            result += breakText;
            lineStart = i - 1;
        } else {
            // One or two characters that never fit stay unbroken.
            result.append(text, lineStart, i + 1 - lineStart);
            lineStart = i + 1;
        }
    }
    if (lineStart < text.size()) result.append(text, lineStart, none);
    if (trimTrailingLineFeeds) {
        while (!result.empty() && result.back() == L'\n') result.pop_back();
    }
    return result;
}

void breakGUIElementText(irr::gui::IGUIElement* element, irr::gui::IGUIFont* font, float margin, bool hyphenate,
                         bool trimTrailingLineFeeds) {
    if (!element || !font) return;
    const float w = static_cast<float>(element->getRelativePosition().getWidth());
    // A width of 200 with margin 0.1 leaves 160 pixels.
    const float wrapWidth = w - 2.f * margin * w;
    // Margins that leave no room (or are not numbers) wrap at width 0: every blank breaks.
    const unsigned width = wrapWidth >= 1.f ? static_cast<unsigned>(std::min(wrapWidth, 4294967295.f)) : 0u;
    const wchar_t* text = element->getText();
    const std::wstring wrapped = makeWordWrappedText(text ? text : L"", width, font, hyphenate, trimTrailingLineFeeds);
    // The element now holds the wrapped text: a later call keeps these breaks, even if the element
    // has become wider.
    element->setText(wrapped.c_str());
}

std::wstring calculateUnderlineDashes(irr::gui::IGUIFont* font, const std::wstring& text) {
    if (!font) return std::wstring();
    const unsigned textWidth = font->getDimension(text.c_str()).Width;
    unsigned dashWidth = font->getDimension(L"-").Width;
    // Keeps the division below defined for a font that measures the dash as 0 wide.
    if (dashWidth == 0) dashWidth = 1;
    return std::wstring(textWidth / dashWidth, L'-');
}
