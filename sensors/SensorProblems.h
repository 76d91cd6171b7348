#pragma once
// What keeps a sensor or forwarder from doing its work: a recording that cannot be replayed, a
// stored port that was refused, a port that could not be opened. Each problem is logged when it
// is found and told to the pilot in one message (the panel manager's message box, keyed by this
// object) that stays until the sensor or forwarder goes; the sensor details repeat the problems,
// so they are not lost when the message is.
#include <string>
#include <utility>

class SensorManager;

class SensorProblems {
public:
    // who: how the message names the sensor or forwarder. Without a manager (tests) the problems
    // are only logged and kept.
    SensorProblems(std::string who, SensorManager* manager) : who(std::move(who)), manager(manager) {}
    ~SensorProblems();
    SensorProblems(const SensorProblems&) = delete;
    SensorProblems& operator=(const SensorProblems&) = delete;

    // One sentence, ending in a full stop; the message is shown again with all problems so far.
    void add(const std::string& sentence);
    bool empty() const { return text.empty(); }
    // The problems, one per line; empty when there are none.
    const std::string& getText() const { return text; }
    // The text with a line break before it, for appending to sensor details; empty without
    // problems.
    std::string asDetailsLine() const { return text.empty() ? std::string() : "\n" + text; }
    // The key of the message in the panel manager.
    const void* messageOwner() const { return this; }

private:
    std::string who;
    SensorManager* manager;
    std::string text;
};
