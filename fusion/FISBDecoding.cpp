/*
 * Walks a UAT uplink package from its 8-byte header through the chain of frames and prints them.
 * printUATUplinkPackage drives the rest: it steps from frame to frame by their length fields and
 * parses the APDU header of FIS-B frames, whose product id selects radar, plain text or DLAC
 * output. The readers keep no state and work on the package's own bytes, so an APDU header's
 * payload pointer is usable only while the package data lives.
 */
#include "fusion/FISBDecoding.h"

#include <cstdio>
#include <string>

#include "common/mathUtils.h"

const char* const FISBFormatText[8] = {"FISB_TEXT",        "FISB_TEXT_GRAPHIC", "FISB_TEXT_DLAC",     "FISB_GRAPHIC",
                                       "FISB_GRAPHIC_DLAC", "FISB_PROPRIETARY", "FISB_DEVELOPMENTAL", "FISB_UNKNOWN"};

// 0 space, 1-26 A-Z, 27 space, 28 TAB, 29 space, 30 LF, 31 '|', 32 space, 33-63 '!'..'?'.
const char dlacAlphabetClean[65] = " ABCDEFGHIJKLMNOPQRSTUVWXYZ \t \n| !\"#$%&'()*+,-./0123456789:;<=>?";

namespace {

// printf-style into a stream.
template <typename... A>
void out(std::ostream& stream, const char* format, A... args) {
    // Text beyond 511 characters is cut, so the bins and the payload text go to the stream
    // directly.
    char line[512];
    std::snprintf(line, sizeof line, format, args...);
    stream << line;
}

// Degrees per step of a 24-bit fraction of the full circle: 0x400000 is a quarter of it and gives
// 90.
constexpr double rawUnit = 360.0 / 16777216.0;

}  // namespace

UATUplinkHeader readUATUplinkHeader(const UATUplinkPackage* package, bool* valid) {
    UATUplinkHeader header;
    const bool complete = package != nullptr && package->data != nullptr && package->length >= 8;
    if (valid != nullptr) *valid = complete;
    if (!complete) return header;
    const unsigned char* d = package->data.get();
    // Latitude takes 23 bits and longitude 24, packed without a gap: the lowest bit of byte 2 is
    // already the top bit of the longitude, and the lowest bit of byte 5 is the position flag.
    const uint32_t rawLat = (uint32_t(d[0]) << 15) | (uint32_t(d[1]) << 7) | (d[2] >> 1);
    const uint32_t rawLon = (uint32_t(d[2] & 1) << 23) | (uint32_t(d[3]) << 15) | (uint32_t(d[4]) << 7) | (d[5] >> 1);
    double latitude = rawLat * rawUnit;
    // 23 bits reach just under 180 degrees, so southern latitudes arrive as values above 90: raw
    // 0x600000 is 135 and becomes -45.
    if (latitude > 90.0) latitude -= 180.0;
    header.sitePos.latitude = latitude;
    header.sitePos.longitude = Angle0to360(rawLon * rawUnit);
    header.positionValid = (d[5] & 1) != 0;
    header.utcCoupled = (d[6] & 0x80) != 0;
    header.appDataValid = (d[6] & 0x20) != 0;
    header.slotId = d[6] & 0x1F;
    header.tisbSiteId = d[7] >> 4;
    return header;
}

// The first frame byte and the top bit of the second form the length, the low four bits of the
// second the type: 0x05 0x80 gives length 11, type 0. The sum is made in 64 bits so that an offset
// near the unsigned limit cannot wrap round the check.
unsigned getUATIFrameLength(unsigned offset, const UATUplinkPackage* package) {
    if (package == nullptr || package->data == nullptr || uint64_t(offset) + 1 >= package->length) return 0;
    const unsigned char* d = package->data.get();
    return (unsigned(d[offset]) << 1) | (d[offset + 1] >> 7);
}

unsigned getUATIFrameType(unsigned offset, const UATUplinkPackage* package) {
    if (package == nullptr || package->data == nullptr || uint64_t(offset) + 1 >= package->length) return 1;
    return package->data[offset + 1] & 0x0F;
}

unsigned getNextUATIFrameOffset(unsigned offset, const UATUplinkPackage* package) {
    const uint64_t end = package != nullptr ? package->length : 0;
    // The length field leaves out the two header bytes, so a frame at 8 with length 10 is followed
    // by one at 20.
    uint64_t next = uint64_t(offset) + 2;
    if (uint64_t(offset) + 1 < end) next += getUATIFrameLength(offset, package);
    // A frame needs at least one data byte behind its header: with end 22, a next offset of 20
    // leaves room for the header alone. Answering end stops a loop that runs while the offset is
    // below the length.
    if (next + 2 >= end) return static_cast<unsigned>(end);
    if (getUATIFrameLength(static_cast<unsigned>(next), package) == 0) return static_cast<unsigned>(end);
    return static_cast<unsigned>(next);
}

// The flags and the product id are stored before the time format is checked, so after a false
// return the header may be partly overwritten.
bool readUATFISBHeader(UATFISBHeader& header, unsigned offset, const UATUplinkPackage* package, std::ostream& err) {
    if (package == nullptr || package->data == nullptr || package->length < 2) return false;
    const uint64_t end = package->length;
    if (uint64_t(offset) > end - 2) {
        err << "currentIFrameOffset at end of package.\n";
        return false;
    }
    const unsigned n = getUATIFrameLength(offset, package);
    if (n <= 3) return false;
    // The earlier test of offset against end - 2 keeps this subtraction from going below zero.
    if (n > end - offset - 2) {
        err << "IFrame length > remaining uat uplink package length.\n";
        return false;
    }
    const unsigned char* a = package->data.get() + offset + 2;
    header.a_flag = (a[0] & 0x80) != 0;
    header.g_flag = (a[0] & 0x40) != 0;
    header.p_flag = (a[0] & 0x20) != 0;
    // Five bits come from a[0] and six from a[1]: product 413 arrives as 6 and 29, since 6 x 64 +
    // 29 = 413.
    header.product_id = static_cast<uint16_t>(((a[0] & 0x1F) << 6) | (a[1] >> 2));
    header.s_flag = (a[1] & 0x02) != 0;
    // t selects the time fields: 0 is hours and minutes, 1 adds seconds, 2 adds month and day, 3
    // adds both.
    const int t = ((a[1] & 1) << 1) | (a[2] >> 7);
    if ((t == 1 || t == 2) && n < 5) return false;
    if (t == 3 && n < 6) return false;
    // The bits of the time fields, from a0 bit 7: flags, id, S and t take 17.
    static const unsigned timeEnd[4] = {28, 34, 37, 43};
    // A segment's header goes on, bit for bit, with the product file id (10 bits), the file's
    // segment count (9) and the segment's number (9), and is padded to whole bytes.
    const unsigned segmentEnd = timeEnd[t] + 28;
    // With t 0 the segment header ends at bit 56 and takes 7 bytes; with t 2 it ends at bit 65 and
    // is padded to 9. The check keeps bitsAt inside the frame and n - size from going below zero.
    if (header.s_flag && n < (segmentEnd + 7) / 8) return false;
    unsigned size = 4;
    // Month, day and seconds that the format lacks keep what the caller's header held, so they
    // count only when their valid flag is set.
    header.monthday_valid = header.seconds_valid = false;
    if (t == 0 || t == 1) {
        header.hours = static_cast<uint8_t>((a[2] >> 2) & 0x1F);
        header.minutes = static_cast<uint8_t>(((a[2] & 3) << 4) | (a[3] >> 4));
        if (t == 1) {
            header.seconds = static_cast<uint8_t>(((a[3] & 0x0F) << 2) | (a[4] >> 6));
            header.seconds_valid = true;
            size = 5;
        }
    } else {
        header.month = static_cast<uint8_t>((a[2] >> 3) & 0x0F);
        header.day = static_cast<uint8_t>(((a[2] & 7) << 2) | (a[3] >> 6));
        header.hours = static_cast<uint8_t>((a[3] >> 1) & 0x1F);
        header.minutes = static_cast<uint8_t>(((a[3] & 1) << 5) | (a[4] >> 3));
        header.monthday_valid = true;
        size = 5;
        if (t == 3) {
            header.seconds = static_cast<uint8_t>(((a[4] & 7) << 3) | (a[5] >> 5));
            header.seconds_valid = true;
            size = 6;
        }
    }
    header.product_file_id = header.product_file_length = header.apdu_number = 0;
    if (header.s_flag) {
        // Bit 0 is the top bit of a[0]. With t 0 the file id starts at bit 28 and takes the low
        // half of a[3] and the top six bits of a[4].
        const auto bitsAt = [a](unsigned first, unsigned width) {
            unsigned value = 0;
            for (unsigned bit = first; bit < first + width; ++bit)
                value = (value << 1) | ((a[bit / 8] >> (7 - bit % 8)) & 1u);
            return static_cast<uint16_t>(value);
        };
        header.product_file_id = bitsAt(timeEnd[t], 10);
        header.product_file_length = bitsAt(timeEnd[t] + 10, 9);
        header.apdu_number = bitsAt(timeEnd[t] + 19, 9);
        size = (segmentEnd + 7) / 8;
    }
    header.payload = a + size;
    header.length = static_cast<uint16_t>(n - size);
    return true;
}

// Every id gets an index from 0 to 7, so the result can index FISBFormatText without a check.
int getFISBProductFormat(uint16_t id) {
    if (id <= 7 || (id >= 351 && id <= 353) || id == 402 || id == 405) return FISB_TEXT;
    if (id >= 8 && id <= 13) return FISB_TEXT_GRAPHIC;
    if ((id >= 20 && id <= 27) || id == 411 || id == 413) return FISB_TEXT_DLAC;
    if ((id >= 51 && id <= 64) || (id >= 81 && id <= 83) || id == 101 || id == 102 || id == 151 || id == 201 ||
        id == 202 || id == 254 || id == 401 || id == 403 || id == 404)
        return FISB_GRAPHIC;
    if (id == 412) return FISB_GRAPHIC_DLAC;
    if (id == 600 || id == 2004) return FISB_PROPRIETARY;
    if ((id >= 2000 && id <= 2003) || id == 2005) return FISB_DEVELOPMENTAL;
    return FISB_UNKNOWN;
}

// Ids can share a name, as 0 (plain text) and 20 (DLAC) do, so the name alone does not tell the
// format.
const char* getFISBProductName(uint16_t id) {
    switch (id) {
        case 0: case 20: return "METAR and SPECI";
        case 1: case 21: return "TAF and Amended TAF";
        case 2: case 22: return "SIGMET";
        case 3: case 23: return "Convective SIGMET";
        case 4: case 24: return "AIRMET";
        case 5: case 25: return "PIREP";
        case 6: case 26: return "AWW";
        case 7: case 27: return "Winds and Temperatures Aloft";
        case 8: return "NOTAM (Including TFRs) and Service Status";
        case 9: return "Aerodrome and Airspace \xE2\x80\x93 D-ATIS";
        case 10: return "Aerodrome and Airspace - TWIP";
        case 11: return "Aerodrome and Airspace - AIRMET";
        case 12: return "Aerodrome and Airspace - SIGMET/Convective SIGMET";
        case 13: return "Aerodrome and Airspace - SUA Status";
        case 51: return "National NEXRAD, Type 0 - 4 level";
        case 52: return "National NEXRAD, Type 1 - 8 level (quasi 6-level VIP)";
        case 53: return "National NEXRAD, Type 2 - 8 level";
        case 54: return "National NEXRAD, Type 3 - 16 level";
        case 55: return "Regional NEXRAD, Type 0 - low dynamic range";
        case 56: return "Regional NEXRAD, Type 1 - 8 level (quasi 6-level VIP)";
        case 57: return "Regional NEXRAD, Type 2 - 8 level";
        case 58: return "Regional NEXRAD, Type 3 - 16 level";
        case 59: return "Individual NEXRAD, Type 0 - low dynamic range";
        case 60: return "Individual NEXRAD, Type 1 - 8 level (quasi 6-level VIP)";
        case 61: return "Individual NEXRAD, Type 2 - 8 level";
        case 62: return "Individual NEXRAD, Type 3 - 16 level";
        case 63: return "Global Block Representation - Regional NEXRAD, Type 4 \xE2\x80\x93 8 level";
        case 64: return "Global Block Representation - CONUS NEXRAD, Type 4 - 8 level";
        case 81: return "Radar echo tops graphic, scheme 1: 16-level";
        case 82: return "Radar echo tops graphic, scheme 2: 8-level";
        case 83: return "Storm tops and velocity";
        case 101: return "Lightning strike type 1 (pixel level)";
        case 102: return "Lightning strike type 2 (grid element level)";
        case 151: return "Point phenomena, vector format";
        case 201: return "Surface conditions/winter precipitation graphic";
        case 202: return "Surface weather systems";
        case 254: return "AIRMET, SIGMET: Bitmap encoding";
        case 351: return "System Time";
        case 352: return "Operational Status";
        case 353: return "Ground Station Status";
        case 401: return "Generic Raster Scan Data Product APDU Payload Format Type 1";
        case 402: case 411: return "Generic Textual Data Product APDU Payload Format Type 1";
        case 403: return "Generic Vector Data Product APDU Payload Format Type 1";
        case 404: case 412: return "Generic Symbolic Product APDU Payload Format Type 1";
        case 405: case 413: return "Generic Textual Data Product APDU Payload Format Type 2";
        case 600: return "FISDL Products \xE2\x80\x93 Proprietary Encoding";
        case 2000: return "FAA/FIS-B Product 1 \xE2\x80\x93 Developmental";
        case 2001: return "FAA/FIS-B Product 2 \xE2\x80\x93 Developmental";
        case 2002: return "FAA/FIS-B Product 3 \xE2\x80\x93 Developmental";
        case 2003: return "FAA/FIS-B Product 4 \xE2\x80\x93 Developmental";
        case 2004: return "WSI Products - Proprietary Encoding";
        case 2005: return "WSI Developmental Products";
        default: return "unknown";
    }
}

// Four codes are packed into three bytes, high bits first. Bytes 05 C0 C2 hold the codes 1, 28, 3
// and 2 and give an A, three spaces and a B. The alphabet needs 64 entries, as a code can reach
// 63.
void decodeDlac(char* out, unsigned capacity, const unsigned char* data, unsigned length, const char* alphabet) {
    if (out == nullptr || capacity == 0) return;
    unsigned written = 0;
    const unsigned limit = capacity - 1;
    auto put = [&](char c) {
        if (written < limit) out[written++] = c;
    };
    bool count = false;
    auto code = [&](unsigned c) {
        // The pending count is tested first, so a 28 right after a 28 means 28 spaces. The flag
        // outlives the group of three bytes because the count may be the first code of the next
        // group.
        if (count) {
            for (unsigned i = 0; i < c && written < limit; ++i) put(' ');
            count = false;
        } else if (c == 28) {
            count = true;
        } else {
            put(alphabet[c]);
        }
    };
    for (unsigned i = 0; i < length && written < limit; i += 3) {
        const unsigned b0 = data[i];
        code(b0 >> 2);
        // A tail of one byte holds one whole code and a tail of two bytes holds two; the leftover
        // bits are dropped.
        if (i + 1 >= length) break;
        const unsigned b1 = data[i + 1];
        code(((b0 & 3) << 4) | (b1 >> 4));
        if (i + 2 >= length) break;
        const unsigned b2 = data[i + 2];
        code(((b1 & 0x0F) << 2) | (b2 >> 6));
        code(b2 & 0x3F);
    }
    out[written] = '\0';
}

// Both zones close the circle: 450 columns of 0.8 degrees and 225 of 1.6 each make 360. Northern
// block 1000 is row 2, column 100, with its north edge at 0.2 degrees and its west edge at 80. In
// the south, rows count away from the equator, so the north edge is the one nearer to it. Scale 1
// enlarges height and width five times and scale 2 nine times, while the north and west edges
// stay.
void block_location(int block, int south, int scale, double* north, double* west, double* height, double* width) {
    const double factor = block >= 405000 ? 2.0 : 1.0;
    // Rows of 4' from the equator: 900 rows of 450 blocks up to 60 degrees, then rows of 225.
    int row, column;
    if (block >= 405000) {
        row = 900 + (block - 405000) / 225;
        column = (block - 405000) % 225;
    } else {
        row = block / 450;
        column = block % 450;
    }
    *north = south ? -row / 15.0 : (row + 1) / 15.0;
    *west = column * 0.8 * factor;
    if (scale == 1) {
        *height = 1.0 / 3.0;
        *width = 4.0 * factor;
    } else if (scale == 2) {
        *height = 0.6;
        *width = 7.2 * factor;
    } else {
        *height = 1.0 / 15.0;
        *width = 0.8 * factor;
    }
}

// The first three payload bytes hold the run-length flag, the hemisphere, the scale and a 20-bit
// block number. With the flag set, the bins of that one block follow; otherwise a bitmap names
// blocks that are printed with one uniform value.
void decode_nexrad(const UATFISBHeader* header, std::ostream& stream) {
    if (header == nullptr || header->payload == nullptr || header->length < 3) return;
    const unsigned char* p = header->payload;
    const unsigned length = header->length;
    const bool runLength = (p[0] & 0x80) != 0;
    const int south = (p[0] & 0x40) != 0;
    const int scaleRead = (p[0] >> 4) & 3;
    // A scale of 3 is sized like 0, while the printed line still shows the value read.
    const int scale = scaleRead == 3 ? 0 : scaleRead;
    const int b = ((p[0] & 0x0F) << 16) | (p[1] << 8) | p[2];
    const char* region = header->product_id == 63 ? "Regional" : "CONUS";
    auto lineStart = [&](int block) {
        double north, west, height, width;
        block_location(block, south, scale, &north, &west, &height, &width);
        out(stream, "NEXRAD %s %02d:%02d %d %.0f %.0f %.0f %.0f ", region, header->hours, header->minutes, scaleRead,
            north * 60.0, west * 60.0, height * 60.0, width * 60.0);
    };
    if (runLength) {
        lineStart(b);
        std::string bins;
        // The top five bits are the run's length less one and the low three its value: 0x3A gives
        // eight times '2'.
        for (unsigned i = 3; i < length; ++i) bins.append((p[i] >> 3) + 1, static_cast<char>('0' + (p[i] & 7)));
        stream << bins << '\n';
        return;
    }
    if (length < 4) return;
    // L counts the bitmap bytes including this one, whose high half already holds bitmap bits.
    const unsigned L = p[3] & 0x0F;
    if (L == 0 || length < 3 + L) return;
    int r0, rowSize;
    if (b < 405000) {
        r0 = b - (b % 450);
        rowSize = 450;
    } else {
        r0 = b - ((b - 405000) % 225);
        rowSize = 225;
    }
    const std::string bins(128, header->product_id == 63 ? '0' : '1');
    for (unsigned i = 0; i < L; ++i) {
        // Bit 3 of the first byte stands for block b itself and is forced on in place of the
        // length bits. Bits 4 to 7 are the next four blocks, and the second byte starts at b + 5.
        const unsigned bits = i == 0 ? ((p[3] & 0xF0) | 0x08) : p[3 + i];
        for (int j = 0; j < 8; ++j) {
            if ((bits & (1u << j)) == 0) continue;
            // The number wraps within its row, round the circle: after block 449 comes 0, not 450.
            const int block = r0 + (((b - r0) + 8 * static_cast<int>(i) + j - 3) % rowSize + rowSize) % rowSize;
            lineStart(block);
            stream << bins << '\n';
        }
    }
}

void UATUplinkHeader::print(std::ostream& stream) const {
    out(stream, "UATUplinkHeader: \npositionValid: %i\nutcCoupled: %i\nappDataValid: %i\nsitePos: %f, %f\nslotId: %i\ntisbSiteId: %i\n",
        positionValid, utcCoupled, appDataValid, sitePos.longitude, sitePos.latitude, slotId, tisbSiteId);
}

void UATFISBHeader::print(std::ostream& stream) const {
    const int format = getFISBProductFormat(product_id);
    out(stream, "UATFISBHeader:\na_flag: %i g_flag: %i p_flag: %i s_flag: %i", a_flag, g_flag, p_flag, s_flag);
    out(stream, "monthday_valid: %i seconds_valid: %i\n", monthday_valid, seconds_valid);
    stream << "product_id: " << product_id << " product name: " << getFISBProductName(product_id)
           << " format: " << FISBFormatText[format] << "\n";
    out(stream, "month: %i day: %i hours: %i minutes: %i seconds: %i\n", month, day, hours, minutes, seconds);
    out(stream, "length: %i\n", length);
    if (s_flag)
        out(stream, "product_file_id: %i product_file_length: %i apdu_number: %i\n", product_file_id,
            product_file_length, apdu_number);
}

void printUATUplinkPackage(const UATUplinkPackage* package, std::ostream& stream, std::ostream& err) {
    bool valid = false;
    const UATUplinkHeader header = readUATUplinkHeader(package, &valid);
    if (!valid) {
        stream << "UAT uplink package shorter than its 8-byte header.\n";
        return;
    }
    // An uplink without frames prints nothing more.
    if (getUATIFrameLength(8, package) == 0) return;
    header.print(stream);
    for (unsigned offset = 8; offset < package->length; offset = getNextUATIFrameOffset(offset, package)) {
        out(stream, "offset: %i, frameType: %i, length: %i\n", offset, getUATIFrameType(offset, package),
            getUATIFrameLength(offset, package));
        // A new header for each frame keeps one frame's month, day or seconds from showing up in
        // the next.
        UATFISBHeader apdu;
        if (getUATIFrameType(offset, package) != 0 || !readUATFISBHeader(apdu, offset, package, err)) continue;
        const int format = getFISBProductFormat(apdu.product_id);
        // Radar blocks only where the product is a graphic one: text read as blocks is noise.
        if (format == FISB_GRAPHIC) decode_nexrad(&apdu, stream);
        apdu.print(stream);
        if (format == FISB_TEXT) {
            // The explicit length is needed because the text is a stretch of the package's bytes,
            // with no promise of a closing NUL.
            stream << std::string(reinterpret_cast<const char*>(apdu.payload), apdu.length) << '\n';
        } else if (format == FISB_TEXT_DLAC) {
            // A frame's 511 data bytes at most hold fewer than 700 codes, but space counts can
            // stretch the text further; it is then cut at 1023 characters.
            char text[1024];
            decodeDlac(text, sizeof text, apdu.payload, apdu.length, dlacAlphabetClean);
            stream << "Dlac text:\n" << text << '\n';
        }
    }
}
