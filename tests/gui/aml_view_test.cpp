// The AML view on the null device: its navigation bar, the history and zoom driven by clicks on
// the bar, links followed by clicks, pages set by code, faults and missing files.
#include <IGUIButton.h>
#include <IGUIEnvironment.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "gui/AMLGUIElement.h"
#include "gui/AMLTextHelpers.h"
#include "gui/BeautifulGUIImage.h"
#include "gui/BeautifulGUIText.h"
#include "EngineInput.h"
#include "FakeAppContext.h"
#include "gui/ScrollBar.h"
#include "TempDir.h"
#include "TestPaths.h"

namespace {

using namespace irr;

// Records the URLs handed to the desktop opener instead of opening them.
class UrlContext : public FakeAppContext {
public:
    using FakeAppContext::FakeAppContext;
    // Keeps the addresses in call order, so comparing the whole list also catches a link that is
    // opened twice.
    void gotoURL(const std::string& url) override { urls.push_back(url); }
    std::vector<std::string> urls;
};

// Notes each action together with the file the view had at that moment, which lets a test tell
// whether the receiver was called before or after the new page was loaded.
class ActionLog : public IAMLActionCallback {
public:
    // The view is only borrowed and must be alive whenever an action arrives.
    explicit ActionLog(const AMLGUIElement* view) : view(view) {}
    void onAction(const std::string& action) override {
        actions.push_back(action);
        // Has to be read during the call: once the click is over, the view already reports the
        // link's target.
        fileWhenCalled = view->getCurrentFile();
    }
    const AMLGUIElement* view;
    std::vector<std::string> actions;
    std::string fileWhenCalled;
};

// A page that names itself in a variable, so a test can tell which page is shown.
std::string namedPage(const std::string& name, const std::string& body = "") {
    // The name goes into the attribute unescaped, so it must not contain quotes or markup
    // characters. The body lands inside the aggregate, ahead of a spacer that keeps the aggregate
    // from being empty.
    return "<set page=\"" + name + "\" /><aggregate space=\"1\">" + body + "<empty space=\"0.5\" /></aggregate>";
}

class AMLViewTest : public testing::Test {
protected:
    // Views start in the temporary directory, and the first id, 7, is the one the bar inherits.
    // Passing nullptr for nav makes a view without a bar.
    AMLGUIElement* makeView(const AMLGUIElement::NavButtons* nav = &AMLGUIElement::defaultNavButtons) {
        return new AMLGUIElement(&context, 1.f, 1.f, false, 7, 8, 9, dir.path(), "en", nav, nullptr,
                                 core::rect<s32>(0, 0, 400, 600), 10);
    }
    // Sends a click to the middle of the element through the device, so it takes the same path as
    // user input. The positions are refreshed from the parent down first, as the centre would
    // otherwise come from an outdated layout. The element is not touched after the click, because
    // a link may have replaced its own page by then. A null element ends this helper, but not the
    // test that called it.
    void click(gui::IGUIElement* element) {
        ASSERT_NE(element, nullptr);
        element->getParent()->updateAbsolutePosition();
        postClick(dev.device, element->getAbsolutePosition().getCenter());
    }
    // Variables survive a change of page, so this names the current page only if that page sets
    // the variable itself.
    std::string shownPage(const AMLGUIElement* view) const { return view->getVariable("page"); }

    // The order of these members matters: the context is built from the device, so the device must
    // come first, and it is destroyed last.
    NullDevice dev;
    UrlContext context{dev.device};
    TempDir dir;
};

TEST_F(AMLViewTest, BarHasOneButtonPerTextWithSpacersBetween) {
    AMLGUIElement* view = makeView();
    AggregateGUIElement* bar = view->getNavBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getSubElementCount(), 9u);  // five buttons, four spacers
    EXPECT_FALSE(bar->isVisible()) << "the bar shows with the first page";
    EXPECT_EQ(bar->getID(), 7) << "the bar takes the view's id when none is given";
    EXPECT_EQ(view->getSubElement(1), view->getContent());
    EXPECT_FALSE(view->hasContent());
    // Pairs each button with its default text, in the order in which the texts are checked for the
    // default bar.
    const std::vector<std::pair<gui::IGUIElement*, const wchar_t*>> buttons = {{view->getBackButton(), L"<"},
                                                                               {view->getForwardButton(), L">"},
                                                                               {view->getZoomResetButton(), L"1"},
                                                                               {view->getZoomOutButton(), L"-"},
                                                                               {view->getZoomInButton(), L"+"}};
    for (const auto& b : buttons) {
        ASSERT_NE(b.first, nullptr);
        // Compares the characters of the two wide strings, not their addresses.
        EXPECT_STREQ(b.first->getText(), b.second);
    }

    // Without zoom texts only back and forward, one spacer between them, under the bar id given.
    AMLGUIElement::NavButtons historyOnly = AMLGUIElement::defaultNavButtons;
    // Changes a copy, so the shared defaults stay as they are for the other tests. An empty text
    // means no button: two buttons and one spacer make the three children expected below.
    historyOnly.zoomResetText = historyOnly.zoomOutText = historyOnly.zoomInText = L"";
    historyOnly.backId = 21;
    historyOnly.barId = 33.f;
    AMLGUIElement* second = makeView(&historyOnly);
    EXPECT_EQ(second->getNavBar()->getSubElementCount(), 3u);
    // The bar id is given as the float 33 and comes back as an integer id.
    EXPECT_EQ(second->getNavBar()->getID(), 33);
    EXPECT_EQ(second->getBackButton()->getID(), 21);
    // A button that was left out is reported as nullptr, so callers have to check before using it.
    EXPECT_EQ(second->getZoomInButton(), nullptr);

    // Without a bar the content is the only child and fills the view.
    AMLGUIElement* plain = makeView(nullptr);
    EXPECT_EQ(plain->getNavBar(), nullptr);
    EXPECT_EQ(plain->getSubElementCount(), 1u);
    ASSERT_TRUE(plain->setCode(namedPage("p"), true));
    plain->updateAbsolutePosition();
    EXPECT_EQ(plain->getContent()->getAbsolutePosition().UpperLeftCorner, core::position2d<s32>(0, 0));
    // The view is 600 high; one pixel is allowed for rounding in the layout.
    EXPECT_GE(plain->getContent()->getAbsolutePosition().getHeight(), 599);
}

TEST_F(AMLViewTest, BackAndForwardButtonsWalkTheFileHistory) {
    for (const char* name : {"a", "b", "c"}) dir.write(std::string(name) + ".aml", namedPage(name));
    AMLGUIElement* view = makeView();

    click(view->getBackButton());  // nothing to go back to
    EXPECT_EQ(view->getCurrentFile(), "");
    EXPECT_FALSE(view->hasContent());

    // The first file has no predecessor, so it leaves the back history empty; opening the second
    // one puts a.aml there.
    view->gotoFile(dir / "a.aml");
    view->gotoFile(dir / "b.aml");
    EXPECT_EQ(shownPage(view), "b");
    EXPECT_TRUE(view->getNavBar()->isVisible());

    // Going back moves an entry across: a.aml leaves the back history to become the current file,
    // and b.aml, which was current, goes to the forward history.
    click(view->getBackButton());
    EXPECT_EQ(shownPage(view), "a");
    EXPECT_EQ(view->getCurrentFile(), dir / "a.aml");
    EXPECT_TRUE(view->getBackHistory().empty());
    EXPECT_EQ(view->getForwardHistory(), std::vector<std::string>{dir / "b.aml"});

    click(view->getBackButton());  // the back history is empty: nothing changes
    EXPECT_EQ(view->getCurrentFile(), dir / "a.aml");
    EXPECT_EQ(view->getForwardHistory().size(), 1u);

    // The mirror image of going back: b.aml is current again and a.aml returns to the back
    // history.
    click(view->getForwardButton());
    EXPECT_EQ(shownPage(view), "b");
    EXPECT_EQ(view->getBackHistory(), std::vector<std::string>{dir / "a.aml"});
    EXPECT_TRUE(view->getForwardHistory().empty());

    // After this step a.aml is current and b.aml waits in the forward history, so the next
    // gotoFile has something to discard.
    click(view->getBackButton());
    view->gotoFile(dir / "c.aml");  // a new page empties the way forward
    EXPECT_TRUE(view->getForwardHistory().empty());
    EXPECT_EQ(view->getBackHistory(), std::vector<std::string>{dir / "a.aml"});

    // A page set by code is never part of the history.
    view->setCode(namedPage("code"), true);
    EXPECT_EQ(shownPage(view), "code");
    click(view->getBackButton());
    // The back history held just a.aml while c.aml was the current file. Had the page set by code
    // been entered as a step, going back would have shown c.aml instead.
    EXPECT_EQ(shownPage(view), "a");
}

TEST_F(AMLViewTest, ZoomButtonsScaleAndKeepScrollPositions) {
    AMLGUIElement* view = makeView();
    std::stringstream page;
    addAMLStart(page);
    // Eight spacers of 0.4 add up to 3.2, more than the column can show at once, so there is a
    // range to scroll through.
    for (int i = 0; i < 8; ++i) page << "<empty space=\"0.4\" />";
    addAMLEnd(page);
    ASSERT_TRUE(view->setCode(page.str(), true));

    // Looks the scrollbar up afresh on each call, because a zoom step builds the page again and
    // replaces the bar. A kept pointer would refer to the old one.
    const auto bar = [view]() { return view->getScrollLinks().at("mainScroll").bar; };
    ASSERT_NE(bar(), nullptr);
    bar()->setPos(0.5f, true);
    // Kept for its address alone; it must not be dereferenced once the page has been rebuilt.
    const ScrollBar* before = bar();

    click(view->getZoomOutButton());
    // One step divides the zoom by 1.1, giving about 0.909.
    EXPECT_FLOAT_EQ(view->getZoom(), 1.f / 1.1f);
    EXPECT_NE(bar(), before) << "the page was built again";
    EXPECT_FLOAT_EQ(bar()->getPos(), 0.5f);

    click(view->getZoomResetButton());
    EXPECT_FLOAT_EQ(view->getZoom(), 1.f);
    click(view->getZoomInButton());
    click(view->getZoomInButton());
    // Steps multiply: from 1, two of them give 1.1 * 1.1 = 1.21. The scroll position has survived
    // four rebuilds by now.
    EXPECT_FLOAT_EQ(view->getZoom(), 1.21f);
    EXPECT_FLOAT_EQ(bar()->getPos(), 0.5f);
    EXPECT_TRUE(view->hasContent());
    click(view->getZoomResetButton());
    EXPECT_FLOAT_EQ(view->getZoom(), 1.f);
}

TEST_F(AMLViewTest, ClickedLinksCallTheReceiverThenOpenTheirTarget) {
    dir.write("b.aml", namedPage("b"));
    const std::string absolute = dir.write("sub/c.aml", namedPage("c"));
    // Written last, because its third link needs the absolute path returned when c.aml was
    // written. The three links cover a path relative to the page, a web address and an absolute
    // path.
    dir.write("a.aml", namedPage("a",
                                 "<link id=\"toB\" space=\"0.2\" href=\"b.aml\" action=\"open-b\"><empty /></link>"
                                 "<link id=\"web\" space=\"0.2\" href=\"https://example.invalid/x\"><empty /></link>"
                                 "<link id=\"abs\" space=\"0.2\" href=\"" +
                                     absolute + "\"><empty /></link>"));
    AMLGUIElement* view = makeView();
    ActionLog log(view);
    // The view gets a pointer to a local object, so the log has to stay alive for as long as links
    // can be clicked.
    view->setActionCallback(&log);
    view->gotoFile(dir / "a.aml");
    ASSERT_EQ(shownPage(view), "a");
    EXPECT_EQ(view->getLinks().size(), 3u);

    // An outside address goes to the desktop's opener; the page and the history stay.
    click(view->getElementById("web"));
    EXPECT_EQ(context.urls, std::vector<std::string>{"https://example.invalid/x"});
    EXPECT_EQ(view->getCurrentFile(), dir / "a.aml");
    EXPECT_TRUE(view->getBackHistory().empty());

    // The receiver hears the action before the file beside the page is loaded. The clicked
    // link's page is replaced while the link handles its own click.
    click(view->getElementById("toB"));
    // The web link was clicked earlier but has no action attribute, so it left no entry here.
    EXPECT_EQ(log.actions, std::vector<std::string>{"open-b"});
    // The view still named a.aml during the call, although b.aml is shown by the time the click
    // returns.
    EXPECT_EQ(log.fileWhenCalled, dir / "a.aml");
    EXPECT_EQ(shownPage(view), "b");
    EXPECT_EQ(view->getBackHistory(), std::vector<std::string>{dir / "a.aml"});

    click(view->getBackButton());
    ASSERT_EQ(shownPage(view), "a");
    // The link is looked up again by id, since going back built page a anew and the earlier
    // elements are gone.
    click(view->getElementById("abs"));
    EXPECT_EQ(view->getCurrentFile(), absolute);
    // The folder moves along with the file, so relative links on page c would start from sub/.
    EXPECT_EQ(view->getFolder(), dir / "sub/");
    EXPECT_EQ(shownPage(view), "c");
}

TEST_F(AMLViewTest, SetCodeTakesTheFocusAndMarksContent) {
    AMLGUIElement* view = makeView();
    // Puts the focus on the bar, outside the page content, to show that setting a page clears it
    // even there.
    dev.env()->setFocus(view->getBackButton());
    ASSERT_EQ(dev.env()->getFocus(), view->getBackButton());

    EXPECT_TRUE(view->setCode("<text id=\"t\">Hello</text><!-- a comment -->", false));
    EXPECT_EQ(dev.env()->getFocus(), nullptr);
    EXPECT_TRUE(view->hasContent());
    EXPECT_TRUE(view->getNavBar()->isVisible());
    EXPECT_NE(view->getElementById("t"), nullptr);
    EXPECT_EQ(view->getElementById("nothing"), nullptr);
    // An unset variable reads as an empty string, which cannot be told apart from one that was set
    // to nothing.
    EXPECT_EQ(view->getVariable("never-set"), "");

    // Variables outlive the page that set them; the ids do not.
    EXPECT_TRUE(view->setCode("<set mode=\"night\" />", true));
    view->clear();
    EXPECT_FALSE(view->hasContent());
    // After clear() there is no content element at all, so getContent() has to be checked for
    // null.
    EXPECT_EQ(view->getContent(), nullptr);
    EXPECT_EQ(view->getVariable("mode"), "night");
    EXPECT_EQ(view->getElementById("t"), nullptr);
}

TEST_F(AMLViewTest, FaultsAndMissingFilesShowAMessage) {
    AMLGUIElement* view = makeView();
    EXPECT_FALSE(view->setCode("<aggregate>\n<blink></blink></aggregate>", true));
    EXPECT_TRUE(view->hasContent()) << "a fault is shown content";
    auto* message = dynamic_cast<BeautifulGUIText*>(view->getContent());
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(std::wstring(message->getText()), L"Unknown opening tag: blink\nIn line: 2");

    // Zoom and language rebuild the same page and keep the content state.
    view->changeZoom(2.f);
    EXPECT_TRUE(view->hasContent());
    // The result is false because the same faulty code is parsed again and fails again, not
    // because the language was refused.
    EXPECT_FALSE(view->setLanguage("de"));
    EXPECT_TRUE(view->hasContent());

    const std::string missing = dir / "gone.aml";
    EXPECT_FALSE(view->setCodeFromFile(missing, true, true));
    // Here a missing file differs from a parse fault: both put a message in the content element,
    // but only the fault counts as content.
    EXPECT_FALSE(view->hasContent());
    message = dynamic_cast<BeautifulGUIText*>(view->getContent());
    ASSERT_NE(message, nullptr);
    // The path is widened byte by byte, which matches the message as long as the temporary path is
    // plain ASCII.
    EXPECT_EQ(std::wstring(message->getText()),
              L"File could not be opened: " + std::wstring(missing.begin(), missing.end()));
    EXPECT_EQ(view->getCode(), "<aggregate>\n<blink></blink></aggregate>") << "the code of the last page stays";

    // Only the first NUL-free part of a file is the page.
    const std::string withNul = dir.write("nul.aml", namedPage("before") + std::string(1, '\0') + "<blink>");
    EXPECT_TRUE(view->setCodeFromFile(withNul, true, false));
    EXPECT_EQ(shownPage(view), "before");
    EXPECT_EQ(view->getFolder(), dir.path() + "/") << "the folder is adopted only when asked";
}

// Compares addresses and never looks into the texture, so it may be asked about a texture that has
// already been released.
bool isCached(video::IVideoDriver* driver, const video::ITexture* texture) {
    for (u32 i = 0; i < driver->getTextureCount(); ++i)
        if (driver->getTextureByIndex(i) == texture) return true;
    return false;
}

// Loading a page from a file releases the pictures the previous pages loaded, but not a
// picture that others had in the cache before: they still draw with it.
TEST_F(AMLViewTest, FileLoadReleasesOnlyThePagesOwnPictures) {
    const std::string picture = testpaths::sourceDir() + "/media/labelBg.png";
    // The same picture is stored under two names, so the driver caches two separate textures and
    // their fates can be told apart.
    dir.write("own.png", TempDir::read(picture));
    dir.write("shared.png", TempDir::read(picture));
    dir.write("a.aml",
              "<img id=\"own\" src=\"own.png\" space=\"0.3\" />"
              "<img id=\"shared\" src=\"shared.png\" space=\"0.3\" />");
    dir.write("b.aml", namedPage("b"));
    video::IVideoDriver* driver = dev.device->getVideoDriver();
    // Has to be loaded before the view opens page a: being in the cache already is what marks this
    // picture as not belonging to the page.
    video::ITexture* shared = driver->getTexture((dir / "shared.png").c_str());
    ASSERT_NE(shared, nullptr);

    AMLGUIElement* view = makeView();
    view->gotoFile(dir / "a.aml");
    auto* own = dynamic_cast<BeautifulGUIImage*>(view->getElementById("own"));
    auto* sharedImage = dynamic_cast<BeautifulGUIImage*>(view->getElementById("shared"));
    ASSERT_NE(own, nullptr);
    ASSERT_NE(sharedImage, nullptr);
    // The page found the texture under the same name in the cache and did not load a second copy.
    EXPECT_EQ(sharedImage->getTexture(), shared);
    const video::ITexture* ownTexture = own->getTexture();
    view->changeZoom(1.1f);  // a rebuild of the same page keeps its pictures its own
    EXPECT_TRUE(isCached(driver, ownTexture));

    view->gotoFile(dir / "b.aml");
    // The pointer may be stale here and is only compared. Page b names no picture, so it gives no
    // reason for a new texture to turn up at the old address.
    EXPECT_FALSE(isCached(driver, ownTexture));
    EXPECT_TRUE(isCached(driver, shared));
}

TEST(AMLFolderPath, IsThePathUpToItsLastSeparator) {
    // The result keeps its separator, and either kind counts, whichever comes last:
    // "mixed\a/b.aml" is cut after the slash at index 7, leaving eight characters. With no
    // separator at all, even for an empty path, the result is "./", so a file name can be appended
    // to it directly.
    const std::pair<std::string, std::string> cases[] = {
        {"media/amlDoc/welcome.aml", "media/amlDoc/"},
        {"/abs/page.aml", "/abs/"},
        {"C:\\docs\\page.aml", "C:\\docs\\"},
        {"mixed\\a/b.aml", "mixed\\a/"},
        {"page.aml", "./"},
        {"", "./"},
        {"dir/", "dir/"},
    };
    for (const auto& c : cases) EXPECT_EQ(getFolderPath<char>(c.first), c.second) << c.first;
}

}  // namespace
