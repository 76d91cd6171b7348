// The terrain and procedure shader materials rendered into a texture under Xvfb, against the
// formulas computed on the CPU (ShaderReference.h), within 2/255 per channel: the two 2D terrain
// materials on a synthetic terrain image (slopes, water, terrain 200, 150 and 20 m below the
// aircraft and above it), the 3D terrain material on flat quads, and the procedure tunnel's tube
// width at several depths and its light term.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ChartTestContext.h"
#include "GLTestWindow.h"
#include "ShaderReference.h"
#include "TempDir.h"
#include "chart/MaterialManager.h"
#include "chart/TerrainMaterial.h"

using namespace irr;
using shaderref::Vec3;
using shaderref::Vec4;

namespace {

// Largest difference allowed per channel, in steps of 0 to 255. It leaves room for the rounding of
// the GPU's arithmetic against the reference computed in doubles.
constexpr int kTolerance = 2;

// A colour ramp of 256 texels with unrelated neighbours, so that a height looked up one texel off
// shows; over 0 .. 2560 m each texel covers 10 m, and heights ending in 5 m sit at texel centres.
std::vector<video::SColor> rampColours() {
    // The sequence starts from a fixed seed and unsigned arithmetic wraps by definition, so every
    // call gives the same 256 colours. The tests rely on this: SetUp uploads one result as the
    // ramp texture, and the tests call again for the expected colours.
    std::vector<video::SColor> colours;
    uint32_t state = 12345u;
    for (int i = 0; i < 256; ++i) {
        state = state * 1103515245u + 12345u;
        // The lowest byte of the state is left out because the low bits of such a generator repeat
        // after a few steps.
        colours.emplace_back(255, (state >> 8) & 0xFF, (state >> 16) & 0xFF, (state >> 24) & 0xFF);
    }
    return colours;
}

// Scales 0 to 255 down to 0 to 1 and drops the alpha, which the tests handle separately where they
// blend.
Vec3 toVec3(video::SColor c) { return {c.getRed() / 255.0, c.getGreen() / 255.0, c.getBlue() / 255.0}; }

// Gives each test its own window, driver and material manager. A test sets up the shader's
// callback, builds a material with material(), draws through render() and passes single pixels to
// expectColour() with the value from shaderref.
class MaterialRendering : public testing::Test {
protected:
    // The order matters: the driver comes from the window, the context needs the device, the
    // manager needs the context, and the ramp texture needs the driver.
    void SetUp() override {
        window = std::make_unique<GLTestWindow>(core::dimension2d<u32>(256, 64));
        if (!window->ok()) SKIP_OR_FAIL_IN_CI() << GLTestWindow::skipReason();
        device = window->device();
        driver = window->driver();
        // Without mip maps a lookup can't return an average of several texels, which would match
        // no single ramp colour or coded height.
        driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, false);
        // Heights and normals are coded in whole bytes, so a 16-bit texture format would destroy
        // them.
        driver->setTextureCreationFlag(video::ETCF_ALWAYS_32_BIT, true);
        context = std::make_unique<ChartTestContext>(device, folder.path());
        materials = std::make_unique<MaterialManager>(context.get());
        ramp = texture("ramp", 256, 1, rampColours());
    }
    // Releases in the reverse order of SetUp, so that the manager and the context go while the
    // device still exists. After this, device, driver and ramp point at nothing usable.
    void TearDown() override {
        materials.reset();
        context.reset();
        window.reset();
    }

    // Takes the texels row by row from the top: with a width of 128, texel 130 goes to x = 2, y =
    // 1. The driver keeps the texture, so the caller must not drop it.
    video::ITexture* texture(const char* name, u32 width, u32 height, const std::vector<video::SColor>& texels) {
        video::IImage* image = driver->createImage(video::ECF_A8R8G8B8, core::dimension2d<u32>(width, height));
        for (u32 i = 0; i < texels.size(); ++i) image->setPixel(i % width, i / width, texels[i]);
        video::ITexture* t = driver->addTexture(name, image);
        // The image came from a create function, so this reference is ours to give up; the texture
        // has its own copy of the data.
        image->drop();
        return t;
    }

    // A material sampling its textures texel by texel.
    video::SMaterial material(const char* name, video::ITexture* unit0, video::ITexture* unit1) {
        video::SMaterial m;
        m.MaterialType = materials->getMaterialType(name);
        m.setTexture(0, unit0);
        m.setTexture(1, unit1);
        // Filtering would mix unrelated ramp colours, or the height bytes of neighbouring blocks.
        // Clamping keeps a coordinate at 0 or 1 on its edge texel instead of wrapping round to the
        // opposite end.
        for (u32 i = 0; i < 2; ++i) {
            m.TextureLayer[i].BilinearFilter = false;
            m.TextureLayer[i].TrilinearFilter = false;
            m.TextureLayer[i].AnisotropicFilter = 0;
            m.TextureLayer[i].TextureWrapU = video::ETC_CLAMP_TO_EDGE;
            m.TextureLayer[i].TextureWrapV = video::ETC_CLAMP_TO_EDGE;
        }
        m.Lighting = false;
        // This engine's shader renderers apply the basic render states after their base material
        // switched blending on; without a blend operation they switch it off again.
        m.BlendOperation = video::EBO_ADD;
        // In this engine the value turns the depth test off rather than rejecting every pixel, so
        // the quads are drawn whatever depth they have.
        m.ZBuffer = video::ECFN_NEVER;
        m.ZWriteEnable = false;
        // The quads then show whichever way round their corners run, also after a shader has moved
        // the vertices.
        m.BackfaceCulling = false;
        return m;
    }

    // Renders into a fresh target cleared to the background and reads it back, top row first.
    template <typename Draw>
    std::vector<video::SColor> render(core::dimension2d<u32> size, video::SColor background, Draw draw) {
        // The target is removed again at the end, so each call can use the same name with another
        // size.
        video::ITexture* target = driver->addRenderTargetTexture(size, "target", video::ECF_A8R8G8B8);
        // The ASSERT macros need a function returning void. This one reports with EXPECT and
        // returns an empty vector, which callers must catch by checking the size before they index
        // it.
        EXPECT_NE(target, nullptr);
        if (!target) return {};
        EXPECT_TRUE(driver->beginScene(true, true, video::SColor(255, 0, 0, 0)));
        driver->setRenderTarget(target, true, true, background);
        draw();
        // Going back to the window's own buffer ends the drawing into the texture before it is
        // locked for reading.
        driver->setRenderTarget(nullptr, false, false);
        driver->endScene();
        std::vector<video::SColor> pixels(size.Width * size.Height);
        const auto* bytes = static_cast<const u8*>(target->lock(video::ETLM_READ_ONLY));
        EXPECT_NE(bytes, nullptr);
        // Reading each pixel as one 32-bit value below is only right for this format.
        EXPECT_EQ(target->getColorFormat(), video::ECF_A8R8G8B8);
        if (bytes) {
            // The texture's rows run bottom to top, as OpenGL keeps them.
            for (u32 y = 0; y < size.Height; ++y) {
                // The pitch is in bytes, so the offset is added to a byte pointer before the cast.
                // With 64 rows, output row 0 is read from stored row 63.
                const auto* row = reinterpret_cast<const u32*>(bytes + (size.Height - 1 - y) * target->getPitch());
                for (u32 x = 0; x < size.Width; ++x) pixels[y * size.Width + x] = video::SColor(row[x]);
            }
            target->unlock();
        }
        driver->removeTexture(target);
        return pixels;
    }

    // The world matrix is the identity, so vertex positions are world coordinates. Call it inside
    // the draw function, before drawQuad().
    void setTransforms(const core::matrix4& projection, const core::matrix4& view) {
        driver->setTransform(video::ETS_WORLD, core::IdentityMatrix);
        driver->setTransform(video::ETS_VIEW, view);
        driver->setTransform(video::ETS_PROJECTION, projection);
    }

    // The corners must go round the quad in order, as the two triangles share the diagonal from
    // corner 0 to corner 2. The last argument counts triangles, not indices.
    void drawQuad(const video::SMaterial& m, const video::S3DVertex (&corners)[4]) {
        static const u16 indices[] = {0, 1, 2, 0, 2, 3};
        driver->setMaterial(m);
        driver->drawIndexedTriangleList(corners, 4, indices, 2);
    }

    // The expected value is rounded to a whole step first: 0.5 becomes 128, so 126 to 130 pass.
    // Alpha is not compared.
    static void expectColour(video::SColor got, const Vec3& want, const std::string& where) {
        EXPECT_NEAR(static_cast<int>(got.getRed()), std::lround(want[0] * 255.0), kTolerance) << where;
        EXPECT_NEAR(static_cast<int>(got.getGreen()), std::lround(want[1] * 255.0), kTolerance) << where;
        EXPECT_NEAR(static_cast<int>(got.getBlue()), std::lround(want[2] * 255.0), kTolerance) << where;
    }

    // Declared first and so destroyed last, after the context that was given its path.
    TempDir folder;
    std::unique_ptr<GLTestWindow> window;
    // Borrowed from the window, like the driver below; neither is dropped here.
    IrrlichtDevice* device = nullptr;
    video::IVideoDriver* driver = nullptr;
    std::unique_ptr<ChartTestContext> context;
    std::unique_ptr<MaterialManager> materials;
    video::ITexture* ramp = nullptr;
};

// One 8 x 8 block of the terrain image: a height and the coded normal.
struct TerrainBlock {
    const char* what;
    // In metres. It must not be below -12000, the height that is coded as 0.
    int height;
    int alphaByte, redByte;  // the normal's x and z
};

// The 13 blocks fill 104 of the image's 128 columns. Apart from sea level, 1 m and the unknown
// height, the heights end in 5, so they sit in the middle of a ramp texel.
const TerrainBlock kBlocks[] = {
    {"sea level", 0, 128, 128},
    {"1 m above sea level", 1, 128, 128},
    {"flat, far below", 505, 128, 128},
    {"slope towards the light", 505, 60, 70},
    {"slope away from the light", 505, 200, 190},
    {"200 m below the aircraft", 1005, 100, 150},
    {"180 m below the aircraft", 1025, 128, 128},
    {"150 m below the aircraft", 1055, 100, 150},
    {"50 m below the aircraft", 1155, 170, 90},
    {"20 m below the aircraft", 1185, 128, 128},
    {"100 m above the aircraft", 1305, 90, 110},
    {"sea level on a slope", 0, 60, 200},
    {"unknown terrain: nothing drawn", -12000, 128, 128},
};
constexpr int kBlockSize = 8;
// Ends in 5 like the heights, which makes the differences round: 1205 - 1005 = 200 m below.
constexpr float kAircraft = 1205.f;

TEST_F(MaterialRendering, Terrain2DMaterialsFollowTheirFormulas) {
    const u32 width = 128, height = kBlockSize;
    // The columns behind the last block are flat terrain at sea level: 46 * 256 + 224 = 12000,
    // which is height 0 once the offset is taken off.
    std::vector<video::SColor> texels(width * height, video::SColor(128, 128, 46, 224));
    for (size_t b = 0; b < std::size(kBlocks); ++b) {
        // The offset makes every height non-negative before it is split into two bytes: 505
        // becomes 12505 = 48 * 256 + 217, so green is 48 and blue 217.
        const int coded = kBlocks[b].height + 12000;
        const video::SColor c(kBlocks[b].alphaByte, kBlocks[b].redByte, coded >> 8, coded & 0xFF);
        for (u32 y = 0; y < height; ++y)
            for (u32 x = 0; x < kBlockSize; ++x) texels[y * width + b * kBlockSize + x] = c;
    }
    video::ITexture* image = texture("terrain image", width, height, texels);
    const std::vector<video::SColor> rampTexels = rampColours();
    // Finds the ramp texel as the lookup over 0 to 2560 m should: 505 m gives texel 50. The clamp
    // keeps -12000 from indexing before the start.
    const auto rampAt = [&](int metres) { return toVec3(rampTexels[std::min(255, std::max(0, metres / 10))]); };

    // The callback gets the direction with its length of about 1.41, while the reference gets it
    // normalised.
    const core::vector3df light(std::cos(0.9f), -1.f, std::sin(0.9f));
    const Vec3 lightRef = shaderref::normalised({std::cos(0.9), -1.0, std::sin(0.9)});

    struct Setting {
        const char* what;
        bool raster;
        bool warnings;
        float normalAlpha, warnAlpha;
        video::SColor background;
    };
    // The first setting draws opaque over black and so shows the plain shader colour. The others
    // use coloured backgrounds, so that a wrong alpha shifts the result.
    const Setting settings[] = {
        {"Terrain2D", false, true, 1.f, 1.f, video::SColor(255, 0, 0, 0)},
        {"Terrain2D, see-through, warnings off", false, false, 0.6f, 0.85f, video::SColor(255, 40, 80, 120)},
        {"Terrain2D, see-through warnings", false, true, 0.5f, 0.85f, video::SColor(255, 40, 80, 120)},
        {"Terrain2DForRasterChart", true, true, 0.5f, 0.85f, video::SColor(255, 200, 180, 160)},
    };
    for (const Setting& s : settings) {
        SCOPED_TRACE(s.what);
        // Both materials have a callback of the same type, so one set of calls serves both. Every
        // value is set again in each pass, so nothing carries over from the setting before.
        OGLTerrain2DCB* callback =
            s.raster ? materials->getTerrain2DForRasterChartCB() : materials->getTerrain2DCB();
        ASSERT_NE(callback, nullptr);
        callback->setHeightLimits(0.f, 600.f, 2560.f, kAircraft);
        callback->setAlpha(s.normalAlpha, s.warnAlpha);
        callback->setAmbientLight(0.4f, 0.6f);
        callback->setWaterColor(video::SColor(0xff00326c));
        callback->setMinColor(video::SColor(255, 32, 40, 48));
        callback->setWarningColorsEnabled(s.warnings);
        callback->setLightDirection(light);
        const video::SMaterial m =
            material(s.raster ? "Terrain2DForRasterChart" : "Terrain2D", image, ramp);
        const std::vector<video::SColor> pixels = render({width, height}, s.background, [&] {
            setTransforms(core::IdentityMatrix, core::IdentityMatrix);
            const video::SColor white(255, 255, 255, 255);
            // With identity matrices these are clip coordinates, and the quad fills the target.
            // Image and target are both 128 x 8, so each pixel shows exactly one texel, with v = 0
            // at the top.
            const video::S3DVertex corners[4] = {
                {-1.f, 1.f, 0.f, 0.f, 0.f, 1.f, white, 0.f, 0.f},
                {1.f, 1.f, 0.f, 0.f, 0.f, 1.f, white, 1.f, 0.f},
                {1.f, -1.f, 0.f, 0.f, 0.f, 1.f, white, 1.f, 1.f},
                {-1.f, -1.f, 0.f, 0.f, 0.f, 1.f, white, 0.f, 1.f},
            };
            drawQuad(m, corners);
        });
        ASSERT_EQ(pixels.size(), width * height);

        const shaderref::Terrain2DParameters p{kAircraft, s.warnings, s.normalAlpha, s.warnAlpha, 0.4, 0.6, lightRef,
                                               toVec3(video::SColor(0xff00326c)),
                                               toVec3(video::SColor(255, 32, 40, 48))};
        for (size_t b = 0; b < std::size(kBlocks); ++b) {
            const TerrainBlock& block = kBlocks[b];
            const Vec3 normal = shaderref::imageNormal(block.alphaByte, block.redByte);
            // The raster chart formula takes no ramp colour and none of the settings, only the
            // height, the normal, the aircraft's height and the light.
            const Vec4 src = s.raster ? shaderref::terrain2DForRaster(block.height, normal, kAircraft, lightRef)
                                      : shaderref::terrain2D(block.height, normal, rampAt(block.height), p);
            // Blended over the background by the source alpha.
            const Vec3 bg = toVec3(s.background);
            // Unknown terrain must leave the background untouched. Elsewhere alpha is limited to 0
            // to 1, as blending does: at 0.5, a source of 0.2 over 0.8 gives 0.5.
            const double a = block.height < -1000 ? 0.0 : shaderref::clamp01(src[3]);
            const Vec3 want = {src[0] * a + bg[0] * (1 - a), src[1] * a + bg[1] * (1 - a), src[2] * a + bg[2] * (1 - a)};
            // The middle column of the block, away from its neighbours: block 2 is read at 2 * 8 +
            // 4 = 20.
            const u32 x = b * kBlockSize + kBlockSize / 2;
            for (u32 y : {1u, 6u}) expectColour(pixels[y * width + x], want, block.what);
        }
    }
}

// Flat terrain quads seen from straight above (orthographic), each with one texture coordinate
// all over, so that it lies off the grid lines or on one.
TEST_F(MaterialRendering, Terrain3DMaterialFollowsItsFormulaOnFlatQuads) {
    const video::SColor detailColour(255, 40, 60, 80);
    // One colour throughout, so the detail texture's share doesn't depend on the texture
    // coordinates.
    video::ITexture* detail = texture("detail", 4, 4, std::vector<video::SColor>(16, detailColour));
    const std::vector<video::SColor> rampTexels = rampColours();
    const u32 width = 128, height = 32;
    core::matrix4 projection, view;
    // 128 x 32 m on 128 x 32 pixels makes one metre one pixel. Seen from 5000 m, the quads are
    // 3695 to 5000 m away, well inside the depth range.
    projection.buildProjectionMatrixOrthoLH(128.f, 32.f, 1.f, 10000.f);
    const core::vector3df camera(0.f, 5000.f, 0.f);
    // The view runs straight down the Y axis, so the up vector has to be another one; Z makes
    // north the top of the picture.
    view.buildCameraLookAtMatrixLH(camera, core::vector3df(0.f, 0.f, 0.f), core::vector3df(0.f, 0.f, 1.f));
    const core::vector3df light(0.3f, -1.f, 0.5f);
    const Vec3 lightRef = shaderref::normalised({0.3, -1.0, 0.5});

    struct Quad {
        const char* what;
        int height;
        float u, v;
    };
    // The fraction of 100 times the coordinate decides the distance to a grid line: 0.0025 gives
    // 0.25, off the lines; 0.0045 gives 0.45, close to one; 0.005 and 0.015 both give 0.5, on one.
    const Quad quads[] = {
        {"sea level", 0, 0.0025f, 0.0025f},
        {"far below, off the grid lines", 505, 0.0025f, 0.0075f},
        {"on a grid line", 505, 0.005f, 0.0025f},
        {"near a grid line", 505, 0.0045f, 0.0025f},
        {"on a grid crossing", 745, 0.005f, 0.015f},
        {"200 m below the aircraft", 1005, 0.0025f, 0.0025f},
        {"150 m below the aircraft", 1055, 0.0025f, 0.0025f},
        {"20 m below the aircraft", 1185, 0.0025f, 0.0025f},
        {"100 m above the aircraft", 1305, 0.0025f, 0.0025f},
    };
    // The nine quads are 12 m wide and 14 m apart, with centres from -56 to 56. They leave gaps of
    // 2 m and stay inside the 128 m of the view.
    const auto centre = [](size_t i) { return core::vector3df(-56.f + 14.f * i, 0.f, 0.f); };

    for (bool warnings : {true, false}) {
        SCOPED_TRACE(warnings ? "warnings on" : "warnings off");
        OGLES2TerrainCB* callback = materials->getTerrainCB();
        ASSERT_NE(callback, nullptr);
        callback->setHeightLimits(0.f, 600.f, 2560.f, kAircraft);
        callback->setLightDirection(light);
        callback->setWarningColorsEnabled(warnings);
        // The ramp is in unit 0 here, whereas the 2D materials have it in unit 1.
        const video::SMaterial m = material("Terrain", ramp, detail);
        const std::vector<video::SColor> pixels = render({width, height}, video::SColor(255, 0, 0, 0), [&] {
            setTransforms(projection, view);
            for (size_t i = 0; i < std::size(quads); ++i) {
                const core::vector3df c = centre(i);
                const f32 y = static_cast<f32>(quads[i].height), u = quads[i].u, v = quads[i].v;
                const video::SColor white(255, 255, 255, 255);
                const video::S3DVertex corners[4] = {
                    {c.X - 6.f, y, c.Z + 6.f, 0.f, 1.f, 0.f, white, u, v},
                    {c.X + 6.f, y, c.Z + 6.f, 0.f, 1.f, 0.f, white, u, v},
                    {c.X + 6.f, y, c.Z - 6.f, 0.f, 1.f, 0.f, white, u, v},
                    {c.X - 6.f, y, c.Z - 6.f, 0.f, 1.f, 0.f, white, u, v},
                };
                drawQuad(m, corners);
            }
        });
        ASSERT_EQ(pixels.size(), width * height);

        // In this product the view matrix is applied first, then the projection.
        const core::matrix4 toClip = projection * view;
        for (size_t i = 0; i < std::size(quads); ++i) {
            const Quad& q = quads[i];
            core::vector3df p = centre(i);
            p.Y = static_cast<f32>(q.height);
            f32 clip[4];
            toClip.transformVect(clip, p);
            // Maps clip coordinates from -1 to 1 onto pixels: x = -56 m is -0.875 in clip space
            // and lands at about column 8. The row is flipped because render() returns the top row
            // first.
            const int x = static_cast<int>((clip[0] / clip[3] + 1.f) * 0.5f * width);
            const int y = static_cast<int>((1.f - clip[1] / clip[3]) * 0.5f * height);
            // Taken from the camera's position although the projection is parallel, so it leans
            // slightly for the quads away from the middle.
            const Vec3 toCamera = shaderref::normalised({camera.X - p.X, camera.Y - p.Y, camera.Z - p.Z});
            const double gridU = std::fmod(q.u * 100.0f, 1.0f), gridV = std::fmod(q.v * 100.0f, 1.0f);
            // With warnings off, the reference puts the aircraft at 100000 m, so high that no quad
            // counts as near it. The heights reach 1305 m at most, so the ramp index stays within
            // 0 to 130.
            const Vec3 want = shaderref::terrain3D(q.height, {0.0, 1.0, 0.0}, toCamera,
                                                   toVec3(rampTexels[q.height / 10]), toVec3(detailColour), gridU,
                                                   gridV, warnings ? kAircraft : 100000.0, lightRef);
            expectColour(pixels[y * width + x], want, q.what);
        }
    }
    // Vertices of alpha 0 (terrain of unknown height) draw nothing.
    const video::SMaterial m = material("Terrain", ramp, detail);
    // The height of 505 m is an ordinary one drawn visibly above, so only the vertex alpha can
    // keep the black background. The callback still has the values of the last pass, with warnings
    // off.
    const std::vector<video::SColor> unknown = render({width, height}, video::SColor(255, 0, 0, 0), [&] {
        setTransforms(projection, view);
        const video::SColor clear(0, 255, 255, 255);
        const video::S3DVertex corners[4] = {
            {-6.f, 505.f, 6.f, 0.f, 1.f, 0.f, clear, 0.0025f, 0.0025f},
            {6.f, 505.f, 6.f, 0.f, 1.f, 0.f, clear, 0.0025f, 0.0025f},
            {6.f, 505.f, -6.f, 0.f, 1.f, 0.f, clear, 0.0025f, 0.0025f},
            {-6.f, 505.f, -6.f, 0.f, 1.f, 0.f, clear, 0.0025f, 0.0025f},
        };
        drawQuad(m, corners);
    });
    ASSERT_EQ(unknown.size(), width * height);
    expectColour(unknown[(height / 2) * width + width / 2], {0.0, 0.0, 0.0}, "unknown terrain");
}

// The tunnel material moves each vertex along its normal by a radius that grows with its depth.
// A strip of zero width whose vertices' normals point left and right comes out 2 radii wide; each
// depth is drawn with its own scale of pixels per metre across (the same projection otherwise:
// w = the depth), so the width in pixels is 2 x radius x that scale.
TEST_F(MaterialRendering, ProcedureTubeWidthGrowsWithDepthAndItsLightTerm) {
    const u32 width = 256, height = 64;
    // Green must not be 0, since the width count below tells the strip from the black background
    // by it.
    const video::SColor colour(255, 51, 77, 102);
    const Vec3 colourRef = toVec3(colour);
    const auto projectionFor = [&](f32 depth, f32 pixelsPerMetre) {
        core::matrix4 m(core::matrix4::EM4CONST_NOTHING);
        m.makeIdentity();
        // The depth cancels in the division by w, leaving pixelsPerMetre pixels for each metre: at
        // 6, one metre is 12 / 256 = 0.047 in clip space, times 128 pixels = 6.
        m[0] = 2.f * pixelsPerMetre * depth / width;  // x in clip space, before the division by w
        m[5] = 0.75f * depth;                         // y = +-1 m lands at +-0.75
        // Every vertex gets a clip depth of 0, in the middle of the range, so neither 1 cm nor
        // 6000 m is cut off by the near or far plane.
        m[10] = 0.f;
        m[11] = 1.f;  // w = depth in front of the camera
        // Removes the 1 of the identity matrix, which would otherwise be added to w.
        m[15] = 0.f;
        return m;
    };
    const video::SMaterial m = material("Procedure3D", nullptr, nullptr);

    struct Depth {
        const char* what;
        f32 depth;
        // Chosen for each depth so that the strip fits into 256 pixels: at 1 cm, 2 * 0.165 * 600 =
        // 198.
        f32 pixelsPerMetre;
    };
    // The camera plane itself cannot be drawn (w = 0); 1 cm in front of it the radius is 0.165
    // to within 0.1 %.
    for (const Depth& d : {Depth{"depth 0", 0.01f, 600.f}, Depth{"depth 2,000 m", 2000.f, 6.f},
                           Depth{"depth 4,000 m", 4000.f, 3.f}, Depth{"depth 6,000 m", 6000.f, 3.f}}) {
        SCOPED_TRACE(d.what);
        const std::vector<video::SColor> pixels = render({width, height}, video::SColor(255, 0, 0, 0), [&] {
            setTransforms(projectionFor(d.depth, d.pixelsPerMetre), core::IdentityMatrix);
            // All four corners lie on x = 0. Only the normals, two to the left and two to the
            // right, open the strip, so without the shader's shift nothing would be covered.
            const video::S3DVertex corners[4] = {
                {0.f, -1.f, d.depth, -1.f, 0.f, 0.f, colour, 0.f, 0.f},
                {0.f, 1.f, d.depth, -1.f, 0.f, 0.f, colour, 0.f, 0.f},
                {0.f, 1.f, d.depth, 1.f, 0.f, 0.f, colour, 0.f, 0.f},
                {0.f, -1.f, d.depth, 1.f, 0.f, 0.f, colour, 0.f, 0.f},
            };
            drawQuad(m, corners);
        });
        ASSERT_EQ(pixels.size(), width * height);
        int covered = 0;
        for (u32 x = 0; x < width; ++x) covered += pixels[(height / 2) * width + x].getGreen() > 0 ? 1 : 0;
        // One pixel of tolerance, because each edge of the strip falls somewhere between two pixel
        // centres.
        EXPECT_NEAR(covered, 2.0 * shaderref::tubeRadius(d.depth) * d.pixelsPerMetre, 1.0);
        // Normals level with the light straight down: the plain vertex colour.
        expectColour(pixels[(height / 2) * width + width / 2], colourRef, "middle of the strip");
    }

    struct Face {
        const char* what;
        core::vector3df normal;
    };
    for (const Face& f : {Face{"facing up", {0.f, 1.f, 0.f}}, Face{"facing down", {0.f, -1.f, 0.f}},
                          Face{"tilted", {0.f, 0.6f, 0.8f}}, Face{"tilted down", {0.6f, -0.8f, 0.f}},
                          Face{"level", {1.f, 0.f, 0.f}}}) {
        SCOPED_TRACE(f.what);
        const f32 depth = 10.f;
        const std::vector<video::SColor> pixels = render({width, height}, video::SColor(255, 0, 0, 0), [&] {
            setTransforms(projectionFor(depth, 20.f), core::IdentityMatrix);
            const core::vector3df n = f.normal;
            // The corners share one normal, so the radius moves them all the same way. The quad is
            // 2 m or 40 pixels wide, and the middle pixel stays covered as long as the shift is
            // below 1 m.
            const video::S3DVertex corners[4] = {
                {-1.f, -1.f, depth, n.X, n.Y, n.Z, colour, 0.f, 0.f},
                {-1.f, 1.f, depth, n.X, n.Y, n.Z, colour, 0.f, 0.f},
                {1.f, 1.f, depth, n.X, n.Y, n.Z, colour, 0.f, 0.f},
                {1.f, -1.f, depth, n.X, n.Y, n.Z, colour, 0.f, 0.f},
            };
            drawQuad(m, corners);
        });
        ASSERT_EQ(pixels.size(), width * height);
        // The test sets no light on the material, so the reference is given the one straight down
        // that the material is expected to use by itself.
        const Vec3 want = shaderref::tunnelColour(colourRef, {f.normal.X, f.normal.Y, f.normal.Z}, {0.0, -1.0, 0.0});
        expectColour(pixels[(height / 2) * width + width / 2], want, f.what);
    }
}

}  // namespace
