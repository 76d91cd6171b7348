// FIS-B winds-aloft texts come from the radio: any token list builds a report whose two
// translations, raw and decoded, are made without a fault, and an invalid report shows nothing.
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <list>
#include <string>

#include "common/StringHelpers.h"
#include "weather/WindsReport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        std::cout.setstate(std::ios::failbit);
        std::cerr.setstate(std::ios::failbit);
        return true;
    }();
    (void)quiet;
    std::list<std::string> tokens;
    parseSeparatedString(tokens, std::string(reinterpret_cast<const char*>(data), size), " \n\t\r", true);
    WindsReport report(tokens);
    for (bool raw : {false, true}) {
        const std::string aml = report.calcAMLTranslation("", raw);
        const std::string hti = report.calcHTITranslation(raw);
        if (!report.valid && (!aml.empty() || !hti.empty())) __builtin_trap();
    }
    IChartElementReport* copy = report.newCopy();
    if (copy->calcAMLTranslation("", false) != report.calcAMLTranslation("", false)) __builtin_trap();
    delete copy;
    return 0;
}
