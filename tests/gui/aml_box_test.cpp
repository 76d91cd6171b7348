// The AML window: its geometry, closing by its button and after a screen change, the back key,
// a dragged window kept on the screen, and one frame drawn in a real window.
#include <IGUIButton.h>
#include <IGUIEnvironment.h>
#include <IGUIWindow.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "gui/AMLBox.h"
#include "gui/BeautifulGUIText.h"
#include "gui/Drawer2D.h"
#include "EngineInput.h"
#include "FakeAppContext.h"
#include "gui/FlexibleFontManager.h"
#include "GLTestWindow.h"
#include "common/IrrCompat.h"
#include "ProgramLook.h"
#include "gui/Skin.h"
#include "TempDir.h"
#include "TestFonts.h"
#include "TestPaths.h"

namespace {

using namespace irr;

// The application's receiver: records the buttons clicked that reach it.
class ClickLog : public IEventReceiver {
public:
    // Returning false leaves the event unhandled. The device shows posted input to this receiver
    // before the GUI, so returning true would swallow a test's clicks before a button could see
    // them.
    bool OnEvent(const SEvent& event) override {
        if (event.EventType == EET_GUI_EVENT && event.GUIEvent.EventType == gui::EGET_BUTTON_CLICKED)
            clicked.push_back(event.GUIEvent.Caller);
        return false;
    }
    // Kept as untyped addresses because a click can destroy its button; they are compared, not
    // dereferenced.
    std::vector<const void*> clicked;
};

// Members are destroyed in reverse order, so the log dies before the device. TearDown therefore
// detaches it while both still exist. The context is built from the device and has to be declared
// after it.
class AMLBoxTest : public testing::Test {
protected:
    void SetUp() override { dev.device->setEventReceiver(&log); }
    void TearDown() override { dev.device->setEventReceiver(nullptr); }

    // Sizes are fractions of the screen: 0.5 by 0.5 on 1280 x 720 gives 640 x 360. The caller must
    // not drop the returned box, since its one reference belongs to the GUI.
    AMLBox* open(float w, float h, bool modal) {
        return new AMLBox(&context, 1, 2, 3, &AMLGUIElement::defaultNavButtons, "en", w, h, L"Close", 4, modal);
    }
    // Compares pointers only: a closed box is gone.
    bool isOpen(const AMLBox* box) const {
        // Looks at the root's direct children only, which is where a box is attached.
        for (const gui::IGUIElement* child : dev.root()->getChildren())
            if (child == box) return true;
        return false;
    }
    void key(EKEY_CODE code, bool down) {
        SEvent e{};
        e.EventType = EET_KEY_INPUT_EVENT;
        e.KeyInput.Key = code;
        e.KeyInput.PressedDown = down;
        dev.device->postEventFromUser(e);
    }

    NullDevice dev;  // 1280 x 720
    FakeAppContext context{dev.device};
    ClickLog log;
    TempDir dir;
};

TEST_F(AMLBoxTest, CentredWindowWithButtonBelowTheView) {
    AMLBox* box = open(0.5f, 0.5f, false);
    // Button height: sqrt(1280 * 720) * 0.049410625 = 47.43, so 47.
    EXPECT_EQ(box->getWindow()->getAbsolutePosition(), core::rect<s32>(320, 180, 960, 540));
    // The button takes half of the window's 640 pixels, centred: 160 to 480. It ends 10 pixels
    // above the bottom, at 350, and starts 47 higher, at 303.
    EXPECT_EQ(box->getButton()->getRelativePosition(), core::rect<s32>(160, 303, 480, 350));
    // A 10-pixel margin on each side, and the same gap above the button: 303 - 10 = 293.
    EXPECT_EQ(box->getView()->getRelativePosition(), core::rect<s32>(10, 10, 630, 293));
    EXPECT_LE(box->getAbsolutePosition().getArea(), 1) << "a box that is not modal covers nothing itself";
    EXPECT_TRUE(box->getWindow()->isDraggable());
    EXPECT_FALSE(box->getWindow()->getCloseButton()->isVisible());
    EXPECT_EQ(box->getButton()->getID(), 4);
    EXPECT_EQ(box->getView()->getID(), 1);
    EXPECT_EQ(dev.env()->getFocus(), box->getButton());
    EXPECT_EQ(box->getWindow()->getChildren().getLast().operator*(), box->getView()) << "the view is drawn last";
    EXPECT_EQ(dev.root()->getChildren().getLast().operator*(), box);
    EXPECT_EQ(box->getView()->getFolder(), "./");
    EXPECT_EQ(box->getReferenceCount(), 1) << "the GUI holds it, the constructor does not";
}

TEST_F(AMLBoxTest, ButtonClosesTheBox) {
    AMLBox* box = open(0.5f, 0.5f, false);
    EXPECT_TRUE(box->setCode("<text>Welcome</text>", true));
    // Fetched before the click, because the box may not be touched once it has closed.
    const void* button = box->getButton();
    postClick(dev.device, box->getButton()->getAbsolutePosition().getCenter());
    EXPECT_FALSE(isOpen(box));
    ASSERT_FALSE(log.clicked.empty()) << "the application hears the click first";
    EXPECT_EQ(log.clicked.back(), button);
}

TEST_F(AMLBoxTest, FullScreenModalBoxBlocksWhatLiesBehind) {
    gui::IGUIButton* behind = dev.env()->addButton(core::rect<s32>(10, 10, 110, 60), nullptr, 99, L"Map");
    AMLBox* box = open(1.f, 1.f, true);
    EXPECT_EQ(box->getAbsolutePosition(), core::rect<s32>(0, 0, 1280, 720));
    EXPECT_EQ(box->getWindow()->getAbsolutePosition(), core::rect<s32>(0, 0, 1280, 720));
    EXPECT_FALSE(box->getWindow()->isDraggable());

    // The point is the centre of the button behind, (10 + 110) / 2 and (10 + 60) / 2, so without
    // the modal box this click would hit it.
    postClick(dev.device, {60, 35});
    for (const void* caller : log.clicked) EXPECT_NE(caller, behind);
    EXPECT_TRUE(isOpen(box));

    postClick(dev.device, box->getButton()->getAbsolutePosition().getCenter());
    EXPECT_FALSE(isOpen(box));
    postClick(dev.device, {60, 35});
    ASSERT_FALSE(log.clicked.empty());
    EXPECT_EQ(log.clicked.back(), behind) << "usable again once the box is closed";
}

TEST_F(AMLBoxTest, ScreenChangeClosesAtTheNextEventUnlessTurnedOff) {
    AMLBox* closing = open(0.5f, 0.5f, false);
    AMLBox* staying = open(0.4f, 0.4f, false);
    staying->setCloseOnScreenResize(false);

    SEvent moved{};
    moved.EventType = EET_MOUSE_INPUT_EVENT;
    moved.MouseInput.Event = EMIE_MOUSE_MOVED;
    // A check with the size unchanged comes first, to show that rendering followed by an event
    // does not close a box by itself.
    closing->OnPostRender(0);
    EXPECT_FALSE(closing->OnEvent(moved));
    EXPECT_TRUE(isOpen(closing)) << "same screen size";

    // Swapping the sides keeps the number of pixels the same, so the change shows only when width
    // and height are compared separately.
    dev.device->getVideoDriver()->OnResize(core::dimension2d<u32>(720, 1280));
    closing->OnPostRender(0);
    staying->OnPostRender(0);
    EXPECT_TRUE(isOpen(closing)) << "the change only marks the box";
    // The closing event is still reported as unhandled. From here on the pointer serves only for
    // comparison.
    EXPECT_FALSE(closing->OnEvent(moved));
    EXPECT_FALSE(isOpen(closing));
    EXPECT_FALSE(staying->OnEvent(moved));
    EXPECT_TRUE(isOpen(staying));
}

TEST_F(AMLBoxTest, BrowserBackStepsBackInsteadOfClosing) {
    // Each page sets the same variable to its own name, so reading it tells which page is loaded.
    dir.write("a.aml", "<set page=\"a\" />");
    dir.write("b.aml", "<set page=\"b\" />");
    AMLBox* box = open(0.5f, 0.5f, false);
    box->gotoFile(dir / "a.aml");
    box->gotoFile(dir / "b.aml");
    // Key events are delivered to the focused element, so the test sets the focus explicitly
    // instead of relying on what loading the pages left.
    dev.env()->setFocus(box->getButton());

    key(irrcompat::KEY_BROWSER_BACK, true);  // the press alone does nothing
    EXPECT_EQ(box->getView()->getVariable("page"), "b");
    key(irrcompat::KEY_BROWSER_BACK, false);
    EXPECT_EQ(box->getView()->getVariable("page"), "a");
    EXPECT_TRUE(isOpen(box));
}

TEST_F(AMLBoxTest, DraggedWindowStaysOnTheScreen) {
    AMLBox* box = open(0.5f, 0.5f, false);
    struct Case {
        core::rect<s32> dragged, kept;
    };
    // The window is moved, not shrunk: the first case shifts by +200 and +50, the second by 1280 -
    // 1640 = -360 and 720 - 860 = -140. The third already fits and must stay put.
    const Case cases[] = {
        {{-200, -50, 440, 310}, {0, 0, 640, 360}},
        {{1000, 500, 1640, 860}, {640, 360, 1280, 720}},
        {{100, 100, 740, 460}, {100, 100, 740, 460}},
    };
    for (const Case& c : cases) {
        box->getWindow()->setRelativePosition(c.dragged);
        // The correction happens in this call, so the position set above may lie off the screen
        // until then.
        box->OnPostRender(0);
        EXPECT_EQ(box->getWindow()->getRelativePosition(), c.kept);
    }
    EXPECT_TRUE(isOpen(box));
}

// A small page in a real window with the program's skin and font: the text in its colour at the
// top of the view and the picture from media/, tinted, below it.
TEST(AMLBoxDrawn, ShowsTextAndPicture) {
    GLTestWindow win({800, 600});
    if (!win.ok()) SKIP_OR_FAIL_IN_CI() << GLTestWindow::skipReason();
    IrrlichtDevice* device = win.device();
    device->getLogger()->setLogLevel(ELL_ERROR);
    gui::IGUIEnvironment* env = device->getGUIEnvironment();
    ProgramLook look(device);
    ASSERT_NE(look.font, nullptr);
    Drawer2D* drawer = look.drawer.get();

    class DrawerContext : public FakeAppContext {
    public:
        DrawerContext(IrrlichtDevice* device, Drawer2D* drawer) : FakeAppContext(device), drawer(drawer) {}
        Drawer2D* getDrawer() override { return drawer; }
        // Borrowed from the look, which is declared earlier and so outlives this context.
        Drawer2D* drawer;
    } context(device, drawer);

    TempDir dir;
    // Copied beside the page, whose src gives the bare file name.
    std::filesystem::copy_file(testpaths::sourceDir() + "/media/labelBg.png", dir / "labelBg.png");
    dir.write("page.aml",
              "<text id=\"title\" scale=\"2\" color=\"0,255,0\">Runway 27</text>\n"
              "<img id=\"pic\" src=\"labelBg.png\" space=\"0.5\" color=\"255,0,0\" />\n");
    AMLBox* box = new AMLBox(&context, -1, -1, -1, nullptr, "en", 0.75f, 0.75f, L"OK", -1, false);
    box->gotoFile(dir / "page.aml");
    AMLGUIElement* view = box->getView();
    // Stops here if the page failed to load, since the positions below are read through these
    // elements.
    ASSERT_NE(view->getElementById("pic"), nullptr) << "the page was built";

    // Has no red and only medium green (0x60), so it can pass neither for the tinted picture nor
    // for the title.
    const video::SColor background(0xFF0060C0);
    ASSERT_TRUE(device->getVideoDriver()->beginScene(true, true, background));
    env->drawAll();
    // Read after drawing, so the rectangles match what is on the screen.
    const core::rect<s32> title = view->getElementById("title")->getAbsolutePosition();
    const core::rect<s32> picture = view->getElementById("pic")->getAbsolutePosition();
    const core::rect<s32> window = box->getWindow()->getAbsolutePosition();
    EXPECT_LT(title.LowerRightCorner.Y, picture.getCenter().Y);
    // The tint removes green and blue from the picture. The second point lies 10 pixels left of
    // the window, in the strip left free by a width of 0.75.
    win.expectPixels({{"the picture's middle, tinted red", picture.getCenter().X, picture.getCenter().Y,
                       video::SColor(255, 255, 0, 0)},
                      {"beside the window", window.UpperLeftCorner.X - 10, window.getCenter().Y, background}},
                     0x18);
    // Exact glyph positions depend on the font, so one clearly green pixel anywhere in the title's
    // rectangle is enough. The limits leave room for blended glyph edges.
    bool green = false;
    for (s32 y = title.UpperLeftCorner.Y; y < title.LowerRightCorner.Y && !green; ++y)
        for (s32 x = title.UpperLeftCorner.X; x < title.LowerRightCorner.X && !green; ++x) {
            const video::SColor p = win.pixel(x, y);
            green = p.getGreen() > 200 && p.getRed() < 80 && p.getBlue() < 80;
        }
    EXPECT_TRUE(green) << "the title's glyphs in their colour";
    // The pixels are read before this call, because presenting the frame may leave the back buffer
    // undefined.
    device->getVideoDriver()->endScene();

    // The box was given the address of the local context, which is destroyed before the window and
    // its GUI. Removing the elements now keeps them from outliving it.
    env->clear();
}

}  // namespace
