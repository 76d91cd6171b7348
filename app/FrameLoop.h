#pragma once
// One pass of the program's frame loop, shared by the program entry and the pacing benchmark.
class Context;

// Sensors, guidance, updates, queued input, background work and pacing, then the frame in its
// drawing order. frameRate is the rate shown in the corner when the frame-rate switch is on.
void runFrame(Context* context, int frameRate);
