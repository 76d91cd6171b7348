#include "online/VantoraAppTracker.h"

#include <sstream>

#include "common/StringHelpers.h"
#include "core/Context.h"

namespace {

std::string versionText() {
    std::ostringstream s;
    s << "Vantora" << "-" << 3 << "." << 3;
    return s.str();
}

}  // namespace

VantoraAppTracker::VantoraAppTracker(Context* context, WindowActiveQuery windowActiveQuery)
    : AppTracker(context->rpc, context->device, context->getPath("data/statistics.ini"), context->getInstallationId(),
                 versionText(), context->sendUsageStatistics, std::move(windowActiveQuery)) {}

void VantoraAppTracker::incrementField(unsigned field, bool makeDirty) {
    const long count = convertStringTo<long>(getAdditionalField(field));
    setAdditionalField(field, convertToString<long>(count + 1), makeDirty);
}
