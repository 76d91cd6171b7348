#pragma once
// The program's table of airport codes, IATA to ICAO (or the local identifier the chart uses),
// from a public airport list (tools/gen/iata/).
#include <map>
#include <string>

// Filled once before main from the generated pairs; never changed afterwards.
extern const std::map<std::string, std::string> iata2icao;

// The identifier of an IATA code (exact, upper case), or the empty text when the table has none.
const std::string& getICAOForIATACode(const std::string& iata);
