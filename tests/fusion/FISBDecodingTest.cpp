// Taking apart UAT ground uplinks: header fields, the frame chain, APDU headers of each time
// option, the product tables, DLAC text and NEXRAD blocks, each read only within the package.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "fusion/FISBDecoding.h"

namespace fisb_decoding_test {

UATUplinkPackage packageOf(const std::vector<unsigned char>& bytes) {
    UATUplinkPackage package;
    package.length = static_cast<uint32_t>(bytes.size());
    package.data.reset(new unsigned char[bytes.size() + 1]);
    std::copy(bytes.begin(), bytes.end(), package.data.get());
    return package;
}

// 432 bytes: an uplink header and frames of the given data bytes (type 0), then zeros.
std::vector<unsigned char> uplink(const std::vector<std::vector<unsigned char>>& frames) {
    std::vector<unsigned char> bytes(8, 0);
    for (const auto& frame : frames) {
        const unsigned n = static_cast<unsigned>(frame.size());
        bytes.push_back(static_cast<unsigned char>(n >> 1));
        bytes.push_back(static_cast<unsigned char>((n & 1) << 7));
        bytes.insert(bytes.end(), frame.begin(), frame.end());
    }
    bytes.resize(432, 0);
    return bytes;
}

std::string dlac(const std::vector<unsigned char>& bytes, unsigned capacity = 1024) {
    std::vector<char> out(capacity);
    decodeDlac(out.data(), capacity, bytes.data(), static_cast<unsigned>(bytes.size()), dlacAlphabetClean);
    return out.data();
}

TEST(FISBDecoding, Dlac) {
    EXPECT_EQ(dlac({0x04, 0x20, 0xC4}), "ABCD");
    EXPECT_EQ(dlac({0x70, 0x30, 0x42}), "   AB");
    EXPECT_EQ(dlac({0x04}), "A");
    EXPECT_EQ(dlac({0x04, 0x20}), "AB");
    EXPECT_EQ(dlac({0x70, 0x00, 0x42}), "AB");  // a count of 0
    EXPECT_EQ(dlac({}), "");
    // Runs of spaces are cut at the buffer's capacity, never written past it.
    std::vector<unsigned char> runs;
    for (int i = 0; i < 100; ++i) runs.insert(runs.end(), {0x73, 0xF7, 0x3F});  // 28,63,28,63
    const std::string cut = dlac(runs);
    EXPECT_EQ(cut.size(), 1023u);
    EXPECT_EQ(cut, std::string(1023, ' '));
    EXPECT_EQ(dlac({0x04, 0x20, 0xC4}, 3), "AB");
    EXPECT_EQ(dlac({0x04, 0x20, 0xC4}, 1), "");
}

TEST(FISBDecoding, UplinkHeader) {
    struct Row {
        uint32_t rawLat, rawLon;
        double latitude, longitude;
    };
    for (const Row& row : {Row{0x500000, 0xC00000, -67.5, 270.0}, Row{0x200000, 0x200000, 45.0, 45.0},
                           Row{0, 0, 0.0, 0.0}}) {
        std::vector<unsigned char> bytes(8, 0);
        bytes[0] = static_cast<unsigned char>(row.rawLat >> 15);
        bytes[1] = static_cast<unsigned char>(row.rawLat >> 7);
        bytes[2] = static_cast<unsigned char>(((row.rawLat & 0x7F) << 1) | (row.rawLon >> 23));
        bytes[3] = static_cast<unsigned char>(row.rawLon >> 15);
        bytes[4] = static_cast<unsigned char>(row.rawLon >> 7);
        bytes[5] = static_cast<unsigned char>(((row.rawLon & 0x7F) << 1) | 1);
        bytes[6] = 0x80 | 0x20 | 17;
        bytes[7] = 0xB0;
        const UATUplinkPackage package = packageOf(bytes);
        bool valid = false;
        const UATUplinkHeader header = readUATUplinkHeader(&package, &valid);
        EXPECT_TRUE(valid);
        EXPECT_DOUBLE_EQ(header.sitePos.latitude, row.latitude);
        EXPECT_DOUBLE_EQ(header.sitePos.longitude, row.longitude);
        EXPECT_TRUE(header.positionValid && header.utcCoupled && header.appDataValid);
        EXPECT_EQ(header.slotId, 17);
        EXPECT_EQ(header.tisbSiteId, 11);
    }
    const UATUplinkPackage shortOne = packageOf({1, 2, 3});
    bool valid = true;
    readUATUplinkHeader(&shortOne, &valid);
    EXPECT_FALSE(valid);
    std::ostringstream out;
    printUATUplinkPackage(&shortOne, out);
    EXPECT_EQ(out.str(), "UAT uplink package shorter than its 8-byte header.\n");
}

TEST(FISBDecoding, FrameChain) {
    const UATUplinkPackage package = packageOf(uplink({std::vector<unsigned char>(20), std::vector<unsigned char>(30)}));
    std::vector<unsigned> chain;
    for (unsigned o = 8; o < package.length; o = getNextUATIFrameOffset(o, &package)) chain.push_back(o);
    EXPECT_EQ(chain, (std::vector<unsigned>{8, 30}));
    EXPECT_EQ(getUATIFrameLength(30, &package), 30u);
    EXPECT_EQ(getUATIFrameLength(62, &package), 0u);
    const UATUplinkPackage empty = packageOf(uplink({}));
    EXPECT_EQ(getUATIFrameLength(8, &empty), 0u);
    EXPECT_EQ(getUATIFrameLength(431, &empty), 0u);
    EXPECT_EQ(getUATIFrameType(431, &empty), 1u);
    EXPECT_EQ(getNextUATIFrameOffset(431, &empty), 432u);
}

TEST(FISBDecoding, ApduHeaders) {
    struct Row {
        std::vector<unsigned char> apdu;
        bool ok;
        unsigned headerSize;
        bool monthday, seconds;
    };
    // Product 413 (0x19D): a0 = 0x0C | flags, a1 = (0x1D << 2) | s | t-high.
    for (const Row& row : {
             Row{{0x86, 0x74, 0x00, 0x00}, true, 4, false, false},         // t 0, length 4: payload 0
             Row{{0x06, 0x74, 0x80, 0x00}, false, 0, false, false},                      // t 1 needs 5
             Row{{0x06, 0x75, 0x00, 0x00}, false, 0, false, false},                      // t 2 needs 5
             Row{{0x06, 0x74, 0x80, 0x00, 0x00}, true, 5, false, true},    // t 1
             Row{{0x06, 0x75, 0x00, 0x00, 0x00}, true, 5, true, false},    // t 2
             Row{{0x06, 0x75, 0x80, 0x00, 0x00, 0x00}, true, 6, true, true},  // t 3
             Row{{0x06, 0x75, 0x80, 0x00, 0x00}, false, 0, false, false},                // t 3 needs 6
         }) {
        const UATUplinkPackage package = packageOf(uplink({row.apdu}));
        UATFISBHeader header;
        std::ostringstream err;
        EXPECT_EQ(readUATFISBHeader(header, 8, &package, err), row.ok) << row.apdu.size();
        if (!row.ok) continue;
        EXPECT_EQ(header.product_id, 413);
        EXPECT_EQ(header.length, row.apdu.size() - row.headerSize);
        EXPECT_EQ(header.payload, package.data.get() + 10 + row.headerSize);
        EXPECT_EQ(header.monthday_valid, row.monthday);
        EXPECT_EQ(header.seconds_valid, row.seconds);
    }
    // Time fields of option 3: month 12, day 31, 23:59:58.
    {
        const unsigned char a2 = 0x80 | (12 << 3) | (31 >> 2), a3 = ((31 & 3) << 6) | (23 << 1) | (59 >> 5);
        const unsigned char a4 = ((59 & 31) << 3) | (58 >> 3), a5 = (58 & 7) << 5;
        const UATUplinkPackage package = packageOf(uplink({{0x00, 0x51, a2, a3, a4, a5, 0x04}}));
        UATFISBHeader h;
        ASSERT_TRUE(readUATFISBHeader(h, 8, &package));
        EXPECT_EQ(h.product_id, 20);
        EXPECT_EQ(std::vector<int>({h.month, h.day, h.hours, h.minutes, h.seconds}),
                  std::vector<int>({12, 31, 23, 59, 58}));
        EXPECT_EQ(h.length, 1);
    }
    // A frame longer than the package.
    std::vector<unsigned char> bytes = uplink({});
    bytes[8] = 0xFF;
    const UATUplinkPackage longFrame = packageOf(bytes);
    UATFISBHeader header;
    std::ostringstream err;
    EXPECT_FALSE(readUATFISBHeader(header, 8, &longFrame, err));
    EXPECT_EQ(err.str(), "IFrame length > remaining uat uplink package length.\n");
    err.str("");
    EXPECT_FALSE(readUATFISBHeader(header, 431, &longFrame, err));
    EXPECT_EQ(err.str(), "currentIFrameOffset at end of package.\n");
}

// The public bit layout, written field by field from the most significant bit.
struct Bits {
    std::vector<unsigned char> bytes;
    unsigned count = 0;
    void put(unsigned value, unsigned width) {
        for (unsigned i = width; i-- > 0;) {
            if (count % 8 == 0) bytes.push_back(0);
            if ((value >> i) & 1u) bytes.back() |= static_cast<unsigned char>(0x80u >> (count % 8));
            ++count;
        }
    }
};

// A segment's header goes on behind the time fields with the product file id (10 bits), the
// file's segment count (9) and the segment's number (9), padded to whole bytes; the payload is
// what follows. For every time option the fields land at other bits.
TEST(FISBDecoding, SegmentHeaders) {
    struct Row {
        unsigned t, fileId, count, number, headerBytes;
    };
    for (const Row& row : {Row{0, 5, 2, 1, 7}, Row{1, 1023, 511, 511, 8}, Row{2, 300, 3, 2, 9}, Row{3, 682, 341, 170, 9}}) {
        SCOPED_TRACE(row.t);
        Bits b;
        b.put(0, 3);
        b.put(413, 11);
        b.put(1, 1);  // S
        b.put(row.t, 2);
        if (row.t >= 2) {
            b.put(6, 4);   // month
            b.put(12, 5);  // day
        }
        b.put(12, 5);  // hours
        b.put(54, 6);  // minutes
        if (row.t == 1 || row.t == 3) b.put(30, 6);  // seconds
        b.put(row.fileId, 10);
        b.put(row.count, 9);
        b.put(row.number, 9);
        ASSERT_EQ(b.bytes.size(), row.headerBytes);
        std::vector<unsigned char> apdu = b.bytes;
        apdu.insert(apdu.end(), {0x04, 0x20, 0xC4});  // "ABCD"
        const UATUplinkPackage package = packageOf(uplink({apdu}));
        UATFISBHeader header;
        ASSERT_TRUE(readUATFISBHeader(header, 8, &package));
        EXPECT_TRUE(header.s_flag);
        EXPECT_EQ(header.product_id, 413);
        EXPECT_EQ(std::vector<unsigned>({header.product_file_id, header.product_file_length, header.apdu_number}),
                  std::vector<unsigned>({row.fileId, row.count, row.number}));
        EXPECT_EQ(header.hours, 12);
        EXPECT_EQ(header.minutes, 54);
        EXPECT_EQ(header.payload, package.data.get() + 10 + row.headerBytes);
        EXPECT_EQ(header.length, 3);
        // Too short for its segmentation fields: no header.
        apdu.resize(row.headerBytes - 1);
        const UATUplinkPackage cut = packageOf(uplink({apdu}));
        EXPECT_FALSE(readUATFISBHeader(header, 8, &cut));
    }
    // Segment 1 of 2 of a METAR, time option 0. Read as if whole, its three bytes of segmentation
    // fields (file 5, count 2, number 1) come out as DLAC "E PA" in front of the text.
    const std::vector<unsigned char> metar = {0x06, 0x76, 0x31, 0xB0, 0x14, 0x04, 0x01,
                                              0x34, 0x55, 0x01, 0x4A, 0x02, 0xC2, 0x3D, 0x30};
    const UATUplinkPackage package = packageOf(uplink({metar}));
    UATFISBHeader header;
    ASSERT_TRUE(readUATFISBHeader(header, 8, &package));
    EXPECT_EQ(dlac(std::vector<unsigned char>(metar.begin() + 4, metar.end())), "E PAMETAR KBOS");
    EXPECT_EQ(dlac(std::vector<unsigned char>(header.payload, header.payload + header.length)), "METAR KBOS");
    EXPECT_EQ(std::vector<unsigned>({header.product_file_id, header.product_file_length, header.apdu_number}),
              std::vector<unsigned>({5, 2, 1}));
    std::ostringstream printed;
    header.print(printed);
    EXPECT_NE(printed.str().find("length: 8\nproduct_file_id: 5 product_file_length: 2 apdu_number: 1\n"),
              std::string::npos)
        << printed.str();
}

TEST(FISBDecoding, ProductTables) {
    struct Row {
        uint16_t id;
        const char* name;
        int format;
    };
    for (const Row& row : {
             Row{7, "Winds and Temperatures Aloft", FISB_TEXT}, Row{27, "Winds and Temperatures Aloft", FISB_TEXT_DLAC},
             Row{14, "unknown", FISB_UNKNOWN}, Row{600, "FISDL Products \xE2\x80\x93 Proprietary Encoding", FISB_PROPRIETARY},
             Row{9, "Aerodrome and Airspace \xE2\x80\x93 D-ATIS", FISB_TEXT_GRAPHIC},
             Row{10, "Aerodrome and Airspace - TWIP", FISB_TEXT_GRAPHIC},
             Row{63, "Global Block Representation - Regional NEXRAD, Type 4 \xE2\x80\x93 8 level", FISB_GRAPHIC},
             Row{64, "Global Block Representation - CONUS NEXRAD, Type 4 - 8 level", FISB_GRAPHIC},
             Row{2002, "FAA/FIS-B Product 3 \xE2\x80\x93 Developmental", FISB_DEVELOPMENTAL},
             Row{2004, "WSI Products - Proprietary Encoding", FISB_PROPRIETARY}, Row{412, "Generic Symbolic Product APDU Payload Format Type 1", FISB_GRAPHIC_DLAC},
             Row{413, "Generic Textual Data Product APDU Payload Format Type 2", FISB_TEXT_DLAC},
             Row{405, "Generic Textual Data Product APDU Payload Format Type 2", FISB_TEXT},
             Row{352, "Operational Status", FISB_TEXT}, Row{2047, "unknown", FISB_UNKNOWN}}) {
        EXPECT_STREQ(getFISBProductName(row.id), row.name) << row.id;
        EXPECT_EQ(getFISBProductFormat(row.id), row.format) << row.id;
    }
}

// Block numbering: rows of 4' from the equator; up to 60 degrees 450 blocks of 48' a row
// (blocks 0 to 404,999), beyond it 225 blocks of 96' a row from block 405,000 on, each counted
// eastwards from 0 degrees.
TEST(FISBDecoding, NexradBlocks) {
    struct Row {
        int block, south, scale;
        double north, west, height, width;
    };
    for (const Row& row : {Row{0, 0, 0, 1 / 15.0, 0, 1 / 15.0, 0.8}, Row{449, 0, 1, 1 / 15.0, 359.2, 1 / 3.0, 4.0},
                           Row{450, 1, 2, -1 / 15.0, 0, 0.6, 7.2}, Row{404999, 0, 3, 900 / 15.0, 359.2, 1 / 15.0, 0.8},
                           Row{405000, 0, 0, 901 / 15.0, 0, 1 / 15.0, 1.6},
                           Row{405001, 1, 1, -900 / 15.0, 1.6, 1 / 3.0, 8.0},
                           Row{405224, 0, 0, 901 / 15.0, 358.4, 1 / 15.0, 1.6},
                           Row{405225, 0, 2, 902 / 15.0, 0, 0.6, 14.4}}) {
        double n, w, h, wd;
        block_location(row.block, row.south, row.scale, &n, &w, &h, &wd);
        EXPECT_NEAR(n, row.north, 1e-9) << row.block;
        EXPECT_NEAR(w, row.west, 1e-9) << row.block;
        EXPECT_NEAR(h, row.height, 1e-9) << row.block;
        EXPECT_NEAR(wd, row.width, 1e-9) << row.block;
    }
    // Worked by hand. Boston (42.3656 N, 71.0096 W = 288.9904 E): row floor(42.3656 x 15) = 635,
    // column floor(288.9904 / 0.8) = 361, block 635 x 450 + 361 = 286,111; its north edge 636/15
    // = 42.4 N, its west edge 361 x 0.8 = 288.8 E. Fairbanks (64.81 N, 147.86 W = 212.14 E): row
    // floor(64.81 x 15) = 972, the 72nd beyond 60 degrees; column floor(212.14 / 1.6) = 132; block
    // 405,000 + 72 x 225 + 132 = 421,332; north edge 973/15 = 64.8667 N, west edge 211.2 E.
    struct Place {
        int block;
        double latitude, longitude, north, west;
    };
    for (const Place& p : {Place{286111, 42.3656, 288.9904, 42.4, 288.8}, Place{421332, 64.81, 212.14, 973 / 15.0, 211.2}}) {
        double n, w, h, wd;
        block_location(p.block, 0, 0, &n, &w, &h, &wd);
        EXPECT_NEAR(n, p.north, 1e-9) << p.block;
        EXPECT_NEAR(w, p.west, 1e-9) << p.block;
        EXPECT_TRUE(n - h <= p.latitude && p.latitude < n) << p.block;
        EXPECT_TRUE(w <= p.longitude && p.longitude < w + wd) << p.block;
    }
    UATFISBHeader header;
    header.product_id = 64;
    header.hours = 9;
    header.minutes = 5;
    // Run-length block 451, scale 1: runs of 2 x level 3 and 1 x level 0.
    const unsigned char runs[] = {0x90, 0x01, 0xC3, 0x0B, 0x00};
    header.payload = runs;
    header.length = 5;
    std::ostringstream out;
    decode_nexrad(&header, out);
    EXPECT_EQ(out.str(), "NEXRAD CONUS 09:05 1 8 48 20 240 330\n");
    // Bitmap block 450: b itself and the blocks flagged after it.
    const unsigned char bitmap[] = {0x00, 0x01, 0xC2, 0x12, 0x01};
    header.product_id = 63;
    header.payload = bitmap;
    header.length = 5;
    out.str("");
    decode_nexrad(&header, out);
    const std::string zeros(128, '0');
    EXPECT_EQ(out.str(), "NEXRAD Regional 09:05 0 8 0 4 48 " + zeros + "\nNEXRAD Regional 09:05 0 8 48 4 48 " + zeros +
                             "\nNEXRAD Regional 09:05 0 8 240 4 48 " + zeros + "\n");
    // Beyond 60 degrees the bitmap runs along the row of 225 and wraps within it: block 405,223
    // (row 900, column 223) and the two after it, 405,224 and the row's first, 405,000.
    const unsigned char wide[] = {0x06, 0x2E, 0xE7, 0x31};
    header.payload = wide;
    header.length = 4;
    out.str("");
    decode_nexrad(&header, out);
    EXPECT_EQ(out.str(), "NEXRAD Regional 09:05 0 3604 21408 4 96 " + zeros + "\nNEXRAD Regional 09:05 0 3604 21504 4 96 " +
                             zeros + "\nNEXRAD Regional 09:05 0 3604 0 4 96 " + zeros + "\n");
    for (unsigned short length : {0, 2, 3, 4}) {
        header.payload = bitmap;
        header.length = length;
        out.str("");
        decode_nexrad(&header, out);
        EXPECT_EQ(out.str(), "") << length;
    }
}

}  // namespace fisb_decoding_test
