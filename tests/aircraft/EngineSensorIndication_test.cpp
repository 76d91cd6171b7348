// The engine inputs: conversions, calibration, names and smoothing.
#include "aircraft/EngineSensorIndication.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/IniFile.h"
#include "common/timing.h"
#include "fusion/Engine_Data.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

IniFile iniOf(const char* text) {
    IniFile ini;
    ini.setFromString(text);
    return ini;
}

}  // namespace

TEST(EngineSensorIndication, AnalogConversionsAndCalibrations) {
    struct Case {
        const char* name;
        const char* section;  // keys of the indication's section
        // The record stores signed 16-bit values, so counts above 32767 appear as negative numbers
        // here.
        int16_t raw;
        double expected;  // NaN: not a number
        double tolerance;
    };
    // Marks cases whose result must be NaN. It compares unequal even to itself, so the loop below
    // tests for it with isnan.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"resistance open", "type = resistance\n", 0, kInf, 0},
        {"resistance shorted", "type = resistance\n", 1, kInf, 0},
        {"resistance beyond 100 kOhm", "type = resistance\n", 20, kInf, 0},
        {"resistance mid scale", "type = resistance\n", 2047, 498.56, 0.01},
        {"voltage full scale", "type = voltage\n", 4095, 12.3411, 0.0001},
        {"fine voltage full scale", "type = voltage\\ (fine)\n", 4095, 3.3, 1e-12},
        {"current", "type = current\n", 4095, 3.3 / 498.8176483468681 * 1365 / 365, 1e-12},
        {"raw", "type = raw\n", 2047, 2047, 0},
        {"missing type is voltage", "", 0, 0, 0},
        {"unknown type is voltage", "type = ohms\n", 4095, 12.3411, 0.0001},
        {"-1 is 65535 counts", "type = raw\n", -1, 65535, 0},
        // One point: a line through zero; a point at zero quantity leaves the value.
        {"one point", "type = raw\nC0.quantity = 2\nC0.outputValue = 10\n", 3, 15, 1e-12},
        {"one point near zero", "type = raw\nC0.quantity = 0.00005\nC0.outputValue = 10\n", 3, 3, 0},
        // Two points extrapolate on both sides; the order of the keys does not matter.
        {"above the last point", "type = raw\nC3.quantity = 10\nC3.outputValue = 100\nC0.quantity = 0\nC0.outputValue = 0\n",
         20, 200, 1e-9},
        {"equal quantities", "type = raw\nC0.quantity = 5\nC0.outputValue = 1\nC1.quantity = 5\nC1.outputValue = 2\n", 5,
         1, 0},
        {"1e3 skipped", "type = raw\nC0.quantity = 1e3\nC0.outputValue = 7\n", 4, 4, 0},
        {"empty quantity skipped", "type = raw\nC0.quantity = \nC0.outputValue = 7\n", 4, 4, 0},
        {"C10 never read", "type = raw\nC10.quantity = 2\nC10.outputValue = 4\n", 4, 4, 0},
        {"three points, middle segment", "type = raw\nC0.quantity = 0\nC0.outputValue = 0\nC1.quantity = 10\n"
                                         "C1.outputValue = 100\nC2.quantity = 20\nC2.outputValue = 120\n",
         15, 110, 1e-9},
        {"open input through two points", "type = resistance\nC0.quantity = 0\nC0.outputValue = 0\nC1.quantity = 10\n"
                                          "C1.outputValue = 100\n",
         0, nan, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IniFile ini = iniOf((std::string("[S]\n") + c.section).c_str());
        AnalogSensorIndication indication(1);
        indication.loadFromIni(&ini, "S");
        Engine_Data record;
        record.values[0] = c.raw;
        const double v = indication.getValue(&record);
        // Infinity needs its own branch too: the difference of two infinities is NaN, which no
        // tolerance would accept.
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(v)) << v;
        else if (std::isinf(c.expected))
            EXPECT_EQ(v, c.expected);
        else
            EXPECT_NEAR(v, c.expected, c.tolerance);
    }
    // Below the first point the first segment: points (10, 0) and (20, 100) take 5 to -50.
    IniFile ini = iniOf("[S]\ntype = raw\nC0.quantity = 10\nC0.outputValue = 0\nC1.quantity = 20\nC1.outputValue = 100\n");
    AnalogSensorIndication indication(1);
    indication.loadFromIni(&ini, "S");
    // Calling convert directly applies type and calibration to a count without needing a record.
    EXPECT_NEAR(indication.convert(5), -50, 1e-9);
}

TEST(EngineSensorIndication, ChannelsSlotsAndNames) {
    Engine_Data record;
    // Each value tells its own slot: a reading of 108 can have come from slot 8 alone.
    for (int i = 0; i < Engine_Data::valueCount; ++i) record.values[i] = static_cast<int16_t>(100 + i);
    IniFile ini = iniOf("[S]\ntype = raw\n");
    struct Case {
        int channel;
        int slot;
        const char* iniName;
        const wchar_t* interfaceName;
    };
    // Analog channels count from 1. Channels 1 to 9 read the slot one below, but channel 10 reads
    // slot 10, because slot 9 is passed over. The INI name carries the slot number and the
    // interface name the channel number.
    for (const Case& c : {Case{1, 0, "AnalogSensor0", L"A1"}, Case{9, 8, "AnalogSensor8", L"A9"},
                          Case{10, 10, "AnalogSensor10", L"A10"}, Case{12, 12, "AnalogSensor12", L"A12"}}) {
        AnalogSensorIndication a(c.channel);
        a.loadFromIni(&ini, "S");
        EXPECT_EQ(a.getValue(&record), 100 + c.slot) << c.channel;
        EXPECT_EQ(a.getIniName(), c.iniName);
        EXPECT_EQ(a.getInterfaceName(), c.interfaceName);
    }
    // Thermocouple values start at slot 14 and are in tenths, so -15 reads as -1.5. Unlike analog
    // channels these are numbered from 0, so number 2 is shown as T3.
    record.values[14 + 2] = -15;
    ThermocoupleSensorIndication t(2);
    EXPECT_DOUBLE_EQ(t.getValue(&record), -1.5);
    EXPECT_EQ(t.getIniName(), "ThcSensor2");
    EXPECT_EQ(t.getInterfaceName(), L"T3");

    // The value is the pulse count times 6 divided by the ticks: 1000 * 6 / 2 = 3000. A missing
    // key gives 1 tick, while a written 0 is kept and leads to a division by zero, which yields
    // infinity with pulses and NaN without them.
    IniFile counter = iniOf("[S]\nticksPerRevolution = 2\n[Z]\nticksPerRevolution = 0\n[D]\n");
    CounterSensorIndication c(1);
    EXPECT_EQ(c.getIniName(), "CounterSensor1");
    EXPECT_EQ(c.getInterfaceName(), L"C2");
    record.counters[1].pulseCount = 1000;
    c.loadFromIni(&counter, "S");
    EXPECT_DOUBLE_EQ(c.getValue(&record), 3000);
    // Loading again replaces the earlier settings: the 2 from the first section does not linger
    // when the key is missing.
    c.loadFromIni(&counter, "D");
    EXPECT_DOUBLE_EQ(c.getTicksPerRevolution(), 1.0);
    c.loadFromIni(&counter, "Z");
    EXPECT_EQ(c.getValue(&record), kInf);
    record.counters[1].pulseCount = 0;
    EXPECT_TRUE(std::isnan(c.getValue(&record)));
}

// One underscore at most becomes a line break. In "ab_cd_ef" the middle is 4 and the underscores
// stand at 2 and 5, so the second is nearer. An underscore at either end stays, since a break
// there would leave an empty line.
TEST(EngineSensorIndication, UnderscoreNearestTheMiddleBreaksTheName) {
    struct Case {
        const wchar_t* in;
        const wchar_t* out;
    };
    for (const Case& c : {Case{L"Oil_Temp", L"Oil\nTemp"}, Case{L"A_B", L"A\nB"}, Case{L"_AB", L"_AB"},
                          Case{L"AB_", L"AB_"}, Case{L"NoBreak", L"NoBreak"}, Case{L"", L""},
                          Case{L"a_b_c_d", L"a_b\nc_d"}, Case{L"ab_cd_ef", L"ab_cd\nef"}}) {
        std::wstring name = c.in;
        IEngineSensorIndication::breakNameInTheMiddle(name);
        EXPECT_EQ(name, c.out) << c.in;
    }
    // Through the settings: UTF-8 decoded, then broken.
    IniFile ini = iniOf("[S]\nname = \xC3\x96l_Temp\n");
    ThermocoupleSensorIndication t(0);
    t.loadFromIni(&ini, "S");
    EXPECT_EQ(t.getName(), L"\u00D6l\nTemp");
}

// A record reads key, label, default, type and ends in a semicolon, which is why the semicolons
// between the choices of the type field are escaped. Calibration keys run from C0 to C9, matching
// what loading reads, while their labels count from 1 to 10.
TEST(EngineSensorIndication, SettingsFormSpecs) {
    ThermocoupleSensorIndication t(0);
    EXPECT_EQ(t.getIniEditorDefinition(), L"name,Name,,STRING;");
    CounterSensorIndication c(0);
    EXPECT_EQ(c.getIniEditorDefinition(), L"name,Name,,STRING;ticksPerRevolution,Ticks per Revolution:,1,DOUBLE;");
    AnalogSensorIndication a(3);
    const std::wstring spec = a.getIniEditorDefinition();
    EXPECT_EQ(spec.rfind(L"name,Name,,STRING;type,Quantity,resistance\\;voltage\\;voltage (fine)\\;current\\;raw,"
                         L"ONE_OF;C0.quantity,Input Value 1:,,DOUBLE;C0.outputValue,Output Value 1:,,DOUBLE;",
                         0),
              0u);
    EXPECT_NE(spec.find(L"C9.outputValue,Output Value 10:,,DOUBLE;"), std::wstring::npos);
    // The last record is exactly 40 characters long, so this proves that nothing follows the tenth
    // point.
    EXPECT_EQ(spec.substr(spec.size() - 40), L"C9.outputValue,Output Value 10:,,DOUBLE;");
}

// The clock is moved by hand, so the steps do not depend on how fast the test runs.
TEST(EngineSensorIndication, SmoothingOnTheProgramClock) {
    ManualClock clock(1000000);
    ScopedClock scoped(clock);
    IniFile ini = iniOf("[S]\ntype = raw\n");
    AnalogSensorIndication a(1);
    a.loadFromIni(&ini, "S");
    Engine_Data record;
    record.values[0] = 100;
    EXPECT_EQ(a.getFilteredValue(&record), 100);  // the first value is taken as it is
    record.values[0] = 200;
    clock.advanceMilliSecs(50);
    EXPECT_EQ(a.getFilteredValue(&record), 100);  // within 0.1 s nothing moves
    // The held reading at 50 ms did not count as a step, so the interval runs from the first
    // value: 50 + 950 = 1000 ms.
    clock.advanceMilliSecs(950);                   // one second after the last step
    // After one second the new value weighs 0.85 and the old one 0.15, which gives 185.
    EXPECT_NEAR(a.getFilteredValue(&record), 0.85 * 200 + 0.15 * 100, 1e-9);
    // Not a number empties the filter: the next finite value comes through at once.
    IniFile open = iniOf("[S]\ntype = resistance\n");
    a.loadFromIni(&open, "S");
    record.values[0] = 0;
    clock.advanceSecs(1);
    // The infinite reading of an open input is passed on unsmoothed.
    EXPECT_EQ(a.getFilteredValue(&record), kInf);
    a.loadFromIni(&ini, "S");
    record.values[0] = 300;
    // 20 ms is below the 0.1 s step, so a filter that still held a value would not move. Getting
    // 300 at once shows that it was emptied.
    clock.advanceMilliSecs(20);
    EXPECT_EQ(a.getFilteredValue(&record), 300);
}
