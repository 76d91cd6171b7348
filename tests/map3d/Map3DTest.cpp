// What the renderers use of the 3D view: its position and altitude, its range and options, the
// label queue and single nodes drawn at once.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include "map3d/Map3D.h"

TEST(Map3D, LabelsQueuedFarToNearByWholeFeet) {
    Map3D view(nullptr, 20000.0);
    EXPECT_EQ(view.viewRange, 20000.0);
    view.getPosition()->longitude = 9.5;
    *view.getAltitude() = 1200.0;
    EXPECT_EQ(view.position.longitude, 9.5);
    EXPECT_EQ(view.altitude, 1200.0);
    irr::video::SColor red(0xFFFF0000);
    struct Case {
        const char* text;
        double distance;
    };
    // 1000.1 m and 1000.2 m are both 3281 ft: the later one goes after the earlier.
    for (const Case& c : {Case{"near", 100.0}, Case{"a", 1000.1}, Case{"far", 9000.0}, Case{"b", 1000.2}})
        view.renderLabel(c.text, {9.0, 48.0}, 10.0, 50.0, 4, true, c.distance > 5000 ? &red : nullptr, false, nullptr,
                         c.distance);
    ASSERT_EQ(view.labels.size(), 4u);
    EXPECT_EQ(view.labels[0].text, "far");
    EXPECT_EQ(view.labels[1].text, "a");
    EXPECT_EQ(view.labels[2].text, "b");
    EXPECT_EQ(view.labels[3].text, "near");
    EXPECT_EQ(view.labels[1].distanceFeet, 3281);
    EXPECT_TRUE(view.labels[0].hasTextColour);
    EXPECT_EQ(view.labels[0].textColour, red);
    EXPECT_FALSE(view.labels[3].hasTextColour);  // the view's default
    EXPECT_EQ(view.labels[3].pixelOffset, 4);
    EXPECT_TRUE(view.labels[3].firstFlag);
}

TEST(Map3D, NodesDrawnAtOnce) {
    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
    ASSERT_NE(device, nullptr);
    Map3D view(nullptr, 10000.0);
    irr::scene::ISceneNode* node = device->getSceneManager()->addEmptySceneNode();
    node->setPosition(irr::core::vector3df(5.f, 0.f, 0.f));
    view.renderNode(node, true);
    view.renderNode(nullptr, false);
    ASSERT_EQ(view.drawnNodes.size(), 1u);
    EXPECT_EQ(view.drawnNodes[0].node, node);
    EXPECT_TRUE(view.drawnNodes[0].transparent);
    EXPECT_EQ(node->getAbsolutePosition(), irr::core::vector3df(5.f, 0.f, 0.f));
    device->drop();
}
