/*
 * Flattens a list of variable-length uplink packages into one length-prefixed byte form and parses
 * it back. Writing sums the sizes first, so the reused buffer is enlarged at most once before the
 * bytes go in. Reading checks each length against the bytes left and is all or nothing: one cut
 * package empties the record.
 */
#include "fusion/UATUplink_Data.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "common/ByteReader.h"
#include "fusion/RecordBytes.h"

namespace {
// Shifting makes the byte order independent of the host: 0x0102 is written as 02 01 00 00.
void putU32(unsigned char* out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>(value >> (8 * i));
}
}  // namespace

// bufLen is declared before buffer and therefore already holds 1024 here; swapping the two members
// would break this.
UATUplink_Data::UATUplink_Data() : buffer(bufLen) {}

const void* UATUplink_Data::serialize(int* length) {
    // Summed in 64 bits because several 32-bit lengths could wrap a narrower total and pass the
    // limit test.
    uint64_t size = 4;
    for (const UATUplinkPackage& package : packages) size += 4 + static_cast<uint64_t>(package.length);
    if (size > static_cast<uint64_t>(std::numeric_limits<int>::max())) {
        // Its length could not be reported; hand out an empty form rather than a cut one.
        reportRecordProblem("UAT Uplink", "UAT Uplink: packages too large to serialize, sent as none\n");
        // Four zero bytes are a valid form with a package count of 0. The buffer never has fewer
        // than 1024 bytes, so they fit.
        std::memset(buffer.data(), 0, 4);
        if (length) *length = 4;
        return buffer.data();
    }
    if (bufLen < size) {
        // From 1024, a need of 1500 gives 2048 and a need of 5000 gives 5000. The cast loses
        // nothing, as bufLen is below size here and size is at most the int maximum.
        bufLen = static_cast<uint32_t>(std::max<uint64_t>(2 * static_cast<uint64_t>(bufLen), size));
        // The old contents are not needed: the form is written from the start.
        buffer.clear();
        // Releasing the old block first avoids copying it and usually avoids holding both blocks
        // at once.
        buffer.shrink_to_fit();
        buffer.resize(bufLen);
        std::printf("realloc bufLen: %u\n", static_cast<unsigned>(bufLen));
        std::fflush(stdout);
    }
    unsigned char* out = buffer.data();
    putU32(out, static_cast<uint32_t>(packages.size()));
    size_t offset = 4;
    for (const UATUplinkPackage& package : packages) {
        putU32(out + offset, package.length);
        offset += 4;
        // A package with a length but no payload is written as zeros, so that the lengths and
        // offsets after it still hold.
        if (package.length > 0 && package.data)
            std::memcpy(out + offset, package.data.get(), package.length);
        else if (package.length > 0)
            std::memset(out + offset, 0, package.length);
        offset += package.length;
    }
    if (length) *length = static_cast<int>(size);
    return out;
}

void UATUplink_Data::deserialize(const void* data, int length) {
    deletePackages();
    const size_t total = (data && length > 0) ? static_cast<size_t>(length) : 0;
    if (total < 4) {
        reportRecordProblem("UAT Uplink", "UAT Uplink: serialized form of " + std::to_string(total) +
                                              " bytes has no package count, ignored\n");
        return;
    }
    ByteReader reader(data, total);
    const uint32_t count = reader.readLE<uint32_t>();
    // Every package takes at least its 4 length bytes.
    if (4 * static_cast<uint64_t>(count) > total) {
        reportRecordProblem("UAT Uplink", "UAT Uplink: " + std::to_string(count) + " packages cannot fit in " +
                                              std::to_string(total) + " bytes, ignored\n");
        return;
    }
    packages.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        // The length may be read only if 4 bytes remain. The second test then compares the payload
        // with what is left after that read.
        const bool lengthFits = reader.remaining() >= 4;
        const uint32_t packageLength = lengthFits ? reader.readLE<uint32_t>() : 0;
        if (!lengthFits || reader.remaining() < packageLength) {
            // A cut package makes the whole form suspect: keep none of it.
            deletePackages();
            reportRecordProblem("UAT Uplink", "UAT Uplink: package " + std::to_string(i) +
                                                  " runs past the end of the form, all packages dropped\n");
            return;
        }
        UATUplinkPackage package;
        package.length = packageLength;
        package.data.reset(new unsigned char[packageLength]);
        reader.readBytes(package.data.get(), packageLength);
        packages.push_back(std::move(package));
    }
}

void UATUplink_Data::print() {
    std::printf("UAT Package Count: %u\n", static_cast<unsigned>(packages.size()));
    std::fflush(stdout);
    for (size_t i = 0; i < packages.size(); ++i)
        std::printf("UAT Package %u has length %u\n", static_cast<unsigned>(i),
                    static_cast<unsigned>(packages[i].length));
}

void UATUplink_Data::deletePackages() {
    packages.clear();
}
