#pragma once
// GDL 90 framing for sending, and the frame check sequence shared with the parser.
//
// A frame is 0x7E, the message (id byte, then its data), the 16-bit check sequence of the
// message (low byte first), 0x7E. Inside the frame every 0x7D or 0x7E is sent as 0x7D followed
// by the byte XOR 0x20, so a flag byte only ever marks a frame boundary.
#include <cstdint>
#include <string>
#include <vector>

constexpr unsigned char kGDL90Flag = 0x7E;
constexpr unsigned char kGDL90Escape = 0x7D;
constexpr unsigned char kGDL90EscapeXor = 0x20;

// The CRC-CCITT (polynomial 0x1021) lookup table of the GDL 90 check sequence.
const uint16_t* gdl90Crc16Table();

// Check sequence of length bytes; 0 for no bytes.
uint16_t computeGDL90CRC(const unsigned char* data, unsigned length);

// One complete, byte-stuffed frame of a message of length bytes (id and data, unstuffed).
std::vector<unsigned char> createGDL90Message(const unsigned char* message, unsigned length);

// The frame of a Levil autopilot message: 0x4C 0x45 0x0B 0x09, value as a 24-bit big-endian
// number, the sentence length as one byte, the sentence's characters. The length byte cannot
// count more than 255 characters, so a longer sentence is cut to 255 rather than sent with a
// length that lies about it.
std::vector<unsigned char> createLevilGDL90GPRMBMessage(unsigned value, const std::string& sentence);
