/*
 * Supplies the fixed names by which the two forwarder kinds identify themselves.
 */
#include "SensorForwarderFactories.h"

std::string LogFileForwarderFactory::getName() {
    return "Flight Recording";
}

std::string UDPForwarderFactory::getName() {
    return "UDP";
}
