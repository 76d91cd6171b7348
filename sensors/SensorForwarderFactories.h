#pragma once
// The forwarder kinds, in the order of their stored index. For now each only names its kind.
#include <string>

#include "ISensorForwarder.h"

class Context;

// Writes the sensor data to a flight recording file.
class LogFileForwarderFactory : public ISensorForwarderFactory {
public:
    explicit LogFileForwarderFactory(Context* context) : context(context) {}
    bool setup() override { return false; }
    ISensorForwarder* Create() override { return nullptr; }
    std::string getName() override;

private:
    [[maybe_unused]] Context* context;
};

// Sends the sensor data as UDP datagrams.
class UDPForwarderFactory : public ISensorForwarderFactory {
public:
    explicit UDPForwarderFactory(Context* context) : context(context) {}
    bool setup() override { return false; }
    ISensorForwarder* Create() override { return nullptr; }
    std::string getName() override;

private:
    [[maybe_unused]] Context* context;
};
