#pragma once
// What the RPC sensor's link does before it speaks JSON-RPC: nothing is exchanged, and the whole
// connection is zlib-compressed in both directions. The program keeps one instance for all RPC
// sensors; it has no state, so their client threads may use it at once.
#include "core/IRPC.h"

class RPCSensorProtocolNegotiation : public IMetaProtocolHandler {
public:
    bool tryNegotiate(ICommunicationEndpoint*) override { return true; }
    bool useCompression() const override { return true; }
};

// The program's one instance, made at start-up (static storage) and gone at exit.
IMetaProtocolHandler* rpcSensorNegotiation();
