// The weather server's replies are outside input: any bytes fed to the reply parser give reports
// that translate without a fault.
#include <cstddef>
#include <cstdint>
#include <list>

#include "common/XMLParser.h"
#include "weather/FISWebSource.h"
#include "weather/Metar.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::list<AMetarTafBase*> reports;
    {
        MetarTafParseCallback callback((data[0] & 1) != 0, &reports);
        XMLParser parser(&callback);
        for (size_t i = 1; i < size; ++i) parser.parse(static_cast<char>(data[i]));
    }
    for (AMetarTafBase* report : reports) {
        report->getIdentifier();
        report->calcAMLTranslation("", false);
        report->calcHTITranslation(false);
        if (report->getType() == IChartElementReport::METAR) static_cast<Metar*>(report)->getSkyCondition(8.0);
        delete report;
    }
    return 0;
}
