// Report texts come from the network and the radio: any text cut into lines and read as a METAR
// and a TAF must translate and summarise without a fault, and a copy must read the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "weather/Metar.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto lines = splitReportText(text);
    Metar metar(lines);
    Taf taf(lines);
    for (const AMetarTafBase* report : {static_cast<const AMetarTafBase*>(&metar), static_cast<const AMetarTafBase*>(&taf)}) {
        report->getIdentifier();
        report->tokenToString();
        for (bool raw : {false, true}) {
            report->calcAMLTranslation(" color=\"1,2,3,4\"", raw);
            report->calcHTITranslation(raw);
        }
    }
    const SkyCondition sky = metar.getSkyCondition(static_cast<double>(size % 360) - 180.0);
    std::unique_ptr<IChartElementReport> copy(metar.newCopy());
    if (static_cast<Metar*>(copy.get())->getSkyCondition(0.0).ceilingHeight != sky.ceilingHeight) std::abort();
    if (copy->calcAMLTranslation("", false) != metar.calcAMLTranslation("", false)) std::abort();
    return 0;
}
