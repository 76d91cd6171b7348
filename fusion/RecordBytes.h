#pragma once
// Packing helpers shared by the record classes. Serialized records are the fields copied as they
// lie in memory, packed and little-endian; every reader is handed the length its container framed
// and never reads past it.
#include <cstdint>
#include <cstring>
#include <string>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "serialized records are copied as they lie in memory");

// Copies value to buffer + offset and advances offset by its size.
template <typename T>
inline void putRecordField(unsigned char* buffer, int& offset, const T& value) {
    std::memcpy(buffer + offset, &value, sizeof(T));
    offset += static_cast<int>(sizeof(T));
}

// Copies a value from buffer + offset and advances offset by its size. The caller has checked
// that the bytes are there.
template <typename T>
inline void getRecordField(const unsigned char* buffer, int& offset, T& value) {
    std::memcpy(&value, buffer + offset, sizeof(T));
    offset += static_cast<int>(sizeof(T));
}

// A flag is one byte; any byte other than 0 reads as set (copying a byte such as 2 into a bool
// would make an invalid bool).
inline void getRecordField(const unsigned char* buffer, int& offset, bool& value) {
    value = buffer[offset] != 0;
    offset += 1;
}

// True when a form of length bytes at data holds at least needed bytes. Otherwise the form is
// refused: one line naming the record goes to standard output, at most once every
// kRecordWarningInterval seconds per record name (a stream of bad datagrams must not flood the
// log), with the count of refusals not shown since.
bool recordFormFits(const char* recordName, const void* data, int length, int needed);

// Writes message (one line, with its line break) to standard output unless the same key was
// reported less than kRecordWarningInterval seconds ago; suppressed reports are counted and the
// count is added to the next line that is written.
void reportRecordProblem(const std::string& key, const std::string& message);
// The same limit, with the line handed to write (the program's log, say) instead.
void reportRecordProblem(const std::string& key, const std::string& message, void (*write)(const std::string& line));

constexpr double kRecordWarningInterval = 10.0;

// Forgets every earlier report (tests start from a clean state).
void resetRecordProblemReports();
