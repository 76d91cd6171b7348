#pragma once
// Where the area library's diagnostic lines go. The library sits below the program's log (it is
// shared with the chart import tool), so the program hands it its log function at start; until
// then, and in the import tool, lines go to standard error.
#include <string>

using AreaLogSink = void (*)(const std::string& line);

// Null restores the default (standard error).
void setAreaLogSink(AreaLogSink sink);
void areaLog(const std::string& line);
