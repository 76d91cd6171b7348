#pragma once
// What the user-data sync moves: the payload of a kind's text (4-byte little-endian length, then a
// zlib stream at level 9 ended by a sync flush, without final block or checksum), the base64 form
// in which it travels in JSON, and the four data kinds' file names and patterns.
#include <cstdint>
#include <regex>
#include <string>

class IRPC;
class IRemoteProcedureCaller;

// The most a payload may inflate to, whatever its length field claims.
constexpr size_t kMaxInflatedPayload = 64u * 1024u * 1024u;

std::string compressString(const std::string& text);
// The text of a payload. Empty for a payload of 4 bytes or fewer, a damaged stream (the zlib code
// on standard error), or one that inflates past min(declared length, 64 MiB). ok (optional) tells
// an empty text from a failure.
std::string decompressString(const std::string& payload, bool* ok = nullptr);

// Base64 (RFC 4648, standard alphabet, with padding).
std::string encodeBase64(const std::string& bytes);
// False for any character outside the alphabet, bad padding or a length that is not a multiple
// of 4 (no white space is skipped).
bool decodeBase64(const std::string& text, std::string& bytes);

// "export.aircrafts", "export.flightplans", "export.logbook", "export.panel"; any other kind is 3.
std::string syncFileName(int kind);
std::regex calcRegexFromSelected(int kind);

// Sends "getNonce" (no parameters).
void getNonce(IRPC* client, IRemoteProcedureCaller* caller, unsigned callId);
