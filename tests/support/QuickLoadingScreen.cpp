// Linked into the test programs that start the program in-process: the loading screen's
// four-second minimum would otherwise be most of each such test's time. A test of the loading
// screen itself sets the minimum back.
#include "app/AppContext.h"

namespace {
const bool quickLoadingScreen = (AppContext::minimumLoadingScreenSecs = 0.0, true);
}  // namespace
