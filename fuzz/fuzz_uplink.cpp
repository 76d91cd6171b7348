// UAT ground uplinks come from the radio: any package bytes go through the frame walk, the APDU
// header, the DLAC decoder, the GDL 90 debug print and the FIS-B intake on a small chart without
// a fault, and no decoded text outgrows the intake's buffer.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <sstream>

#include "WeatherTestKit.h"
#include "fusion/FISBDecoding.h"
#include "fusion/UATUplink_Data.h"
#include "weather/FISDataManager.h"

namespace {

struct Rig {
    Rig()
        : device(irr::createDevice(irr::video::EDT_NULL, irr::core::dimension2d<irr::u32>(800, 600))),
          context(device),
          manager(&context, new weatherkit::FakeSource) {
        const char* const names[] = {"KBOS", "KJFK", "KXYZ", "LOWI", "EDDF"};
        for (int i = 0; i < 5; ++i) context.chart.add(i + 1, names[i]);
        // The intake's debug lines and the decoders' messages would flood the run.
        std::cout.setstate(std::ios::failbit);
        std::cerr.setstate(std::ios::failbit);
    }
    irr::IrrlichtDevice* device;  // lives as long as the run
    weatherkit::TestContext context;
    FISDataManager manager;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Rig rig;
    UATUplink_Data record;
    UATUplinkPackage package;
    package.length = static_cast<uint32_t>(size);
    package.data.reset(new unsigned char[size == 0 ? 1 : size]);
    if (size > 0) std::memcpy(package.data.get(), data, size);

    std::ostringstream out, err;
    printUATUplinkPackage(&package, out, err);
    for (unsigned offset = 8; offset < package.length; offset = getNextUATIFrameOffset(offset, &package)) {
        UATFISBHeader apdu;
        if (!readUATFISBHeader(apdu, offset, &package, err)) continue;
        char text[1024];
        decodeDlac(text, sizeof text, apdu.payload, apdu.length, dlacAlphabetClean);
        if (std::strlen(text) >= sizeof text) __builtin_trap();
        decode_nexrad(&apdu, out);
    }

    record.packages.push_back(std::move(package));
    rig.manager.addUATUplinkData(record);
    // The cache stays bounded however many texts arrive.
    if (rig.manager.getCacheCount() > rig.manager.getCacheCapacity()) __builtin_trap();
    return 0;
}
