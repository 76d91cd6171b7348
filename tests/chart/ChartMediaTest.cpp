// The committed pictures and meshes of the chart renderers, as the engine loads them on the null
// device: every file the renderers name decodes with the size the renderers draw it at; tinted
// art is neutral; symbols stand where the renderers put their pivot and point where the
// renderers turn them; band textures repeat along u; the runway and obstacle meshes have the
// extent, texture coordinates and texture slot the renderers rely on.
#include <IAnimatedMesh.h>
#include <IImage.h>
#include <IMeshBuffer.h>
#include <ISceneManager.h>
#include <ITexture.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "SourcePicture.h"
#include "TestPaths.h"

namespace {

using irr::u32;
using irr::video::IImage;
using irr::video::SColor;

std::string sourcePath(const std::string& name) {
    return testpaths::sourceDir() + "/media/" + name;
}

using ChartMedia = NullDeviceSuite;

// A picture of media/.
struct Picture : SourcePicture {
    Picture(irr::IrrlichtDevice* device, const std::string& name) : SourcePicture(device, "media/" + name) {}
};

constexpr u32 kOpaque = 200;
constexpr u32 kClear = 20;

enum class Art { Drawn, Tinted, Opaque };

struct Asset {
    std::string file;
    u32 w, h;
    Art art;
};

std::vector<Asset> allAssets() {
    std::vector<Asset> a = {
        // Airport symbols of the dark style and their marks
        {"hardSurface.png", 128, 128, Art::Drawn},
        {"softSurface.png", 128, 128, Art::Drawn},
        {"hardSurfaceTowered.png", 128, 128, Art::Drawn},
        {"softSurfaceTowered.png", 128, 128, Art::Drawn},
        {"privateLabel.png", 128, 128, Art::Drawn},
        {"heliportLabel.png", 128, 128, Art::Drawn},
        {"gliderLabel.png", 128, 128, Art::Drawn},
        {"seaLabel.png", 128, 128, Art::Drawn},
        {"closedLabel.png", 128, 128, Art::Drawn},
        // ICAO aerodrome symbols
        {"icaoClosed.png", 128, 128, Art::Drawn},
        {"icaoGlider.png", 128, 128, Art::Drawn},
        {"icaoHeli.png", 128, 128, Art::Drawn},
        {"icaoIfr.png", 128, 128, Art::Drawn},
        {"icaoLight.png", 128, 128, Art::Drawn},
        {"icaoSoft.png", 128, 128, Art::Drawn},
        {"icaoSoft2.png", 128, 128, Art::Drawn},
        {"icaoSolid.png", 128, 128, Art::Drawn},
        {"icaoVfr.png", 128, 128, Art::Drawn},
        {"icaoWater.png", 128, 128, Art::Drawn},
        {"icaoMilitary.png", 128, 128, Art::Drawn},
        // Diagram pieces and the selection ring
        {"selected.png", 128, 128, Art::Drawn},
        {"georef.png", 128, 128, Art::Drawn},
        {"patternArrow.png", 64, 64, Art::Drawn},
        // Lines and bands, tinted by the renderers
        {"line.png", 32, 32, Art::Tinted},
        {"airway.png", 32, 32, Art::Tinted},
        {"finalLine.png", 64, 16, Art::Tinted},
        {"rail.png", 64, 16, Art::Opaque},
        {"glow.png", 32, 32, Art::Drawn},
        {"airspace_glow.png", 32, 32, Art::Drawn},
        {"airspaceLine.png", 128, 32, Art::Tinted},
        {"dashed.png", 128, 32, Art::Tinted},
        {"dashedStrong.png", 128, 32, Art::Tinted},
        {"airspaceLineDashed.png", 128, 32, Art::Tinted},
        {"noShadeDashed.png", 128, 32, Art::Tinted},
        {"icao_CD.png", 128, 32, Art::Tinted},
        {"icaoRA.png", 128, 32, Art::Tinted},
        {"icaoTMZ.png", 128, 32, Art::Tinted},
        // Point symbols
        {"onedir.png", 128, 128, Art::Tinted},
        {"flag.png", 142, 128, Art::Drawn},
        {"waypoint.png", 128, 128, Art::Drawn},
        {"reppoint.png", 128, 128, Art::Drawn},
        {"icaoRP.png", 128, 128, Art::Drawn},
        {"vor.png", 148, 128, Art::Tinted},
        {"vordme.png", 148, 128, Art::Tinted},
        {"vortac.png", 148, 128, Art::Tinted},
        {"tacan.png", 148, 128, Art::Tinted},
        {"ndb.png", 128, 128, Art::Drawn},
        {"icaoNDB.png", 128, 128, Art::Drawn},
        {"high_obstruction_white_border.png", 128, 128, Art::Tinted},
        {"low_obstruction_white_border.png", 128, 128, Art::Tinted},
        {"poi.png", 128, 128, Art::Tinted},
        {"icaoPOI.png", 128, 128, Art::Drawn},
        {"peak.png", 128, 128, Art::Tinted},
        {"helipad.png", 128, 128, Art::Opaque},
        // Weather station layers and wind barbs
        {"sun.png", 128, 128, Art::Drawn},
        {"moon.png", 128, 128, Art::Drawn},
        {"few.png", 128, 128, Art::Drawn},
        {"scattered.png", 128, 128, Art::Drawn},
        {"broken.png", 128, 128, Art::Drawn},
        {"overcast.png", 128, 128, Art::Drawn},
        {"light_rain.png", 128, 128, Art::Drawn},
        {"heavy_rain.png", 128, 128, Art::Drawn},
        {"snow.png", 128, 128, Art::Drawn},
        {"lightning.png", 128, 128, Art::Drawn},
        {"fog.png", 128, 128, Art::Drawn},
        {"windAny.png", 64, 128, Art::Drawn},
    };
    for (int kt : {0, 5, 10, 15, 20, 25, 30, 35, 40, 50})
        a.push_back({"wind" + std::to_string(kt) + ".png", 64, 128, Art::Drawn});
    for (int n = 0; n < 36; ++n)
        a.push_back({std::string("runway") + (n < 10 ? "0" : "") + std::to_string(n) + ".png", 64, 512, Art::Opaque});
    return a;
}

TEST_F(ChartMedia, EveryPictureLoadsWithItsSizeAndAlpha) {
    const std::vector<Asset> assets = allAssets();
    ASSERT_EQ(assets.size(), 112u);
    for (const Asset& a : assets) {
        SCOPED_TRACE(a.file);
        Picture p(device_, a.file);
        ASSERT_NE(p.image, nullptr) << "does not load";
        EXPECT_EQ(p.w(), a.w);
        EXPECT_EQ(p.h(), a.h);
        int visible = 0, transparent = 0, coloured = 0;
        for (u32 y = 0; y < p.h(); ++y)
            for (u32 x = 0; x < p.w(); ++x) {
                const SColor c = p.image->getPixel(x, y);
                if (c.getAlpha() < 255) ++transparent;
                if (c.getAlpha() > 0) ++visible;
                if (c.getAlpha() > 0 && (c.getRed() != c.getGreen() || c.getRed() != c.getBlue())) ++coloured;
            }
        EXPECT_GT(visible, 0) << "empty";
        // The drawer multiplies by its colour: tinted art must be neutral or the tint shifts.
        if (a.art == Art::Tinted) {
            EXPECT_EQ(coloured, 0);
        }
        if (a.art == Art::Opaque) {
            EXPECT_EQ(transparent, 0);
        } else {
            EXPECT_GT(transparent, 0);
        }
    }
}

TEST_F(ChartMedia, FixedAspectsMatchTheSourceSizesTheRenderersPass) {
    // VOR symbols are drawn with a source size of 74 x 64, the flag with 71 x 64; the wind barbs
    // all take the aspect of the any-speed barb.
    struct Case {
        const char* file;
        u32 aw, ah;
    };
    for (const Case& c : {Case{"vor.png", 74, 64}, Case{"vordme.png", 74, 64}, Case{"vortac.png", 74, 64},
                          Case{"tacan.png", 74, 64}, Case{"flag.png", 71, 64}}) {
        SCOPED_TRACE(c.file);
        Picture p(device_, c.file);
        ASSERT_NE(p.image, nullptr);
        EXPECT_EQ(p.w() * c.ah, p.h() * c.aw);
    }
    Picture any(device_, "windAny.png");
    ASSERT_NE(any.image, nullptr);
    for (int kt : {0, 5, 10, 15, 20, 25, 30, 35, 40, 50}) {
        Picture p(device_, "wind" + std::to_string(kt) + ".png");
        ASSERT_NE(p.image, nullptr);
        EXPECT_EQ(p.w() * any.h(), p.h() * any.w()) << kt;
    }
}

TEST_F(ChartMedia, BarbsAndObstaclesStandOnTheMiddleOfTheirBottomEdge) {
    // Drawn with the pivot (0.5, 1.0): the art must reach the bottom edge there. Barbs point up
    // from the station; obstacles rise from their foot.
    std::vector<std::string> files{"windAny.png", "high_obstruction_white_border.png",
                                   "low_obstruction_white_border.png"};
    for (int kt : {0, 5, 10, 15, 20, 25, 30, 35, 40, 50}) files.push_back("wind" + std::to_string(kt) + ".png");
    for (const std::string& f : files) {
        SCOPED_TRACE(f);
        Picture p(device_, f);
        ASSERT_NE(p.image, nullptr);
        const u32 mid = p.w() / 2;
        EXPECT_GE(p.alpha(mid, p.h() - 1), kOpaque);
        EXPECT_GE(p.alpha(mid - 1, p.h() - 1), kOpaque);
        EXPECT_LE(p.alpha(0, p.h() - 1), kClear);
        EXPECT_LE(p.alpha(p.w() - 1, p.h() - 1), kClear);
        // The art rises along the middle up to the top part of the picture.
        EXPECT_GE(p.alphaAt(0.5, 0.2), kOpaque);
    }
}

TEST_F(ChartMedia, BarbFeathersGrowWithTheSpeed) {
    // Ink beside the staff, on the feather side: each half feather more up to 40 knots (50 knots
    // is a pennant of its own).
    double previous = -1;
    for (int kt : {0, 5, 10, 15, 20, 25, 30, 35, 40}) {
        Picture p(device_, "wind" + std::to_string(kt) + ".png");
        ASSERT_NE(p.image, nullptr);
        double ink = 0;
        for (u32 y = 0; y < p.h(); ++y)
            for (u32 x = p.w() / 2 + 5; x < p.w(); ++x) ink += p.alpha(x, y);
        EXPECT_GT(ink, previous) << kt;
        previous = ink;
    }
}

TEST_F(ChartMedia, PatternArrowStandsOnItsPivotsAndTurnsToTheRight) {
    // Pivots (0.109375, 1.0) unmirrored and (0.890625, 1.0) mirrored: x = 7 and 57 of a picture
    // 64 wide. The stroke's middle stands on x = 7.0, so the mirrored picture stands on 57.0.
    Picture p(device_, "patternArrow.png");
    ASSERT_NE(p.image, nullptr);
    ASSERT_EQ(p.w(), 64u);
    const u32 bottom = p.h() - 1;
    EXPECT_GE(p.alpha(6, bottom), kOpaque);
    EXPECT_GE(p.alpha(7, bottom), kOpaque);
    EXPECT_NEAR(double(p.alpha(6, bottom)), double(p.alpha(7, bottom)), 8.0);
    EXPECT_NEAR(double(p.alpha(3, bottom)), double(p.alpha(10, bottom)), 8.0);
    for (u32 x = 16; x < p.w(); ++x) EXPECT_LE(p.alpha(x, bottom), kClear) << x;
    // Up from the foot, then over to the right with the head at the right edge.
    EXPECT_GE(p.alphaAt(7.0 / 64, 0.6), kOpaque);
    EXPECT_GE(p.alphaAt(0.9, 0.19), kOpaque);
    EXPECT_LE(p.alphaAt(0.9, 0.7), kClear);
}

TEST_F(ChartMedia, RunwayBarsPointNorthAndTheOneWayArrowPointsRight) {
    // The renderers turn the runway bars by the runway's heading from north up.
    for (const char* f : {"icaoSoft.png", "icaoSoft2.png", "icaoSolid.png"}) {
        SCOPED_TRACE(f);
        Picture p(device_, f);
        ASSERT_NE(p.image, nullptr);
        EXPECT_GE(p.alphaAt(0.5, 0.12), kOpaque);
        EXPECT_GE(p.alphaAt(0.5, 0.88), kOpaque);
        EXPECT_LE(p.alphaAt(0.1, 0.5), kClear);
        EXPECT_LE(p.alphaAt(0.9, 0.5), kClear);
    }
    // The airway sketch turns the arrow by 90 - course: it must point right (east) unturned. Its
    // tip is on the right in the middle row, its wings reach up and down on the left.
    Picture p(device_, "onedir.png");
    ASSERT_NE(p.image, nullptr);
    EXPECT_GE(p.alphaAt(0.82, 0.5), kOpaque);
    EXPECT_LE(p.alphaAt(0.82, 0.25), kClear);
    EXPECT_LE(p.alphaAt(0.82, 0.75), kClear);
    EXPECT_GE(p.alphaAt(0.25, 0.25), kOpaque);
    EXPECT_GE(p.alphaAt(0.25, 0.75), kOpaque);
    EXPECT_LE(p.alphaAt(0.06, 0.5), kClear);
}

TEST_F(ChartMedia, BandTexturesRepeatAlongU) {
    // The strokes map the path length to u and repeat: the last column must run on into the
    // first. Airspace bands keep their line on the outline side (v = 0, the top row).
    struct Band {
        const char* file;
        bool lineOnTop;
    };
    for (const Band& b : {Band{"line.png", false}, Band{"airway.png", false}, Band{"finalLine.png", false},
                          Band{"rail.png", false}, Band{"glow.png", false}, Band{"airspace_glow.png", false},
                          Band{"airspaceLine.png", true}, Band{"dashed.png", true}, Band{"dashedStrong.png", true},
                          Band{"airspaceLineDashed.png", true}, Band{"noShadeDashed.png", false},
                          Band{"icao_CD.png", true}, Band{"icaoRA.png", true}, Band{"icaoTMZ.png", true}}) {
        SCOPED_TRACE(b.file);
        Picture p(device_, b.file);
        ASSERT_NE(p.image, nullptr);
        for (u32 y = 0; y < p.h(); ++y) {
            const SColor first = p.image->getPixel(0, y), last = p.image->getPixel(p.w() - 1, y);
            EXPECT_NEAR(double(first.getAlpha()), double(last.getAlpha()), 12.0) << "row " << y;
            EXPECT_NEAR(double(first.getRed()), double(last.getRed()), 12.0) << "row " << y;
        }
        if (b.lineOnTop) {
            double top = 0, bottom = 0;
            for (u32 x = 0; x < p.w(); ++x) {
                top += p.alpha(x, 1);
                bottom += p.alpha(x, p.h() - 2);
            }
            EXPECT_GT(top, 2 * bottom);
        }
    }
}

TEST_F(ChartMedia, RunwayEndsShowTheReciprocalNumbers) {
    // Runway n carries its number upright at end 0 (the bottom) and the reciprocal number
    // turned half round at end 1 (the top): turned half round, the top of runway n is the
    // bottom of runway n + 18. The textures differ by their numbers.
    const u32 band = 160;
    for (int n = 0; n < 18; ++n) {
        SCOPED_TRACE(n);
        const auto name = [](int k) {
            return std::string("runway") + (k < 10 ? "0" : "") + std::to_string(k) + ".png";
        };
        Picture a(device_, name(n)), b(device_, name(n + 18));
        ASSERT_NE(a.image, nullptr);
        ASSERT_NE(b.image, nullptr);
        double diff = 0, numbersDiffer = 0;
        for (u32 y = 0; y < band; ++y)
            for (u32 x = 0; x < a.w(); ++x) {
                const int top = a.image->getPixel(a.w() - 1 - x, y).getRed();
                const int turned = b.image->getPixel(x, b.h() - 1 - y).getRed();
                diff += std::abs(top - turned);
                numbersDiffer += std::abs(int(a.image->getPixel(x, a.h() - 1 - y).getRed()) -
                                          int(b.image->getPixel(x, b.h() - 1 - y).getRed()));
            }
        EXPECT_LT(diff / (band * a.w()), 3.0);
        EXPECT_GT(numbersDiffer / (band * a.w()), 5.0);
    }
}

// ---------------------------------------------------------------------------------------------
// Meshes

struct LoadedMesh {
    irr::scene::IAnimatedMesh* mesh = nullptr;
    irr::core::aabbox3df box;
    explicit LoadedMesh(irr::IrrlichtDevice* device, const std::string& name) {
        mesh = device->getSceneManager()->getMesh(sourcePath(name).c_str());
        if (mesh) box = mesh->getMesh(0)->getBoundingBox();
    }
    irr::scene::IMeshBuffer* buffer(u32 i) const { return mesh->getMesh(0)->getMeshBuffer(i); }
};

void expectVector(const irr::core::vector3df& v, float x, float y, float z) {
    EXPECT_NEAR(v.X, x, 1e-5f);
    EXPECT_NEAR(v.Y, y, 1e-5f);
    EXPECT_NEAR(v.Z, z, 1e-5f);
}

TEST_F(ChartMedia, RunwayModelReachesFromEndZeroToEndOneAtTheOrigin) {
    LoadedMesh m(device_, "airport.b3d");
    ASSERT_NE(m.mesh, nullptr);
    ASSERT_GE(m.mesh->getMesh(0)->getMeshBufferCount(), 1u);
    // Unit width across x, end 1 at the origin, end 0 one unit along -z, flat on the ground.
    expectVector(m.box.MinEdge, -0.5f, 0.f, -1.f);
    expectVector(m.box.MaxEdge, 0.5f, 0.f, 0.f);
    // The renderer puts a runway texture into every buffer whose first layer holds one.
    irr::scene::IMeshBuffer* mb = m.buffer(0);
    irr::video::ITexture* tex = mb->getMaterial().getTexture(0);
    ASSERT_NE(tex, nullptr);
    EXPECT_NE(std::string(tex->getName().getPath().c_str()).find("runway00.png"), std::string::npos);
    // The picture's bottom (v = 1, the number upright) lies at end 0, its left edge on the left
    // when looking from end 0 to end 1.
    ASSERT_EQ(mb->getVertexType(), irr::video::EVT_STANDARD);
    const auto* v = static_cast<const irr::video::S3DVertex*>(mb->getVertices());
    for (u32 i = 0; i < mb->getVertexCount(); ++i) {
        EXPECT_FLOAT_EQ(v[i].TCoords.Y, v[i].Pos.Z < -0.5f ? 1.f : 0.f) << i;
        EXPECT_FLOAT_EQ(v[i].TCoords.X, v[i].Pos.X < 0.f ? 0.f : 1.f) << i;
    }
    // Turned by (0, b, 0), +z points along the bearing b: from end 0 to end 1.
    irr::core::matrix4 turn;
    turn.setRotationDegrees(irr::core::vector3df(0.f, 90.f, 0.f));
    irr::core::vector3df end0(0.f, 0.f, -1.f), end1(0.f, 0.f, 0.f);
    turn.transformVect(end0);
    turn.transformVect(end1);
    expectVector(end1 - end0, 1.f, 0.f, 0.f);  // bearing 090: east
}

TEST_F(ChartMedia, ObstacleModelIsTwoCrossedTexturedQuadsOnAUnitFootprint) {
    LoadedMesh m(device_, "obstruction.b3d");
    ASSERT_NE(m.mesh, nullptr);
    expectVector(m.box.MinEdge, -0.5f, 0.f, -0.5f);
    expectVector(m.box.MaxEdge, 0.5f, 1.f, 0.5f);
    u32 triangles = 0;
    bool crossX = false, crossZ = false;
    for (u32 b = 0; b < m.mesh->getMesh(0)->getMeshBufferCount(); ++b) {
        irr::scene::IMeshBuffer* mb = m.buffer(b);
        EXPECT_NE(mb->getMaterial().getTexture(0), nullptr) << b;
        triangles += mb->getIndexCount() / 3;
        ASSERT_EQ(mb->getVertexType(), irr::video::EVT_STANDARD);
        const auto* v = static_cast<const irr::video::S3DVertex*>(mb->getVertices());
        for (u32 i = 0; i < mb->getVertexCount(); ++i) {
            EXPECT_NEAR(v[i].Normal.getLength(), 1.f, 1e-4f) << i;
            EXPECT_FLOAT_EQ(v[i].TCoords.Y, v[i].Pos.Y > 0.5f ? 0.f : 1.f) << i;  // standing on its foot
            crossX = crossX || std::abs(v[i].Normal.Z) > 0.99f;
            crossZ = crossZ || std::abs(v[i].Normal.X) > 0.99f;
        }
    }
    EXPECT_EQ(triangles, 4u);
    EXPECT_TRUE(crossX && crossZ) << "the two quads face along z and along x";
}

}  // namespace
