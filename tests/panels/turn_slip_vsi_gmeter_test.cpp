// The turn coordinator, the slip indicator, the vertical speed indicator and the G-meter: their
// image placements and texts for given sensor values, the fall-backs without data, and their
// factories' settings and forms.
#include <IGUIEnvironment.h>
#include <IGUISkin.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../gui/FixedWidthFont.h"
#include "fusion/Acceleration_Data.h"
#include "gui/Drawer2D.h"
#include "panels/GMeter.h"
#include "GaugeProgram.h"
#include "panels/SlipIndicator.h"
#include "panels/TurnRateIndicator.h"
#include "fusion/TurnRate_Data.h"
#include "common/UnitConverter.h"
#include "panels/VerticalSpeedIndicator.h"
#include "fusion/VerticalSpeed_Data.h"

namespace turn_slip_vsi_gmeter_test {

using irr::core::rect;
using irr::video::SColor;

namespace {

const char* const gaugeImages[] = {TurnRateIndicator::frameImage,
                                   TurnRateIndicator::dialImage,
                                   TurnRateIndicator::planeImage,
                                   TurnRateIndicator::ballImage,
                                   SlipIndicator::tubeImage,
                                   SlipIndicator::lowerImage,
                                   SlipIndicator::upperImage,
                                   SlipIndicatorFactory::previewImage,
                                   VerticalSpeedIndicator::dialImage,
                                   VerticalSpeedIndicator::metricDialImage,
                                   VerticalSpeedIndicator::needleImage,
                                   GMeter::dialImage};

// A 10 x 10 pixel per character font that notes every text drawn, with the number of images
// drawn before it (so the order of texts and images shows).
class RecordingFont : public FixedWidthFont {
public:
    struct Text {
        std::wstring text;
        rect<irr::s32> place;
        SColor colour;
        bool clipped = false;
        rect<irr::s32> clip;
        size_t imagesBefore = 0;
    };
    void draw(const irr::core::stringw& text, const rect<irr::s32>& place, SColor colour, bool, bool,
              const rect<irr::s32>* clip) override {
        Text t{text.c_str(), place, colour, clip != nullptr, clip ? *clip : rect<irr::s32>(), 0};
        if (auto* recording = dynamic_cast<DrawerRecording*>(Drawer2D::recorder))
            t.imagesBefore = recording->draws.size();
        texts.push_back(t);
    }
    std::vector<Text> texts;
};

struct FlightGaugesTest : ::testing::Test {
    static GaugeProgram* program;
    static void SetUpTestSuite() {
        program = new GaugeProgram(std::vector<std::string>(std::begin(gaugeImages), std::end(gaugeImages)));
    }
    static void TearDownTestSuite() {
        delete program;
        program = nullptr;
    }
    void SetUp() override {
        context->skin->setMode(Skin::DARK);
        skin = context->getIrrlichtDevice()->getGUIEnvironment()->getSkin();
        savedFont = skin->getFont(irr::gui::EGDF_DEFAULT);
        savedFont->grab();
        font = new RecordingFont();
        skin->setFont(font, irr::gui::EGDF_DEFAULT);
        savedUnit = context->unitConverter->defaultUnits[units::VERTICAL_SPEED];
    }
    void TearDown() override {
        context->skin->setMode(Skin::DARK);
        skin->setFont(savedFont, irr::gui::EGDF_DEFAULT);
        savedFont->drop();
        font->drop();
        context->unitConverter->defaultUnits[units::VERTICAL_SPEED] = savedUnit;
    }

    // A sensor that is the default of acceleration, turn rate and vertical speed, with the given
    // records (null: the sensor has none of that type).
    void sensorWith(Acceleration_Data* acceleration, TurnRate_Data* rate, VerticalSpeed_Data* climb = nullptr) {
        auto* sensor = new FakeSensor("gauge data");
        if (acceleration) sensor->add(acceleration);
        if (rate) sensor->add(rate);
        if (climb) sensor->add(climb);
        // A manager of its own each time: the vertical speed filter takes only its first sample
        // as it is.
        rig.reset();
        rig = std::make_unique<SensorRig>(context);
        rig->load({sensor},
                  {{ISensorData::ACCELERATION, 1}, {ISensorData::TURN_RATE, 1}, {ISensorData::VERTICAL_SPEED, 1}});
    }
    irr::video::ITexture* image(const char* name) { return program->image(name); }

    Context* context = program->context;
    std::unique_ptr<SensorRig> rig = std::make_unique<SensorRig>(context);
    irr::gui::IGUISkin* skin = nullptr;
    irr::gui::IGUIFont* savedFont = nullptr;
    RecordingFont* font = nullptr;
    unsigned savedUnit = 0;
};
GaugeProgram* FlightGaugesTest::program = nullptr;

void expectDraw(const Drawer2DCall& d, irr::video::ITexture* texture, float x, float y, float w, float h,
                float rotation, float pivot) {
    EXPECT_EQ(d.texture, texture);
    EXPECT_FLOAT_EQ(d.pos.X, x);
    EXPECT_FLOAT_EQ(d.pos.Y, y);
    EXPECT_FLOAT_EQ(d.size.Width, w);
    EXPECT_FLOAT_EQ(d.size.Height, h);
    EXPECT_NEAR(d.rotation, rotation, 1e-3);
    EXPECT_FLOAT_EQ(d.pivot.X, pivot);
    EXPECT_FLOAT_EQ(d.pivot.Y, pivot);
}

int countOf(const std::vector<Drawer2DCall>& draws, irr::video::ITexture* texture) {
    int n = 0;
    for (const Drawer2DCall& d : draws) n += d.texture == texture;
    return n;
}

}  // namespace

// ---- Turn coordinator ----

TEST_F(FlightGaugesTest, TurnCoordinatorBanksBySymbolAndMovesTheBall) {
    struct Case {
        const char* name;
        bool hasAcceleration;
        double x, y, z;
        bool hasRate;
        double rate;
        float bank;   // counter-clockwise
        float ballX;  // pixels right of the centre in a 1000-pixel square
    };
    const Case cases[] = {
        {"standard rate right, full slip right", true, 9.81, 0, 0, true, 3.0, -20.f, 276.f},
        {"standard rate left, full slip left", true, -2.0, 0, 0, true, -3.0, 20.f, -276.f},
        {"level, ball in the middle", true, 0, -9.81, 0, true, 0.0, 0.f, 0.f},
        {"zero acceleration vector still shows the ball", true, 0, 0, 0, true, 1.0, -7.232275f, 0.f},
        {"lateral share 0.6", true, 3, -4, 0, true, 0.0, 0.f, 217.f},
        {"very fast turn stays short of a vertical bank", true, 0, -9.81, 0, true, 200.0, -90.f, 0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sensorWith(c.hasAcceleration ? new Acceleration_Data(c.x, c.y, c.z) : nullptr,
                   c.hasRate ? new TurnRate_Data(c.rate, 1) : nullptr);
        TurnRateIndicator gauge(context, false);
        DrawRecording rec;
        gauge.render(rect<int>(100, 50, 1100, 1050));
        ASSERT_EQ(rec.draws.size(), 4u);
        expectDraw(rec.draws[0], image(TurnRateIndicator::frameImage), 0, 0, 1000, 1000, 0, 0);
        expectDraw(rec.draws[1], image(TurnRateIndicator::dialImage), 500, 500, 839, 839, 0, 0.5f);
        expectDraw(rec.draws[2], image(TurnRateIndicator::ballImage), 500 + c.ballX, 500, 839, 839, 0, 0.5f);
        expectDraw(rec.draws[3], image(TurnRateIndicator::planeImage), 500, 500, 839, 839, c.bank, 0.5f);
        EXPECT_TRUE(rec.flags.empty());
        EXPECT_TRUE(font->texts.empty());
    }
}

// Each value without current data is flagged where it would show, and what would show it is left
// out: the symbol and the text for the rate (the whole face), the ball in its tube.
TEST_F(FlightGaugesTest, TurnCoordinatorFlagsEachValueWithoutCurrentData) {
    struct Case {
        const char* name;
        bool acceleration, rate;
        double turnRate;
        std::vector<std::wstring> flags;
    };
    const Case cases[] = {
        {"neither", false, false, 0, {L"TRN", L"SLIP"}},
        {"rate only", false, true, 3, {L"SLIP"}},
        {"acceleration only", true, false, 0, {L"TRN"}},
        {"broken rate counts as none", true, true, std::nan(""), {L"TRN"}},
    };
    // Higher than wide: the square (0, 100)-(200, 300) sits in the middle from top to bottom.
    const rect<int> square(0, 100, 200, 300);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sensorWith(c.acceleration ? new Acceleration_Data(0, -9.81, 0) : nullptr,
                   c.rate ? new TurnRate_Data(c.turnRate, 1) : nullptr);
        TurnRateIndicator gauge(context, true);
        font->texts.clear();
        DrawRecording rec;
        gauge.render(rect<int>(0, 0, 200, 400));
        EXPECT_EQ(rec.flagLabels(), c.flags);
        const bool rateShown = std::find(c.flags.begin(), c.flags.end(), L"TRN") == c.flags.end();
        const bool ballShown = std::find(c.flags.begin(), c.flags.end(), L"SLIP") == c.flags.end();
        EXPECT_EQ(countOf(rec.draws, image(TurnRateIndicator::planeImage)), rateShown ? 1 : 0);
        EXPECT_EQ(countOf(rec.draws, image(TurnRateIndicator::ballImage)), ballShown ? 1 : 0);
        EXPECT_EQ(countOf(rec.draws, image(TurnRateIndicator::dialImage)), 1);
        EXPECT_EQ(font->texts.size(), rateShown ? 1u : 0u);
        for (const gauge::FlagDraw& f : rec.flags) {
            if (f.label == L"TRN") {
                EXPECT_EQ(f.area, gauge::dialFlagArea(square));
            } else {
                // The tube: across the ball's whole travel, low in the dial.
                const float travel = 0.3359f * (1 - std::exp(-1.732875f)) * 200;
                EXPECT_LT(f.area.UpperLeftCorner.X, 100 - travel);
                EXPECT_GT(f.area.LowerRightCorner.X, 100 + travel);
                EXPECT_GT(f.area.UpperLeftCorner.Y, 200);
                EXPECT_LT(f.area.LowerRightCorner.Y, 300);
                EXPECT_LT(f.area.getHeight(), f.area.getWidth() / 4);
            }
        }
    }
}

TEST_F(FlightGaugesTest, TurnCoordinatorTextAboveTheCentre) {
    struct Case {
        double rate;
        const wchar_t* text;
    };
    for (const Case& c : {Case{3.04, L"3.0 \u00B0/s"}, Case{-12.25, L"-12.2 \u00B0/s"}, Case{-0.04, L"0.0 \u00B0/s"}}) {
        SCOPED_TRACE(c.rate);
        font->texts.clear();
        sensorWith(nullptr, new TurnRate_Data(c.rate, 1));
        TurnRateIndicator gauge(context, true);
        gauge.render(rect<int>(100, 20, 500, 420));  // square 400, top 20
        ASSERT_EQ(font->texts.size(), 1u);
        const RecordingFont::Text& t = font->texts[0];
        EXPECT_EQ(t.text, c.text);
        const int tw = 10 * static_cast<int>(std::wcslen(c.text));
        EXPECT_EQ(t.place, rect<int>(300 - tw / 2, 120, 300 - tw / 2 + tw, 130));
        EXPECT_EQ(t.colour, SColor(0xFFFFFFFF));
        EXPECT_FALSE(t.clipped);
    }
}

TEST_F(FlightGaugesTest, ModernDarkDrawsNoFrame) {
    context->skin->setMode(Skin::MODERN_DARK);
    sensorWith(new Acceleration_Data(0, -9.81, 0), new TurnRate_Data(0, 1));
    TurnRateIndicator turn(context, false);
    VerticalSpeedIndicator climb(context, true);
    GMeter g(context, true);
    for (IPanel* panel : std::vector<IPanel*>{&turn, &climb, &g}) {
        SCOPED_TRACE(panel->getName());
        DrawRecording rec;
        panel->render(rect<int>(0, 0, 300, 300));
        for (const Drawer2DCall& d : rec.draws)
            EXPECT_NE(d.texture, image(TurnRateIndicator::frameImage)) << "frame drawn in Modern Dark";
        EXPECT_FALSE(rec.draws.empty());
    }
}

TEST_F(FlightGaugesTest, TurnCoordinatorFactoryReadsTheTextSwitch) {
    struct Case {
        const char* section;
        bool drawText;
    };
    const Case cases[] = {{"[P1]\n", false},
                          {"[P1]\nDrawText? =\n", false},
                          {"[P1]\nDrawText? = 0\n", false},
                          {"[P1]\nDrawText? = 1\n", true},
                          {"[P1]\nDrawText? = 7\n", true},
                          {"[P1]\nDrawText? = x\n", false}};
    TurnRateIndicatorFactory factory(context);
    EXPECT_TRUE(factory.getDrawText());  // before any section
    sensorWith(nullptr, new TurnRate_Data(2.0, 1));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        IniFile ini;
        ini.setFromString(c.section);
        factory.loadSetupFromIni(&ini, "P1");
        std::unique_ptr<IPanel> panel(factory.Create());
        EXPECT_EQ(panel->factory, &factory);
        font->texts.clear();
        panel->render(rect<int>(0, 0, 200, 200));
        EXPECT_EQ(font->texts.size(), c.drawText ? 1u : 0u);

        // The preview never writes the rate.
        font->texts.clear();
        DrawRecording rec;
        factory.renderPreview(rect<int>(0, 0, 200, 200));
        EXPECT_EQ(rec.draws.size(), 3u);
        EXPECT_TRUE(font->texts.empty());
    }
}

TEST_F(FlightGaugesTest, TurnCoordinatorFormWritesSensorKeysOnlyWhenConfirmed) {
    TurnRateIndicatorFactory factory(context);
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        IniFile ini;
        ini.setFromString("[P4]\nFactoryIndex = 1\n");
        answerSettingsForm(context, *rig, ok);
        EXPECT_EQ(factory.setup(&ini, "P4"), ok);
        const IniSectionMap& section = ini.getSection("P4");
        if (ok) {
            EXPECT_EQ(ini.get("P4", "DrawText?"), "1");  // the form's default
            EXPECT_EQ(ini.get("P4", "SensorCount"), "2");
            EXPECT_EQ(ini.get("P4", "Sensor0"), "-1");
            EXPECT_EQ(ini.get("P4", "Sensor1"), "-1");
            EXPECT_EQ(section.size(), 5u);
        } else {
            EXPECT_EQ(section.size(), 1u) << "a cancelled form writes nothing";
        }
    }
}

// ---- Slip indicator ----

TEST_F(FlightGaugesTest, SlipBandFitsItsAspectRatio) {
    struct Case {
        int w, h;
        int side, top;
    };
    const Case cases[] = {{1000, 100, 237, 0}, {747, 142, 0, 0}, {100, 100, 0, 40}, {0, 100, 0, 0}, {100, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const SlipIndicator::Fit fit = SlipIndicator::fit(c.w, c.h, SlipIndicator::bandRatio);
        EXPECT_EQ(fit.side, c.side);
        EXPECT_EQ(fit.top, c.top);
    }
}

TEST_F(FlightGaugesTest, SlipRatePointerOffsets) {
    struct Case {
        double rate;
        int offset;
    };
    const Case cases[] = {{0, 0},      {3, 84},   {-3, -84},   {6, 168},   {-6, -168},
                          {6.01, 168}, {10, 254}, {-10, -254}, {100, 372}, {1e9, 373}};
    for (const Case& c : cases) EXPECT_EQ(SlipIndicator::rateOffset(c.rate), c.offset) << c.rate;
}

TEST_F(FlightGaugesTest, SlipPointersFollowAccelerationAndRate) {
    struct Case {
        const char* name;
        rect<int> panel;
        double x, y, rate;
        // expected, relative to the panel
        float tubeX, tubeY, tubeSize;
        float upperX, upperY, lowerX, lowerY, pointerW, pointerH;
    };
    const Case cases[] = {
        // 747 x 142: no inset, N = 63, pointers 62 x 63, tube at 71 - 68 / 2.
        {"exact band, full slip right, 10 deg/s", rect<int>(10, 20, 757, 162), 9.81, 0, 10, 0, 37, 747, 715, 0, 596,
         79, 62, 63},
        {"exact band, full slip left, -10 deg/s", rect<int>(10, 20, 757, 162), -2, 0, -10, 0, 37, 747, -31, 0, 88, 79,
         62, 63},
        // 1000 x 100: E = 237, w = 526, N = 45, tube at 50 - 48 / 2; P = int(254 * 526 / 747) = 178.
        // Lateral share 0.5 moves the upper pointer by a quarter of the band: int(131.5).
        {"wide panel", rect<int>(0, 0, 1000, 100), 1, std::sqrt(3.0), 10, 237, 26, 526, 609, 0, 656, 55, 44, 45},
        // 100 x 100: F = 40, band 100 x 20, N = 9, tube at 50 - 10 / 2.
        {"narrow panel", rect<int>(0, 0, 100, 100), 0, -9.81, 0, 0, 45, 100, 46, 40, 46, 51, 8, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sensorWith(new Acceleration_Data(c.x, c.y, 0), new TurnRate_Data(c.rate, 1));
        SlipIndicator gauge(context, false, SColor(0xFFFFFFFF), SColor(0x40808080));
        DrawRecording rec;
        gauge.render(c.panel);
        ASSERT_EQ(rec.draws.size(), 3u);
        expectDraw(rec.draws[0], image(SlipIndicator::tubeImage), c.tubeX, c.tubeY, c.tubeSize, c.tubeSize, 0, 0);
        expectDraw(rec.draws[1], image(SlipIndicator::upperImage), c.upperX, c.upperY, c.pointerW, c.pointerH, 0, 0);
        expectDraw(rec.draws[2], image(SlipIndicator::lowerImage), c.lowerX, c.lowerY, c.pointerW, c.pointerH, 0, 0);
        EXPECT_TRUE(rec.flags.empty());
        EXPECT_TRUE(font->texts.empty());
        // The lower pointer is drawn black; what is drawn after it must not be.
        EXPECT_EQ(context->drawer->getColor(0), SColor(0xFFFFFFFF));
    }
}

// A pointer without current data is left out (in the middle it would read as none) and its half
// of the band is flagged: the upper half for the slip, the lower half, with the text, for the rate.
TEST_F(FlightGaugesTest, SlipFlagsEachPointerWithoutCurrentData) {
    struct Case {
        const char* name;
        bool acceleration, rate;
        std::vector<std::wstring> flags;
    };
    const Case cases[] = {
        {"neither", false, false, {L"SLIP", L"TRN"}},
        {"rate only", false, true, {L"SLIP"}},
        {"acceleration only", true, false, {L"TRN"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sensorWith(c.acceleration ? new Acceleration_Data(1, -9.81, 0) : nullptr,
                   c.rate ? new TurnRate_Data(-3, 1) : nullptr);
        SlipIndicator gauge(context, true, SColor(0xFFFFFFFF), SColor(0x40808080));
        font->texts.clear();
        DrawRecording rec;
        // 1000 x 100: the band (237, 0)-(763, 100) below a 30 pixel offset.
        gauge.render(rect<int>(0, 30, 1000, 130));
        EXPECT_EQ(rec.flagLabels(), c.flags);
        EXPECT_EQ(countOf(rec.draws, image(SlipIndicator::upperImage)), c.acceleration ? 1 : 0);
        EXPECT_EQ(countOf(rec.draws, image(SlipIndicator::lowerImage)), c.rate ? 1 : 0);
        EXPECT_EQ(countOf(rec.draws, image(SlipIndicator::tubeImage)), 1);
        EXPECT_EQ(font->texts.size(), c.rate ? 1u : 0u);
        for (const gauge::FlagDraw& f : rec.flags)
            EXPECT_EQ(f.area, f.label == L"SLIP" ? rect<int>(237, 30, 763, 80) : rect<int>(237, 80, 763, 130));
    }
}

TEST_F(FlightGaugesTest, SlipTextBoxFollowsTheLowerPointer) {
    const SColor textColour(0xFF10E020);
    struct Case {
        bool hasRate;
        double rate;
        const wchar_t* text;
        int pointer;  // P in pixels for a 747-pixel band
    };
    for (const Case& c : {Case{true, 10, L"10.0 \u00B0/s", 254}, Case{true, -3, L"-3.0 \u00B0/s", -84}}) {
        SCOPED_TRACE(c.rate);
        font->texts.clear();
        sensorWith(nullptr, c.hasRate ? new TurnRate_Data(c.rate, 1) : nullptr);
        SlipIndicator gauge(context, true, textColour, SColor(0));
        gauge.render(rect<int>(10, 20, 757, 162));
        ASSERT_EQ(font->texts.size(), 1u);
        const RecordingFont::Text& t = font->texts[0];
        EXPECT_EQ(t.text, c.text);
        EXPECT_EQ(t.colour, textColour);
        EXPECT_FALSE(t.clipped);
        // The box is the text's width plus 2 on each side, centred under the pointer, its top at
        // 0.85 of the band's bottom: the text sits in its middle.
        const int tw = 10 * static_cast<int>(std::wcslen(c.text));
        const int middle = 10 + 373 + c.pointer;
        EXPECT_EQ(t.place.getCenter().X, middle);
        EXPECT_EQ(t.place.getWidth(), tw);
        EXPECT_EQ(t.place.UpperLeftCorner.Y, static_cast<int>(20 + 0.85 * 142));
    }
}

TEST_F(FlightGaugesTest, SlipFactoryReadsColoursAndSwitch) {
    struct Case {
        const char* section;
        bool drawText;
        SColor text, background;
    };
    const Case cases[] = {
        {"[P2]\n", false, SColor(0, 0, 0, 0), SColor(0, 0, 0, 0)},
        {"[P2]\nColor.R = 255\nColor.G = 10\nColor.B = 20\nColor.A = 128\ndrawText = 1\n"
         "pfdColor.R = 128\npfdColor.G = 128\npfdColor.B = 128\npfdColor.A = 64\n",
         true, SColor(128, 255, 10, 20), SColor(64, 128, 128, 128)},
        // Each component keeps its low 8 bits; text after the digits is ignored; missing ones are 0.
        {"[P2]\nColor.R = 300\nColor.G = -1\nColor.B = 12abc\ndrawText = 0\npfdColor.A = 99999999999999999999\n", false,
         SColor(0, 44, 255, 12), SColor(255, 0, 0, 0)},
    };
    SlipIndicatorFactory factory(context);
    sensorWith(nullptr, new TurnRate_Data(0, 1));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        IniFile ini;
        ini.setFromString(c.section);
        factory.loadSetupFromIni(&ini, "P2");
        EXPECT_EQ(factory.getDrawText(), c.drawText);
        EXPECT_EQ(factory.getTextColour(), c.text);
        EXPECT_EQ(factory.getBackgroundColour(), c.background);

        std::unique_ptr<IPanel> panel(factory.Create());
        EXPECT_EQ(panel->factory, &factory);
        font->texts.clear();
        panel->render(rect<int>(0, 0, 747, 142));
        ASSERT_EQ(font->texts.size(), c.drawText ? 1u : 0u);
        if (c.drawText) {
            EXPECT_EQ(font->texts[0].colour, c.text);
        }
    }
}

TEST_F(FlightGaugesTest, SlipFormAlwaysWritesSensorCount) {
    SlipIndicatorFactory factory(context);
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        IniFile ini;
        ini.setFromString("[P5]\nFactoryIndex = 10\n");
        answerSettingsForm(context, *rig, ok);
        EXPECT_EQ(factory.setup(&ini, "P5"), ok);
        EXPECT_EQ(ini.get("P5", "SensorCount"), "0");
        if (ok) {
            // The defaults shown in the form are stored.
            EXPECT_EQ(ini.get("P5", "Color.R"), "255");
            EXPECT_EQ(ini.get("P5", "Color.A"), "255");
            EXPECT_EQ(ini.get("P5", "drawText"), "1");
            EXPECT_EQ(ini.get("P5", "pfdColor.B"), "128");
            EXPECT_EQ(ini.get("P5", "pfdColor.A"), "64");
            factory.loadSetupFromIni(&ini, "P5");
            EXPECT_EQ(factory.getBackgroundColour(), SColor(64, 128, 128, 128));
            EXPECT_TRUE(factory.getDrawText());
        } else {
            EXPECT_EQ(ini.getSection("P5").size(), 2u);
        }
    }
}

TEST_F(FlightGaugesTest, SlipPreviewIsTheStillPictureFitted) {
    struct Case {
        rect<int> area;
        float x, y, w, h;
    };
    const Case cases[] = {{rect<int>(0, 0, 500, 100), 68, 0, 364, 100},
                          {rect<int>(5, 10, 205, 110), 5, 33, 200, 54},
                          {rect<int>(0, 0, 215, 59), 0, 0, 215, 59}};
    SlipIndicatorFactory factory(context);
    sensorWith(new Acceleration_Data(5, 0, 0), new TurnRate_Data(10, 1));
    for (const Case& c : cases) {
        DrawRecording rec;
        factory.renderPreview(c.area);
        ASSERT_EQ(rec.draws.size(), 1u);
        expectDraw(rec.draws[0], image(SlipIndicatorFactory::previewImage), c.x, c.y, c.w, c.h, 0, 0);
    }
    EXPECT_TRUE(font->texts.empty());
}

// ---- Vertical speed indicator ----

TEST_F(FlightGaugesTest, VerticalSpeedNeedleAndNumber) {
    struct Case {
        double feetPerMinute;
        unsigned unit;  // 0 m/s, 1 ft/min, 2 knots, 3 km/h, 4 mph
        float rotation;
        const wchar_t* text;
        const char* dial;
    };
    const Case cases[] = {
        {0, 1, 90, L"0", VerticalSpeedIndicator::dialImage},
        {0, 0, 90, L"0.0", VerticalSpeedIndicator::metricDialImage},
        {1500, 1, 0, L"1500", VerticalSpeedIndicator::dialImage},
        {-1500, 1, 180, L"-1500", VerticalSpeedIndicator::dialImage},
        {1500, 0, 0, L"7.6", VerticalSpeedIndicator::metricDialImage},
        {-590.55, 0, 132.9885f, L"-3.0", VerticalSpeedIndicator::metricDialImage},
        {3000, 2, -45, L"3000", VerticalSpeedIndicator::dialImage},  // knots: still feet per minute
        {-3000, 3, 225, L"-3000", VerticalSpeedIndicator::dialImage},
        {60000, 4, -89.9999f, L"60000", VerticalSpeedIndicator::dialImage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.feetPerMinute) + " unit " + std::to_string(c.unit));
        context->unitConverter->defaultUnits[units::VERTICAL_SPEED] = c.unit;
        sensorWith(nullptr, nullptr, new VerticalSpeed_Data(c.feetPerMinute * 0.3048 / 60.0, 1));
        rig->frame();  // the first sample is taken as it is
        VerticalSpeedIndicator gauge(context, false);
        font->texts.clear();
        DrawRecording rec;
        gauge.render(rect<int>(100, 0, 500, 400));
        ASSERT_EQ(rec.draws.size(), 3u);
        expectDraw(rec.draws[0], image(c.dial), 200, 200, 335, 335, 0, 0.5f);
        EXPECT_EQ(rec.draws[1].texture, image(VerticalSpeedIndicator::needleImage));
        EXPECT_NEAR(rec.draws[1].rotation, c.rotation, 0.05);
        // The frame goes last, over the whole square (its own pixels).
        expectDraw(rec.draws[2], image(TurnRateIndicator::frameImage), 0, 0, 400, 400, 0, 0);

        ASSERT_EQ(font->texts.size(), 1u);
        const RecordingFont::Text& t = font->texts[0];
        EXPECT_EQ(t.text, c.text);
        EXPECT_EQ(t.imagesBefore, 2u) << "the number goes under the frame";
        EXPECT_EQ(t.colour, SColor(0xFFFFFFFF));
        // Its middle at three quarters of the width, half the height; clipped to the square.
        EXPECT_EQ(t.place.getCenter(), irr::core::vector2d<int>(400, 200));
        EXPECT_EQ(t.place.getWidth(), 10 * static_cast<int>(std::wcslen(c.text)));
        EXPECT_TRUE(t.clipped);
        EXPECT_EQ(t.clip, rect<int>(100, 0, 500, 400));
    }
}

TEST_F(FlightGaugesTest, VerticalSpeedNumberRoundsHalvesAwayFromZero) {
    struct Case {
        double feetPerMinute;
        bool metric;
        const wchar_t* text;
    };
    const Case cases[] = {{1234.5, false, L"1235"},
                          {-1234.5, false, L"-1235"},
                          {1234.49, false, L"1234"},
                          {-0.4, false, L"0"},
                          {0.5, false, L"1"},
                          {-0.5, false, L"-1"},
                          {1e30, false, L"1000000000000000019884624838656"},
                          {-19.0, true, L"-0.1"},
                          {-2.0, true, L"0.0"}};
    for (const Case& c : cases)
        EXPECT_EQ(VerticalSpeedIndicator::valueText(c.feetPerMinute, c.metric), c.text) << c.feetPerMinute;
}

TEST_F(FlightGaugesTest, VerticalSpeedPreviewAndFactory) {
    VerticalSpeedIndicatorFactory factory(context);
    sensorWith(nullptr, nullptr, new VerticalSpeed_Data(5.0, 1));
    rig->frame();
    DrawRecording rec;
    factory.renderPreview(rect<int>(0, 0, 300, 300));
    EXPECT_EQ(rec.draws.size(), 3u);
    EXPECT_TRUE(font->texts.empty());

    IniFile ini;
    ini.setFromString("[P6]\nFactoryIndex = 8\n");
    EXPECT_TRUE(factory.setup(&ini, "P6"));
    EXPECT_EQ(ini.get("P6", "SensorCount"), "1");
    EXPECT_EQ(ini.get("P6", "Sensor0"), "-1");
}

// ---- G-meter ----

TEST_F(FlightGaugesTest, GMeterNeedleAndNumber) {
    struct Case {
        const char* name;
        double y;
        float rotation;
        const wchar_t* text;
    };
    const Case cases[] = {
        {"1 g", -9.81, 63, L"1.0"},
        {"0 g", 0, 90, L"0.0"},
        {"5 g", -5 * 9.81, -45, L"5.0"},
        {"6 g", -6 * 9.81, -65.3035f, L"6.0"},
        {"-2 g", 2 * 9.81, 144, L"-2.0"},
        {"-6 g", 6 * 9.81, 245.3035f, L"-6.0"},
        {"4.99 g, still linear", -4.99 * 9.81, 90 - 27 * 4.99f, L"5.0"},
        {"huge load", -1e6, -90, L"101936.8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sensorWith(new Acceleration_Data(0, c.y, 0), nullptr);
        GMeter gauge(context, false);
        font->texts.clear();
        DrawRecording rec;
        gauge.render(rect<int>(0, 100, 600, 500));  // square (100, 100)-(500, 500)
        ASSERT_EQ(rec.draws.size(), 3u);
        expectDraw(rec.draws[0], image(GMeter::dialImage), 200, 200, 335, 335, 0, 0.5f);
        expectDraw(rec.draws[1], image(GMeter::needleImage), 200, 200, 335, 335, c.rotation, 0.5f);
        expectDraw(rec.draws[2], image(GMeter::frameImage), 0, 0, 400, 400, 0, 0);
        ASSERT_EQ(font->texts.size(), 1u);
        const RecordingFont::Text& t = font->texts[0];
        EXPECT_EQ(t.text, c.text);
        EXPECT_EQ(t.colour, SColor(0xFFFFFFFF));
        EXPECT_FALSE(t.clipped);
        // Centred in the lower three quarters of the square: (100, 200)-(500, 500).
        EXPECT_EQ(t.place.getCenter(), irr::core::vector2d<int>(300, 350));
    }
}

TEST_F(FlightGaugesTest, GMeterPreviewAndFactory) {
    GMeterFactory factory(context);
    sensorWith(new Acceleration_Data(0, -9.81, 0), nullptr);
    DrawRecording rec;
    factory.renderPreview(rect<int>(0, 0, 300, 300));
    ASSERT_EQ(rec.draws.size(), 3u);
    EXPECT_NEAR(rec.draws[1].rotation, 63, 1e-3);  // live values
    EXPECT_TRUE(font->texts.empty());

    IniFile ini;
    ini.setFromString("[P7]\nFactoryIndex = 11\n");
    EXPECT_TRUE(factory.setup(&ini, "P7"));
    EXPECT_EQ(ini.get("P7", "SensorCount"), "0");
    EXPECT_EQ(ini.getSection("P7").size(), 2u);
}

// ---- All four ----

TEST_F(FlightGaugesTest, NamesAndEventsPassOn) {
    TurnRateIndicatorFactory turn(context);
    VerticalSpeedIndicatorFactory climb(context);
    SlipIndicatorFactory slip(context);
    GMeterFactory g(context);
    struct Case {
        IPanelFactory* factory;
        const char* name;  // the factory's and its panels'
    };
    const Case cases[] = {{&turn, "TurnCoordinator"},
                          {&climb, "VerticalSpeedIndicator"},
                          {&slip, "Slip/Skid Indicator"},
                          {&g, "G-Meter"}};
    irr::SEvent click{};
    click.EventType = irr::EET_MOUSE_INPUT_EVENT;
    click.MouseInput.Event = irr::EMIE_LMOUSE_LEFT_UP;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.factory->getName(), c.name);
        std::unique_ptr<IPanel> panel(c.factory->Create());
        EXPECT_EQ(panel->getName(), c.name);
        EXPECT_EQ(panel->factory, c.factory);
        EXPECT_TRUE(panel->processEvent(click));
    }
}

}  // namespace turn_slip_vsi_gmeter_test
