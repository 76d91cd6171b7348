// What the renderers use of the 3D view: its position and altitude, its range, the label queue
// and single nodes drawn at once.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include "map3d/Map3D.h"

TEST(Map3D, LabelsQueuedFarToNearMergedByWholeFeet) {
    Map3D view(nullptr, 20000.0);
    EXPECT_EQ(view.viewRange, 20000.0);
    // Both getters return pointers into the view, so a write through them has to show in the
    // view's own fields.
    view.getPosition()->longitude = 9.5;
    *view.getAltitude() = 1200.0;
    EXPECT_EQ(view.position.longitude, 9.5);
    EXPECT_EQ(view.altitude, 1200.0);
    irr::video::SColor red(0xFFFF0000);
    // 1000.0 m and 1000.1 m are both 3281 ft: one entry, the later label's.
    view.renderLabel("first", {9.0, 48.0}, 10.0, 5.0, 0, false, nullptr, false, nullptr, 1000.0);
    view.renderLabel("second", {9.1, 48.0}, 20.0, 6.0, 3, true, &red, true, nullptr, 1000.1);
    view.renderLabel("far", {9.2, 48.0}, 20.0, 6.0, 3, true, nullptr, true, nullptr, 9000.0);
    view.renderLabel("near", {9.2, 48.0}, 20.0, 6.0, 3, true, nullptr, true, nullptr, 100.0);
    ASSERT_EQ(view.sortedLabels.size(), 3u);
    auto it = view.sortedLabels.begin();
    // The key is the distance in whole feet with its sign turned: 9000 m are 29527.56 ft, rounded
    // to 29528. The container runs through its keys in ascending order, so -29528 comes first,
    // then -3281 for the merged entry and -328 for the 100 m label.
    EXPECT_EQ(it->first, -29528);
    EXPECT_EQ((it++)->second.text, "far") << "farthest first";
    const Map3D::SortedLabel& merged = (it++)->second;
    EXPECT_EQ(merged.text, "second");
    EXPECT_EQ(merged.position.longitude, 9.1);
    EXPECT_EQ(merged.labelHeight, 20.0);
    EXPECT_EQ(merged.stemFootHeight, 6.0);
    EXPECT_TRUE(merged.hasTextColour);
    EXPECT_EQ(merged.textColour, red);
    EXPECT_EQ(merged.verticalOffset, 3);
    EXPECT_TRUE(merged.drawStem && merged.drawBox);
    EXPECT_FALSE(merged.hasBoxColour) << "not given: the inverse of the text colour when drawn";
    EXPECT_EQ(it->second.text, "near");
}

TEST(Map3D, NodesDrawnAtOnce) {
    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
    ASSERT_NE(device, nullptr);
    Map3D view(nullptr, 10000.0);
    irr::scene::ISceneNode* node = device->getSceneManager()->addEmptySceneNode();
    node->setPosition(irr::core::vector3df(5.f, 0.f, 0.f));
    view.renderNode(node, true);
    // A null node is passed over: the list below still holds just the node drawn before it.
    view.renderNode(nullptr, false);
    ASSERT_EQ(view.drawnNodes.size(), 1u);
    EXPECT_EQ(view.drawnNodes[0].node, node);
    EXPECT_TRUE(view.drawnNodes[0].transparent);
    // In Irrlicht setPosition changes only the relative transform, and no scene is drawn here, so
    // renderNode itself has to bring the absolute position up to date; otherwise it would still be
    // the origin.
    EXPECT_EQ(node->getAbsolutePosition(), irr::core::vector3df(5.f, 0.f, 0.f));
    device->drop();
}
