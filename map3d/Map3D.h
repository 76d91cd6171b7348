#pragma once
// The 3D view, as far as the chart element renderers meet it: where it looks from, how far it
// sees, its options, the label queue and the drawing of single scene nodes. The panel itself
// (camera, terrain, the element walk, drawing the labels) comes with the 3D view.
#include <SColor.h>
#include <vector3d.h>

#include <string>
#include <vector>

#include "common/ChartPosition.h"

class Context;
namespace irr {
namespace scene {
class ISceneNode;
}
namespace video {
class IVideoDriver;
}
}  // namespace irr

class Map3D {
public:
    // The options the renderers read, named as the view's settings keys.
    struct Options {
        bool terrain = true;
        bool lowObstacles = false;
        bool lowIFR = false;
        bool highIFR = false;
        bool standAlone = false;
        bool privateAirports = false;
        bool heliports = false;
        bool glider = false;
        bool closed = false;
    };

    // One queued label.
    struct Label {
        std::string text;
        ChartPosition position;
        double anchorHeight = 0.0;
        double labelHeight = 0.0;
        int pixelOffset = 0;
        bool firstFlag = false;
        bool hasTextColour = false;  // false: the view's default colour
        irr::video::SColor textColour;
        bool secondFlag = false;
        bool hasSecondColour = false;
        irr::video::SColor secondColour;
        double distance = 0.0;  // metres from the view
        long long distanceFeet = 0;
    };

    // One node drawn by renderNode, with where it stood and its scale then (renderers reuse one
    // node for many drawings).
    struct NodeDraw {
        irr::scene::ISceneNode* node = nullptr;
        bool transparent = false;
        irr::core::vector3df position;
        irr::core::vector3df scale;
    };

    // viewRange: how far the view sees, in metres (the camera's far plane is twice it).
    Map3D(Context* context, double viewRange);
    virtual ~Map3D() = default;
    Map3D(const Map3D&) = delete;
    Map3D& operator=(const Map3D&) = delete;

    ChartPosition* getPosition() { return &position; }
    // Metres.
    double* getAltitude() { return &altitude; }

    // Queues a text label at the position, drawn after the scene far to near; the queue stays
    // sorted by distance in whole feet (equal distances keep their order). A null colour is the
    // view's default.
    void renderLabel(std::string text, ChartPosition position, double anchorHeight, double labelHeight, int pixelOffset,
                     bool firstFlag, irr::video::SColor* textColour, bool secondFlag, irr::video::SColor* secondColour,
                     double distance);
    // Draws the node at once through the video driver, outside the scene manager's pass;
    // transparent selects the transparent pass.
    void renderNode(irr::scene::ISceneNode* node, bool transparent);

    Context* context;
    irr::video::IVideoDriver* driver;
    ChartPosition position;
    double altitude = 0.0;
    double viewRange;
    Options options;
    // The queued labels, farthest first.
    std::vector<Label> labels;
    // The nodes drawn, in order.
    std::vector<NodeDraw> drawnNodes;
};
