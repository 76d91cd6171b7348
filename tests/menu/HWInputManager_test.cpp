#include "menu/HWInputManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempDir.h"

namespace {

struct AutoSensorsCase {
    const char* name;
    const char* fileText;  // null: no file
    bool expected;
};

const std::vector<AutoSensorsCase> autoSensorsCases = {
    {"NoFile", nullptr, false},
    {"NoKey", "serialPort = None\n", false},
    {"One", "autoSensors = 1\n", true},
    {"Zero", "autoSensors = 0\n", false},
    {"AnyOtherInteger", "autoSensors = -2\n", true},
    {"LeadingBlanksAndTrailingText", "autoSensors = \\  7 sensors\n", true},
    {"NotANumber", "autoSensors = yes\n", false},
    {"OnlyTheGlobalSectionCounts", "[Other]\nautoSensors = 1\n", false},
};

class AutoSensors : public ::testing::TestWithParam<AutoSensorsCase> {};

TEST_P(AutoSensors, ReadsTheSeededSettingsFile) {
    TempDir dir;
    const std::string path = dir / "data/builtInConfig.ini";
    if (GetParam().fileText) dir.write("data/builtInConfig.ini", GetParam().fileText);
    EXPECT_EQ(readAutoSensorsSetting(path), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(HWInputManager, AutoSensors, ::testing::ValuesIn(autoSensorsCases),
                         [](const ::testing::TestParamInfo<AutoSensorsCase>& p) { return std::string(p.param.name); });

}  // namespace
