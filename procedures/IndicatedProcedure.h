#pragma once
// One procedure offered for a chart element.
#include <map>
#include <string>

class IProcedureFactory;

struct IndicatedProcedure {
    int elementIndex = 0;
    std::string label;                              // UTF-8 text of the offer
    IProcedureFactory* factory = nullptr;           // not owned
    std::map<std::string, std::string> parameters;  // the factory's own choices for this offer
};
