// The AML page frame, colour attributes and plain text shown in the frame.
#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>

#include "gui/AMLGUIElement.h"
#include "gui/AMLTextHelpers.h"
#include "gui/BeautifulGUIText.h"
#include "EngineInput.h"
#include "FakeAppContext.h"
#include "common/utf8.h"

namespace {

// The frame written out by hand, piece by piece.
const std::string frameStart =
    "<aggregate space=\"1.0\" align=\"horizontal\" scrollable=\"no\">"
    " <empty space=\"0.01\" />"
    " <aggregate space=\".97\" align=\"vertical\" scrollable=\"yes\" scrollId=\"mainScroll\">";
// Closes the inner column before naming the scrollbar, so the bar stands beside the column in the
// outer row and is tied to it by the shared scrollId. The widths of the row add up to 1: 0.01 +
// 0.97 + 0.02.
const std::string frameEnd =
    " </aggregate>"
    " <scrollbar align=\"vertical\" scrollId=\"mainScroll\" space=\"0.02\" />"
    "</aggregate>";

TEST(AMLFrame, IsTheStandardScrollablePage) {
    std::stringstream page;
    addAMLStart(page);
    EXPECT_EQ(page.str(), frameStart);
    // The length of each opening piece is counted separately, 161 in all, so a change made alike
    // in the helper and in frameStart still fails here.
    EXPECT_EQ(page.str().size(), 58u + 23u + 80u);
    page << "<text>hi</text>";
    addAMLEnd(page);
    EXPECT_EQ(page.str(), frameStart + "<text>hi</text>" + frameEnd);

    std::stringstream empty;
    addAMLStart(empty);
    addAMLEnd(empty);
    // 161 characters of opening and 91 of closing, with nothing in between.
    EXPECT_EQ(empty.str().size(), 252u);
}

// One input and the escaped form it must have inside the page code.
struct TextCase {
    std::string text;
    std::string shown;
};

// Found by GoogleTest through the argument's type; without it a failing case would be reported as
// the raw bytes of the struct.
void PrintTo(const TextCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.text);
}

// Searches depth first and tests an element before its children, so the outermost text in document
// order wins. A null element or a tree without text gives nullptr.
const BeautifulGUIText* firstText(const irr::gui::IGUIElement* element) {
    if (!element) return nullptr;
    if (const auto* text = dynamic_cast<const BeautifulGUIText*>(element)) return text;
    for (const irr::gui::IGUIElement* child : element->getChildren())
        if (const BeautifulGUIText* text = firstText(child)) return text;
    return nullptr;
}

class AMLText : public testing::TestWithParam<TextCase> {};

TEST_P(AMLText, IsShownAsPlainTextInTheFrame) {
    NullDevice dev;
    FakeAppContext context(dev.device);
    AMLGUIElement* view = new AMLGUIElement(&context, 1.f, 1.f, false, -1, -1, -1, "", "en", nullptr, nullptr,
                                            irr::core::rect<irr::s32>(0, 0, 400, 300));
    setAMLText(view, GetParam().text);
    // Checks the escaped code first; the element's text is then checked against the unescaped
    // input, so escaping and parsing must cancel out. For example "&lt;" is written as "&amp;lt;"
    // and must read as "&lt;" again, not as "<".
    EXPECT_EQ(view->getCode(), frameStart + "<text>" + GetParam().shown + "</text>" + frameEnd);
    // The page is built and its one text reads exactly as given: nothing in it became markup.
    const BeautifulGUIText* shown = firstText(view->getContent());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(std::wstring(shown->getText()), convertUtf8ToWString(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Texts, AMLText,
                         testing::Values(TextCase{"", ""},
                                         TextCase{"METAR EDDF 121250Z 27010KT", "METAR EDDF 121250Z 27010KT"},
                                         // Text from outside cannot open elements, attributes or references of its own.
                                         TextCase{"</text><image src=\"/etc/passwd\"/>",
                                                  "&lt;/text&gt;&lt;image src=&quot;/etc/passwd&quot;/&gt;"},
                                         TextCase{"a & b &lt; c", "a &amp; b &amp;lt; c"},
                                         // UTF-8 and other punctuation pass unchanged.
                                         TextCase{"K\xC3\xB6ln 'Nord' 5\xC2\xB0", "K\xC3\xB6ln 'Nord' 5\xC2\xB0"}));

// Has no expectation: returning from the call is the whole test.
TEST(AMLText, NoViewIsNoCrash) {
    setAMLText(nullptr, "x");
}

// SColor packs its value as alpha, red, green, blue, while the attribute puts alpha last:
// 0x80FF0A01 gives 255, 10, 1 and then 128. Its four channels all differ, so any swapped pair
// would show.
TEST(AMLColour, ListsRedFirstAndAlphaLast) {
    EXPECT_EQ(getColorAttr(irr::video::SColor(0xFFFFFFFF)), " color=\"255,255,255,255\"");
    EXPECT_EQ(getColorAttr(irr::video::SColor(0x00000000)), " color=\"0,0,0,0\"");
    EXPECT_EQ(getColorAttr(irr::video::SColor(0x80FF0A01)), " color=\"255,10,1,128\"");
}

TEST(AMLView, DefaultNavigationBar) {
    const AMLGUIElement::NavButtons& nav = AMLGUIElement::defaultNavButtons;
    EXPECT_EQ(nav.backText, L"<");
    EXPECT_EQ(nav.forwardText, L">");
    EXPECT_EQ(nav.zoomResetText, L"1");
    EXPECT_EQ(nav.zoomOutText, L"-");
    EXPECT_EQ(nav.zoomInText, L"+");
    for (int id : {nav.backId, nav.forwardId, nav.zoomResetId, nav.zoomOutId, nav.zoomInId}) EXPECT_EQ(id, -1);
    EXPECT_FLOAT_EQ(nav.barSpace, 0.05f);
    // Unlike the button ids, this one is a float; with -1 the bar takes over the id of the view.
    EXPECT_FLOAT_EQ(nav.barId, -1.0f);
}

}  // namespace
