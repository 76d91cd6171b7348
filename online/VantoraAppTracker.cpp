#include "VantoraAppTracker.h"

VantoraAppTracker::VantoraAppTracker(Context* ctx) : context(ctx) {}
