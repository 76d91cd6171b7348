// Help pages drawn on a real OpenGL window (under Xvfb), probed at known pixels: the heading's
// underline, a style's colour, a figure only inside its destination, a pressed link one pixel
// lower, and two columns side by side.
#include <IrrlichtDevice.h>
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <memory>

#include "GLTestWindow.h"
#include "TempDir.h"
#include "TestFonts.h"
#include "TestPaths.h"
#include "gui/Camera2D.h"
#include "gui/HyperTextDocument.h"
#include "gui/HyperTextElements.h"

namespace hypertext_render_test {

using namespace irr;

namespace {

// The background differs from each colour looked for by 255 in at least two channels, so a blank
// pixel can't pass as drawn text or as part of a figure.
const video::SColor kBackground(255, 0, 0, 255);
const video::SColor kRed(255, 255, 0, 0);
const video::SColor kGreen(255, 0, 255, 0);

// Compares the channels one by one and leaves alpha out. A difference of 39 still matches and 40
// does not, so against pure red a red value of 216 counts and 215 doesn't.
bool near(video::SColor a, video::SColor b) {
    return std::abs(int(a.getRed()) - int(b.getRed())) < 40 && std::abs(int(a.getGreen()) - int(b.getGreen())) < 40 &&
           std::abs(int(a.getBlue()) - int(b.getBlue())) < 40;
}

class HyperTextRendering : public testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<GLTestWindow>(core::dimension2d<u32>(520, 300));
        if (!window->ok()) SKIP_OR_FAIL_IN_CI() << GLTestWindow::skipReason();
        // Device and driver are borrowed from the window and are valid only until window.reset()
        // in TearDown.
        device = window->device();
        driver = window->driver();
        Camera2DParameterCalculator::initStaticVars();
        manager = makeFontManager(device);
        font = loadCommittedFont(manager);
        ASSERT_NE(font, nullptr);
        style = Style(font);
        style.textColor = kRed;
    }
    // gtest also runs this when SetUp skipped or failed, so the manager may still be null. The
    // document, built on the device, goes first and the window last.
    void TearDown() override {
        Camera2DParameterCalculator::initStaticVars();
        doc.reset();
        if (manager) manager->drop();
        window.reset();
    }
    // With dir, the text in hti is only a starting page: gotoFile then opens page.hti from that
    // directory, and that is the page the test looks at. A failing assertion here ends this helper
    // but not the calling test.
    void show(const std::string& hti, const char* dir = nullptr) {
        doc.reset(new Document(device, hti.data(), static_cast<int>(hti.size()), nullptr));
        if (dir != nullptr) {
            doc->gotoFile("page.hti", dir, true);
        }
        ASSERT_NE(doc->getRoot(), nullptr);
    }
    // One frame into (0, 0, 500, 280); the back buffer is read before the next one.
    void frame() {
        ASSERT_TRUE(driver->beginScene(true, true, kBackground));
        doc->render(&style, area);
        // endScene presents the frame, after which the back buffer's content can't be relied on,
        // so the copy is taken before it.
        pixels = window->backBuffer();
        driver->endScene();
    }
    // Rows are 520 pixels long, the window's width and not that of the drawing area: (2, 1) is
    // element 522. A frame() must have filled the pixels first.
    video::SColor at(int x, int y) const { return video::SColor(pixels[static_cast<std::size_t>(y) * 520 + x]); }
    // Pixels near the colour inside the rectangle.
    int count(const core::rect<int>& r, video::SColor colour) const {
        // The right and bottom edges are excluded, so a rectangle from 92 to 408 covers 316
        // columns.
        int n = 0;
        for (int y = r.UpperLeftCorner.Y; y < r.LowerRightCorner.Y; ++y)
            for (int x = r.UpperLeftCorner.X; x < r.LowerRightCorner.X; ++x) n += near(at(x, y), colour) ? 1 : 0;
        return n;
    }
    // The first row from the top with a pixel near the colour, -1 when none.
    int firstRow(video::SColor colour) const {
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 520; ++x)
                if (near(at(x, y), colour)) return y;
        return -1;
    }

    std::unique_ptr<GLTestWindow> window;
    IrrlichtDevice* device = nullptr;
    video::IVideoDriver* driver = nullptr;
    FlexibleFontManager* manager = nullptr;
    FlexibleFont* font = nullptr;
    Style style;
    std::unique_ptr<Document> doc;
    std::vector<u32> pixels;
    // Smaller than the 520 x 300 window by 20 pixels each way, which leaves a margin where stray
    // drawing would show.
    const core::rect<int> area{0, 0, 500, 280};
};

TEST_F(HyperTextRendering, HeadingIsUnderlinedInTheTextColour) {
    show("\\H\\T\"Heading\"\\n\\n");
    frame();
    const core::rect<int> r = doc->getLayoutRect();
    // More than 20 pixels of width keep the three probes below (left + 2, centre, right - 2) apart
    // from each other.
    ASSERT_GT(r.getWidth(), 20);
    // The line runs along the heading's lower edge, across its width, and nowhere below it.
    const int y = r.LowerRightCorner.Y;
    EXPECT_TRUE(near(at(r.UpperLeftCorner.X + 2, y), kRed));
    EXPECT_TRUE(near(at(r.getCenter().X, y), kRed));
    EXPECT_TRUE(near(at(r.LowerRightCorner.X - 2, y), kRed));
    // Starting at y + 3 leaves room for a line a few pixels thick.
    EXPECT_EQ(count(core::rect<int>(0, y + 3, 500, 280), kRed), 0);
    EXPECT_TRUE(near(at(r.UpperLeftCorner.X - 5, y), kBackground));
}

TEST_F(HyperTextRendering, StyleColoursItsTextAndColumnsSitSideBySide) {
    show("\\C\\S0\\255\\0\\0\\0\\\\T\"IIIIII\"\\n\\n\\\\S0\\0\\255\\0\\0\\\\T\"IIIIII\"\\n\\n\\n");
    frame();
    const int rows = doc->getLayoutRect().getHeight();
    // Guards the counts below: with an empty layout they would search no rows.
    ASSERT_GT(rows, 5);
    // The columns meet at 250, half of the 500 wide area. Each colour is looked for only in the
    // laid out rows, but its absence from the other half is checked down to 280.
    EXPECT_GT(count(core::rect<int>(0, 0, 250, rows), kRed), 20);
    EXPECT_EQ(count(core::rect<int>(0, 0, 250, 280), kGreen), 0);
    EXPECT_GT(count(core::rect<int>(250, 0, 500, rows), kGreen), 20);
    EXPECT_EQ(count(core::rect<int>(250, 0, 520, 280), kRed), 0);
}

TEST_F(HyperTextRendering, FigureFillsOnlyItsDestination) {
    TempDir dir;
    video::IImage* image = driver->createImage(video::ECF_A8R8G8B8, core::dimension2d<u32>(200, 100));
    image->fill(video::SColor(255, 255, 255, 0));
    ASSERT_TRUE(driver->writeImageToFile(image, (dir / "pic.png").c_str()));
    // createImage handed over a reference; it is given back once the file is written.
    image->drop();
    dir.write("page.hti", "\\Fpic.png\\0.1\\0.1\\n");
    show("\\Tx\\n", dir.path().c_str());
    auto* figure = dynamic_cast<FigureElement*>(doc->getRoot());
    ASSERT_NE(figure, nullptr);
    ASSERT_NE(figure->getTexture(), nullptr);
    frame();
    // From 50 to 450 leaves a tenth of the 500 pixel width free on each side, and 400 x 200 keeps
    // the picture's 2:1 shape.
    EXPECT_EQ(figure->getImageRect(), core::rect<int>(50, 25, 450, 225));
    // Drawn at the origin, the picture goes into (90, 45, 410, 205).
    const video::SColor yellow(255, 255, 255, 0);
    // Two pixels inside each edge, to stay clear of the border, every single pixel has to be
    // yellow.
    EXPECT_EQ(count(core::rect<int>(92, 47, 408, 203), yellow), 316 * 156);
    // Four strips between the figure's rectangle and the picture, each ending two pixels short of
    // it: 88 is 90 - 2 and 412 is 410 + 2.
    for (const core::rect<int>& outside : {core::rect<int>(50, 25, 88, 225), core::rect<int>(412, 25, 450, 225),
                                           core::rect<int>(50, 25, 450, 43), core::rect<int>(50, 207, 450, 225)})
        EXPECT_EQ(count(outside, yellow), 0);
}

TEST_F(HyperTextRendering, PressedLinkDrawsItsTextOnePixelLower) {
    show("\\Lx.hti\\\\S0\\255\\0\\0\\0\\\\T\"Link\"\\n\\n\\n");
    frame();
    auto* link = dynamic_cast<LinkElement*>(doc->getRoot());
    ASSERT_NE(link, nullptr);
    const int released = firstRow(kRed);
    // firstRow gives -1 when nothing red was drawn, which would make the comparison at the end
    // meaningless.
    ASSERT_GE(released, 0);
    const core::vector2d<int> centre = link->getLinkRect().getCenter();
    SEvent press{};
    press.EventType = EET_MOUSE_INPUT_EVENT;
    press.MouseInput.Event = EMIE_LMOUSE_PRESSED_DOWN;
    press.MouseInput.X = centre.X;
    press.MouseInput.Y = centre.Y;
    press.MouseInput.ButtonStates = EMBSM_LEFT;
    // No release follows, so the link is still held down when the second frame is drawn.
    doc->processEvent(press);
    frame();
    EXPECT_EQ(doc->getClickState(), 1);
    EXPECT_EQ(firstRow(kRed), released + 1);
}

}  // namespace

}  // namespace hypertext_render_test
