#include "online/VantoraAppTracker.h"

VantoraAppTracker::VantoraAppTracker(Context* ctx) : context(ctx) {}
