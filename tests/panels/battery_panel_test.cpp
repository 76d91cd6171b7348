// The device battery panel: its colour scales, the battery rectangles and bars of its two looks,
// the images each state draws, the status box a tap opens, and its factory's settings.
#include <IGUIElement.h>
#include <IGUIEnvironment.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "panels/BatteryPanel.h"
#include "gui/CMBox.h"
#include "GaugeProgram.h"
#include "menu/HWInputManager.h"
#include "gui/Skin.h"

namespace battery_panel_test {

using irr::core::rect;
using irr::video::SColor;

namespace {

// The tests name these images by their place in this list: 0 charging, 1 colour, 2 light, 3
// shadow, 4 unknown, 5 the empty modern battery, 6 lightning. A new image belongs at the end,
// because a shift of the order changes what every image(i) below refers to.
const char* const batteryImages[] = {
    "media/battery2Charging.png", "media/battery2Color.png", "media/battery2Light.png",    "media/battery2Shadow.png",
    "media/battery2Unknown.png",  "media/battery_empty.png", "media/battery_lightning.png"};

// One program serves the whole suite, so skin mode, open boxes and input manager carry over
// between tests unless they are put back. It has to exist before a fixture object is built, since
// the member initialisers read it; SetUpTestSuite runs early enough for that.
struct BatteryPanelTest : ::testing::Test {
    static GaugeProgram* program;
    static void SetUpTestSuite() {
        program = new GaugeProgram(std::vector<std::string>(std::begin(batteryImages), std::end(batteryImages)));
    }
    static void TearDownTestSuite() {
        delete program;
        program = nullptr;
    }
    void SetUp() override { context->skin->setMode(Skin::DARK); }
    void TearDown() override {
        context->skin->setMode(Skin::DARK);
        // boxes() hands out a vector of its own, so this loop does not depend on the GUI's child
        // list staying unchanged while the boxes are answered.
        for (CMBox* box : boxes()) box->OnPositive();
    }

    // Hides the unknown state (the setting "removeFullBattery") while it lives.
    struct HiddenUnknown {
        // The setting stands in the file only while the replacement manager is constructed. The
        // file is put back at once, so that whatever reads it later finds 0 again. The previous
        // manager is kept aside, not deleted.
        explicit HiddenUnknown(Context* context) : context(context), saved(context->hwInputManager) {
            program->app.write("data/builtInConfig.ini", "autoSensors = 1\nremoveFullBattery = 1\n");
            context->hwInputManager = new HWInputManager(context);
            program->app.write("data/builtInConfig.ini", "autoSensors = 1\nremoveFullBattery = 0\n");
        }
        ~HiddenUnknown() {
            // The guard owns only the manager it made. It deletes that one and hands the context
            // its old one back, so the guard has to end before the fixture is used with the normal
            // setting again.
            delete context->hwInputManager;
            context->hwInputManager = saved;
        }
        Context* context;
        HWInputManager* saved;
    };

    // Looks only at direct children of the root element; a box nested deeper would not be found.
    std::vector<CMBox*> boxes() {
        std::vector<CMBox*> found;
        for (irr::gui::IGUIElement* e :
             context->getIrrlichtDevice()->getGUIEnvironment()->getRootGUIElement()->getChildren())
            if (auto* box = dynamic_cast<CMBox*>(e)) found.push_back(box);
        return found;
    }
    // Collects static texts depth first and joins them without a separator. The captions of
    // buttons stay out, as a button is not a static text element.
    static std::wstring textOf(irr::gui::IGUIElement* element) {
        std::wstring text;
        for (irr::gui::IGUIElement* e : element->getChildren()) {
            if (e->getType() == irr::gui::EGUIET_STATIC_TEXT) text += e->getText();
            text += textOf(e);
        }
        return text;
    }

    irr::video::ITexture* image(int i) { return program->image(batteryImages[i]); }

    // Members are initialised in the order they are declared: context has to stand before rig,
    // which is built from it.
    Context* context = program->context;
    SensorRig rig{context};
    // Wide panel: picture battery (106, 84) 288 x 132, modern battery (115, 90) 240 x 120.
    const rect<int> panel{100, 50, 400, 250};
};
GaugeProgram* BatteryPanelTest::program = nullptr;

irr::SEvent mouse(irr::EMOUSE_INPUT_EVENT kind, int x, int y) {
    irr::SEvent event{};
    event.EventType = irr::EET_MOUSE_INPUT_EVENT;
    event.MouseInput.Event = kind;
    event.MouseInput.X = x;
    event.MouseInput.Y = y;
    return event;
}

// One expected image draw: the texture, its upper left corner and its size in pixels.
struct Placement {
    irr::video::ITexture* texture;
    float x, y, w, h;
};

// Compares the draws in order, because later images cover earlier ones. A wrong count ends this
// helper before an index could run past the shorter list, but the calling test goes on.
void expectDraws(const std::vector<Drawer2DCall>& draws, const std::vector<Placement>& expected) {
    ASSERT_EQ(draws.size(), expected.size());
    for (size_t i = 0; i < draws.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(draws[i].texture, expected[i].texture);
        EXPECT_FLOAT_EQ(draws[i].pos.X, expected[i].x);
        EXPECT_FLOAT_EQ(draws[i].pos.Y, expected[i].y);
        EXPECT_FLOAT_EQ(draws[i].size.Width, expected[i].w);
        EXPECT_FLOAT_EQ(draws[i].size.Height, expected[i].h);
        EXPECT_FLOAT_EQ(draws[i].rotation, 0.f);
    }
}

}  // namespace

TEST(BatteryColours, ScaleAndPictureFill) {
    struct Case {
        float fill;
        irr::u32 scale;    // the "Modern Dark" scale: green reached at 1.0
        irr::u32 picture;  // the picture looks: green reached at 0.8
    };
    // Both scales are red up to 0.2 and yellow at 0.5, and part only above that. At 0.275 a
    // quarter of the way to yellow is done: 0.25 * 255 gives green 0x40. At 0.6 the first scale
    // has gone 0.1 of 0.5 towards green, leaving red at 204 (0xCC); the picture scale has gone 0.1
    // of 0.3, leaving 170 (0xAA).
    const Case cases[] = {
        {-0.5f, 0xFFFF0000, 0xFFFF0000},  {0.0f, 0xFFFF0000, 0xFFFF0000}, {0.2f, 0xFFFF0000, 0xFFFF0000},
        {0.275f, 0xFFFF4000, 0xFFFF4000}, {0.5f, 0xFFFFFF00, 0xFFFFFF00}, {0.6f, 0xFFCCFF00, 0xFFAAFF00},
        {0.75f, 0xFF80FF00, 0xFF2BFF00},  {0.8f, 0xFF66FF00, 0xFF00FF00}, {1.0f, 0xFF00FF00, 0xFF00FF00},
        {1.5f, 0xFF00FF00, 0xFF00FF00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fill);
        EXPECT_EQ(interpolateColor(BatteryPanel::colourSteps, c.fill).color, c.scale);
        EXPECT_EQ(BatteryPanel::pictureFillColour(c.fill).color, c.picture);
    }
    // Comparisons with NaN are false, so it needs a case of its own: it has to end in the red of
    // an empty battery.
    EXPECT_EQ(interpolateColor(BatteryPanel::colourSteps, std::numeric_limits<float>::quiet_NaN()).color, 0xFFFF0000u);
    // Every channel is mixed, alpha too.
    const ColorStep fade[2] = {{SColor(0x00000000), 0.f}, {SColor(0xFF204060), 1.f}};
    // Halfway from 0 to 255 is 127.5, which is rounded up to 128.
    EXPECT_EQ(interpolateColor(fade, 0.5f).color, SColor(128, 16, 32, 48).color);
}

TEST(BatteryLooks, BatteryRectangles) {
    struct Case {
        rect<int> panel, picture, modern;
    };
    // The wide panel is 300 x 200. Its picture battery of 288 x 132 leaves 6 pixels at each side
    // and 34 above and below. The modern one, 240 x 120, starts 15 pixels from the left edge and
    // is centred only in height.
    const Case cases[] = {
        // Wide: the picture battery is centred, the modern one sits at the left.
        {{100, 50, 400, 250}, {106, 84, 394, 216}, {115, 90, 355, 210}},
        // Tall: both are as wide as the shrunk panel allows.
        {{0, 0, 100, 400}, {2, 178, 98, 222}, {6, 178, 94, 222}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BatteryPanel::pictureBatteryRect(c.panel), c.picture);
        EXPECT_EQ(BatteryPanel::modernBatteryRect(c.panel), c.modern);
    }
}

TEST(BatteryLooks, ModernBarsTakeWarningColoursWhereGiven) {
    const rect<int> battery(115, 90, 355, 210);
    // A full bar reaches from x 158 to 296, about 138 pixels, so a level of 0.5 ends at 158 + 69 =
    // 227. With no warning levels given, the colour comes from the scale.
    const std::vector<BatteryPanel::Bar> one = BatteryPanel::modernBars(battery, {0.5f}, {});
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].area, rect<int>(158, 115, 227, 180));
    EXPECT_EQ(one[0].colour.color, 0xFFFFFF00u);

    // Two batteries, one warning level: the first bar takes the warning colour, the second
    // the scale colour. Levels beyond the ends stay inside the battery.
    const std::vector<BatteryPanel::Bar> two =
        BatteryPanel::modernBars(battery, {0.25f, 0.275f}, {ISensor::MAYBE_WRONG});
    // The two bars share the 65 pixel height of a single one and meet at y 147 without a gap. The
    // scale would give 0.25 an orange red, so the yellow of the first bar can only come from its
    // warning level.
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].area, rect<int>(158, 115, 192, 147));
    EXPECT_EQ(two[0].colour.color, 0xFFFFFF00u);
    EXPECT_EQ(two[1].area, rect<int>(158, 147, 196, 180));
    EXPECT_EQ(two[1].colour.color, 0xFFFF4000u);

    // The warning levels contradict the scale on purpose: the empty bar is green through GOOD and
    // the full one red through WRONG. NaN has to give an empty bar, not an undefined width.
    const std::vector<BatteryPanel::Bar> wild = BatteryPanel::modernBars(
        battery, {-3.f, 7.f, std::numeric_limits<float>::quiet_NaN()}, {ISensor::GOOD, ISensor::WRONG, ISensor::WRONG});
    ASSERT_EQ(wild.size(), 3u);
    EXPECT_EQ(wild[0].area.LowerRightCorner.X, 158);  // empty bar
    EXPECT_EQ(wild[0].colour.color, 0xFF00FF00u);
    EXPECT_EQ(wild[1].area.LowerRightCorner.X, 296);  // full bar, not beyond
    EXPECT_EQ(wild[1].colour.color, 0xFFFF0000u);
    EXPECT_EQ(wild[2].area.LowerRightCorner.X, 158);
}

TEST_F(BatteryPanelTest, PictureLookDrawsFillInTwoPartsAndTheStateSymbol) {
    BatteryPanel battery(context, false);
    struct Case {
        const char* name;
        std::string capacity, status;  // empty: no power-supply files
        float colouredWidth;
        int symbol;  // index into batteryImages, -1: none
    };
    // The coloured width is the level times 288: 0.25 * 288 = 72, which leaves 216 for the second
    // part. When full, that second part is still drawn, with width 0.
    const Case cases[] = {
        {"charging 25%", "25", "Charging", 72.f, 0},
        {"discharging 25%", "25", "Discharging", 72.f, -1},
        {"full", "100", "Full", 288.f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig.battery(c.capacity, c.status);
        rig.frame();
        DrawRecording rec;
        battery.render(panel);
        std::vector<Placement> expected = {{image(3), 106, 84, 288, 132},
                                           {image(1), 106, 84, c.colouredWidth, 132},
                                           {image(1), 106 + c.colouredWidth, 84, 288 - c.colouredWidth, 132},
                                           {image(2), 106, 84, 288, 132}};
        // The symbol goes last, as it lies on top of the finished battery.
        if (c.symbol >= 0) expected.push_back({image(c.symbol), 106, 84, 288, 132});
        expectDraws(rec.draws, expected);
    }
}

TEST_F(BatteryPanelTest, UnknownStateIsEmptyWithSymbolOrHidden) {
    BatteryPanel battery(context, true);
    {
        DrawRecording rec;
        battery.render(panel);
        // A zero-wide coloured part, the whole fill image white.
        expectDraws(rec.draws, {{image(3), 106, 84, 288, 132},
                                {image(1), 106, 84, 0, 132},
                                {image(1), 106, 84, 288, 132},
                                {image(2), 106, 84, 288, 132},
                                {image(4), 106, 84, 288, 132}});
    }
    // The same panel object changes its look here, so the skin mode has to be read on each render
    // and not kept from construction.
    context->skin->setMode(Skin::MODERN_DARK);
    {
        DrawRecording rec;
        battery.render(panel);
        // The symbol takes 60% of the modern battery, 144 x 72 of 240 x 120, and is centred in it:
        // 115 + 48 = 163 and 90 + 24 = 114.
        expectDraws(rec.draws, {{image(5), 115, 90, 240, 120}, {image(4), 163, 114, 144, 72}});
    }
    // The panel was built before the setting changed, so it has to find the manager through the
    // context when it renders.
    HiddenUnknown hidden(context);
    for (Skin::Mode mode : {Skin::DARK, Skin::LIGHT, Skin::MODERN_DARK}) {
        context->skin->setMode(mode);
        DrawRecording rec;
        battery.render(panel);
        EXPECT_TRUE(rec.draws.empty()) << mode;
    }
}

TEST_F(BatteryPanelTest, SeveralBatteriesDrawOneBandEachWithoutSymbols) {
    BatteryPanel battery(context, false);
    rig.battery("30", "Charging");
    rig.frame();
    rig.manager.setOverrideBatteryLevels({0.5f, 1.0f});
    {
        DrawRecording rec;
        battery.render(panel);
        // Two levels split the height of 132 into bands of 66. The level 0.5 ends at 106 + 144 =
        // 250; the full one leaves a zero-wide rest at 394. The light image is drawn over the
        // whole battery after each band, and the charging symbol is left out although the status
        // is "Charging".
        expectDraws(rec.draws, {{image(3), 106, 84, 288, 132},
                                {image(1), 106, 84, 144, 66},
                                {image(1), 250, 84, 144, 66},
                                {image(2), 106, 84, 288, 132},
                                {image(1), 106, 150, 288, 66},
                                {image(1), 394, 150, 0, 66},
                                {image(2), 106, 84, 288, 132}});
    }
    context->skin->setMode(Skin::MODERN_DARK);
    DrawRecording rec;
    battery.render(panel);
    expectDraws(rec.draws, {{image(5), 115, 90, 240, 120}});
}

TEST_F(BatteryPanelTest, ModernLookChargingSymbolOnlyWhileNotDischarging) {
    BatteryPanel battery(context, false);
    context->skin->setMode(Skin::MODERN_DARK);
    for (const char* status : {"Charging", "Discharging"}) {
        SCOPED_TRACE(status);
        rig.battery("60", status);
        rig.frame();
        DrawRecording rec;
        battery.render(panel);
        // The level bars do not appear among the recorded image draws, so only the battery and the
        // symbol are expected here.
        std::vector<Placement> expected = {{image(5), 115, 90, 240, 120}};
        if (std::string(status) == "Charging") expected.push_back({image(6), 115, 90, 240, 120});
        expectDraws(rec.draws, expected);
    }
}

TEST(BatteryStatusText, StatusRateAndTimeEstimate) {
    const double charging = 0.0001;
    const double discharging = -0.00005;
    const double still = 0.0000005;
    // A state of 0 is unknown, 1 not charging and 2 charging. The rate is a fraction of the full
    // charge per second, negative while discharging; a null rate leaves out the whole measurement
    // part.
    struct Case {
        int state;
        double fill;
        const double* rate;
        double age;
        const wchar_t* text;
    };
    // Charging: the missing 0.5 at 0.0001 per second takes 5000 s, 1 hour 23 min with the seconds
    // dropped. Discharging: 0.8 at 0.00005 lasts 16000 s, 4 hours 26 min, and the rate is given
    // per hour, 0.00005 * 3600 = 18%. The tiny third rate keeps the measurement's age but gets
    // neither a rate nor a time.
    const Case cases[] = {
        {2, 0.5, &charging, 1.5,
         L"Battery Status: 50%\ncharging\n\nLast measurement (1.50 minutes ago):\nCharging with: 0.01 % per "
         L"second\nTime until fully charged: 1 hours 23 min"},
        {1, 0.8, &discharging, 0.25,
         L"Battery Status: 80%\nnot charging\n\nLast measurement (0.25 minutes ago):\nDischarging with: 18.00 % per "
         L"hour\nTime remaining: 4 hours 26 min"},
        {2, 1.0, &still, 0.0, L"Battery Status: 100%\ncharging\n\nLast measurement (0.00 minutes ago):\n"},
        {1, 0.994, nullptr, 0.0, L"Battery Status: 99%\nnot charging\n"},
        {0, 0.0, nullptr, 0.0, L"Battery Status: unknown"},
    };
    for (const Case& c : cases) EXPECT_EQ(BatteryPanel::statusText(c.state, c.fill, c.rate, c.age), c.text);
}

TEST_F(BatteryPanelTest, TapInsideOpensTheStatusBox) {
    BatteryPanel battery(context, false);
    rig.battery("42", "Charging");
    rig.frame();
    // The tap area is the rectangle of the last render, so a panel has to be drawn before it can
    // be tapped.
    battery.render(panel);

    // A result of true means the event is left for others, false that the panel has used it.
    // Releasing the button inside and pressing one pixel outside both pass through.
    EXPECT_TRUE(battery.processEvent(mouse(irr::EMIE_LMOUSE_LEFT_UP, 200, 100)));
    EXPECT_TRUE(battery.processEvent(mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, 401, 250)));
    EXPECT_TRUE(boxes().empty());

    // The edges belong to the tap area.
    EXPECT_FALSE(battery.processEvent(mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, 400, 250)));
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(textOf(boxes()[0]), L"Battery Status: 42%\ncharging");  // the box drops the last line break
}

TEST_F(BatteryPanelTest, TapIsPassedOnWithSeveralBatteriesOrAHiddenUnknownState) {
    BatteryPanel battery(context, false);
    battery.render(panel);
    {
        HiddenUnknown hidden(context);
        EXPECT_TRUE(battery.processEvent(mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, 200, 100)));
    }
    rig.battery("42", "Discharging");
    rig.frame();
    rig.manager.setOverrideBatteryLevels({0.4f, 0.9f});
    EXPECT_TRUE(battery.processEvent(mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, 200, 100)));
    // One check covers both taps, since a box opened by the first would still be there.
    EXPECT_TRUE(boxes().empty());
}

TEST_F(BatteryPanelTest, FactorySettingsAndPanels) {
    BatteryPanelFactory factory(context);
    EXPECT_EQ(factory.getName(), "BatteryPanel");
    struct Case {
        const char* section;
        bool fill;
    };
    IniFile ini;
    ini.setFromString(
        "[P0]\nfillBackground = 1\n[P1]\nfillBackground = 0\n[P2]\n[P3]\nfillBackground = 7\n"
        "[P4]\nfillBackground = yes\n");
    // One factory loads all sections in turn. P4 comes after a section that turned the fill on, so
    // a value that is no number has to switch it off rather than leave the former setting in
    // place.
    for (const Case& c :
         {Case{"P0", true}, Case{"P1", false}, Case{"P2", false}, Case{"P3", true}, Case{"P4", false}}) {
        SCOPED_TRACE(c.section);
        factory.loadSetupFromIni(&ini, c.section);
        EXPECT_EQ(factory.getFillBackground(), c.fill);
    }
    IPanel* panelMade = factory.Create();
    EXPECT_EQ(panelMade->factory, &factory);
    EXPECT_EQ(panelMade->getName(), "BatteryPanel");
    // This panel has not been rendered, so a press at (0, 1) lies outside its area and is passed
    // on.
    EXPECT_TRUE(panelMade->processEvent(mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, 0, 1)));
    delete panelMade;

    // The preview is the live battery.
    rig.battery("25", "Discharging");
    rig.frame();
    DrawRecording rec;
    factory.renderPreview(panel);
    // Four draws are the picture look without a symbol, as the battery is discharging. The count
    // also guards the access to the second draw, the coloured part: 0.25 * 288 = 72.
    ASSERT_EQ(rec.draws.size(), 4u);
    EXPECT_FLOAT_EQ(rec.draws[1].size.Width, 72.f);
}

TEST_F(BatteryPanelTest, SetupWritesSensorCountOnlyWhenConfirmed) {
    BatteryPanelFactory factory(context);
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        IniFile ini;
        ini.setFromString("[P3]\nfillBackground = 1\n");
        // The answer to the form has to be arranged before setup() is called, because setup()
        // returns only with the form's result.
        answerSettingsForm(context, rig, ok);
        EXPECT_EQ(factory.setup(&ini, "P3"), ok);
        // A cancelled form must leave the section as it was: the missing key reads as an empty
        // text, while a confirmed form without sensors writes "0".
        EXPECT_EQ(ini.get("P3", "SensorCount"), ok ? "0" : "");
        EXPECT_EQ(ini.get("P3", "fillBackground"), "1");
    }
}

}  // namespace battery_panel_test
