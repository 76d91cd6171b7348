// The airspace and ground-geometry editors answered through their forms: one vertex form per
// vertex on the vertex's own section, counts up and down, the root keys the ground geometry sets
// itself, and the element read back from the stored file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ElementEditorScript.h"
#include "chart/AirspaceElement.h"
#include "chart/GroundGeometryElement.h"

namespace {

using VertexListEditing = ChartEditorFixture;

FormStep airspaceForm(std::map<std::string, std::string> typed) {
    return {AirspaceElement::settingsForm(), std::move(typed)};
}
FormStep airspaceVertex(std::map<std::string, std::string> typed) {
    return {AirspaceElement::vertexForm(), std::move(typed)};
}
FormStep groundForm(std::map<std::string, std::string> typed) {
    return {GroundGeometryElement::settingsForm(), std::move(typed)};
}
FormStep groundVertex(std::map<std::string, std::string> typed) {
    return {GroundGeometryElement::vertexForm(), std::move(typed)};
}

const ShownValues airspaceVertexDefaults{{"Long", "8.5"}, {"Lat", "49.5"}, {"Arc", "0"}};

}  // namespace

TEST_F(VertexListEditing, NewAirspaceOfFourVertices) {
    ChartPosition at;  // the map position is not used: the vertices are typed in
    at.longitude = 11.5;
    at.latitude = 48.0;
    const auto shown = edit(IChartElement::AIRSPACE, true, 0, &at,
                            {airspaceForm({{"Top", "5500"}, {"Bot", "2500"}, {"Class", "C"}, {"Rem", "TMA"}}),
                             airspaceVertex({{"Long", "11.25"}, {"Lat", "48.5"}}),
                             airspaceVertex({{"Long", "11.75"}, {"Lat", "48.5"}, {"Arc", "1"}}),
                             airspaceVertex({{"Long", "11.75"}, {"Lat", "48.125"}}), airspaceVertex({})});
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(script->unexpectedForms, 0);
    EXPECT_EQ(shown[0].at("VCount"), "4");
    for (size_t i = 1; i < 5; ++i) EXPECT_EQ(shown[i], airspaceVertexDefaults) << i;

    const IniFile file = stored(-1);
    EXPECT_EQ(
        sectionOf(file, ""),
        (Section{
            {"Type", "AIRSPACE"}, {"Top", "5500"}, {"Bot", "2500"}, {"Class", "C"}, {"Rem", "TMA"}, {"VCount", "4"}}));
    EXPECT_EQ(sectionOf(file, "0"), (Section{{"Long", "11.25"}, {"Lat", "48.5"}, {"Arc", "0"}}));
    EXPECT_EQ(sectionOf(file, "1"), (Section{{"Long", "11.75"}, {"Lat", "48.5"}, {"Arc", "1"}}));
    EXPECT_EQ(sectionOf(file, "3"), (Section{{"Long", "8.5"}, {"Lat", "49.5"}, {"Arc", "0"}}));
    EXPECT_FALSE(file.isSectionAvailable("4"));

    auto* airspace = dynamic_cast<AirspaceElement*>(chart->getChartElement(-1));
    ASSERT_NE(airspace, nullptr);
    EXPECT_EQ(airspace->top, 5500);
    EXPECT_EQ(airspace->bottom, 2500);
    EXPECT_EQ(airspace->airspaceClass, "C");
    EXPECT_EQ(airspace->name, "");
    ASSERT_EQ(airspace->vertices.size(), 4u);
    EXPECT_DOUBLE_EQ(airspace->vertices[1].longitude, 11.75);
    EXPECT_DOUBLE_EQ(airspace->vertices[2].latitude, 48.125);
    EXPECT_DOUBLE_EQ(airspace->vertices[3].longitude, 8.5);
}

// A count below one commits with the main form; each vertex counted gets its form. A count left
// empty is refused: the form comes back with the count it had (the default), and Ok goes on.
TEST_F(VertexListEditing, TypedCountsDecideTheVertexForms) {
    struct Case {
        IChartElement::Type type;
        const char* count;
        int vertexForms;
        const char* storedCount;  // null: as typed
    };
    const Case cases[] = {{IChartElement::AIRSPACE, "0", 0, nullptr},
                          {IChartElement::AIRSPACE, "-2", 0, nullptr},
                          {IChartElement::GROUNDGEOMETRY, "", 2, "2"},
                          {IChartElement::GROUNDGEOMETRY, "1", 1, nullptr},
                          {IChartElement::AIRSPACE, "2", 2, nullptr}};
    int id = 0;
    for (const Case& c : cases) {
        const bool air = c.type == IChartElement::AIRSPACE;
        SCOPED_TRACE(std::string(air ? "airspace " : "ground ") + c.count);
        const char* countKey = air ? "VCount" : "posCount";
        std::vector<FormStep> steps{air ? airspaceForm({{countKey, c.count}}) : groundForm({{countKey, c.count}})};
        if (c.storedCount != nullptr) steps.push_back(air ? airspaceForm({}) : groundForm({}));
        for (int i = 0; i < c.vertexForms; ++i) steps.push_back(air ? airspaceVertex({}) : groundVertex({}));
        const auto shown = edit(c.type, true, 0, nullptr, steps);
        EXPECT_EQ(shown.size(), steps.size());
        if (c.storedCount != nullptr) EXPECT_EQ(shown[1].at(countKey), c.storedCount) << "the count it had, shown again";
        --id;
        const IniFile file = stored(id);
        EXPECT_EQ(file.get("", countKey), c.storedCount != nullptr ? c.storedCount : c.count);
        EXPECT_EQ(file.isSectionAvailable(air ? "0" : "p0"), c.vertexForms > 0);
        ASSERT_NE(chart->getChartElement(id), nullptr);
        EXPECT_EQ(chart->getChartElement(id)->getAreaDefiningPointCount(), c.vertexForms);
    }
    EXPECT_EQ(script->unexpectedForms, 0);
}

// Six vertices edited down to three: the forms show the stored vertices, the element keeps the
// first three, the sections past them stay in the file unread; the values the form does not show
// pass through.
TEST_F(VertexListEditing, AnExistingAirspaceCountedDown) {
    std::string text = "Type = AIRSPACE\nname = Hotel\nexcludes = 1\nTop = 3000\nBot = 0\nClass = D\nVCount = 6\n";
    for (int i = 0; i < 6; ++i)
        text += "[" + std::to_string(i) + "]\nLong = " + std::to_string(10 + i) + "\nLat = 50.25\n";
    ASSERT_EQ(addFromIni(text), -1);
    const auto shown = edit(
        IChartElement::AIRSPACE, false, -1, nullptr,
        {airspaceForm({{"VCount", "3"}}), airspaceVertex({}), airspaceVertex({{"Lat", "50.5"}}), airspaceVertex({})});
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(script->unexpectedForms, 0);
    EXPECT_EQ(shown[0].at("VCount"), "6");
    EXPECT_EQ(shown[1], (ShownValues{{"Long", "10"}, {"Lat", "50.25"}, {"Arc", "0"}}));
    EXPECT_EQ(shown[3].at("Long"), "12");

    const IniFile file = stored(-1);
    EXPECT_EQ(file.get("", "VCount"), "3");
    EXPECT_EQ(file.get("", "name"), "Hotel");
    EXPECT_EQ(file.get("5", "Long"), "15");
    auto* airspace = dynamic_cast<AirspaceElement*>(chart->getChartElement(-1));
    ASSERT_NE(airspace, nullptr);
    ASSERT_EQ(airspace->vertices.size(), 3u);
    EXPECT_DOUBLE_EQ(airspace->vertices[1].latitude, 50.5);
    EXPECT_DOUBLE_EQ(airspace->vertices[2].longitude, 12.0);
    EXPECT_EQ(airspace->name, "Hotel");
    EXPECT_TRUE(airspace->excludes);
}

TEST_F(VertexListEditing, NewGroundGeometrySetsItsOwnRootKeys) {
    ChartPosition at;
    at.longitude = 11.5;
    at.latitude = 48.0;
    const auto shown = edit(IChartElement::GROUNDGEOMETRY, true, 0, &at,
                            {groundForm({{"type", "3"}, {"width", "46"}, {"name", "Apron"}}),
                             groundVertex({{"Long", "8.625"}}), groundVertex({{"Lat", "49.75"}})});
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(
        shown[0],
        (ShownValues{
            {"type", "0"}, {"geotype", "0"}, {"altitude", "32767"}, {"width", "0"}, {"name", "T"}, {"posCount", "2"}}));
    EXPECT_EQ(shown[1], (ShownValues{{"Long", "8.5"}, {"Lat", "49.5"}}));
    const IniFile file = stored(-1);
    EXPECT_EQ(sectionOf(file, ""), (Section{{"Type", "GROUNDGEOMETRY"},
                                            {"type", "3"},
                                            {"geotype", "0"},
                                            {"altitude", "32767"},
                                            {"width", "46"},
                                            {"name", "Apron"},
                                            {"posCount", "2"},
                                            {"additionalData", "46"},
                                            {"description", ""},
                                            {"maxWeight", "0"},
                                            {"maxWeightPerTire", "0"}}));
    EXPECT_EQ(sectionOf(file, "p0"), (Section{{"Long", "8.625"}, {"Lat", "49.5"}}));
    EXPECT_EQ(sectionOf(file, "p1"), (Section{{"Long", "8.5"}, {"Lat", "49.75"}}));
    auto* ground = dynamic_cast<GroundGeometryElement*>(chart->getChartElement(-1));
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(ground->name, "Apron");
    EXPECT_EQ(ground->altitude, 32767);
    EXPECT_EQ(ground->additionalData, 46u) << "the width";
    ASSERT_EQ(ground->vertices.size(), 2u);
    EXPECT_DOUBLE_EQ(ground->vertices[0].longitude, 8.625);
    EXPECT_DOUBLE_EQ(ground->vertices[1].latitude, 49.75);
}

// Editing a stored ground geometry starts the description and the weights, which the form does
// not show, afresh, and a vertex added by a higher count starts from the form's defaults.
TEST_F(VertexListEditing, AnExistingGroundGeometryCountedUp) {
    ASSERT_EQ(addFromIni("Type = GROUNDGEOMETRY\ntype = 3\nname = Apron\nadditionalData = 77\n"
                         "description = east apron\nmaxWeight = 50\nmaxWeightPerTire = 9\nposCount = 2\n"
                         "[p0]\nLong = 8.25\nLat = 49.25\n[p1]\nLong = 8.75\nLat = 49.25\n"),
              -1);
    ASSERT_EQ(chart->getChartElement(-1)->getType(), IChartElement::GROUNDGEOMETRY);
    const auto shown = edit(IChartElement::GROUNDGEOMETRY, false, -1, nullptr,
                            {groundForm({{"posCount", "3"}}), groundVertex({}), groundVertex({}), groundVertex({})});
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(script->unexpectedForms, 0);
    EXPECT_EQ(shown[0].at("name"), "Apron");
    EXPECT_EQ(shown[0].at("width"), "77");
    EXPECT_EQ(shown[2], (ShownValues{{"Long", "8.75"}, {"Lat", "49.25"}}));
    EXPECT_EQ(shown[3], (ShownValues{{"Long", "8.5"}, {"Lat", "49.5"}}));

    const IniFile file = stored(-1);
    EXPECT_EQ(file.get("", "Type"), "GROUNDGEOMETRY");
    EXPECT_EQ(file.get("", "additionalData"), "77") << "the width shown and kept";
    EXPECT_EQ(file.get("", "description"), "");
    EXPECT_EQ(file.get("", "maxWeight"), "0");
    EXPECT_EQ(file.get("", "maxWeightPerTire"), "0");
    auto* ground = dynamic_cast<GroundGeometryElement*>(chart->getChartElement(-1));
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(ground->description, "");
    EXPECT_EQ(ground->maxWeight, 0);
    ASSERT_EQ(ground->vertices.size(), 3u);
    EXPECT_DOUBLE_EQ(ground->vertices[2].longitude, 8.5);
}

// The width row is the width count, the low 16 bits of additionalData: the form shows the stored
// count, what it holds on OK is stored there with the bits above kept, and the next edit shows it
// again (an edit that leaves the row alone keeps it). A count beyond 16 bits is stored as the
// largest one rather than spilling into the bits above.
TEST_F(VertexListEditing, GroundGeometryWidthIsTheLowBitsOfItsAdditionalData) {
    const uint64_t above = 0x0000000500030000ULL;  // bits 16 and up of the stored element
    struct Case {
        const char* typed;  // null: the row left alone
        uint64_t width;     // stored afterwards
    };
    const Case cases[] = {{nullptr, 120}, {"46", 46}, {"0", 0}, {"65535", 65535}, {"70000", 65535}};
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed ? c.typed : "untouched");
        const std::string stored0 = std::to_string(above | 120u);
        ASSERT_EQ(addFromIni("Type = GROUNDGEOMETRY\ntype = 4\ngeotype = 1\nadditionalData = " + stored0 +
                             "\nposCount = 1\n[p0]\nLong = 8.5\nLat = 49.5\n"),
                  --id);
        std::map<std::string, std::string> typed;
        if (c.typed) typed["width"] = c.typed;
        const auto first =
            edit(IChartElement::GROUNDGEOMETRY, false, id, nullptr, {groundForm(typed), groundVertex({})});
        ASSERT_EQ(first.size(), 2u);
        EXPECT_EQ(first[0].at("width"), "120") << "the stored count";

        auto* ground = dynamic_cast<GroundGeometryElement*>(chart->getChartElement(id));
        ASSERT_NE(ground, nullptr);
        EXPECT_EQ(ground->additionalData, above | c.width);
        EXPECT_EQ(stored(id).get("", "width"), std::to_string(c.width));
        // Read back by the next edit, which leaves the row alone.
        const auto again = edit(IChartElement::GROUNDGEOMETRY, false, id, nullptr, {groundForm({}), groundVertex({})});
        ASSERT_EQ(again.size(), 2u);
        EXPECT_EQ(again[0].at("width"), std::to_string(c.width));
        ground = dynamic_cast<GroundGeometryElement*>(chart->getChartElement(id));
        ASSERT_NE(ground, nullptr);
        EXPECT_EQ(ground->additionalData, above | c.width);
    }
    EXPECT_EQ(script->unexpectedForms, 0);
}
