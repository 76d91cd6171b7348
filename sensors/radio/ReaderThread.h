#pragma once
// Ends the reading thread of a dongle. A cancel that comes before the thread has begun its read
// does not end that read, so the cancel is repeated until the thread has left readBlocking.
#include <thread>

#include "sensors/radio/ISoftwareDefinedRadio.h"

void cancelAndJoinReader(ISoftwareDefinedRadio& radio, unsigned index, std::thread& reader);
