// The glider panel's table for the values of one frame, its averages and its factory's settings.
#include <gtest/gtest.h>

#include <string>

#include "common/IniFile.h"
#include "panels/GliderPanel.h"

namespace glider_panel_test {

// Descending 2 m/s at 80 kt towards an airport at sea level 10 NM away, from 1000 m, in an
// aircraft with best glide 1:40.
GliderPanel::Inputs gliding() {
    GliderPanel::Inputs in;
    in.hasVerticalSpeed = in.hasGroundSpeed = in.hasAltitude = in.verticalSpeedCurrent = true;
    // Current and average values are equal, so both ratio cells must agree: 80 kt is 41.16 m/s,
    // and 41.16 / 2 = 20.6 is shown as 1 : 21.
    in.verticalSpeed = in.averageVerticalSpeed = -2.0;
    in.groundSpeed = in.averageGroundSpeed = 80.0;
    in.altitude = 1000.0;
    in.destination = in.airport = true;
    in.destinationName = L"EDDH";
    in.remainingLength = 10.0;
    in.hasAircraft = true;
    in.vbe = 55;
    in.vbg = 65;
    in.inverseGlideRatio = 40;
    return in;
}

TEST(GliderTable, ArrivalAltitudesAtTheRatiosAndFactors) {
    const GliderPanel::Table m = GliderPanel::calcTable(gliding(), GliderPanel::KM_M_MPS);
    EXPECT_EQ(m.cells[0][0], L"VSpeed: -2.0");
    EXPECT_EQ(m.cells[1][0], L"current GR: 1 : 21");
    EXPECT_EQ(m.cells[1][2], L"average GR: 1 : 21");
    EXPECT_EQ(m.cells[2][2], L"BestGlideSpeed: 120");
    EXPECT_EQ(m.cells[3][0], L"Altitude above destination EDDH");
    // At the full ratio, 10 NM is 18520 m, which costs 18520 / 40 = 463 m of height, and 1000 -
    // 463 = 537. The -852 below matches a ratio of 1:10 (1000 - 1852); an arrival below the
    // airport is still a number, not n/A.
    EXPECT_EQ(m.cells[5][3], L"537");
    EXPECT_EQ(m.cells[8][3], L"-852");
    const GliderPanel::Table ft = GliderPanel::calcTable(gliding(), GliderPanel::NM_FEET_FPM);
    // 537 m is 1761.8 ft, so altitude cells cut the fraction off, while the vertical speed is
    // rounded: -393.7 ft/min reads -394.
    EXPECT_EQ(ft.cells[5][3], L"1761");
    EXPECT_EQ(ft.cells[8][3], L"-2795");
    EXPECT_EQ(ft.cells[0][0], L"VSpeed: -394");
    EXPECT_EQ(ft.cells[2][2], L"BestGlideSpeed: 65");
}

TEST(GliderTable, WhatTurnsCellsIntoNA) {
    GliderPanel::Inputs in = gliding();
    // 4 kt: no current ratio; 5 kt: one.
    in.groundSpeed = 4.0;
    GliderPanel::Table t = GliderPanel::calcTable(in, GliderPanel::KM_M_MPS);
    EXPECT_EQ(t.cells[1][0], L"current GR: n/A");
    // Column 1 of these rows is worked out from the current ratio, so it goes blank together with
    // it.
    for (int row = 5; row < 9; ++row) EXPECT_EQ(t.cells[row][1], L"n/A") << row;
    in.groundSpeed = 5.0;
    EXPECT_NE(GliderPanel::calcTable(in, GliderPanel::KM_M_MPS).cells[1][0], L"current GR: n/A");
    // Climbing: a negative ratio and no arrival at it.
    in = gliding();
    // Only the current value changes sign. The ratio keeps its size of 21 and carries the minus on
    // the 1.
    in.verticalSpeed = 2.0;
    t = GliderPanel::calcTable(in, GliderPanel::KM_M_MPS);
    EXPECT_EQ(t.cells[1][0], L"current GR: -1 : 21");
    EXPECT_EQ(t.cells[5][1], L"n/A");
    // Not an airport, an unset glide ratio, no vertical speed.
    in = gliding();
    in.airport = false;
    EXPECT_EQ(GliderPanel::calcTable(in, GliderPanel::KM_M_MPS).cells[5][3], L"n/A");
    in = gliding();
    in.inverseGlideRatio = -1;
    EXPECT_EQ(GliderPanel::calcTable(in, GliderPanel::KM_M_MPS).cells[5][3], L"n/A");
    in = gliding();
    // The speeds stay in the struct, so the flags alone blank the cells. Column 3 goes too,
    // although its 537 needs no vertical speed in the arithmetic.
    in.hasVerticalSpeed = in.verticalSpeedCurrent = false;
    t = GliderPanel::calcTable(in, GliderPanel::KM_M_MPS);
    EXPECT_EQ(t.cells[0][0], L"VSpeed: n/A");
    EXPECT_EQ(t.cells[0][2], L"Av. VSpeed: n/A");
    EXPECT_EQ(t.cells[1][2], L"average GR: n/A");
    EXPECT_EQ(t.cells[5][3], L"n/A");
}

TEST(GliderTable, AveragesTakeOneSampleASecondWithinTheSpan) {
    GliderPanel::History h;
    EXPECT_DOUBLE_EQ(GliderPanel::updateAverage(h, 2.0, 1000, 60000), 2.0);
    // Only 500 ms after the first sample. Had the 9 been stored, the next mean would be (2 + 9 +
    // 4) / 3 = 5 instead of 3.
    EXPECT_DOUBLE_EQ(GliderPanel::updateAverage(h, 9.0, 1500, 60000), 2.0);  // too soon: not taken
    EXPECT_DOUBLE_EQ(GliderPanel::updateAverage(h, 4.0, 2000, 60000), 3.0);
    // The span now starts at 61500 - 60000 = 1500 ms, which drops the sample from 1000 and leaves
    // (4 + 6) / 2 = 5.
    EXPECT_DOUBLE_EQ(GliderPanel::updateAverage(h, 6.0, 61500, 60000), 5.0);  // the first has aged out
    // A span of 0: the latest sample alone.
    EXPECT_DOUBLE_EQ(GliderPanel::updateAverage(h, 8.0, 63000, 0), 8.0);
    EXPECT_EQ(GliderPanel::calcAltAboveString(true, GliderPanel::KM_M_MPS, -999001.0), L"n/A");
    EXPECT_EQ(GliderPanel::calcAltAboveString(false, GliderPanel::KM_M_MPS, 10.0), L"n/A");
}

TEST(GliderTable, FactoryReadsItsSection) {
    GliderPanelFactory factory(nullptr);
    EXPECT_EQ(factory.getAverageTimeSpan(), 60000);
    IniFile ini;
    // A colour channel keeps its low eight bits: 257 becomes 1, with alpha fixed at 255.
    ini.setFromString("[P]\ncolor1.R = 257\nunits = km|m|m/s\naverageTimeSpan = 30000\n");
    factory.loadSetupFromIni(&ini, "P");
    EXPECT_EQ(factory.getUnits(), GliderPanel::KM_M_MPS);
    EXPECT_EQ(factory.getAverageTimeSpan(), 30000);
    EXPECT_EQ(factory.getFirst(), irr::video::SColor(255, 1, 0, 0));
    // An unknown unit name leaves the units as the first load set them.
    ini.set("P", "units", "feet");
    factory.loadSetupFromIni(&ini, "P");
    EXPECT_EQ(factory.getUnits(), GliderPanel::KM_M_MPS);
    EXPECT_EQ(GliderPanel::cellColour(8, 0), irr::video::SColor(255, 0, 128, 128));
    EXPECT_EQ(GliderPanel::textColour(0, 3), irr::video::SColor(255, 255, 255, 255));
}

}  // namespace glider_panel_test
