#include "exchange/TrackExport.h"

#include <ostream>

#include "exchange/ExchangeCommand.h"

namespace exchange {

int runTrackCommand(const std::vector<std::string>& /*args*/, std::ostream& /*out*/, std::ostream& err) {
    err << "exchange: not built yet\n";
    return kExitFailed;
}

}  // namespace exchange
