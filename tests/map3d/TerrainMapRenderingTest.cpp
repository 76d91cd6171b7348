// The map's terrain as the pilot sees it, through the service: a cone painted by the terrain
// thread's image code, handed back as the map gets it, and drawn with the map's 2D terrain
// material under Xvfb; every pixel against the formulas on the CPU (ShaderReference.h) from the
// pixel's own height and normal, with terrain 20, 100 and 200 m below the aircraft, and a hole
// without data left transparent.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "../chart/ShaderReference.h"
#include "ChartTestContext.h"
#include "GLTestWindow.h"
#include "TempDir.h"
#include "TerrainFixture.h"
#include "chart/MaterialManager.h"
#include "chart/TerrainMaterial.h"
#include "map3d/TerrainManager.h"
#include "panels/IPanel.h"

namespace terrain_map_rendering_test {

using namespace irr;
using namespace terrainfixture;
using shaderref::Vec3;
using shaderref::Vec4;

constexpr int kTolerance = 2;
constexpr int kLeaf = 27863;  // 10-11 E, 48-47 N: the cone's top at 10.5 E, 47.5 N

struct MapPanel : IPanel {
    void OnPageChange() override {}
    void render(core::rect<int>) override {}
    bool processEvent(SEvent) override { return true; }
    std::string getName() override { return "map"; }
    void OnTerrainImageResult(const ChartPosition&, const ChartPosition&, video::IImage* result, bool none, float lowest,
                              float average, float highest) override {
        image = result;
        undefined = none;
        numbers = {lowest, average, highest};
    }
    video::IImage* image = nullptr;
    bool undefined = true;
    std::vector<float> numbers;
};

Vec3 toVec3(video::SColor c) { return {c.getRed() / 255.0, c.getGreen() / 255.0, c.getBlue() / 255.0}; }

TEST(TerrainMapRendering, ConeThroughTheServiceDrawnByTheMapMaterial) {
    GLTestWindow window(core::dimension2d<u32>(64, 64));
    if (!window.ok()) SKIP_OR_FAIL_IN_CI() << GLTestWindow::skipReason();
    video::IVideoDriver* driver = window.driver();
    driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, false);
    driver->setTextureCreationFlag(video::ETCF_ALWAYS_32_BIT, true);
    TempDir folder;
    ChartTestContext context(window.device(), folder.path());
    MaterialManager materials(&context);

    // 10 m per sample from 1141 m at the top; a square without data beside the top.
    sharedTerrainReset();
    TerrainManager& terrain = sharedTerrain();
    writeTile(terrain, kLeaf, withHole(coneGrid(1141, 10.0), 588, 598));
    constexpr u32 W = 64, H = 64;
    video::IImage* painted = driver->createImage(video::ECF_A8R8G8B8, core::dimension2d<u32>(W, H));
    MapPanel map;
    terrain.requestTerrainImage(&map, {10.48, 47.52}, {10.52, 47.48}, painted);
    terrain.exchange(true, nullptr, nullptr);
    ASSERT_TRUE(terrain.runThreadCycle());
    terrain.exchange(true, nullptr, nullptr);
    ASSERT_EQ(map.image, painted);
    ASSERT_FALSE(map.undefined);
    ASSERT_EQ(map.numbers.size(), 3u);
    EXPECT_LT(map.numbers[0], map.numbers[1]);  // lowest, average, highest
    EXPECT_LT(map.numbers[1], map.numbers[2]);
    EXPECT_GT(map.numbers[2], 1100.0f);  // near the top (pixels need not hit its sample)

    // The ramp: 256 unrelated texels over 0 .. 2560 m.
    std::vector<video::SColor> ramp;
    uint32_t state = 777u;
    video::IImage* rampImage = driver->createImage(video::ECF_A8R8G8B8, core::dimension2d<u32>(256, 1));
    for (u32 i = 0; i < 256; ++i) {
        state = state * 1103515245u + 12345u;
        ramp.emplace_back(255, (state >> 8) & 0xFF, (state >> 16) & 0xFF, (state >> 24) & 0xFF);
        rampImage->setPixel(i, 0, ramp.back());
    }
    video::ITexture* rampTexture = driver->addTexture("ramp", rampImage);
    video::ITexture* image = driver->addTexture("terrain", painted);
    rampImage->drop();

    const float kAircraft = map.numbers[2] + 20.f;  // the highest pixel is 20 m below
    const core::vector3df light(std::cos(0.9f), -1.f, std::sin(0.9f));
    OGLTerrain2DCB* callback = materials.getTerrain2DCB();
    ASSERT_NE(callback, nullptr);
    callback->setHeightLimits(0.f, 600.f, 2560.f, kAircraft);
    callback->setAlpha(1.f, 1.f);
    callback->setAmbientLight(0.4f, 0.6f);
    callback->setWaterColor(video::SColor(0xff00326c));
    callback->setMinColor(video::SColor(255, 32, 40, 48));
    callback->setWarningColorsEnabled(true);
    callback->setLightDirection(light);
    video::SMaterial m;
    m.MaterialType = materials.getMaterialType("Terrain2D");
    m.setTexture(0, image);
    m.setTexture(1, rampTexture);
    for (u32 i = 0; i < 2; ++i) {
        m.TextureLayer[i].BilinearFilter = false;
        m.TextureLayer[i].TrilinearFilter = false;
        m.TextureLayer[i].TextureWrapU = m.TextureLayer[i].TextureWrapV = video::ETC_CLAMP_TO_EDGE;
    }
    m.Lighting = false;
    m.BlendOperation = video::EBO_ADD;
    m.ZBuffer = video::ECFN_NEVER;
    m.ZWriteEnable = false;
    m.BackfaceCulling = false;

    const video::SColor background(255, 40, 80, 120);
    video::ITexture* target = driver->addRenderTargetTexture({W, H}, "target", video::ECF_A8R8G8B8);
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(driver->beginScene(true, true, video::SColor(255, 0, 0, 0)));
    driver->setRenderTarget(target, true, true, background);
    driver->setTransform(video::ETS_WORLD, core::IdentityMatrix);
    driver->setTransform(video::ETS_VIEW, core::IdentityMatrix);
    driver->setTransform(video::ETS_PROJECTION, core::IdentityMatrix);
    const video::SColor white(255, 255, 255, 255);
    const video::S3DVertex corners[4] = {
        {-1.f, 1.f, 0.f, 0.f, 0.f, 1.f, white, 0.f, 0.f},
        {1.f, 1.f, 0.f, 0.f, 0.f, 1.f, white, 1.f, 0.f},
        {1.f, -1.f, 0.f, 0.f, 0.f, 1.f, white, 1.f, 1.f},
        {-1.f, -1.f, 0.f, 0.f, 0.f, 1.f, white, 0.f, 1.f},
    };
    static const u16 indices[] = {0, 1, 2, 0, 2, 3};
    driver->setMaterial(m);
    driver->drawIndexedTriangleList(corners, 4, indices, 2);
    driver->setRenderTarget(nullptr, false, false);
    driver->endScene();
    const auto* bytes = static_cast<const u8*>(target->lock(video::ETLM_READ_ONLY));
    ASSERT_NE(bytes, nullptr);

    const shaderref::Terrain2DParameters p{kAircraft, true, 1.0, 1.0, 0.4, 0.6,
                                           shaderref::normalised({std::cos(0.9), -1.0, std::sin(0.9)}),
                                           toVec3(video::SColor(0xff00326c)), toVec3(video::SColor(255, 32, 40, 48))};
    int compared = 0, unknown = 0, near20 = 0, near100 = 0, near200 = 0;
    for (u32 y = 0; y < H; ++y) {
        // The engine renders into a texture upside down, so that the texture reads upright: its
        // first row is the top of the picture.
        const auto* row = reinterpret_cast<const u32*>(bytes + y * target->getPitch());
        for (u32 x = 0; x < W; ++x) {
            const video::SColor got(row[x]);
            const u32 texel = painted->getPixel(x, y).color;
            const int height = static_cast<int>(texel & 0xFFFFu) - 12000;
            Vec3 want = toVec3(background);
            if (height >= -1000) {
                // Heights on a ramp texel's edge may take either texel.
                if (height % 10 == 0) continue;
                const Vec3 normal = shaderref::imageNormal(static_cast<int>(texel >> 24), static_cast<int>((texel >> 16) & 0xFF));
                const Vec4 c = shaderref::terrain2D(height, normal, toVec3(ramp[std::min(255, height / 10)]), p);
                want = {c[0], c[1], c[2]};
                const double below = kAircraft - height;
                near20 += below <= 25.0;
                near100 += below >= 90.0 && below <= 110.0;
                near200 += below >= 190.0 && below <= 210.0;
            } else {
                ++unknown;
            }
            ++compared;
            EXPECT_NEAR(static_cast<int>(got.getRed()), std::lround(want[0] * 255.0), kTolerance) << x << " " << y;
            EXPECT_NEAR(static_cast<int>(got.getGreen()), std::lround(want[1] * 255.0), kTolerance) << x << " " << y;
            EXPECT_NEAR(static_cast<int>(got.getBlue()), std::lround(want[2] * 255.0), kTolerance) << x << " " << y;
        }
    }
    target->unlock();
    EXPECT_GT(compared, 3000);
    EXPECT_GT(unknown, 4);
    EXPECT_GT(near20, 0);
    EXPECT_GT(near100, 4);
    EXPECT_GT(near200, 4);
    terrain.deleteTerrainImageRequestsFromCaller(&map);
    painted->drop();
}

}  // namespace terrain_map_rendering_test
