/*
 * Lends callers one static handler by pointer; they must not delete it.
 */
#include "app/RPCSensorProtocolNegotiation.h"

namespace {
RPCSensorProtocolNegotiation negotiation;
}

IMetaProtocolHandler* rpcSensorNegotiation() {
    return &negotiation;
}
