// The airport editor answered through its three forms: the runway and frequency forms the typed
// counts ask for, on the sections Run0, Run1, ... and Freq0, Freq1, ...; what each section holds
// in the stored file, and what the airport read back from it holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ElementEditorScript.h"
#include "TempDir.h"
#include "chart/AirportElement.h"
#include "chart/Runway.h"

namespace {

using AirportEditing = ChartEditorFixture;

FormStep airportForm(std::map<std::string, std::string> typed, FormStep::Action action = FormStep::OK) {
    return {AirportElement::settingsForm(), std::move(typed), action};
}
FormStep runwayForm(std::map<std::string, std::string> typed, FormStep::Action action = FormStep::OK) {
    return {Runway::settingsForm(), std::move(typed), action};
}
FormStep frequencyForm(std::map<std::string, std::string> typed, FormStep::Action action = FormStep::OK) {
    return {AirportElement::frequencyForm(), std::move(typed), action};
}

// An airport of two frequency groups, the second holding three frequencies, and one runway on
// a surface the form does not offer.
const char* const storedAirport =
    "Type = AIRPORT\nLong = 8.6425\nLat = 49.9619\nIdent = EDFE\nName = Egelsbach\nRunCnt = 1\nFreqCnt = 2\n"
    "[Run0]\nType = GRAVEL\nLen = 2700\nDir = 86\nName0 = 09\nName1 = 27\n"
    "[Freq0]\nName = ATIS\nCount = 1\nMHZ0 = 118\nKHZ0 = 55\n"
    "[Freq1]\nName = TWR\nCount = 3\nMHZ0 = 129\nKHZ0 = 850\nMHZ1 = 118\nKHZ1 = 375\nMHZ2 = 121\nKHZ2 = 500\n";

}  // namespace

TEST_F(AirportEditing, TwoRunwaysAndTwoGroupsFollowTheAirportForm) {
    const auto shown = edit(IChartElement::AIRPORT, true, 0, nullptr,
                            {airportForm({{"Ident", "EDQM"},
                                          {"Name", "Hof"},
                                          {"Ele", "1959"},
                                          {"Towered", "1"},
                                          {"RunCnt", "2"},
                                          {"FreqCnt", "2"}}),
                             runwayForm({{"Type", "GRASS"},
                                         {"Len", "2000"},
                                         {"Width", "60"},
                                         {"Dir", "90"},
                                         {"TP1", "0"},
                                         {"Ele0", "1950"},
                                         {"Name0", "09"},
                                         {"Name1", "27"},
                                         {"Slope0", "3.5"}}),
                             runwayForm({{"Len", "800"}, {"Name0", "04"}, {"Name1", "22"}}),
                             frequencyForm({{"Name", "TWR"}, {"MHZ0", "118"}, {"KHZ0", "500"}}),
                             frequencyForm({{"Name", "ATIS"}, {"MHZ0", "123"}, {"KHZ0", "125"}})});
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(script->unexpectedForms, 0);
    EXPECT_EQ(shown[0].at("Ident"), "XXXX");
    EXPECT_EQ(shown[0].at("RunCnt"), "1");
    EXPECT_EQ(shown[0].at("FreqCnt"), "1");
    // A new runway shows the first surface (the list always has one chosen) and the defaults; a
    // new group nothing.
    EXPECT_EQ(shown[1].at("Type"), "SOLID");
    EXPECT_EQ(shown[1].at("Dir"), "180");
    EXPECT_EQ(shown[1].at("TP0"), "1");
    EXPECT_EQ(shown[2].at("Len"), "0");
    EXPECT_EQ(shown[3], (ShownValues{{"Name", ""}, {"MHZ0", ""}, {"KHZ0", ""}}));

    const IniFile file = stored(-1);
    EXPECT_EQ(file.get("", "Type"), "AIRPORT");
    EXPECT_EQ(file.get("", "Fuel"), "100LL, JETA1");
    EXPECT_EQ(file.get("", "TPAlt"), "1000");
    EXPECT_EQ(file.get("", "Towered"), "1");
    EXPECT_EQ(file.get("", "Long"), "8");
    const Section run0{{"Type", "GRASS"}, {"Len", "2000"},  {"Width", "60"}, {"Dir", "90"},   {"TP0", "1"},
                       {"TP1", "0"},      {"Light", "0"},   {"Lat0", ""},    {"Long0", ""},   {"Lat1", ""},
                       {"Long1", ""},     {"Ele0", "1950"}, {"Ele1", ""},    {"Name0", "09"}, {"Name1", "27"},
                       {"Slope0", "3.5"}, {"Slope1", ""}};
    EXPECT_EQ(sectionOf(file, "Run0"), run0);
    // Runways after the first get their approach counts when they had none.
    Section run1{{"Type", "SOLID"}, {"Len", "800"}, {"Width", "0"},   {"Dir", "180"},  {"TP0", "1"},
                 {"TP1", "1"},      {"Light", "0"}, {"Lat0", ""},     {"Long0", ""},   {"Lat1", ""},
                 {"Long1", ""},     {"Ele0", ""},   {"Ele1", ""},     {"Name0", "04"}, {"Name1", "22"},
                 {"Slope0", ""},    {"Slope1", ""}, {"App0Cnt", "0"}, {"App1Cnt", "0"}};
    EXPECT_EQ(sectionOf(file, "Run1"), run1);
    EXPECT_EQ(sectionOf(file, "Freq0"), (Section{{"Name", "TWR"}, {"Count", "1"}, {"MHZ0", "118"}, {"KHZ0", "500"}}));
    EXPECT_EQ(sectionOf(file, "Freq1"), (Section{{"Name", "ATIS"}, {"Count", "1"}, {"MHZ0", "123"}, {"KHZ0", "125"}}));
    EXPECT_FALSE(file.isSectionAvailable("Run2"));
    EXPECT_FALSE(file.isSectionAvailable("Freq2"));

    auto* airport = dynamic_cast<AirportElement*>(chart->getChartElement(-1));
    ASSERT_NE(airport, nullptr);
    EXPECT_EQ(airport->identifier, "EDQM");
    EXPECT_EQ(airport->elevation, 1959);
    EXPECT_EQ(airport->isTowered, 1);
    ASSERT_EQ(airport->runways.size(), 2u);
    const Runway& first = airport->runways[0];
    EXPECT_EQ(first.surface, Runway::GRASS);
    EXPECT_EQ(first.length, 2000);
    EXPECT_EQ(first.width, 60);
    EXPECT_EQ(first.direction, 90);
    EXPECT_EQ(first.designator0, "09");
    EXPECT_EQ(first.hasThresholdElevation0, 1);
    EXPECT_EQ(first.thresholdElevation0, 1950);
    EXPECT_EQ(first.hasThresholdElevation1, 0);
    EXPECT_EQ(first.hasGlideSlope0, 1);
    EXPECT_FLOAT_EQ(first.glideSlope0, 3.5f);
    EXPECT_EQ(first.hasThreshold0, 0);
    EXPECT_EQ(airport->runways[1].surface, Runway::SOLID);
    EXPECT_EQ(airport->runways[1].designator1, "22");
    ASSERT_EQ(airport->frequencies.size(), 2u);
    ASSERT_EQ(airport->frequencies.at("TWR").size(), 1u);
    EXPECT_EQ(airport->frequencies.at("TWR")[0].mhz, 118);
    EXPECT_EQ(airport->frequencies.at("TWR")[0].khz, 500);
    EXPECT_EQ(airport->frequencies.at("ATIS")[0].khz, 125);
}

// The counts typed on the airport form decide which forms follow; a count below one opens none.
// A count left without a number (the form takes digits and a leading minus only) is refused: the
// form comes back with the count it had, the default of one, and Ok again goes on with that.
TEST_F(AirportEditing, TypedCountsDecideTheFormsThatFollow) {
    struct Case {
        const char* runways;
        const char* groups;
        int runwayForms;
        int frequencyForms;
        const char* storedRunways;  // null: as typed
    };
    const Case cases[] = {{"0", "0", 0, 0, nullptr},  {"0", "1", 0, 1, nullptr}, {"-3", "1", 0, 1, nullptr},
                          {"-", "", 1, 1, "1"},       {"", "-1", 1, 0, "1"},     {"1", "0", 1, 0, nullptr}};
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.runways) + "/" + c.groups);
        std::vector<FormStep> steps{airportForm({{"RunCnt", c.runways}, {"FreqCnt", c.groups}})};
        if (c.storedRunways != nullptr) steps.push_back(airportForm({}));
        for (int i = 0; i < c.runwayForms; ++i) steps.push_back(runwayForm({}));
        for (int i = 0; i < c.frequencyForms; ++i) steps.push_back(frequencyForm({{"Name", "CTAF"}}));
        const int before = script->unexpectedForms;
        const auto shown = edit(IChartElement::AIRPORT, true, 0, nullptr, steps);
        EXPECT_EQ(shown.size(), steps.size());
        EXPECT_EQ(script->unexpectedForms, before);
        --id;
        const IniFile file = stored(id);
        EXPECT_EQ(file.get("", "RunCnt"), c.storedRunways != nullptr ? c.storedRunways : c.runways);
        EXPECT_EQ(file.isSectionAvailable("Run0"), c.runwayForms > 0);
        EXPECT_EQ(file.isSectionAvailable("Freq0"), c.frequencyForms > 0);
        if (c.frequencyForms > 0) {
            EXPECT_EQ(file.get("Freq0", "Count"), "1");
        }
        auto* airport = dynamic_cast<AirportElement*>(chart->getChartElement(id));
        ASSERT_NE(airport, nullptr);
        EXPECT_EQ(airport->runways.size(), static_cast<size_t>(c.runwayForms));
        EXPECT_EQ(airport->frequencies.size(), static_cast<size_t>(c.frequencyForms));
    }
}

// Confirmed unchanged, a stored airport keeps one frequency per group (the first, as the form
// showed it), and a runway surface the form does not offer becomes the first one offered.
TEST_F(AirportEditing, AnExistingAirportConfirmedUnchanged) {
    ASSERT_EQ(addFromIni(storedAirport), -1);
    ASSERT_EQ(chart->getChartElement(-1)->getType(), IChartElement::AIRPORT);
    const auto shown = edit(IChartElement::AIRPORT, false, -1, nullptr,
                            {airportForm({}), runwayForm({}), frequencyForm({}), frequencyForm({})});
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].at("Ident"), "EDFE");
    EXPECT_EQ(shown[0].at("FreqCnt"), "2");
    EXPECT_EQ(shown[1].at("Type"), "SOLID");  // the unknown surface is none of the options
    EXPECT_EQ(shown[1].at("Len"), "2700");
    EXPECT_EQ(shown[2], (ShownValues{{"Name", "ATIS"}, {"MHZ0", "118"}, {"KHZ0", "55"}}));
    EXPECT_EQ(shown[3], (ShownValues{{"Name", "TWR"}, {"MHZ0", "129"}, {"KHZ0", "850"}}));

    EXPECT_EQ(chart->getCustomElementCount(), 1);
    const IniFile file = stored(-1);
    EXPECT_EQ(file.get("Run0", "Type"), "SOLID");
    EXPECT_EQ(file.get("Freq1", "Count"), "1");
    EXPECT_EQ(file.get("Freq1", "MHZ0"), "129");
    auto* airport = dynamic_cast<AirportElement*>(chart->getChartElement(-1));
    ASSERT_NE(airport, nullptr);
    EXPECT_EQ(airport->runways.at(0).surface, Runway::SOLID);
    ASSERT_EQ(airport->frequencies.at("TWR").size(), 1u);
    EXPECT_EQ(airport->frequencies.at("TWR")[0].mhz, 129);
    EXPECT_EQ(airport->frequencies.at("TWR")[0].khz, 850);
}

// A cancel on the last form loses what the earlier forms confirmed: the chart stays as it was.
TEST_F(AirportEditing, CancelOnTheLastFrequencyFormKeepsTheChart) {
    ASSERT_EQ(addFromIni(storedAirport), -1);
    const std::string before = TempDir::read(customFile(-1));
    for (bool isNew : {false, true}) {
        SCOPED_TRACE(isNew);
        const auto shown = edit(IChartElement::AIRPORT, isNew, isNew ? 0 : -1, nullptr,
                                {airportForm({{"Name", "changed"}, {"FreqCnt", "2"}}), runwayForm({{"Len", "1"}}),
                                 frequencyForm({{"Name", "X"}}), frequencyForm({{"Name", "Y"}}, FormStep::CANCEL)});
        EXPECT_EQ(shown.size(), 4u);
    }
    EXPECT_EQ(script->unexpectedForms, 0);
    EXPECT_EQ(chart->getCustomElementCount(), 1);
    EXPECT_EQ(TempDir::read(customFile(-1)), before);
    EXPECT_EQ(script->screen.chartChanges, 0);
}
