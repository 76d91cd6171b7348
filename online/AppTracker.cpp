#include "online/AppTracker.h"

void AppTracker::update() {}
