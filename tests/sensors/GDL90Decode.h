#pragma once
// What a GDL 90 parser makes of bytes, for the tests that check frames and their decoding.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "sensors/GDL90Parser.h"

namespace gdl90decode {

// Every message the bytes hold, in order.
inline std::vector<std::unique_ptr<IGDL90Message>> decodeAll(const std::vector<unsigned char>& stream) {
    GDL90Parser parser;
    std::vector<std::unique_ptr<IGDL90Message>> out;
    parser.feed(stream.data(), stream.size(), [&](std::unique_ptr<IGDL90Message> m) { out.push_back(std::move(m)); });
    return out;
}

// The one message a frame decodes to, as the class the test expects; null (and a failure) when
// the frame holds another number of messages or another kind.
template <typename T>
std::unique_ptr<T> decodeOne(const std::vector<unsigned char>& frame) {
    auto all = decodeAll(frame);
    if (all.size() != 1) {
        ADD_FAILURE() << "expected one message, got " << all.size();
        return nullptr;
    }
    T* typed = dynamic_cast<T*>(all[0].get());
    if (!typed) {
        ADD_FAILURE() << "decoded type " << all[0]->getType();
        return nullptr;
    }
    all[0].release();
    return std::unique_ptr<T>(typed);
}

}  // namespace gdl90decode
