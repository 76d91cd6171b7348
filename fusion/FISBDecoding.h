#pragma once
// Taking apart a UAT ground-uplink payload: the 8-byte uplink header, the chain of information
// frames behind it, the FIS-B APDU header at the start of a frame, the FIS-B product names and
// formats, DLAC-coded text and NEXRAD radar blocks. Every reader checks its offset against the
// package's length and answers with the end value instead of reading past it.
#include <cstdint>
#include <iostream>

#include "common/ChartPosition.h"
#include "fusion/UATUplink_Data.h"

struct UATUplinkHeader {
    bool positionValid = false;
    bool utcCoupled = false;
    bool appDataValid = false;
    ChartPosition sitePos;  // longitude in [0, 360), latitude in (-90, 90]
    int slotId = 0;
    int tisbSiteId = 0;
    void print(std::ostream& out = std::cout) const;
};

struct UATFISBHeader {
    bool a_flag = false, g_flag = false, p_flag = false, s_flag = false;
    bool monthday_valid = false;
    bool seconds_valid = false;
    uint16_t product_id = 0;
    uint8_t month = 0, day = 0, hours = 0, minutes = 0, seconds = 0;
    // With the S flag: the product file this APDU is a segment of (file id), the file's number of
    // segments, and this segment's number (1 to that count). Zero without the flag.
    uint16_t product_file_id = 0, product_file_length = 0, apdu_number = 0;
    uint16_t length = 0;                     // payload bytes behind the APDU header
    const unsigned char* payload = nullptr;  // inside the package, not owned
    void print(std::ostream& out = std::cout) const;
};

// Payload formats of the FIS-B products (index into FISBFormatText).
enum FISBFormat : int {
    FISB_TEXT = 0, FISB_TEXT_GRAPHIC = 1, FISB_TEXT_DLAC = 2, FISB_GRAPHIC = 3, FISB_GRAPHIC_DLAC = 4,
    FISB_PROPRIETARY = 5, FISB_DEVELOPMENTAL = 6, FISB_UNKNOWN = 7
};
extern const char* const FISBFormatText[8];
// The 64 characters of the 6-bit DLAC codes; code 28 (TAB here) is never written by decodeDlac.
extern const char dlacAlphabetClean[65];

// The uplink header of bytes 0..7; a package shorter than 8 bytes gives a zeroed header and
// valid false (may be null).
UATUplinkHeader readUATUplinkHeader(const UATUplinkPackage* package, bool* valid = nullptr);
// The 9-bit data length of the frame at offset; 0 past the end.
unsigned getUATIFrameLength(unsigned offset, const UATUplinkPackage* package);
// The type of the frame at offset (0: FIS-B APDU); 1 past the end.
unsigned getUATIFrameType(unsigned offset, const UATUplinkPackage* package);
// The offset of the frame after the one at offset, or the package length when there is none (a
// zero-length frame ends the chain). The chain begins at 8.
unsigned getNextUATIFrameOffset(unsigned offset, const UATUplinkPackage* package);
// The APDU header of the frame at offset; false when it holds none (messages on err). With the S
// flag the header goes on with the segmentation fields, and the payload is the segment's part of
// its product file.
bool readUATFISBHeader(UATFISBHeader& header, unsigned offset, const UATUplinkPackage* package,
                       std::ostream& err = std::cerr);

const char* getFISBProductName(uint16_t productId);
int getFISBProductFormat(uint16_t productId);

// Decodes length bytes of 6-bit codes into out (capacity bytes, at least 1), NUL-terminated: at
// most capacity - 1 characters are written, a longer text is cut. Code 28 and the count code
// after it write that many spaces.
void decodeDlac(char* out, unsigned capacity, const unsigned char* data, unsigned length, const char* alphabet);

// The geometry of a NEXRAD block in degrees: north edge, west edge (0..360 eastwards), height
// and width. Blocks are 4' high; from the equator to 60 degrees 48' wide, 450 a row (blocks 0 to
// 404,999), beyond 60 degrees 96' wide, 225 a row from block 405,000 on.
void block_location(int block, int south, int scale, double* north, double* west, double* height, double* width);
// Prints the NEXRAD block of the header's payload, one line per block.
void decode_nexrad(const UATFISBHeader* header, std::ostream& out = std::cout);

// The header and the frame walk of a package as the GDL 90 debug print shows them, with the APDU
// header of every FIS-B frame and the text of text products.
void printUATUplinkPackage(const UATUplinkPackage* package, std::ostream& out = std::cout,
                           std::ostream& err = std::cerr);
