#include "AppTracker.h"

void AppTracker::update() {}
