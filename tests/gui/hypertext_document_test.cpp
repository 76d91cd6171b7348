// The hypertext document and view on the null device: page history, pages that must stay in the
// help folder, clicks and drags, cached layouts, and the view's buttons and event answers.
#include <IGUIButton.h>
#include <gtest/gtest.h>

#include <functional>

#include "EngineInput.h"
#include "HyperTextKit.h"
#include "TempDir.h"
#include "WidgetTestKit.h"
#include "gui/CHyperTextElement.h"

namespace {

using irr::core::rect;

// Event type and button state are given separately, so a drag is EMIE_MOUSE_MOVED with down set,
// and a release passes false.
irr::SEvent mouse(irr::EMOUSE_INPUT_EVENT type, int x, int y, bool down) {
    irr::SEvent e{};
    e.EventType = irr::EET_MOUSE_INPUT_EVENT;
    e.MouseInput.Event = type;
    e.MouseInput.X = x;
    e.MouseInput.Y = y;
    e.MouseInput.ButtonStates = down ? irr::EMBSM_LEFT : 0;
    return e;
}

// The page a.hti exists both in the folder and in sub with different text, so the signature tells
// which one was opened; d.hti exists only in sub. The "\\n" written to the files is a backslash
// and an n, part of the markup and not a line break.
struct HyperTextPages : ::testing::Test {
    TempDir dir;
    NullDevice engine;
    HyperTextPages() {
        for (const char* name : {"a", "b", "c"})
            dir.write(std::string(name) + ".hti", std::string("\\T") + name + "\\n");
        dir.write("sub/a.hti", "\\Tsub a\\n");
        dir.write("sub/d.hti", "\\Td\\n");
    }
    static std::string shown(const Document& doc) { return htkit::signature(doc.getRoot()); }
};

TEST_F(HyperTextPages, HistoryGoesBackAndForth) {
    Document doc(engine.device, "a.hti", dir.path().c_str());
    EXPECT_EQ(shown(doc), "T[a]");
    doc.gotoFile("b.hti", nullptr, true);
    doc.gotoFile("c.hti", nullptr, true);
    using V = std::vector<std::string>;
    // Oldest page first, and the page shown is not in the list.
    EXPECT_EQ(doc.getBackHistory(), (V{"a.hti", "b.hti"}));

    doc.Backwards();
    doc.Backwards();
    EXPECT_EQ(shown(doc), "T[a]");
    // The forward list works as a stack: going back from c and then from b appends them in that
    // order, so the next page forward is the last entry.
    EXPECT_EQ(doc.getForwardHistory(), (V{"c.hti", "b.hti"}));
    doc.Backwards();  // nothing further back
    EXPECT_EQ(doc.getCurrentFile(), "a.hti");
    doc.Forwards();
    doc.Forwards();
    EXPECT_EQ(shown(doc), "T[c]");
    EXPECT_EQ(doc.getBackHistory(), (V{"a.hti", "b.hti"}));
    EXPECT_TRUE(doc.getForwardHistory().empty());

    // Following a link after going back drops the pages ahead.
    doc.Backwards();
    // At this point b.hti is shown with a.hti behind it. Opening a.hti appends b.hti and clears
    // c.hti; a page may be shown and be in the back history at once.
    doc.gotoFile("a.hti", nullptr, true);
    EXPECT_EQ(doc.getBackHistory(), (V{"a.hti", "b.hti"}));
    EXPECT_TRUE(doc.getForwardHistory().empty());

    // The page shown, asked for again, changes nothing, not even the folder.
    doc.gotoFile("a.hti", (dir / "sub").c_str(), true);
    // The folder sub has an a.hti of its own, yet the name alone decides that this is the page
    // already shown.
    EXPECT_EQ(doc.getWorkingDir(), dir.path() + "/");
    // A missing page keeps page and history, but the folder given with it is taken.
    doc.gotoFile("missing.hti", (dir / "sub").c_str(), true);
    EXPECT_EQ(shown(doc), "T[a]");
    EXPECT_EQ(doc.getWorkingDir(), dir / "sub/");
    // Only sub holds d.hti, so its opening proves that the folder passed with the failed request
    // is in use.
    doc.gotoFile("d.hti", nullptr, true);
    EXPECT_EQ(shown(doc), "T[d]");
}

TEST_F(HyperTextPages, NamesOutsideTheHelpFolderCountAsMissing) {
    // Starting in sub leaves a real a.hti one level up. If "../a.hti" or the absolute path were
    // followed, the signature would change to that page's text; "x/../../a.hti" begins inside the
    // folder and climbs out only later.
    Document doc(engine.device, "d.hti", (dir / "sub").c_str());
    for (const std::string& name : {std::string("../a.hti"), std::string("x/../../a.hti"), dir / "a.hti",
                                    std::string("file:../a.hti"), std::string("http://127.0.0.1/a.hti")}) {
        doc.gotoFile(name, nullptr, true);
        EXPECT_EQ(shown(doc), "T[d]") << name;
        EXPECT_TRUE(doc.getBackHistory().empty()) << name;
    }
    // A page in a sub-folder is fine.
    doc.gotoFile("a.hti", dir.path().c_str(), true);
    doc.gotoFile("sub/d.hti", nullptr, true);
    EXPECT_EQ(shown(doc), "T[d]");
    // The start page d.hti and a.hti; none of the refused names left an entry.
    EXPECT_EQ(doc.getBackHistory().size(), 2u);
}

// A link on top of a long text, in a view 400 by 100 at the origin.
struct HyperTextClicks : ::testing::Test {
    // Members are initialised in this order and build on one another: device comes from f, known
    // needs device, and style needs the font of known.
    widgetkit::WidgetFixture f;
    irr::IrrlichtDevice* device = f.device;
    TempDir dir;
    htkit::KnownFont known{device};
    Style style{known.font};
    Document* doc = nullptr;
    LinkElement* link = nullptr;
    const rect<int> area{0, 0, 400, 100};
    HyperTextClicks() {
        // Thirty lines of 10 pixels each make the page much taller than the 100-pixel view, so
        // that it can scroll.
        std::string lines;
        for (int i = 0; i < 30; ++i) lines += i ? "\nx" : "x";
        dir.write("a.hti", "\\R\\Lb.hti\\\\Tgo\\n\\n\\\\T\"" + lines + "\"\\n\\n");
        dir.write("b.hti", "\\Tb\\n");
        dir.write("s.hti", "\\Lhttp://127.0.0.1/b.hti\\\\Tgo\\n\\n");
        doc = new Document(device, "a.hti", dir.path().c_str());
        // The root of a.hti is a DivideElement whose first child is the link; on s.hti the link is
        // the root itself.
        link = dynamic_cast<LinkElement*>(dynamic_cast<DivideElement*>(doc->getRoot())->getChildren()[0]);
        // This first render lays the page out. Tests call button() and centre() straight away and
        // need the link to have its rectangle by then.
        doc->render(&style, area);
    }
    // The destructor body runs before the members are destroyed, so the document goes while its
    // font, style and device still exist.
    ~HyperTextClicks() override { delete doc; }
    widgetkit::RecordingWidgetSkin* recording() const { return f.recording; }
    rect<int> button() const { return link->getLinkRect(); }
    irr::core::vector2d<int> centre() const { return button().getCenter(); }
    // Clearing the record first means that pane() sees the calls of this frame alone.
    void frame() {
        recording()->calls.clear();
        doc->render(&style, area);
    }
    // Kind of the first link pane drawn in the last frame: 'P' while the link is held down, 'S'
    // otherwise, '-' if neither was drawn. The link stands at the top of the page, so the first
    // match is its own.
    char pane() const {
        for (const auto& c : recording()->calls)
            if (c.kind == 'P' || c.kind == 'S') return c.kind;
        return '-';
    }
};

TEST_F(HyperTextClicks, ReleaseOverALinkOpensItsPageOnTheNextFrame) {
    const int m = link->getMargin();
    // 7.8125 is cut to 7. With that the button below is (176, 0)-(210, 24) and its centre (193,
    // 12).
    EXPECT_EQ(m, static_cast<int>(625 * 0.0125));
    // "go" is 20 wide, centred in 400 - 2m; the button reaches m around it and 2m below.
    EXPECT_EQ(button(), rect<int>(200 - m - 10 - m, 0, 200 - m + 10 + m, 10 + 2 * m));
    const auto at = centre();
    // A move without a button held leaves the pane raised.
    doc->processEvent(mouse(irr::EMIE_MOUSE_MOVED, at.X, at.Y, false));
    frame();
    EXPECT_EQ(pane(), 'S');
    doc->processEvent(mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, at.X, at.Y, true));
    frame();
    // The click state advances with the frames, not with the events: 1 in the first frame after
    // the press, 2 in the next one.
    EXPECT_EQ(doc->getClickState(), 1);
    EXPECT_EQ(pane(), 'P');
    frame();
    EXPECT_EQ(doc->getClickState(), 2);
    EXPECT_EQ(pane(), 'P');
    doc->processEvent(mouse(irr::EMIE_LMOUSE_LEFT_UP, at.X, at.Y, false));
    frame();
    EXPECT_EQ(pane(), 'S');
    EXPECT_EQ(doc->getCurrentFile(), "a.hti") << "the page changes at the start of the next frame";
    frame();
    EXPECT_EQ(doc->getCurrentFile(), "b.hti");
    EXPECT_EQ(doc->getBackHistory(), std::vector<std::string>{"a.hti"});
}

TEST_F(HyperTextClicks, PressingThenLeavingTheButtonOrReleasingOutsideDoesNothing) {
    const auto at = centre();
    doc->processEvent(mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, at.X, at.Y, true));
    frame();
    EXPECT_EQ(pane(), 'P');
    // The pointer goes from x 193 to 293, well past the button's right edge at 210. A sideways
    // move does not count as a drag, so leaving the button is what cancels the click here.
    doc->processEvent(mouse(irr::EMIE_MOUSE_MOVED, at.X + 100, at.Y, true));  // 100 px aside: no drag
    frame();
    EXPECT_EQ(pane(), 'S');
    doc->processEvent(mouse(irr::EMIE_LMOUSE_LEFT_UP, at.X + 100, at.Y, false));
    // Two frames, because a followed link would change the page only in the second.
    frame();
    frame();
    EXPECT_EQ(doc->getCurrentFile(), "a.hti");
}

TEST_F(HyperTextClicks, DragsScrollWithinThePageAndNeverClick) {
    const auto at = centre();
    struct Case {
        int dy;
        bool follows;
    };
    // 5 % of the 100-pixel view is still a click; more is a drag.
    for (const Case c : {Case{6, false}, Case{-6, false}, Case{5, true}}) {
        SCOPED_TRACE(c.dy);
        doc->gotoFile("a.hti", nullptr, true);
        frame();
        doc->processEvent(mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, at.X, at.Y, true));
        frame();
        // The pointer ends at y 6, 18 or 7, still over the link, so only the distance moved
        // decides between click and drag.
        doc->processEvent(mouse(irr::EMIE_MOUSE_MOVED, at.X, at.Y - c.dy, true));
        frame();
        doc->processEvent(mouse(irr::EMIE_LMOUSE_LEFT_UP, at.X, at.Y - c.dy, false));
        frame();
        frame();
        EXPECT_EQ(doc->getCurrentFile(), c.follows ? "b.hti" : "a.hti");
    }
    // Scrolling follows the pointer and stops at both ends of the 310-pixel page.
    doc->gotoFile("a.hti", nullptr, true);
    // The new page must be laid out before its height can be read.
    frame();
    const int h = doc->getLayoutRect().getHeight();
    // With a margin of 7 this is 10 + 14 + 300 = 324 pixels.
    ASSERT_EQ(h, 10 + 2 * link->getMargin() + 300);
    // x = 50 lies beside the link. The moves that follow change the scroll position at once,
    // without a frame in between.
    doc->processEvent(mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, 50, 90, true));
    doc->processEvent(mouse(irr::EMIE_MOUSE_MOVED, 50, 60, true));
    // The position is a fraction of the page height: 30 / 324, about 0.093.
    EXPECT_FLOAT_EQ(doc->getScrollPosition(), 30.f / static_cast<float>(h));
    doc->processEvent(mouse(irr::EMIE_MOUSE_MOVED, 50, -5000, true));
    // The furthest position puts the end of the page at the bottom of the view: (324 - 100) / 324,
    // about 0.69.
    EXPECT_FLOAT_EQ(doc->getScrollPosition(), static_cast<float>(h - 100) / static_cast<float>(h));
    doc->processEvent(mouse(irr::EMIE_MOUSE_MOVED, 50, 5000, true));
    EXPECT_FLOAT_EQ(doc->getScrollPosition(), 0.f);
    // Ends this drag, so that the press on the next page starts a new one.
    doc->processEvent(mouse(irr::EMIE_LMOUSE_LEFT_UP, 50, 5000, false));

    // A page shorter than the view does not move.
    doc->gotoFile("b.hti", nullptr, true);
    frame();
    doc->processEvent(mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, 50, 90, true));
    doc->processEvent(mouse(irr::EMIE_MOUSE_MOVED, 50, 10, true));
    EXPECT_FLOAT_EQ(doc->getScrollPosition(), 0.f);
}

TEST_F(HyperTextClicks, ALinkWithAUrlLeadsNowhere) {
    doc->gotoFile("s.hti", nullptr, true);
    frame();
    auto* web = dynamic_cast<LinkElement*>(doc->getRoot());
    ASSERT_NE(web, nullptr);
    // The folder does hold a b.hti, so a link cut down to its last path part would open that page
    // and be noticed.
    const auto at = web->getLinkRect().getCenter();
    doc->processEvent(mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, at.X, at.Y, true));
    frame();
    doc->processEvent(mouse(irr::EMIE_LMOUSE_LEFT_UP, at.X, at.Y, false));
    frame();
    frame();
    EXPECT_EQ(doc->getCurrentFile(), "s.hti");
    EXPECT_NE(doc->getRoot(), nullptr);
}

TEST_F(HyperTextClicks, LayoutIsCachedUntilStyleZoomWidthOrPageChange) {
    const int start = doc->getLayoutCount();
    frame();
    // Same size at another place: the position alone does not ask for a new layout.
    doc->render(&style, rect<int>(0, 50, 400, 150));  // moved down only
    EXPECT_EQ(doc->getLayoutCount(), start);
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    // A second font object, so that the style's font changes while the zoom stays as it is.
    htkit::KnownFont other{device};
    // The changes add up, since no step is undone. The page change comes last because it leaves
    // a.hti for good.
    const Step steps[] = {
        {"zoom", [&] { doc->setTextSizeStep(1); }},
        {"font", [&] { style.font = other.font; }},
        {"colour", [&] { style.textColor = irr::video::SColor(255, 1, 2, 3); }},
        {"page", [&] { doc->gotoFile("b.hti", nullptr, true); }},
    };
    int expected = start;
    for (const Step& s : steps) {
        s.change();
        frame();
        // Exactly one layout for each change; the second frame must find it in the cache.
        EXPECT_EQ(doc->getLayoutCount(), ++expected) << s.what;
        frame();
        EXPECT_EQ(doc->getLayoutCount(), expected) << s.what << ", the frame after";
    }
    // Only the width differs from the frames before, 300 instead of 400.
    doc->render(&style, rect<int>(0, 0, 300, 100));
    EXPECT_EQ(doc->getLayoutCount(), expected + 1) << "width";
}

// ---- The view ----

TEST(HyperTextView, ButtonRowAndPaneAt800Wide) {
    NullDevice engine;
    TempDir dir;
    dir.write("index.hti", "\\Tx\\n");
    auto* view = new CHyperTextElement(engine.device, rect<int>(0, 0, 800, 600), "index.hti", 240, 40,
                                       dir.path().c_str(), engine.root(), nullptr, -1);
    // The parent holds its own reference to the view, so dropping the one from new leaves the root
    // as owner and the pointer stays usable while the engine lives. The other views below are
    // handled alike.
    view->drop();
    // Five buttons of 128 and four gaps of 40 fill the 800 pixels exactly: 640 + 160.
    const rect<int> expected[] = {
        {0, 0, 128, 40}, {168, 0, 296, 40}, {336, 0, 464, 40}, {504, 0, 632, 40}, {672, 0, 800, 40}};
    irr::gui::IGUIButton* buttons[] = {view->getBackButton(), view->getForwardButton(), view->getLargerButton(),
                                       view->getSmallerButton(), view->getResetSizeButton()};
    const wchar_t* labels[] = {L"<", L">", L"+", L"-", L"1"};
    for (int i = 0; i < 5; ++i) {
        ASSERT_NE(buttons[i], nullptr);
        EXPECT_EQ(buttons[i]->getRelativePosition(), expected[i]);
        EXPECT_STREQ(buttons[i]->getText(), labels[i]);
    }
    EXPECT_EQ(view->getTextArea(), rect<int>(0, 40, 800, 600));
    EXPECT_EQ(view->getDocument().getCurrentFile(), "index.hti");

    // Without a button row the pane is the whole view; it follows the view when it moves.
    auto* bare = new CHyperTextElement(engine.device, rect<int>(10, 10, 110, 60), "\\Tx\\n", 5, 100, 0, nullptr,
                                       engine.root(), nullptr, -1);
    // This view gets its page as text, 5 characters long with each backslash counted once. A row
    // height of 0 means that no buttons are made.
    bare->drop();
    EXPECT_EQ(bare->getBackButton(), nullptr);
    EXPECT_TRUE(bare->getChildren().empty());
    EXPECT_EQ(bare->getTextArea(), rect<int>(10, 10, 110, 60));
    bare->setRelativePosition(rect<int>(20, 30, 120, 80));
    // The text area is in absolute coordinates and is worked out from the view's present place.
    EXPECT_EQ(bare->getTextArea(), rect<int>(20, 30, 120, 80));
}

TEST(HyperTextView, ButtonsZoomAndWalkTheHistoryAndThePaneTakesPointerInput) {
    NullDevice engine;
    TempDir dir;
    dir.write("index.hti", "\\Ti\\n");
    dir.write("two.hti", "\\Tt\\n");
    auto* view = new CHyperTextElement(engine.device, rect<int>(0, 0, 800, 600), "index.hti", 240, 40,
                                       dir.path().c_str(), engine.root(), nullptr, -1);
    view->drop();
    Document& doc = view->getDocument();
    // Sends the view the event that a pressed button would send. Caller is what tells the view
    // which button it was, so no pointer position is needed.
    auto click = [&](irr::gui::IGUIButton* b) {
        irr::SEvent e{};
        e.EventType = irr::EET_GUI_EVENT;
        e.GUIEvent.EventType = irr::gui::EGET_BUTTON_CLICKED;
        e.GUIEvent.Caller = b;
        return view->OnEvent(e);
    };
    for (int i = 0; i < 3; ++i) click(view->getLargerButton());
    EXPECT_EQ(doc.getTextSizeStep(), 3);
    click(view->getResetSizeButton());
    EXPECT_EQ(doc.getTextSizeStep(), 0);
    click(view->getSmallerButton());
    click(view->getSmallerButton());
    EXPECT_EQ(doc.getTextSizeStep(), -2) << "no lower bound";

    view->gotoFile("two.hti", nullptr);
    // The history buttons change the page immediately, whereas a clicked link waits for the next
    // frame; no draw is needed before the check.
    click(view->getBackButton());
    EXPECT_EQ(doc.getCurrentFile(), "index.hti");
    click(view->getForwardButton());
    EXPECT_EQ(doc.getCurrentFile(), "two.hti");

    // The root answers nothing; a press inside the pane is taken, one on the button row is not.
    EXPECT_TRUE(view->OnEvent(mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, 400, 300, true)));
    // The point (800, 600) is the lower right corner of the pane, and the release there is taken
    // as well.
    EXPECT_TRUE(view->OnEvent(mouse(irr::EMIE_LMOUSE_LEFT_UP, 800, 600, false)));
    EXPECT_FALSE(view->OnEvent(mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, 400, 20, true)));
}

TEST(HyperTextView, DrawsASunkenPaneAndTheLinkPanesThroughTheSkin) {
    widgetkit::WidgetFixture f;
    htkit::KnownFont known{f.device};
    const char page[] = "\\R\\Lx.hti\\\\Ta\\n\\n\\\\Lx.hti\\\\Tb\\n\\n\\n";
    // The length is sizeof page - 1 to leave out the terminating zero.
    auto* view = new CHyperTextElement(f.device, rect<int>(0, 0, 400, 300), page, sizeof page - 1, 100, 30, nullptr,
                                       f.env->getRootGUIElement(), nullptr, -1);
    view->drop();
    // Set before drawing, because the rectangles expected below rest on the known glyph width of
    // 10.
    view->setFlexibleFont(known.font);
    f.recording->calls.clear();
    view->draw();
    const auto sunken = f.recording->of('K');
    ASSERT_FALSE(sunken.empty());
    EXPECT_EQ(sunken.front().rect, rect<int>(0, 30, 400, 300));
    EXPECT_EQ(sunken.front().colour, f.recording->getColor(irr::gui::EGDC_3D_HIGH_LIGHT));
    const int m = static_cast<int>(625 * 0.0125);
    std::vector<rect<int>> links;
    // Link panes are drawn without an element, which sets them apart from panes drawn for a GUI
    // element.
    for (const auto& c : f.recording->of('S'))
        if (c.element == nullptr) links.push_back(c.rect);
    ASSERT_EQ(links.size(), 2u);
    // Inside the pane (3 px in), one below the other; "a" is 10 wide, centred in 394 - 2m.
    const int cx = 3 + (394 - 2 * m) / 2;
    EXPECT_EQ(links[0], rect<int>(cx - 5 - m, 33, cx + 5 + m, 33 + 10 + 2 * m));
    EXPECT_EQ(links[1].UpperLeftCorner.Y, 33 + 10 + 2 * m);
}

}  // namespace
