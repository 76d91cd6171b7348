#include "sensors/SensorProblems.h"

#include "core/Logger.h"
#include "sensors/SensorManager.h"

SensorProblems::~SensorProblems() {
    if (manager && !text.empty()) manager->hideMessage(messageOwner());
}

void SensorProblems::add(const std::string& sentence) {
    if (sentence.empty()) return;
    logLine(who + ": " + sentence + "\n");
    text += (text.empty() ? "" : "\n") + sentence;
    // Shown once per problem, never per frame; it stays (duration -1) because nothing the sensor
    // does later mends it.
    if (manager) manager->showMessage(messageOwner(), who + ": " + text, SensorManager::MESSAGE_RED, -1);
}
