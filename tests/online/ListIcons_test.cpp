#include <gtest/gtest.h>
#include <irrlicht.h>

#include <cstdlib>

#include "TestPaths.h"
#include "tools/gen/listicons/ListIcons.h"

namespace listicons_test {

// The committed icons are what the generator draws (a changed drawing needs its files rewritten).
TEST(ListIcons, TheCommittedFilesMatchTheGenerator) {
    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
    ASSERT_NE(device, nullptr);
    for (const bool checked : {true, false}) {
        const std::string path =
            testpaths::sourceDir() + (checked ? "/media/lbox_checked.png" : "/media/lbox_unchecked.png");
        irr::video::IImage* image = device->getVideoDriver()->createImageFromFile(path.c_str());
        ASSERT_NE(image, nullptr) << path;
        ASSERT_EQ(image->getDimension(), irr::core::dimension2du(listicons::kSize, listicons::kSize));
        const std::vector<uint8_t> drawn = listicons::draw(checked);
        int worst = 0;
        for (int y = 0; y < listicons::kSize; ++y) {
            for (int x = 0; x < listicons::kSize; ++x) {
                const irr::video::SColor c = image->getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y));
                const uint8_t* p = &drawn[static_cast<size_t>((y * listicons::kSize + x) * 4)];
                worst = std::max({worst, std::abs(static_cast<int>(c.getAlpha()) - p[3]),
                                  p[3] == 0 ? 0 : std::abs(static_cast<int>(c.getRed()) - p[0]),
                                  p[3] == 0 ? 0 : std::abs(static_cast<int>(c.getGreen()) - p[1])});
            }
        }
        EXPECT_LE(worst, 1) << path;
        image->drop();
    }
    device->drop();
}

}  // namespace listicons_test
