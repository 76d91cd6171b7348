#pragma once
// The program's table of airport codes, IATA to ICAO. Empty until the weather reports bring the
// table from a public airport list.
#include <map>
#include <string>

inline const std::map<std::string, std::string> iata2icao{};

// The ICAO code of an IATA code, or the empty text when the table has none.
inline std::string getICAOForIATACode(const std::string& iata) {
    auto it = iata2icao.find(iata);
    return it == iata2icao.end() ? std::string() : it->second;
}
