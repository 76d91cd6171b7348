/*
 * Loads the generated code pairs into a map during static initialisation and answers each lookup
 * with a reference into it.
 */
#include "weather/AirportCodes.h"

#include <utility>

namespace {

struct CodePair {
    const char* iata;
    const char* identifier;
};

const CodePair pairs[] = {
#include "weather/AirportCodesTable.inc"
};

std::map<std::string, std::string> build() {
    std::map<std::string, std::string> table;
    // In list order; the first pair of a code wins.
    for (const CodePair& pair : pairs) table.emplace(pair.iata, pair.identifier);
    return table;
}

}  // namespace

const std::map<std::string, std::string> iata2icao = build();

const std::string& getICAOForIATACode(const std::string& iata) {
    // Static, so that the reference returned for an unknown code stays valid after the call.
    static const std::string none;
    const auto it = iata2icao.find(iata);
    return it == iata2icao.end() ? none : it->second;
}
