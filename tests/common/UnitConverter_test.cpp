#include "common/UnitConverter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "ReferenceTool.h"

#include "common/IniFile.h"

using units::UnitConverter;

TEST(UnitConverter, DefaultsAndLabels) {
    const UnitConverter aviation(true);
    EXPECT_EQ(std::vector<unsigned>(aviation.defaultUnits, aviation.defaultUnits + 6),
              (std::vector<unsigned>{3, 1, 2, 1, 0, 1}));
    EXPECT_EQ(aviation.getDefaultUnitLabel(units::SPEED), L"kts");
    EXPECT_EQ(aviation.getDefaultUnitLabel(units::TEMPERATURE), L"\u00B0F");
    EXPECT_EQ(aviation.getDefaultUnitLabel(units::DISTANCE), L"NM");
    EXPECT_EQ(aviation.getDefaultUnitLabel(units::PRESSURE), L"Hg");

    const UnitConverter metric(false);
    EXPECT_EQ(std::vector<unsigned>(metric.defaultUnits, metric.defaultUnits + 6),
              (std::vector<unsigned>{2, 0, 3, 0, 1, 0}));
    EXPECT_EQ(metric.getDefaultUnitLabel(units::VERTICAL_SPEED), L"m/s");
    EXPECT_EQ(metric.getDefaultUnitLabel(units::ALTITUDE), L"m");
    EXPECT_EQ(metric.getDefaultUnitLabel(units::TEMPERATURE), L"\u00B0C");
}

TEST(UnitConverter, ReadsKnownNamesExactlyAndIgnoresOthers) {
    IniFile ini;
    ini.setFromString("DISTANCE = km\nSPEED = kmh\nALTITUDE = nm\nTEMPERATURE = Celsius\nPRESSURE = mbar\n");
    ini.set("", "VERTICAL_SPEED", " ft/min");
    UnitConverter converter(true);
    converter.readDefaultUnitsFromIni(&ini, "");
    EXPECT_EQ(converter.defaultUnits[units::DISTANCE], 2u);
    EXPECT_EQ(converter.defaultUnits[units::SPEED], 2u);           // "kmh" is not a unit name
    EXPECT_EQ(converter.defaultUnits[units::ALTITUDE], 1u);        // names are case-sensitive
    EXPECT_EQ(converter.defaultUnits[units::TEMPERATURE], 1u);     // the stored spelling is "Celcius"
    EXPECT_EQ(converter.defaultUnits[units::VERTICAL_SPEED], 1u);  // no trimming
    EXPECT_EQ(converter.defaultUnits[units::PRESSURE], 1u);

    IniFile all;
    all.setFromString(
        "[U]\nDISTANCE = SM\nALTITUDE = NM\nSPEED = mph\nVERTICAL_SPEED = m/s\nPRESSURE = Hg\n"
        "TEMPERATURE = Celcius\n");
    converter.readDefaultUnitsFromIni(&all, "U");
    EXPECT_EQ(std::vector<unsigned>(converter.defaultUnits, converter.defaultUnits + 6),
              (std::vector<unsigned>{4, 3, 4, 0, 0, 0}));
    converter.readDefaultUnitsFromIni(&all, "missing");  // nothing changes
    EXPECT_EQ(converter.defaultUnits[units::DISTANCE], 4u);
}

TEST(UnitConverter, EditorDescription) {
    const UnitConverter converter(true);
    const std::wstring& cfg = converter.getIniEditorCfg();
    EXPECT_EQ(cfg.size(), 323u);
    EXPECT_EQ(cfg.rfind(L"DISTANCE,Distance Unit:,NM\\;m\\;ft\\;km\\;SM,ONE_OF;", 0), 0u);
    const std::wstring last = L";TEMPERATURE,Temperature Unit:,Celcius\\;Fahrenheit,ONE_OF;";
    EXPECT_EQ(cfg.find(last), cfg.size() - last.size());
    size_t records = 0;
    for (size_t p = cfg.find(L",ONE_OF;"); p != std::wstring::npos; p = cfg.find(L",ONE_OF;", p + 1)) ++records;
    EXPECT_EQ(records, 6u);
    EXPECT_EQ(&cfg, &UnitConverter(false).getIniEditorCfg());
}

TEST(UnitConverter, WorkedConversions) {
    using U = UnitConverter;
    EXPECT_NEAR(1000.0 * U::lengthFactors[0][1], 304.8, 1e-9);
    EXPECT_NEAR(100.0 * U::speedFactors[3][2], 185.2, 1e-9);
    EXPECT_NEAR(20.0 * U::temperatureFactors[1][0] + U::temperatureOffsets[1][0], 68.0, 1e-9);
    EXPECT_NEAR(68.0 * U::temperatureFactors[0][1] + U::temperatureOffsets[0][1], 20.0, 1e-9);
    EXPECT_NEAR(1013.25 * U::pressureFactors[0][1], 29.9212725, 1e-9);
    const std::map<std::string, unsigned> expected{{"a", 0}, {"b", 1}};
    EXPECT_EQ((units::reverseMapping<unsigned, std::string>({"a", "b"})), expected);
}

// The tables against the exact unit definitions: 1 ft = 0.3048 m, 1 NM = 1852 m,
// 1 SM = 1609.344 m, 1 kt = 1852/3600 m/s, 1 inHg = 33.8638866667 hPa. Each tolerance is what
// the table's own rounding allows; nothing looser.
TEST(UnitConverter, FactorsAgreeWithUnitDefinitions) {
    using U = UnitConverter;
    const double metres[5] = {1.0, 0.3048, 1000.0, 1852.0, 1609.344};
    // The feet row is built on 3.2808 ft per metre (a 1.2e-5 relative difference from the exact
    // 1/0.3048), and so are the NM and SM entries of the feet column; metres and kilometres from
    // feet are exact.
    const double feetPerMetreInTable = 3.2808;
    for (int to = 0; to < 5; ++to) {
        for (int from = 0; from < 5; ++from) {
            const double exact = metres[from] / metres[to];
            const double got = U::lengthFactors[to][from];
            const bool feet = (to == 1 && from != 1) || (from == 1 && (to == 3 || to == 4));
            EXPECT_NEAR(got / exact, 1.0, feet ? 2e-5 : 1e-14) << to << "," << from;
            if (feet) {
                double tableBased =
                    (to == 1) ? metres[from] * feetPerMetreInTable : 1.0 / (metres[to] * feetPerMetreInTable);
                EXPECT_NEAR(got / tableBased, 1.0, 1e-14) << to << "," << from;
            }
        }
    }

    const double metresPerSecond[5] = {1.0, 0.3048 / 60.0, 1852.0 / 3600.0, 1000.0 / 3600.0, 1609.344 / 3600.0};
    for (int to = 0; to < 5; ++to) {
        for (int from = 0; from < 5; ++from) {
            const double exact = metresPerSecond[from] / metresPerSecond[to];
            double tolerance = exact * 1e-14;
            if (to == 1 && from == 2) tolerance = 5e-10;  // written with 9 decimals
            if (to == 1 && from == 3) tolerance = 5e-11;  // 10 decimals
            if (to == 2 && from == 1) tolerance = 5e-9;   // 8 decimals
            EXPECT_NEAR(U::speedFactors[to][from], exact, tolerance) << to << "," << from;
        }
    }

    // Inches of mercury: 0.02953 is the reference rounded to 5 decimals, and its reciprocal the
    // other way, so the pair multiplies to exactly one.
    const double hPaPerInHg = 33.8638866667;
    EXPECT_NEAR(U::pressureFactors[0][1], 1.0 / hPaPerInHg, 5e-6);
    EXPECT_NEAR(U::pressureFactors[1][0] / hPaPerInHg, 1.0, 5e-6 / 0.02953);
    EXPECT_NEAR(U::pressureFactors[0][1] * U::pressureFactors[1][0], 1.0, 1e-15);
    EXPECT_EQ(U::pressureFactors[0][0], 1.0);
    EXPECT_EQ(U::pressureFactors[1][1], 1.0);

    EXPECT_NEAR(U::temperatureFactors[0][1], 5.0 / 9.0, 1e-16);
    EXPECT_NEAR(U::temperatureOffsets[0][1], -160.0 / 9.0, 1e-14);
    EXPECT_EQ(U::temperatureFactors[1][0], 1.8);
    EXPECT_EQ(U::temperatureOffsets[1][0], 32.0);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(U::temperatureFactors[i][i], 1.0);
        EXPECT_EQ(U::temperatureOffsets[i][i], 0.0);
    }
}

namespace unitconverter_test {

// GNU units' names for the table's units, in the table's order.
const char* const lengthUnits[5] = {"m", "ft", "km", "nmi", "mi"};
const char* const speedUnits[5] = {"m/s", "ft/min", "knot", "km/hr", "mph"};
const char* const pressureUnits[2] = {"inHg", "millibar"};
const char* const temperatureUnits[2] = {"tempC", "tempF"};

struct Conversion {
    std::string have, want;  // as GNU units reads them
    double ours;
};

}  // namespace unitconverter_test

// Every conversion the display tables make, against GNU units run on the same values in one
// process (each question a "have" line and a "want" line). The tables round on purpose (3.2808 ft
// per metre, 0.02953 inHg per mbar), so they must agree within a relative 2e-5, no closer.
TEST(UnitConverter, AgreesWithGnuUnits) {
    using U = UnitConverter;
    using namespace unitconverter_test;
    if (std::system("command -v units >/dev/null 2>&1") != 0) GTEST_SKIP() << "GNU units is not installed";
    std::vector<Conversion> table;
    auto linear = [&](const char* const* names, int count, const double* factors, int stride, double value) {
        for (int to = 0; to < count; ++to)
            for (int from = 0; from < count; ++from)
                if (to != from)
                    table.push_back({std::to_string(value) + " " + names[from], names[to],
                                     value * factors[to * stride + from]});
    };
    linear(lengthUnits, 5, &U::lengthFactors[0][0], 5, 1234.5);
    linear(speedUnits, 5, &U::speedFactors[0][0], 5, 87.25);
    linear(pressureUnits, 2, &U::pressureFactors[0][0], 2, 1013.25);
    linear(pressureUnits, 2, &U::pressureFactors[0][0], 2, 29.92);
    for (const double value : {-40.0, -17.5, 0.0, 15.0, 100.0}) {
        for (int to = 0; to < 2; ++to) {
            const int from = 1 - to;
            table.push_back({std::string(temperatureUnits[from]) + "(" + std::to_string(value) + ")",
                             temperatureUnits[to],
                             value * U::temperatureFactors[to][from] + U::temperatureOffsets[to][from]});
        }
    }

    std::string questions;
    for (const Conversion& c : table) questions += c.have + "\\n" + c.want + "\\n";
    std::string output;
    ASSERT_TRUE(reftool::run("printf '" + questions + "' | units --terse --quiet --digits 15 2>&1", output));
    std::istringstream lines(output);
    std::string line;
    for (const Conversion& c : table) {
        ASSERT_TRUE(std::getline(lines, line)) << "no answer for " << c.have << " -> " << c.want;
        char* end = nullptr;
        const double theirs = std::strtod(line.c_str(), &end);
        ASSERT_TRUE(end != line.c_str() && *end == '\0') << c.have << " -> " << c.want << ": " << line;
        const double scale = std::max(std::fabs(theirs), 1.0);
        EXPECT_NEAR(c.ours, theirs, 2e-5 * scale) << c.have << " -> " << c.want;
    }
    EXPECT_FALSE(std::getline(lines, line)) << "unexpected output: " << line;
}
