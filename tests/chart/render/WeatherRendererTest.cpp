// The station weather symbol: its layers in order, the wind barbs by speed and their turn, the
// speed number, the ceiling digits, and what happens without a METAR, a station or pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <cwchar>
#include <list>
#include <map>
#include <memory>

#include "DrawerRecording.h"
#include "MapTestContext.h"
#include "RendererMediaKit.h"
#include "chart/render/WeatherRenderer.h"
#include "common/UnitConverter.h"
#include "core/IChartElementLookup.h"
#include "gui/FlexibleFont.h"
#include "weather/FISDataManager.h"
#include "weather/Metar.h"

namespace {

// Records every text drawn, with the font's scale and fatness at that moment; a glyph is 10 x 20
// pixels at scale 1.
class RecordingFont : public FlexibleFont {
public:
    RecordingFont() : FlexibleFont(nullptr) {}
    struct Text {
        std::wstring text;
        irr::core::rect<irr::s32> box;
        irr::video::SColor colour;
        bool hcenter, vcenter;
        // Kept as the caller's pointer, so a test can check that its own clip rectangle was passed
        // through, not just an equal one.
        const irr::core::rect<irr::s32>* clip;
        irr::core::vector2d<irr::f32> scale;
        float fatness;
    };
    void draw(const irr::core::stringw& text, const irr::core::rect<irr::s32>& box, irr::video::SColor colour,
              bool hcenter, bool vcenter, const irr::core::rect<irr::s32>* clip) override {
        // Scale and fatness must be read here, since the renderer puts both back before it returns
        // and a test looking afterwards would see only the restored values.
        texts.push_back(Text{text.c_str(), box, colour, hcenter, vcenter, clip, getDefaultScale(), getDefaultFatness()});
    }
    // Measures with the current scale and cuts to whole pixels, so layout follows the scale set at
    // the time of the call: three glyphs at 0.4 give 12 x 8.
    irr::core::dimension2d<irr::u32> getDimension(const wchar_t* text) const override {
        return irr::core::dimension2d<irr::u32>(static_cast<irr::u32>(10 * std::wcslen(text) * getDefaultScale().X),
                                                static_cast<irr::u32>(20 * getDefaultScale().Y));
    }
    // Grows across renders until a test clears it, so loops that render repeatedly have to empty
    // it between cases.
    std::vector<Text> texts;
};

// Hands the renderer the recording font in place of a real one; the tests read the same object
// through the public field.
class WeatherContext : public MapTestContext {
public:
    using MapTestContext::MapTestContext;
    FlexibleFont* getFlexibleFont() override { return &font; }
    RecordingFont font;
};

// Knows stations 7 and 8 only. An unknown id returns false and leaves the position untouched,
// which is how a report without a place on the chart is set up.
class Stations : public IChartElementLookup {
public:
    int getStaticElementCount() override { return static_cast<int>(positions.size()); }
    bool getElementPosition(int id, ChartPosition& position) override {
        const auto found = positions.find(id);
        if (found == positions.end()) return false;
        position = found->second;
        return true;
    }
    std::map<int, ChartPosition> positions{{7, {11.0, 48.0}}, {8, {11.5, 48.5}}};
};

// Builds the renderer on a null video driver, so textures and draw calls can be checked without a
// window. Weather data and renderer both receive raw pointers to the context, and the renderer one
// to the weather data, which fixes the order of construction and teardown.
struct WeatherTest : ::testing::Test {
    WeatherTest() {
        irr::SIrrlichtCreationParameters params;
        params.DriverType = irr::video::EDT_NULL;
        params.WindowSize = irr::core::dimension2du(1280, 720);
        params.LoggingLevel = irr::ELL_NONE;
        device = irr::createDeviceEx(params);
        // Has to come before the renderer is built, because its texture pointers are compared as
        // soon as it exists.
        rendererkit::linkMedia(device->getVideoDriver(), dir.path());
        context = std::make_unique<WeatherContext>(device, dir.path());
        context->chartLookup = std::make_unique<Stations>();
        // Scale 0.5 and fatness 2 serve as the marks by which the tests see that the renderer
        // restored the font after drawing.
        context->font.setDefaultScale(irr::core::vector2d<irr::f32>(0.5f, 0.5f));
        context->font.setDefaultFatness(2.f);
        weather = std::make_unique<FISDataManager>(context.get());
        renderer = std::make_unique<WeatherRenderer>(context.get(), weather.get());
    }
    ~WeatherTest() override {
        // Users go before what they point to, and the device last, after the context that was
        // given it.
        renderer.reset();
        weather.reset();
        context.reset();
        device->drop();
    }
    // Files a report whose sky is set by hand instead of parsed from the tokens. Tests call this
    // repeatedly for one station, with the same time 0.0, and expect the latest sky to be the one
    // drawn.
    void metar(int station, const SkyCondition& sky) {
        Metar report(std::list<std::list<std::string>>{{"METAR", "XXXX"}});
        report.skyCondition = sky;
        report.skyConditionPending = false;
        weather->addReport(station, &report, 0.0);
    }
    std::vector<irr::video::ITexture*> drawn(const DrawerRecording& rec) const {
        std::vector<irr::video::ITexture*> textures;
        for (const Drawer2DCall& d : rec.draws) textures.push_back(d.texture);
        return textures;
    }
    // Maps a barb's speed to its texture. Slot 0 holds the any-speed barb, so the listed speeds
    // start at slot 1: 15 knots is entry 3 and thus windBarbs[4]. There is no 45 in the list, and
    // an unlisted speed gives null.
    irr::video::ITexture* barb(int knots) const {
        const int order[] = {0, 5, 10, 15, 20, 25, 30, 35, 40, 50};
        for (int i = 0; i < 10; ++i)
            if (order[i] == knots) return renderer->windBarbs[i + 1];
        return nullptr;
    }

    TempDir dir;
    irr::IrrlichtDevice* device = nullptr;
    std::unique_ptr<WeatherContext> context;
    std::unique_ptr<FISDataManager> weather;
    std::unique_ptr<WeatherRenderer> renderer;
    // 64 pixels a side with its centre at (132, 132); the expected positions below derive from
    // these numbers.
    const irr::core::rect<int> square{100, 100, 164, 164};
};

}  // namespace

// Compares the complete texture list, so a missing, extra or misplaced layer fails. Sun or moon
// lies at the bottom, then fog, precipitation and lightning, with the cloud cover on top.
TEST_F(WeatherTest, LayersInTheirOrder) {
    WeatherRenderer& r = *renderer;
    struct Case {
        const char* what;
        SkyCondition sky;
        std::vector<irr::video::ITexture*> layers;
    };
    // Left at its defaults, which must give the sun alone: no cloud, no barb.
    SkyCondition clearDay;
    SkyCondition overcastNight;
    overcastNight.isNight = true;
    overcastNight.ceilingType = Ceiling::OVERCAST;
    SkyCondition storm;
    storm.ceilingType = Ceiling::BROKEN;
    // Rain together with heavyPrecipitation must select the heavy picture instead of the light
    // one, not add to it.
    storm.lowVisibility = storm.freezing = storm.rain = storm.heavyPrecipitation = storm.thunderstorm = true;
    SkyCondition snowyNight;
    snowyNight.isNight = snowyNight.snow = true;
    snowyNight.ceilingType = Ceiling::FEW;
    SkyCondition lightRain;
    lightRain.rain = true;
    lightRain.ceilingType = Ceiling::SCATTERED;
    const Case cases[] = {
        {"clear day", clearDay, {r.sun}},
        {"overcast night: no moon", overcastNight, {r.overcast}},
        {"freezing rain and thunder", storm, {r.sun, r.fog, r.heavyRain, r.lightning, r.broken}},
        {"snowy night", snowyNight, {r.moon, r.snow, r.few}},
        {"light rain", lightRain, {r.sun, r.lightRain, r.scattered}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        metar(7, c.sky);
        DrawerRecording rec;
        renderer->renderCurrentWeather(7, square, nullptr, 0.f);
        EXPECT_EQ(drawn(rec), c.layers);
        for (const Drawer2DCall& d : rec.draws) {
            // Only the precipitation is tinted red when it freezes.
            const bool red = c.sky.freezing && (d.texture == r.heavyRain || d.texture == r.lightRain);
            EXPECT_EQ(d.color.color, red ? 0xFFFF0000u : 0xFFFFFFFFu);
            // Each layer starts at the square's left edge and spans its full width; the pictures
            // are stacked, not placed side by side.
            EXPECT_EQ(d.pos.X, 100.f);
            EXPECT_EQ(d.size.Width, 64.f);
        }
        // The material is shared by later drawing, so a wrap mode changed for these pictures must
        // be back at repeat afterwards.
        EXPECT_EQ(context->drawer->getMaterial().TextureLayer[0].TextureWrapU, irr::video::ETC_REPEAT);
    }
}

TEST_F(WeatherTest, WindBarbByTheSpeedTurnedIntoTheWind) {
    struct Case {
        float knots;
        int barb;  // -1: none, -2: the any-speed barb
    };
    // The values sit on both sides of the switching points. Speeds go to the nearest five, halves
    // upwards (2.49 to 0, 2.5 to 5, 12.5 to 15), except around the absent 45: 44.9 stays at 40 and
    // 45 goes to 50. Under 0.2 there is no barb, and from 55 the any-speed barb takes over.
    const Case cases[] = {{0.1f, -1}, {0.2f, 0}, {2.49f, 0}, {2.5f, 5}, {12.f, 10}, {12.5f, 15}, {44.9f, 40},
                          {45.f, 50}, {54.9f, 50}, {55.f, -2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.knots);
        SkyCondition sky;
        sky.windSpeed = c.knots;
        sky.windDirection = 50.f;
        metar(7, sky);
        DrawerRecording rec;
        renderer->renderCurrentWeather(7, square, nullptr, 10.f);
        if (c.barb == -1) {
            // In calm air the sun is still drawn; only the barb drops out.
            EXPECT_EQ(drawn(rec), std::vector<irr::video::ITexture*>{renderer->sun});
            continue;
        }
        ASSERT_EQ(rec.draws.size(), 2u);
        // The barb comes before the sun, so it lies beneath the rest of the symbol.
        const Drawer2DCall& d = rec.draws[0];
        EXPECT_EQ(d.texture, c.barb == -2 ? renderer->windBarbs[0] : barb(c.barb));
        // The map's turn and the wind direction add up and change sign: -(10 + 50).
        EXPECT_FLOAT_EQ(d.rotation, -60.f);
        // Position is the square's centre and the pivot the middle of the picture's bottom edge,
        // so the barb swings around its foot and reaches outwards by its full 64 pixels.
        EXPECT_FLOAT_EQ(d.pos.X, 132.f);
        EXPECT_FLOAT_EQ(d.pos.Y, 132.f);
        EXPECT_FLOAT_EQ(d.size.Width, 32.f);  // the barbs' aspect is 1:2
        EXPECT_FLOAT_EQ(d.size.Height, 64.f);
        EXPECT_FLOAT_EQ(d.pivot.X, 0.5f);
        EXPECT_FLOAT_EQ(d.pivot.Y, 1.0f);
        // The number is written only with the any-speed barb, as the other pictures stand for a
        // speed by themselves.
        EXPECT_EQ(context->font.texts.empty(), c.barb != -2);
        context->font.texts.clear();
    }
    EXPECT_FLOAT_EQ(renderer->windAspect, 0.5f);
}

TEST_F(WeatherTest, TrackUpMapTurnsTheBarbButNotTheNumber) {
    units::UnitConverter converter(true);
    converter.defaultUnits[units::SPEED] = 3;  // km/h
    // The context gets a plain pointer to a local object, so it is set back to null further down,
    // before the converter goes out of scope while the context lives on.
    context->unitConverter = &converter;
    SkyCondition sky;
    sky.windSpeed = 55.f;
    sky.windDirection = 90.f;
    metar(7, sky);
    rendererkit::FlyingMap map(context.get());
    map.viewMode = Map2D::TRACK_UP;
    // A track of 30 degrees at the top reaches the symbol as a map turn of -30.
    map.topTrack = 30.0;
    map.addRGDCallback(renderer.get(), 7, {10.0, 50.0}, 0.0, 10.0, 10.0, irr::core::dimension2d<unsigned>(64, 64));
    irr::core::vector2d<double> anchor;
    irr::core::rect<int> placed;
    // Computes where the label ends up, so the expected positions follow the map's own layout
    // instead of fixed numbers.
    map.calcFinalRGDContentRect(map.labels.back(), anchor, placed);
    // Starts away from the origin, so that forgetting to subtract its corner (20, 30) would show
    // in the barb's position.
    const irr::core::rect<int> clip(20, 30, 1020, 530);
    DrawerRecording rec;
    renderer->render(map.labels.back(), &map, &clip);
    ASSERT_FALSE(rec.draws.empty());
    EXPECT_FLOAT_EQ(rec.draws[0].rotation, -60.f);  // -(-30 + 90)
    // Drawn in the clip's frame, with the clip as the viewport meanwhile.
    EXPECT_FLOAT_EQ(rec.draws[0].pos.X, float(placed.getCenter().X - 20));
    EXPECT_FLOAT_EQ(rec.draws[0].pos.Y, float(placed.getCenter().Y - 30));
    // The full window must be the viewport again, or whatever is drawn next would be confined to
    // the clip.
    EXPECT_EQ(context->device->getVideoDriver()->getViewPort(), irr::core::rect<int>(0, 0, 1280, 720));
    // 55 knots are 102 km/h, written at 0.8 of the font's scale beside the barb's tip on the
    // side the wind comes from (east), on the screen.
    ASSERT_EQ(context->font.texts.size(), 1u);
    const RecordingFont::Text& t = context->font.texts[0];
    EXPECT_EQ(t.text, L"102");
    EXPECT_EQ(t.colour.color, 0xFFFFFFFFu);
    EXPECT_TRUE(t.hcenter && t.vcenter);
    EXPECT_EQ(t.clip, &clip);
    EXPECT_FLOAT_EQ(t.scale.X, 0.4f);
    EXPECT_FLOAT_EQ(t.fatness, 2.f * 0.855f);
    const int w = 12;  // three glyphs of 10 px at 0.4
    // Barb length plus half the text width, 64 + 6 = 70, so the number begins just past the tip's
    // distance from the centre.
    const int d = 64 + w / 2;
    // The offset uses the wind direction of 90 alone: straight right with no change in height,
    // although the barb itself is turned by -60.
    EXPECT_EQ(t.box.getCenter().X, placed.getCenter().X + d);
    EXPECT_EQ(t.box.getCenter().Y, placed.getCenter().Y);
    EXPECT_EQ(t.box.getWidth(), 2 * w);
    // The font is left as it was.
    EXPECT_FLOAT_EQ(context->font.getDefaultScale().X, 0.5f);
    EXPECT_FLOAT_EQ(context->font.getDefaultFatness(), 2.f);
    context->unitConverter = nullptr;
    // A text label is not the renderer's.
    Map2D::RGDContent text;
    text.kind = 0;
    // Same id as the station with weather, which shows that the kind decides and not the id.
    text.id = 7;
    rec.clear();
    renderer->render(text, &map, &clip);
    EXPECT_TRUE(rec.calls.empty());
}

TEST_F(WeatherTest, CeilingInHundredsAndTheRest) {
    struct Case {
        int ceiling;
        bool rain;
        const wchar_t *hundreds, *rest;
    };
    // Split by 100 into quotient and a two-digit remainder: 1250 gives 12 and 50, while 800 gives
    // 8 without a leading zero and 00.
    for (const Case& c : {Case{1500, false, L"15", L"00"}, Case{800, true, L"8", L"00"}, Case{12000, false, L"120", L"00"},
                          Case{1250, false, L"12", L"50"}}) {
        SCOPED_TRACE(c.ceiling);
        SkyCondition sky;
        sky.ceilingType = Ceiling::BROKEN;
        sky.ceilingHeight = c.ceiling;
        sky.rain = c.rain;
        metar(7, sky);
        context->font.texts.clear();
        renderer->renderCurrentWeather(7, square, &square, 0.f);
        ASSERT_EQ(context->font.texts.size(), 2u);
        const RecordingFont::Text& a = context->font.texts[0];
        const RecordingFont::Text& b = context->font.texts[1];
        // 38 px high text rows (0.6 of 64), overhanging the bottom by 2/3 of that, or by 1/3 above
        // weather marks; the hundreds right-aligned to 70 % of the width, the rest after them.
        const int top = c.rain ? 164 - 12 : 164 - 25;
        EXPECT_EQ(a.text, c.hundreds);
        // 70 % of 64 is 44.8, cut to 44. This edge is where both texts meet, so the hundreds grow
        // to the left and the rest stays put.
        EXPECT_EQ(a.box.LowerRightCorner.X, 100 + 44);
        EXPECT_EQ(a.box.UpperLeftCorner.Y, top);
        EXPECT_EQ(a.box.getHeight(), 38);
        EXPECT_EQ(a.box.getWidth(), static_cast<int>(10 * std::wcslen(c.hundreds) * a.scale.X));
        EXPECT_FALSE(a.hcenter);
        EXPECT_TRUE(a.vcenter);
        EXPECT_EQ(b.text, c.rest);
        EXPECT_EQ(b.box, irr::core::rect<int>(144, top, 164, top + 38));
        EXPECT_EQ(b.clip, &square);
        EXPECT_FLOAT_EQ(context->font.getDefaultScale().X, 0.5f);
    }
    // No ceiling, or a clear sky: no digits.
    SkyCondition none;
    // Station 7 has clouds but no height, station 8 a height but no cloud type; each lacks one of
    // the two things the digits need.
    none.ceilingType = Ceiling::FEW;
    metar(7, none);
    SkyCondition clear;
    clear.ceilingHeight = 3000;
    metar(8, clear);
    context->font.texts.clear();
    renderer->renderCurrentWeather(7, square, nullptr, 0.f);
    renderer->renderCurrentWeather(8, square, nullptr, 0.f);
    EXPECT_TRUE(context->font.texts.empty());
}

TEST_F(WeatherTest, NothingWithoutAMetarOrAStation) {
    EXPECT_FALSE(renderer->hasRenderableWeather(7));
    SkyCondition sky;
    sky.windSpeed = 20.f;
    sky.ceilingType = Ceiling::BROKEN;
    sky.ceilingHeight = 1500;
    metar(9, sky);  // no such chart element
    // This query looks at the report alone, so it says yes even for a station whose position
    // cannot be found.
    EXPECT_TRUE(renderer->hasRenderableWeather(9));
    // Differs from the fixture's 2, so a fatness changed or reset on the way to an early return
    // would be noticed.
    context->font.setDefaultFatness(3.f);
    DrawerRecording rec;
    // Station 7 has a position but no report, station 9 a report but no position; either gap stops
    // the drawing before the first call.
    renderer->renderCurrentWeather(7, square, nullptr, 0.f);  // nothing cached
    renderer->renderCurrentWeather(9, square, nullptr, 0.f);
    EXPECT_TRUE(rec.calls.empty());
    EXPECT_TRUE(context->font.texts.empty());
    EXPECT_FLOAT_EQ(context->font.getDefaultFatness(), 3.f);
}

TEST(WeatherRendererWithoutMedia, LeavesOutWhatItCouldNotLoad) {
    MapTestApp app;  // no media
    FISDataManager weather(app.context.get());
    WeatherRenderer renderer(app.context.get(), &weather);
    EXPECT_EQ(renderer.sun, nullptr);
    EXPECT_EQ(renderer.windBarbs[0], nullptr);
    // Without a picture to measure, the aspect falls back to 1 instead of the 0.5 of the real
    // barbs.
    EXPECT_FLOAT_EQ(renderer.windAspect, 1.f);
    // The station must be found here; otherwise nothing would be drawn for that reason, and the
    // missing pictures would go untested.
    app.context->chartLookup = std::make_unique<Stations>();
    Metar report(std::list<std::list<std::string>>{{"METAR"}});
    // Asks for the any-speed barb and the overcast layer, so the null textures are really reached
    // for wind, cloud and sun.
    report.skyCondition.windSpeed = 80.f;
    report.skyCondition.ceilingType = Ceiling::OVERCAST;
    weather.addReport(7, &report, 0.0);
    DrawerRecording rec;
    renderer.renderCurrentWeather(7, irr::core::rect<int>(0, 0, 64, 64), nullptr, 0.f);
    EXPECT_TRUE(rec.draws.empty());
}
