/*
 * Names the element types in the order of the Type values and prints an element as its ini text.
 */
#include "chart/IChartElement.h"

#include <cstdio>

#include "common/IniFile.h"

const char* const elementTypeName[11] = {"AIRSPACE", "AIRWAY_SEGMENT", "OBSTRUCTION", "WAYPOINT", "MARK", "NDB",
                                         "VOR",      "AIRPORT",        "GROUNDGEOMETRY", "POI",  "INVALID"};

void IChartElement::print() {
    IniFile ini;
    writeToIni(&ini);
    std::fputs(ini.toString().c_str(), stdout);
}
