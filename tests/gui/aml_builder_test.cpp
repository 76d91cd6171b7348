// Turning AML pages into layout elements: the element tree, the size bookkeeping of rows,
// columns, texts, pictures and "child" containers, the view's registries, and text scaling.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "AMLBuildKit.h"
#include "gui/AMLTextHelpers.h"
#include "gui/FlexibleFont.h"
#include "TempDir.h"
#include "TestFonts.h"

using amlkit::dump;
using amlkit::dumpChildren;
using amlkit::Page;

namespace {

// Feeds the page to a builder without finishing it, so that the records of containers still open
// can be read.
std::unique_ptr<AMLParseCallback> feed(Page& page, const std::string& code) {
    // The parser is a local that ends with this function, while the builder passes to the caller
    // with all it has gathered. Nothing tells the builder that the page is over, so getStack()
    // still holds the root's record at index 0 and, where a test leaves a tag open on purpose,
    // that container's record at the back.
    auto builder = std::make_unique<AMLParseCallback>(page.target, page.root, page.width, page.height);
    XMLParser parser(builder.get());
    for (char c : code) parser.parse(c);
    return builder;
}

// A 40 x 20 picture in the folder.
std::string writePicture(irr::video::IVideoDriver* driver, const std::string& path) {
    // The driver's create call hands over a reference, so the image is dropped once the write has
    // been tried, whether or not it worked. A failed write comes back as an empty string, which
    // the callers assert on.
    irr::video::IImage* image = driver->createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2d<irr::u32>(40, 20));
    image->fill(irr::video::SColor(255, 0, 128, 255));
    const bool written = driver->writeImageToFile(image, path.c_str());
    image->drop();
    return written ? path : std::string();
}

}  // namespace

TEST(AMLBuilder, StandardScrollablePageFrame) {
    Page page;
    std::stringstream code;
    addAMLStart(code);
    code << "<text>Hello</text>";
    addAMLEnd(code);
    const AMLBuildResult r = page.build(code.str());
    ASSERT_TRUE(r.ok) << convertWStringToUtf8String(r.message);
    // The text is measured against the column: 0.97 of 1000 wide, 600 high, one line of 20.
    EXPECT_EQ(dumpChildren(page.root), "row(1)[empty(0.01) col(0.97)[text(0.0333333)\"Hello\"] bar(0.02)]");

    // The children are found by position: 0 is the spacer, 1 the column, 2 the bar. dynamic_cast
    // gives null for any other type, so each result is asserted before it is used.
    auto* row = dynamic_cast<AggregateGUIElement*>(page.root->getSubElement(0));
    ASSERT_NE(row, nullptr);
    auto* column = dynamic_cast<AggregateGUIElement*>(row->getSubElement(1));
    auto* bar = dynamic_cast<ScrollBar*>(row->getSubElement(2));
    ASSERT_NE(column, nullptr);
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(row->isScrollable());
    EXPECT_TRUE(column->isScrollable());
    EXPECT_EQ(row->getID(), 11);
    EXPECT_EQ(column->getID(), 11);
    EXPECT_EQ(bar->getID(), 12);
    // Column and bar share one entry under their name. The entry alone does not show that the bar
    // was given the column, so the bar is asked as well.
    ASSERT_EQ(page.scrollLinks.size(), 1u);
    EXPECT_EQ(page.scrollLinks["mainScroll"].scrollable, static_cast<IScrollable*>(column));
    EXPECT_EQ(page.scrollLinks["mainScroll"].bar, bar);
    EXPECT_EQ(bar->getScrollable(), static_cast<IScrollable*>(column));
}

TEST(AMLBuilder, OneSidedScrollIdCouplesNothing) {
    Page page;
    // The two names differ, so neither end finds a partner. That is no fault: the build succeeds
    // and the bar simply has nothing to scroll.
    ASSERT_TRUE(page.build("<aggregate scrollId=\"a\"></aggregate><scrollbar scrollId=\"b\"/>").ok);
    auto* bar = dynamic_cast<ScrollBar*>(page.root->getSubElement(1));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getScrollable(), nullptr);
}

TEST(AMLBuilder, TextInAColumnTakesItsWrappedHeight) {
    Page page(300.f, 600.f);
    // Three words of 25 characters (250 pixels each) wrap to three lines of 20 pixels.
    const std::string word(25, 'w');
    // Two words and the blank between them need 510 pixels, more than the 300 there are, so each
    // word gets a line of its own. Three lines of 20 make 60, and 60 / 600 gives the 0.1.
    auto builder = feed(page, "<text>" + word + " " + word + " " + word + "</text>");
    ASSERT_TRUE(builder->isOk());
    EXPECT_EQ(dumpChildren(page.root), "text(0.1)\"" + word + "\n" + word + "\n" + word + "\"");
    // In a column childSum adds up heights and childMax keeps the greatest width. The wrapped text
    // counts with the full 300 it was wrapped to, not with the 250 of its longest line.
    const AMLParseCallback::OpenAggregation& root = builder->getStack().at(0);
    EXPECT_FLOAT_EQ(root.childSum, 60.f);
    EXPECT_FLOAT_EQ(root.childMax, 300.f);
}

TEST(AMLBuilder, TextInARowTakesItsWidthOrWrapsToItsSpace) {
    Page page(400.f, 600.f);
    // The row stays open so that its record is still at the back of the stack. Without a space, or
    // with "auto", a text takes its measured width (100 / 400 = 0.25 and 10 / 400 = 0.025); a
    // written space is kept and the text wraps into it.
    auto builder = feed(page,
                        "<aggregate align=\"horizontal\" space=\"0.5\"><text>0123456789</text>"
                        "<text space=\"0.5\">aaaaaaaaa bbbbbbbbb ccccccccc</text><text space=\"auto\">x</text>");
    ASSERT_TRUE(builder->isOk());
    // 100 of 400 pixels; the second wraps to 200 pixels (20 characters): two lines.
    EXPECT_EQ(dumpChildren(page.root),
              "row(0.5)[text(0.25)\"0123456789\" text(0.5)\"aaaaaaaaa bbbbbbbbb\nccccccccc\" text(0.025)\"x\"]");
    const AMLParseCallback::OpenAggregation& row = builder->getStack().back();
    EXPECT_TRUE(row.row);
    EXPECT_FLOAT_EQ(row.width, 400.f);
    EXPECT_FLOAT_EQ(row.height, 300.f);
    // In a row the roles turn: childSum adds widths and childMax keeps the greatest height, here
    // the two lines of the wrapped text.
    EXPECT_FLOAT_EQ(row.childSum, 100.f + 200.f + 10.f);
    EXPECT_FLOAT_EQ(row.childMax, 40.f);
}

TEST(AMLBuilder, ChildSizedColumnInARowTakesItsWidestChild) {
    Page page(1000.f, 600.f);
    // Only the outer row stays open. The inner column has to be closed, since its "child" space
    // cannot be settled before its last child has been read.
    auto builder = feed(page,
                        "<aggregate align=\"horizontal\" space=\"0.5\">"
                        "<aggregate space=\"child\"><empty space=\"0.5\" aspectRatio=\"2\"/><empty space=\"0.1\"/>"
                        "</aggregate>");
    ASSERT_TRUE(builder->isOk());
    // The spacer is 150 high in a column 300 high, so 300 wide: 0.3 of the row's 1000.
    EXPECT_EQ(dumpChildren(page.root), "row(0.5)[col(0.3)[empty(0.5) empty(0.1)]]");
    // The closed column passes its size up: its width of 300 goes into the row's sum, and its
    // stacked heights, 150 + 30 = 180, into the row's childMax, not the 300 it has available.
    const AMLParseCallback::OpenAggregation& row = builder->getStack().back();
    EXPECT_FLOAT_EQ(row.childSum, 300.f);
    EXPECT_FLOAT_EQ(row.childMax, 150.f + 30.f);
}

TEST(AMLBuilder, SpacesAndRatiosFromTheirWrittenForms) {
    Page page;
    // Odd or left-out values do not stop a build, and neither do spaces that add up to far more
    // than 1.
    ASSERT_TRUE(page.build("<aggregate space=\"auto\"></aggregate><aggregate space=\"0.5abc\"></aggregate>"
                           "<empty space=\"abc\"/><empty aspectRatio=\"auto\"/><empty aspectRatio=\"\"/>"
                           "<empty/><scrollbar/><text space=\"0.2\">t</text>")
                    .ok);
    // A container's "auto" gives 1, letters after a number are dropped, and a value without a
    // number reads as 0. With no space written, a spacer takes 1 and a scroll bar 0.1.
    EXPECT_EQ(dumpChildren(page.root),
              "col(1)[] col(0.5)[] empty(0) empty(1) empty(1) empty(1) bar(0.1) text(0.2)\"t\"");
    // Only a written, non-empty ratio is kept.
    EXPECT_TRUE(page.root->getSubElement(3)->mustMaintainAspectRatio());
    // "auto" counts as a written ratio and yields 1, unlike the empty attribute of child 4 and the
    // missing one of child 5.
    EXPECT_FLOAT_EQ(page.root->getSubElement(3)->getAspectRatio(), 1.f);
    EXPECT_FALSE(page.root->getSubElement(4)->mustMaintainAspectRatio());
    EXPECT_FALSE(page.root->getSubElement(5)->mustMaintainAspectRatio());
}

TEST(AMLBuilder, ScrollableFlagsAndContainerAlignment) {
    Page page;
    ASSERT_TRUE(page.build("<aggregate scrollable=\"Yes\"></aggregate><link scrollable=\"Yes\"></link>"
                           "<aggregate scrollable=\"no\" align=\"horizontal\"></aggregate>"
                           "<link scrollable=\"yes\" align=\"Horizontal\"></link>")
                    .ok);
    // The same "Yes" turns scrolling on for an aggregate but not for a link, which answers to
    // "yes" in small letters. Comparing both tags the same way would change what existing pages
    // do.
    const bool expected[] = {true, false, false, true};
    for (irr::u32 i = 0; i < 4; ++i) {
        auto* container = dynamic_cast<AggregateGUIElement*>(page.root->getSubElement(i));
        ASSERT_NE(container, nullptr);
        EXPECT_EQ(container->isScrollable(), expected[i]) << i;
    }
    EXPECT_EQ(dumpChildren(page.root), "col(1)[] link(1)[] row(1)[] link(1)[]");
}

TEST(AMLBuilder, LinksRecordTheirTargetsAndIdsKeepTheFirst) {
    Page page;
    testing::internal::CaptureStderr();
    const AMLBuildResult r = page.build(
        "<link id=\"l\" href=\"next.aml\" action=\"go &amp; back\" space=\"0.1\"><text>Next</text></link>"
        "<empty id=\"l\"/><empty id=\"\"/><text id=\"\">t</text>");
    // Capturing ends before the first assertion, because a failed ASSERT leaves the test at once
    // and would otherwise leave stderr redirected.
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(r.ok);
    auto* link = dynamic_cast<BeautifulGUIButton*>(page.root->getSubElement(0));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->getID(), 13);
    ASSERT_EQ(page.links.size(), 1u);
    // The registry is keyed by the element, not by its id, and the attribute values in it are
    // already decoded.
    EXPECT_EQ(page.links[link].href, "next.aml");
    EXPECT_EQ(page.links[link].action, "go & back");
    EXPECT_EQ(page.ids["l"], link);
    EXPECT_EQ(page.ids[""], page.root->getSubElement(2));  // an empty id is a name too
    EXPECT_EQ(err, "Error: Duplicate id: l\nError: Duplicate id: \n");
    // The link's text is measured in the link: 0.1 of 600 high.
    EXPECT_EQ(dump(link), "link(0.1)[text(0.333333)\"Next\"]");
}

TEST(AMLBuilder, EndTagClosesTheOpenElementWhateverItsName) {
    Page page;
    // The </text> ends the open aggregate, so the last spacer becomes the row's neighbour under
    // the root and not its second child.
    ASSERT_TRUE(page.build("<aggregate align=\"horizontal\"><empty/></text><empty space=\"0.5\"/>").ok);
    EXPECT_EQ(dumpChildren(page.root), "row(1)[empty(1)] empty(0.5)");
}

TEST(AMLBuilder, TextColoursFollowTheAttributeOrTheViewDefault) {
    Page page;
    ASSERT_TRUE(page.build("<text>a</text><text color=\"255,0,0\">b</text><text color=\"\">c</text>").ok);
    // An empty colour counts as none, so the first and third text share the view's default. The
    // written colour names no alpha and keeps the default's 255.
    const irr::video::SColor expected[] = {{255, 10, 20, 30}, {255, 255, 0, 0}, {255, 10, 20, 30}};
    for (irr::u32 i = 0; i < 3; ++i) {
        auto* text = dynamic_cast<BeautifulGUIText*>(page.root->getSubElement(i));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->getColor(), expected[i]) << i;
    }
}

TEST(AMLBuilder, PicturesComeFromTheFolderOnly) {
    Page page(300.f, 600.f);
    TempDir dir;
    irr::video::IVideoDriver* driver = page.device()->getVideoDriver();
    std::filesystem::create_directories(dir / "pages");
    ASSERT_FALSE(writePicture(driver, dir / "pages/pic.png").empty());
    // This file lies beside the pages folder, not in it, so that the refusal of "../secret.png"
    // further down concerns a file that really exists.
    ASSERT_FALSE(writePicture(driver, dir / "secret.png").empty());
    page.target.folder = dir / "pages/";

    auto builder = feed(page, "<img src=\"pic.png\" space=\"0.5\" color=\"255,0,0\"/>");
    ASSERT_TRUE(builder->isOk());
    auto* image = dynamic_cast<BeautifulGUIImage*>(page.root->getSubElement(0));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(page.textures.size(), 1u);
    EXPECT_EQ(page.textures.count(image->getTexture()), 1u);
    // A picture keeps its ratio although the tag has no aspectRatio, unlike a spacer.
    EXPECT_TRUE(image->mustMaintainAspectRatio());
    EXPECT_EQ(image->getColor(0), irr::video::SColor(255, 255, 0, 0));
    // 0.5 of 600 high, and as wide as the picture's ratio makes it at that height (the null
    // driver's textures report no picture size, so the ratio is the element's own).
    EXPECT_FLOAT_EQ(builder->getStack().at(0).childSum, 300.f);
    EXPECT_FLOAT_EQ(builder->getStack().at(0).childMax, 300.f * image->getAspectRatio());

    // A picture that was in the cache before the page named it is not the page's to release.
    {
        Page other;
        ASSERT_FALSE(writePicture(other.device()->getVideoDriver(), dir / "pages/shared.png").empty());
        // Asking the driver for the file puts it into the driver's texture cache before the page
        // is built. The driver keeps ownership, so the pointer is not dropped here.
        irr::video::ITexture* shared = other.device()->getVideoDriver()->getTexture((dir / "pages/shared.png").c_str());
        ASSERT_NE(shared, nullptr);
        other.target.folder = dir / "pages/";
        ASSERT_TRUE(other.build("<img src=\"shared.png\"/><img src=\"pic.png\"/><img src=\"pic.png\"/>").ok);
        // Three img tags leave one entry: shared.png was there before the page, and the two uses
        // of pic.png count once.
        ASSERT_EQ(other.textures.size(), 1u);
        EXPECT_NE(*other.textures.begin(), shared);
    }

    for (const char* src : {"../secret.png", "sub/../../secret.png"}) {
        Page other;
        other.target.folder = dir / "pages/";
        const AMLBuildResult r = other.build(std::string("<img src=\"") + src + "\"/>");
        EXPECT_FALSE(r.ok) << src;
        // A refused path gives the same message as a file that is missing.
        EXPECT_EQ(r.message, L"Image could not be loaded, please check the src attribute.\nIn line: 1") << src;
        EXPECT_TRUE(other.textures.empty());
    }
}

TEST(AMLBuilder, RegistriesMayBeMissing) {
    // The page below touches all five registries, through set, href, id, scrollId, enable-if and
    // execute, so each of them needs its null check in the builder.
    Page page;
    page.target.ids = nullptr;
    page.target.links = nullptr;
    page.target.scrollLinks = nullptr;
    page.target.variables = nullptr;
    page.target.functions = nullptr;
    testing::internal::CaptureStderr();
    const AMLBuildResult r = page.build(
        "<set a=\"1\"/><link id=\"x\" href=\"a\"><text id=\"x\">t</text></link>"
        "<aggregate scrollId=\"s\" enable-if=\"f\"></aggregate><scrollbar scrollId=\"s\"/><execute function=\"g\"/>");
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(r.ok);
    // With no functions to ask, enable-if does not hide the column. The set and execute tags make
    // no elements.
    EXPECT_EQ(dumpChildren(page.root), "link(1)[text(0.0333333)\"t\"] col(1)[] bar(0.1)");
}

// Text sizes with the program's own font: zoom and scale multiply, the font is left as it was.
TEST(AMLBuilder, ZoomAndScaleMultiplyTheTextSize) {
    Page page(4000.f, 600.f);
    FlexibleFontManager* fonts = makeFontManager(page.device());
    FlexibleFont* font = loadCommittedFont(fonts);
    ASSERT_NE(font, nullptr);
    page.env()->getSkin()->setFont(font);
    const irr::core::vector2d<irr::f32> saved(0.5f, 0.5f);
    // With a default scale other than 1, a builder that left its own scale behind, or reset it to
    // 1, would be noticed after the build.
    font->setDefaultScale(saved);
    page.target.zoom = 1.21f;

    ASSERT_TRUE(page.build("<aggregate align=\"horizontal\"><text scale=\"1.25\">Wind 240/12</text>"
                           "<text scale=\"auto\">Wind 240/12</text><text scale=\"\">Wind 240/12</text></aggregate>")
                    .ok);
    EXPECT_EQ(font->getDefaultScale(), saved);
    auto* row = dynamic_cast<AggregateGUIElement*>(page.root->getSubElement(0));
    ASSERT_NE(row, nullptr);
    // 1.21 * 1.25 = 1.5125. "auto" and an empty scale count as 1, which leaves the zoom alone.
    const float scales[] = {1.5125f, 1.21f, 1.21f};
    for (irr::u32 i = 0; i < 3; ++i) {
        auto* text = dynamic_cast<BeautifulGUIText*>(row->getSubElement(i));
        ASSERT_NE(text, nullptr);
        EXPECT_FLOAT_EQ(text->getTextScale(), scales[i]) << i;
    }
    // Measured widths follow the scale (to a pixel of rounding).
    const float scaled = row->getSubElement(0)->getRecommendedSpace();
    const float zoomed = row->getSubElement(1)->getRecommendedSpace();
    // Needed because two widths of zero would pass the comparison of the last two texts.
    EXPECT_GT(zoomed, 0.f);
    EXPECT_NEAR(scaled / zoomed, 1.25f, 0.02f);
    EXPECT_FLOAT_EQ(row->getSubElement(2)->getRecommendedSpace(), zoomed);

    // The elements go first, as they may still use the font; the manager that supplied it is
    // dropped last. Nothing may use row after this.
    page.env()->clear();
    page.env()->getSkin()->setFont(nullptr);
    fonts->drop();
}
