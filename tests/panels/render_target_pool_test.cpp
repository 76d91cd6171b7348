// Sharing of square render targets between the pages, on a real OpenGL driver (the null
// driver makes none).
#include <ITexture.h>
#include <IVideoDriver.h>
#include <gtest/gtest.h>

#include "GLTestWindow.h"
#include "panels/RenderTargetPool.h"

namespace {
// One window for the suite: a process opens its OpenGL device once.
struct RenderTargetPoolTest : ::testing::Test {
    static GLTestWindow* window;
    static void SetUpTestSuite() { window = new GLTestWindow(irr::core::dimension2du(320, 240)); }
    static void TearDownTestSuite() {
        delete window;
        window = nullptr;
    }
    void SetUp() override {
        if (!window->ok()) SKIP_OR_FAIL_IN_CI() << GLTestWindow::skipReason();
        pool.setDriver(window->driver());
    }
    RenderTargetPool pool;
    int mapA = 0, mapB = 0, mapC = 0;
};
GLTestWindow* RenderTargetPoolTest::window = nullptr;
}  // namespace

TEST_F(RenderTargetPoolTest, OneTexturePerPageSharedAcrossPages) {
    irr::video::ITexture* a0 = pool.request(&mapA, 0, 128);
    ASSERT_NE(a0, nullptr);
    EXPECT_EQ(a0->getSize(), irr::core::dimension2du(128, 128));
    EXPECT_EQ(a0->getName().getPath(), "rtt0");

    // Another map of the same size on another page shares it; on the same page it does not.
    EXPECT_EQ(pool.request(&mapB, 1, 128), a0);
    irr::video::ITexture* c0 = pool.request(&mapC, 0, 128);
    EXPECT_NE(c0, a0);
    EXPECT_EQ(c0->getName().getPath(), "rtt1");
    // Another size never shares.
    irr::video::ITexture* small = pool.request(&mapC, 1, 64);
    EXPECT_NE(small, a0);
    EXPECT_NE(small, c0);

    // The owner never shares with itself: twice on one page, or on another page.
    irr::video::ITexture* a0again = pool.request(&mapA, 0, 256);
    EXPECT_NE(pool.request(&mapA, 0, 256), a0again);
    EXPECT_NE(pool.request(&mapA, 2, 256), a0again);
    EXPECT_EQ(pool.users(a0), (std::vector<std::pair<int, void*>>{{0, &mapA}, {1, &mapB}}));
}

TEST_F(RenderTargetPoolTest, LastUserGivesTheTextureBack) {
    irr::video::ITexture* shared = pool.request(&mapA, 0, 128);
    ASSERT_EQ(pool.request(&mapB, 1, 128), shared);
    irr::video::ITexture* other = pool.request(&mapC, 0, 128);
    ASSERT_NE(other, nullptr);

    // Unknown users and textures change nothing.
    pool.remove(shared, &mapA, 1);
    pool.remove(shared, &mapC, 0);
    pool.remove(nullptr, &mapA, 0);
    EXPECT_EQ(pool.size(), 2u);

    pool.remove(shared, &mapA, 0);
    EXPECT_EQ(pool.size(), 2u);
    EXPECT_EQ(pool.users(shared), (std::vector<std::pair<int, void*>>{{1, &mapB}}));
    pool.remove(shared, &mapB, 1);
    EXPECT_EQ(pool.size(), 1u);
    EXPECT_TRUE(pool.users(shared).empty());

    // A new request of that size on page 0 cannot share "rtt1" (page 0 is taken): a new texture,
    // named after the count of recorded textures, so the name "rtt1" comes again.
    irr::video::ITexture* fresh = pool.request(&mapA, 0, 128);
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, other);
    EXPECT_EQ(fresh->getName().getPath(), "rtt1");
    EXPECT_EQ(other->getName().getPath(), "rtt1");
    pool.remove(fresh, &mapA, 0);
    pool.remove(other, &mapC, 0);
    EXPECT_EQ(pool.size(), 0u);
}
