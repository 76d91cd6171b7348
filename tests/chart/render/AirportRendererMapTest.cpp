// The airport renderer on the moving map: which airports are shown, loaded and hit, the symbol
// in the three styles, the runway diagram when zoomed in close, the final approach courses
// towards the next airport of the flight plan, and the map label.
#include <cmath>

#include "AirportRendererTestKit.h"
#include "chart/render/AirportRendererStyles.h"
#include "common/UnitConverter.h"

using airportkit::airport;
using airportkit::AirportRendererTest;
using airportkit::runway;

namespace {

// An airport whose flags (and runways: none with bit 6) are those of static byte 1.
std::unique_ptr<AirportElement> airportOfStaticByte(unsigned char flags) {
    // Bit 6 empties the runway list and the six bits below it set one flag apiece, so 0x42 gives a
    // heliport without a runway. The single runway is grass and 2000 ft long, which makes its
    // presence the only runway fact that varies between bytes.
    auto a = airport(flags & 0x40 ? std::vector<Runway>{} : std::vector<Runway>{runway(Runway::GRASS, 90, 2000)});
    a->isClosed = flags & 0x01 ? 1 : 0;
    a->isHeliport = flags & 0x02 ? 1 : 0;
    a->isPrivate = flags & 0x04 ? 1 : 0;
    a->hasGliderActivity = flags & 0x08 ? 1 : 0;
    a->isTowered = flags & 0x10 ? 1 : 0;
    a->isMilitary = flags & 0x20 ? 1 : 0;
    return a;
}

// Spreads the low four bits of a number over the four filter options, so that a plain loop from 0
// to 15 covers the combinations. 10 is 8 + 2 and turns on closed and private airports only.
void setOptions(Map2D& map, int bits) {
    map.options.heliports = bits & 1;
    map.options.privateAirports = bits & 2;
    map.options.glider = bits & 4;
    map.options.closed = bits & 8;
}

}  // namespace

// Compares two ways to the same decision: isPotentiallyRenderable, which gets only three static
// bytes, and shallDrawAirport, which gets the loaded airport. If the two rules drift apart, an
// airport could be dropped before loading or loaded for nothing, so a change to one needs the same
// change in the other.
TEST_F(AirportRendererTest, PreFilterAgreesWithTheLoadedAirportForEveryStaticByte) {
    plan({5});
    std::unique_ptr<AirportElement> airports[128];
    for (int b = 0; b < 128; ++b) {
        airports[b] = airportOfStaticByte(static_cast<unsigned char>(b));
        char written[3];
        airports[b]->writeStaticData(written);
        // Checks the round trip first. The comparison below builds its bytes by hand, which proves
        // something only if writeStaticData produces those same bits.
        ASSERT_EQ(static_cast<unsigned char>(written[1]), b) << "the airport writes the byte the filter reads";
    }
    // Byte 2 means nothing to an airport; byte 1 carries the flags the rule reads.
    auto agree = [&](int value, int index) {
        // The low eight bits of the value become byte 1 and the high eight byte 2, while byte 0
        // stays at 7. Value 0x0312 gives the bytes 7, 0x12 and 3.
        char bytes[3] = {7, static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
        const bool filtered = renderer->isPotentiallyRenderable(index, map.get(), bytes);
        // The mask drops bit 7 of byte 1 as well as byte 2, so values 2 and 130 are compared with
        // the same airport. The filter therefore has to ignore bit 7. The first argument says
        // whether the index is in the plan, which here holds only 5.
        const bool drawn = renderer->shallDrawAirport(index == 5, map.get(), airports[value & 0x7F].get(), index);
        return filtered == drawn;
    };
    // 55 is the last zoom at which an untowered airport is still shown, so the three values lie
    // below, on and beyond that limit.
    for (double zoom : {1.0, 55.0, 60.0}) {
        map->currentDegAreaOverScreenArea = zoom;
        for (int options = 0; options < 16; ++options) {
            setOptions(*map, options);
            for (int index : {5, 6})  // in the remaining flight plan, and not
                for (int value = 0; value < 256; ++value)
                    ASSERT_TRUE(agree(value, index))
                        << "byte 1 " << value << ", zoom " << zoom << ", options " << options << ", index " << index;
        }
    }
    // Runs through both bytes in full, to show that byte 2 leaves the filter's answer alone. That
    // is 65536 values a round, so only the two extremes of the options are taken, at one zoom.
    for (int options : {0, 15}) {
        setOptions(*map, options);
        map->currentDegAreaOverScreenArea = 1.0;
        for (int index : {5, 6})
            for (int value = 0; value < 65536; ++value)
                ASSERT_TRUE(agree(value, index)) << "bytes " << value << ", options " << options << ", index " << index;
    }
}

// Drawing and hitting are checked apart because the plan affects them differently: an airport
// later in the plan is drawn although the options hide its kind, but the mouse doesn't find it.
// Only the current target is both drawn and hit in that situation.
TEST_F(AirportRendererTest, WhichAirportsAreShownAndHit) {
    plan({5, 6});  // 5 is the current target, 6 later in the plan
    auto heliport = airport({});
    heliport->isHeliport = 1;
    // 150 and 151 ft sit on either side of a strict limit: a heliport is shown with heliports off
    // only if its runway is longer than 150 ft.
    auto pad150 = airport({runway(Runway::SOLID, 0, 150)});
    pad150->isHeliport = 1;
    auto pad151 = airport({runway(Runway::SOLID, 0, 151)});
    pad151->isHeliport = 1;
    auto privateField = airport({runway(Runway::GRASS, 90, 2000)});
    privateField->isPrivate = 1;
    auto plain = airport({runway(Runway::GRASS, 90, 2000)});
    auto towered = airport({runway(Runway::SOLID, 90, 6000)});
    towered->isTowered = 1;
    // Index 5 is the current target, 6 a later airport of the plan and 9 is not in the plan. The
    // options stay off throughout the table, so a hidden kind is shown only through the plan or
    // its runway length.
    struct Case {
        const char* what;
        AirportElement* airport;
        int index;
        double zoom;
        bool drawn, hit;
    };
    const Case cases[] = {
        {"heliport, heliports off, not in the plan", heliport.get(), 9, 1.0, false, false},
        {"heliport in the plan, not the current target", heliport.get(), 6, 1.0, true, false},
        {"heliport that is the current target", heliport.get(), 5, 1.0, true, true},
        {"heliport with a 150 ft pad", pad150.get(), 9, 1.0, false, false},
        {"heliport with a 151 ft pad", pad151.get(), 9, 1.0, true, true},
        {"private airport, privateAirports off", privateField.get(), 9, 1.0, false, false},
        {"private airport in the plan", privateField.get(), 6, 1.0, true, false},
        {"untowered at zoom 55", plain.get(), 9, 55.0, true, true},
        {"untowered beyond zoom 55", plain.get(), 9, 56.0, false, false},
        {"untowered beyond zoom 55, even as the target", plain.get(), 5, 56.0, false, false},
        {"towered beyond zoom 55", towered.get(), 9, 56.0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        map->currentDegAreaOverScreenArea = c.zoom;
        // Most cases share index 9, so the indices noted by the case before must go, or this case
        // would not start as a new pass.
        map->handledIndices.clear();
        DrawerRecording recording;
        renderer->render2D(c.airport, map.get(), c.index, false, false);
        EXPECT_EQ(!recording.draws.empty(), c.drawn);
        // The point (500, 250) is the centre of the symbol, so a miss here comes from the
        // visibility rule and not from the distance.
        EXPECT_EQ(renderer->isMouseOver2D(map.get(), c.airport, c.index, {500, 250}), c.hit);
    }
    // The 150 ft pad was missed in the table with the same index and zoom. Switching on heliports
    // alone makes it hittable.
    map->options.heliports = true;
    map->currentDegAreaOverScreenArea = 1.0;
    EXPECT_TRUE(renderer->isMouseOver2D(map.get(), pad150.get(), 9, {500, 250}));
}

// The symbol and the square that reacts to the mouse have separate factors of the icon size, and
// both halve between zoom 15 and zoom 20. The square is the larger one at either zoom, so a cursor
// just outside the symbol still hits.
TEST_F(AirportRendererTest, SymbolSizeAndHitSquareFollowTheZoom) {
    auto a = airport({runway(Runway::SOLID, 90, 6000)});
    EXPECT_EQ(renderer->getPriority(a.get()), 750);
    EXPECT_EQ(renderer->getSelectPriority(a.get()), 102520);
    a->isTowered = 1;
    // The tower alone raises the selection priority by 10, so a towered airport ranks just above
    // an otherwise equal one.
    EXPECT_EQ(renderer->getSelectPriority(a.get()), 102530);
    struct Case {
        double zoom;
        double symbolFactor, hitFactor;
    };
    for (const Case& c : {Case{20.0, 0.55, 0.65}, Case{15.0, 1.1, 1.3}}) {
        SCOPED_TRACE(c.zoom);
        map->currentDegAreaOverScreenArea = c.zoom;
        map->handledIndices.clear();
        DrawerRecording recording;
        renderer->render2D(a.get(), map.get(), 1, false, false);
        ASSERT_FALSE(recording.draws.empty());
        // The cast cuts the fraction off, and the expected size must do the same to match exactly.
        // An icon size of 32 at zoom 15 gives 35.2 and thus 35.
        const int s = static_cast<int>(iconSize() * c.symbolFactor);
        EXPECT_EQ(recording.draws[0].size.Width, s);
        EXPECT_EQ(recording.draws[0].pos, irr::core::vector2df(500.f, 250.f));
        const double h = iconSize() * c.hitFactor * 0.5;
        // The last whole pixel within half the hit square and the first one beyond it. With an
        // icon size of 32 and factor 1.3 the half is 20.8, so 20 must hit and 21 must miss.
        const int inside = static_cast<int>(std::floor(h)), outside = inside + 1;
        // The offset goes along both axes at once, to a corner of the square. A circular hit area
        // of the same half width would miss this point.
        EXPECT_TRUE(renderer->isMouseOver2D(map.get(), a.get(), 1, {500 + inside, 250 - inside}));
        EXPECT_FALSE(renderer->isMouseOver2D(map.get(), a.get(), 1, {500 + outside, 250}));
        EXPECT_FALSE(renderer->isMouseOver2D(map.get(), a.get(), 1, {500, 250 - outside}));
    }
    // Only inside the view.
    a->position = ChartPosition{10.0 - 5.0, 50.0};  // the west edge
    // Five degrees west of the centre puts the symbol at x = 0. Both cursor positions lie within
    // the hit square of zoom 15, so the differing answers come from the view's border: column 0 is
    // outside, column 1 inside.
    EXPECT_FALSE(renderer->isMouseOver2D(map.get(), a.get(), 1, {0, 250}));
    EXPECT_TRUE(renderer->isMouseOver2D(map.get(), a.get(), 1, {1, 250}));
}

TEST_F(AirportRendererTest, DarkSymbolMarksAndLabel) {
    const int s = static_cast<int>(iconSize() * 1.1);
    {
        SCOPED_TRACE("private heliport");
        auto a = airport({});
        a->isPrivate = a->isHeliport = 1;
        DrawerRecording recording;
        renderer->render2D(a.get(), map.get(), 1, false, false);  // heliports off: not shown
        EXPECT_TRUE(recording.draws.empty());
        map->options.heliports = map->options.privateAirports = true;
        // The same index is drawn now although handledIndices was not cleared after the first
        // call: an airport that was filtered out does not block a later drawing.
        renderer->render2D(a.get(), map.get(), 1, false, false);
        ASSERT_EQ(recording.draws.size(), 3u);
        EXPECT_EQ(recording.draws[0].texture, texture("media/softSurface.png"));
        EXPECT_EQ(recording.draws[1].texture, texture("media/privateLabel.png"));
        // With two marks, each is half the symbol's size and moves a quarter of it sideways. For s
        // = 35 the offset is 8 and the size 17, so the marks stand at x = 492 and x = 508. The
        // private mark takes the left place.
        EXPECT_EQ(recording.draws[1].pos, irr::core::vector2df(500.f - int(s * 0.25), 250.f));
        EXPECT_EQ(recording.draws[1].size, irr::core::dimension2df(int(s * 0.5), int(s * 0.5)));
        EXPECT_EQ(recording.draws[2].texture, texture("media/heliportLabel.png"));
        EXPECT_EQ(recording.draws[2].pos, irr::core::vector2df(500.f + int(s * 0.25), 250.f));
        EXPECT_TRUE(map->labels.empty()) << "a private airport has no label";
    }
    {
        SCOPED_TRACE("water and hard runways, towered, highlighted");
        // The water runway comes first in the list, yet the hard symbol is expected below: one
        // hard runway decides the base symbol, and the water runway only adds its mark.
        auto a = airport({runway(Runway::WATER, 90, 3000), runway(Runway::SOLID, 180, 3000)});
        a->isTowered = 1;
        map->handledIndices.clear();
        map->labels.clear();
        DrawerRecording recording;
        renderer->render2D(a.get(), map.get(), 2, false, true);
        ASSERT_GE(recording.draws.size(), 3u);
        EXPECT_EQ(recording.draws[0].texture, texture("media/selected.png"));
        // The highlight ring is drawn before the symbol because it is 2.5 times as large and would
        // otherwise cover it.
        EXPECT_EQ(recording.draws[0].size.Width, int(s * 2.5));
        EXPECT_EQ(recording.draws[1].texture, texture("media/hardSurfaceTowered.png"));
        EXPECT_EQ(recording.draws.back().texture, texture("media/seaLabel.png"));
        // The runway miniature, north up, within 70 % of the symbol's half width.
        const auto lines = recording.of(Drawer2DCall::DRAW_LINE);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].color, irr::video::SColor(0xFFDCDCDC));
        // Integer division on purpose, as in s = 35 giving a width of 2.
        EXPECT_EQ(lines[0].width, s / 12);
        // Both runways are equally long, so the second also reaches the full 70 %. For s = 35 the
        // half length is int(12.25 + 0.5) = 12, the line about 24 pixels. The absolute value
        // leaves open which end is drawn first.
        EXPECT_NEAR(std::abs(lines[1].from.Y - lines[1].to.Y), 2 * int(s * 0.5f * 0.7f + 0.5f), 2)
            << "the north-south runway";
        // The last call has to be the water mark and not a line, so that the mark lies on top of
        // the miniature.
        EXPECT_EQ(recording.calls.back().kind, Drawer2DCall::DRAW);
        EXPECT_TRUE(map->labels.empty()) << "a highlighted drawing queues no label";
        // The highlighted drawing used the same index, and the label still appears now, so
        // highlighting must not use up the airport's one label. The second call then has to leave
        // the list at one entry.
        renderer->render2D(a.get(), map.get(), 2, false, false);
        renderer->render2D(a.get(), map.get(), 2, false, false);
        ASSERT_EQ(map->labels.size(), 1u) << "labelled once per pass";
        const Map2D::RGDContent& label = map->labels.front();
        EXPECT_EQ(label.text, L"EDXA");
        EXPECT_EQ(label.angle, 80.0);
        EXPECT_EQ(label.colour, irr::video::SColor(0xFFBDDFFF));
        EXPECT_TRUE(label.hasBackgroundColour);
        EXPECT_EQ(label.backgroundColour, irr::video::SColor(0xFFC8C8C8));
        EXPECT_EQ(label.anchorWidth, s);
        EXPECT_TRUE(label.hasBackground);
    }
}

// The light style stacks pictures: the table gives them in drawing order, later ones on top. A
// runway picture is turned by the negative of the runway's direction, the others stay upright.
TEST_F(AirportRendererTest, IcaoSymbolsFollowRunwaysApproachesAndFlags) {
    app.context->setStyle2D(ChartStyle::STYLE_LIGHT);
    Approach ils;
    ils.name = "ILS";
    auto grass = airport({runway(Runway::GRASS, 70, 2000)});
    auto instrument = airport({runway(Runway::GRASS, 70, 2000)});
    // One approach at one end is enough. It adds the IFR picture and also turns the soft runway
    // symbol into the solid one, although the surface is still grass.
    instrument->runways[0].approaches0.push_back(ils);
    auto gliderNamed = airport({runway(Runway::GRASS, 70, 2000)});
    gliderNamed->hasGliderActivity = 1;
    // The empty identifier is the only difference from the field above. It alone turns a field
    // with glider activity into a glider site with its own two pictures.
    auto gliderSite = airport({runway(Runway::GRASS, 70, 2000)}, "");
    gliderSite->hasGliderActivity = 1;
    // A lit, hard 5000 ft runway would earn several pictures on an open field. Closed must win
    // over them and leave just one.
    auto closed = airport({runway(Runway::SOLID, 70, 5000, true)});
    closed->isClosed = 1;
    auto militarySoft = airport({runway(Runway::GRASS, 70, 2000)});
    militarySoft->isMilitary = 1;
    // The grass runway is three times as long but must not set the heading: the hard one counts as
    // the main runway, so the symbol turns by -120 and not by -10, and its lights add the last
    // picture.
    auto militaryMain = airport({runway(Runway::GRASS, 10, 9000), runway(Runway::SOLID, 120, 3000, true)});
    militaryMain->isMilitary = 1;
    auto seaplane = airport({runway(Runway::WATER, 70, 2000)});
    auto heliport = airport({});
    heliport->isHeliport = 1;
    // Without these options the closed field, the glider site and the heliport would be filtered
    // out before any picture is chosen.
    map->options.glider = map->options.closed = map->options.heliports = true;
    struct Drawn {
        const char* texture;
        float rotation;
    };
    struct Case {
        const char* what;
        AirportElement* airport;
        std::vector<Drawn> drawn;
    };
    const Case cases[] = {
        {"grass strip", grass.get(), {{"icaoSoft", -70.f}}},
        {"with an instrument approach", instrument.get(), {{"icaoIfr", 0.f}, {"icaoSolid", -70.f}}},
        {"glider activity with an identifier", gliderNamed.get(), {{"icaoSoft", -70.f}}},
        {"glider site", gliderSite.get(), {{"icaoSoft2", -70.f}, {"icaoGlider", 0.f}}},
        {"closed", closed.get(), {{"icaoClosed", 0.f}}},
        {"military without a main runway", militarySoft.get(), {{"icaoMilitary", 0.f}, {"icaoSoft", -70.f}}},
        {"military with a lit main runway, heading of the main one",
         militaryMain.get(),
         {{"icaoVfr", 0.f}, {"icaoMilitary", 0.f}, {"icaoSolid", -120.f}, {"icaoLight", 0.f}}},
        {"seaplane base", seaplane.get(), {{"icaoWater", 0.f}}},
        {"heliport", heliport.get(), {{"icaoHeli", 0.f}}},
    };
    const int s = static_cast<int>(iconSize() * 1.1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        map->handledIndices.clear();
        map->labels.clear();
        DrawerRecording recording;
        renderer->render2D(c.airport, map.get(), 3, false, false);
        // A fatal check, since the loop below indexes the recorded drawings by the expected count.
        ASSERT_EQ(recording.draws.size(), c.drawn.size());
        for (size_t i = 0; i < c.drawn.size(); ++i) {
            EXPECT_EQ(recording.draws[i].texture, texture(std::string("media/") + c.drawn[i].texture + ".png")) << i;
            EXPECT_FLOAT_EQ(recording.draws[i].rotation, c.drawn[i].rotation) << i;
            EXPECT_EQ(recording.draws[i].size, irr::core::dimension2df(s, s));
        }
        ASSERT_EQ(map->labels.size(), c.airport->identifier.empty() ? 0u : 1u) << "closed airports too";
        // The glider site has no identifier and so no label, and front() on an empty list is
        // undefined.
        if (map->labels.empty()) continue;
        EXPECT_EQ(map->labels.front().colour, irr::video::SColor(0xFF0012B4));
        EXPECT_FALSE(map->labels.front().hasBackgroundColour);
        EXPECT_FLOAT_EQ(map->labels.front().scale, 0.8f);
        EXPECT_FALSE(map->labels.front().hasBackground);
    }
}

// The text colour is the same on both kinds of background, only the box behind it changes. The
// flag passed in selects the raster column when true and the plain one when false.
TEST_F(AirportRendererTest, RunwayLabelColoursByStyle) {
    struct Case {
        int style;
        unsigned text, onRaster, onPlain;
    };
    for (const Case& c : {Case{0, 0xFFFFFFFF, 0xFF404040, 0xFFFFFFFF}, Case{1, 0xFF0012B4, 0xFF404040, 0xFFC8C8C8},
                          Case{2, 0xFF0012B4, 0xFF404040, 0xFFC8C8C8}}) {
        AirportRenderer::IStyle* style = renderer->styles[c.style];
        EXPECT_EQ(style->getRunwayLabelColor(true), irr::video::SColor(c.text));
        EXPECT_EQ(style->getRunwayLabelColor(false), irr::video::SColor(c.text));
        EXPECT_EQ(*style->getRunwayLabelBgColor(true), irr::video::SColor(c.onRaster));
        EXPECT_EQ(*style->getRunwayLabelBgColor(false), irr::video::SColor(c.onPlain));
    }
    // Styles 1 and 2 give equal colours above, so comparing the pointers is what shows that they
    // are two objects and not one entered twice.
    EXPECT_NE(renderer->styles[1], renderer->styles[2]);
    EXPECT_NE(dynamic_cast<AirportDarkStyle*>(renderer->styles[0]), nullptr);
}

// Close in, the label is the name over the identifier; at zoom 1.0 the name goes and only the
// identifier stays. The limit of 15 counts bytes, not letters. A longer name is cut at the last
// blank within reach, or after five bytes if that blank comes too early, and gets two dots.
TEST_F(AirportRendererTest, MapLabelCutsLongNamesAtABlankOrACharacter) {
    struct Case {
        const char* name;
        const char* identifier;
        double zoom;
        const char* label;
    };
    // In the first name the blanks are at 5, 11 and 20. 11 is the last one within 15 bytes, which
    // leaves "North Field". An empty identifier adds no line break either.
    const Case cases[] = {
        {"North Field Regional Airport", "ABCD", 0.1, "North Field..\nABCD"},
        {"North Field Regional Airport", "ABCD", 1.0, "ABCD"},
        {"North Field Regional Airport", "", 1.0, ""},
        {"Exactly15Bytes!", "ABCD", 0.2, "Exactly15Bytes!\nABCD"},
        {"SixteenBytesLong", "", 0.2, "Sixte.."},
        {"Abc Verylongwordfield", "ABCD", 0.2, "Abc V..\nABCD"},  // blank before index 4
        // A cut after five bytes would split the "ö": it goes before it.
        {"Bxäöüßabcdefghijk", "X", 0.2, "Bxä..\nX"},
        {"Bxäöü", "X", 0.2, "Bxäöü\nX"},
    };
    for (const Case& c : cases) {
        auto a = airport({}, c.identifier, c.name);
        map->currentDegAreaOverScreenArea = c.zoom;
        EXPECT_EQ(AirportRenderer::createAirportLabel(a.get(), map.get()), c.label) << c.name;
    }
}

// Each of the four runways yields two course lines and two labels, one per end. Lines and labels
// come in runway order with end 0 first, which the index arithmetic below relies on.
TEST_F(AirportRendererTest, FinalApproachCoursesTowardsTheNextAirportOfThePlan) {
    plan({4});
    view(0.001, 1.0);
    auto a = airport({runway(Runway::SOLID, 90, 3000), runway(Runway::SOLID, 0, 3000), runway(Runway::GRASS, 30, 2000),
                      runway(Runway::GRASS, 45, 2000)});
    a->runways[0].designator0 = "09";
    for (bool nauticalMiles : {true, false}) {
        SCOPED_TRACE(nauticalMiles);
        units::UnitConverter converter(nauticalMiles);
        // The context keeps a plain pointer to a converter that lives for one round of the loop.
        // It is set back to null at the end of the round, because the drawings after the loop
        // would otherwise reach a destroyed object.
        app.context->unitConverter = &converter;
        map->handledIndices.clear();
        map->labels.clear();
        DrawerRecording recording;
        renderer->render2D(a.get(), map.get(), 4, false, false);
        const auto polygons = recording.of(Drawer2DCall::DRAW_POLYGON);
        ASSERT_EQ(polygons.size(), 8u);
        // A course is ten units long, 10 nautical miles or 10 km, turned into pixels by the map's
        // scale. At 100 m per pixel that would be 185.2 or 100 pixels.
        const double expected = (nauticalMiles ? 18520.0 : 10000.0) / map->metersPerPixel;
        for (const Drawer2DCall& line : polygons) {
            ASSERT_EQ(line.points.size(), 2u);
            EXPECT_NEAR((line.points[1] - line.points[0]).getLength(), expected, 1.0);
            EXPECT_EQ(line.color, irr::video::SColor(0xFF00FF00));
            EXPECT_EQ(line.texture, texture("media/finalLine.png"));
            EXPECT_FALSE(line.closed);
        }
        // The runway 09 course goes out west of its western end.
        EXPECT_LT(polygons[0].points[1].X, polygons[0].points[0].X - expected + 1.0);
        ASSERT_EQ(map->labels.size(), 9u);  // eight runway labels and the airport's
        std::vector<const Map2D::RGDContent*> runwayLabels;
        // The airport's own label is told apart by its angle of 80. The runway labels here have
        // 185, 220, 225, 265 and their opposites 180 higher, so none is dropped by mistake. The
        // pointers hold only while the label list is left alone.
        for (const auto& l : map->labels)
            if (l.angle != 80.0) runwayLabels.push_back(&l);
        ASSERT_EQ(runwayLabels.size(), 8u);
        EXPECT_EQ(runwayLabels[0]->text, L"09");
        EXPECT_EQ(runwayLabels[1]->text, L"27");
        // Degrees added to a runway's own direction, the same for both of its ends. The runway at
        // 30 gets 180 + 30 + 15 = 225 and 405: angles are compared as they are, without bringing
        // them below 360.
        const double spread[] = {-5.0, 5.0, 15.0, -5.0};
        const double direction[] = {90.0, 0.0, 30.0, 45.0};
        for (int i = 0; i < 4; ++i) {
            EXPECT_DOUBLE_EQ(runwayLabels[2 * i]->angle, 180.0 + direction[i] + spread[i]) << i;
            EXPECT_DOUBLE_EQ(runwayLabels[2 * i + 1]->angle, 180.0 + direction[i] + 180.0 + spread[i]) << i;
        }
        app.context->unitConverter = nullptr;
    }
    // Not for an airport that is not the next, nor for a highlighted drawing.
    DrawerRecording recording;
    renderer->render2D(a.get(), map.get(), 5, false, false);
    renderer->render2D(a.get(), map.get(), 4, false, true);
    EXPECT_TRUE(recording.of(Drawer2DCall::DRAW_POLYGON).empty());
}

// Both conditions for the diagram hold at first: the map is zoomed in and the airport is large on
// the screen. The end of the test breaks one at a time. The surface value 9 matches none of the
// named surfaces used here and must fall through to a colour of its own.
TEST_F(AirportRendererTest, RunwaysAtTrueScaleWhenZoomedInClose) {
    view(0.00002, 0.05);
    auto a = airport({runway(Runway::SOLID, 90, 6000, true), runway(Runway::GRASS, 0, 2000),
                      runway(Runway::WATER, 45, 3000), runway(static_cast<Runway::Surface>(9), 135, 3000)});
    a->isTowered = 1;
    DrawerRecording recording;
    renderer->render2D(a.get(), map.get(), 8, false, false);
    ASSERT_GE(recording.draws.size(), 1u);
    EXPECT_EQ(recording.draws[0].texture, texture("media/hardSurfaceTowered.png"));
    const auto lines = recording.of(Drawer2DCall::DRAW_LINE);
    // Four runways give five lines because the lit one is drawn twice: first a wide yellow line,
    // then the narrower runway over it. In the reverse order the yellow would hide the runway.
    ASSERT_EQ(lines.size(), 5u);
    const unsigned colours[] = {0xFFFFFF00, 0xFF000000, 0xFF008000, 0xFF0000FF, 0xFF784600};
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].color, irr::video::SColor(colours[i])) << i;
        // With an icon size of 32 the halo is 10 pixels wide and the runway 6, which leaves 2
        // pixels of yellow on either side.
        EXPECT_EQ(lines[i].width, i == 0 ? iconSize() / 3 : iconSize() / 5) << i;
        EXPECT_EQ(lines[i].texture, texture("media/line.png"));
    }
    // The 6000 ft runway across the screen at true scale.
    EXPECT_NEAR(lines[1].to.X - lines[1].from.X, 6000 * 0.3048 / (0.00002 * 111194.94 * std::cos(50 * M_PI / 180)),
                3.0);
    // Eight entries also mean that the airport's own label is not queued in the diagram; the text
    // sweep below writes the identifier instead.
    EXPECT_EQ(map->labels.size(), 8u) << "two runway labels per runway, not forced";
    // The drawing colour outlives the call, so it must end on white or whatever is drawn next
    // could take on the last runway's colour.
    EXPECT_EQ(recording.calls.back().kind, Drawer2DCall::SET_COLOR);
    EXPECT_EQ(recording.calls.back().color, irr::video::SColor(0xFFFFFFFF));
    // The identifier is written in the text sweep, in a box by tower and background.
    struct Case {
        int bgType;
        bool towered;
        unsigned box;
    };
    // The tower picks the box colour only for background type 3. With type 0 a towered airport
    // gets the grey box.
    for (const Case& c : {Case{3, true, 0xFF0F4888}, Case{3, false, 0xFF882858}, Case{0, true, 0xFF404040}}) {
        map->bgType = c.bgType;
        a->isTowered = c.towered;
        map->drawnTexts.clear();
        renderer->render2DText(a.get(), map.get(), 8, false, false);
        ASSERT_EQ(map->drawnTexts.size(), 1u);
        EXPECT_EQ(map->drawnTexts[0].text, "EDXA");
        EXPECT_EQ(map->drawnTexts[0].x, 500);
        EXPECT_EQ(map->drawnTexts[0].colour, irr::video::SColor(0xFFFFFFFF));
        EXPECT_EQ(map->drawnTexts[0].background, irr::video::SColor(c.box));
    }
    // Highlighted: ring, symbol and identifier box, no runways.
    recording.clear();
    map->drawnTexts.clear();
    renderer->render2D(a.get(), map.get(), 8, false, true);
    ASSERT_EQ(recording.draws.size(), 2u);
    EXPECT_EQ(recording.draws[0].texture, texture("media/selected.png"));
    EXPECT_TRUE(recording.of(Drawer2DCall::DRAW_LINE).empty());
    // Here render2D writes the identifier itself; no text sweep was run since the texts were
    // cleared.
    EXPECT_EQ(map->drawnTexts.size(), 1u);
    // Zoomed out a little, or too small on the screen: the symbol, and no text in the sweep.
    for (double degreesPerPixel : {0.00002, 0.001}) {
        // The first round keeps the scale and raises only the other value to 0.1. The second keeps
        // that at 0.05, but at 0.001 degrees per pixel the longest runway shrinks from about 1279
        // to 26 pixels. Either change alone must bring back the symbol.
        view(degreesPerPixel, degreesPerPixel > 0.0001 ? 0.05 : 0.1);
        recording.clear();
        map->drawnTexts.clear();
        map->handledIndices.clear();
        renderer->render2D(a.get(), map.get(), 8, false, false);
        renderer->render2DText(a.get(), map.get(), 8, false, false);
        // The diagram would have five lines, the halo included. The miniature has no halo and so
        // at most one line per runway.
        EXPECT_TRUE(recording.of(Drawer2DCall::DRAW_LINE).size() <= 4u) << "only the symbol's miniature";
        EXPECT_TRUE(map->drawnTexts.empty());
    }
}
