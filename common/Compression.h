#pragma once
// Compressed blobs: a 4-byte little-endian signed length of the uncompressed data followed by
// one zlib stream (level 9). The 3D terrain keeps its per-node data files in this form.
#include <iosfwd>

// Any stored length up to the cap is taken (see compressedFileToBuffer).
constexpr int kAnyBlobLength = -1;

// Writes data as a blob. Returns 0 on success, else a zlib error code: that of the deflate
// initialisation, Z_STREAM_ERROR for a negative length or missing data, Z_ERRNO when the
// stream refused a write.
int compressBufferToFile(std::ostream& out, const void* data, int length);

// Reads one blob. length receives the stored length (0 when not even that could be read).
// The stored length must be positive, at most maxLength and, unless expectedLength is
// kAnyBlobLength, equal to expectedLength; otherwise nothing is allocated and null returned.
// With buffer null an array of the stored length is allocated with new[] and the caller frees
// it with delete[]; otherwise the data goes into buffer, which must hold maxLength bytes.
// Null also when the data is damaged, decodes to more bytes than stored, or yields fewer.
// A stream that stops after its data, without its final block or checksum, is accepted.
unsigned char* compressedFileToBuffer(std::istream& in, int& length, unsigned char* buffer, int expectedLength,
                                      int maxLength);
