// The 3D view's committed pictures and models: they equal a fresh run of their generator, and
// the engine reads them as the view needs them.
#include <gtest/gtest.h>

#include <irrlicht.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "TempDir.h"
#include "TestPaths.h"

namespace map3dmediatest {

// Runs the generator script into a temporary folder and compares its output byte for byte with
// media/, then loads both models and the pointer picture through Irrlicht to check colours,
// proportions and transparency. This table drives only the comparison, so a generated file that is
// not listed here goes unchecked. The second test reads media/ directly and does not depend on the
// first.
const char* const kFiles[] = {"whiteAA.png",   "pfdSpeedBar.png",    "pfd_ptr.png",    "pfdBankBg.png",
                              "pfdBankArrow.png", "pfdBankArrow2.png", "aoa0.png",       "aoa1.png",
                              "aoa2.png",      "aoa3.png",           "aoa4.png",       "aoa5.png",
                              "aoa6.png",      "aoaPointer.png",     "traffic3d.png",  "cockpitSymbol.png",
                              "sky_top.png",   "sky_bottom.png",     "sky_front.png",  "detailmap3.jpg",
                              "map3d_preview.png", "plane.b3d",      "traffic.b3d"};

// A file that cannot be opened yields an empty string, not an error. Two missing files would thus
// compare equal, so the caller also checks that the committed one is not empty.
std::string bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(Map3DMedia, CommittedFilesEqualTheGenerators) {
    TempDir dir;
    const std::string script = testpaths::sourceDir() + "/tools/gen/map3dmedia/gen.sh";
    // The log catches both output streams, so a failing script's messages appear in the assertion
    // below.
    const std::string command = "sh '" + script + "' '" + dir.path() + "' > '" + dir.path() + "/log' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << bytes(dir.path() + "/log");
    for (const char* name : kFiles) {
        const std::string committed = bytes(testpaths::sourceDir() + "/media/" + name);
        EXPECT_FALSE(committed.empty()) << name;
        // Compared inside EXPECT_TRUE because EXPECT_EQ would print the binary contents on a
        // mismatch.
        EXPECT_TRUE(committed == bytes(dir / name)) << name << " differs from the generator's output";
    }
}

TEST(Map3DMedia, ModelsAsTheViewNeedsThem) {
    // The null driver needs no window or GPU, yet still loads meshes and images.
    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
    ASSERT_NE(device, nullptr);
    irr::scene::ISceneManager* scene = device->getSceneManager();
    const std::string media = testpaths::sourceDir() + "/media/";
    irr::scene::IAnimatedMesh* plane = scene->getMesh((media + "plane.b3d").c_str());
    ASSERT_NE(plane, nullptr);
    // The status-coloured parts are diffuse 0x808080; others (the canopy) are not.
    int status = 0, other = 0;
    for (irr::u32 i = 0; i < plane->getMesh(0)->getMeshBufferCount(); ++i) {
        // The mask in the next line drops alpha, so 0xFF808080 counts as a status colour.
        const irr::video::SColor d = plane->getMesh(0)->getMeshBuffer(i)->getMaterial().DiffuseColor;
        ((d.color & 0xFFFFFF) == 0x808080 ? status : other)++;
    }
    EXPECT_GE(status, 1);
    EXPECT_GE(other, 1);
    const irr::core::aabbox3df box = plane->getMesh(0)->getBoundingBox();
    EXPECT_GT(box.MaxEdge.X - box.MinEdge.X, box.MaxEdge.Z - box.MinEdge.Z) << "wings along x";
    irr::scene::IAnimatedMesh* traffic = scene->getMesh((media + "traffic.b3d").c_str());
    ASSERT_NE(traffic, nullptr);
    const irr::core::aabbox3df t = traffic->getMesh(0)->getBoundingBox();
    EXPECT_GT(t.MaxEdge.Y - t.MinEdge.Y, 0.f);
    // The angle-of-attack pointer's tip, at (0.2, 0.5), is drawn; the corner before it is not.
    irr::video::IImage* pointer = device->getVideoDriver()->createImageFromFile((media + "aoaPointer.png").c_str());
    ASSERT_NE(pointer, nullptr);
    const irr::core::dimension2du size = pointer->getDimension();
    // In a picture 100 pixels wide the tip is at column 20: column 22 must be mostly opaque,
    // column 17 nearly clear. The gap between them leaves room for a soft edge.
    EXPECT_GT(pointer->getPixel(size.Width / 5 + 2, size.Height / 2).getAlpha(), 128u);
    EXPECT_LT(pointer->getPixel(size.Width / 5 - 3, size.Height / 2).getAlpha(), 10u);
    EXPECT_EQ(pointer->getPixel(2, 2).getAlpha(), 0u);
    // The caller owns a created image and must drop it; the meshes belong to the scene's cache and
    // go with the device.
    pointer->drop();
    device->drop();
}

}  // namespace map3dmediatest
