#include "map3d/Map3D.h"

#include <ISceneManager.h>
#include <ISceneNode.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <algorithm>
#include <cmath>

#include "core/Context.h"

Map3D::Map3D(Context* context, double viewRange)
    : context(context),
      driver(context != nullptr && context->getIrrlichtDevice() != nullptr
                 ? context->getIrrlichtDevice()->getVideoDriver()
                 : nullptr),
      viewRange(viewRange) {}

void Map3D::renderLabel(std::string text, ChartPosition where, double anchorHeight, double labelHeight, int pixelOffset,
                        bool firstFlag, irr::video::SColor* textColour, bool secondFlag,
                        irr::video::SColor* secondColour, double distance) {
    Label label;
    label.text = std::move(text);
    label.position = where;
    label.anchorHeight = anchorHeight;
    label.labelHeight = labelHeight;
    label.pixelOffset = pixelOffset;
    label.firstFlag = firstFlag;
    label.hasTextColour = textColour != nullptr;
    if (textColour != nullptr) label.textColour = *textColour;
    label.secondFlag = secondFlag;
    label.hasSecondColour = secondColour != nullptr;
    if (secondColour != nullptr) label.secondColour = *secondColour;
    label.distance = distance;
    label.distanceFeet = std::llround(distance / 0.3048);
    // Far to near; a label goes after those of the same distance.
    const auto at = std::upper_bound(labels.begin(), labels.end(), label.distanceFeet,
                                     [](long long feet, const Label& l) { return feet > l.distanceFeet; });
    labels.insert(at, label);
}

void Map3D::renderNode(irr::scene::ISceneNode* node, bool transparent) {
    if (node == nullptr) return;
    drawnNodes.push_back(NodeDraw{node, transparent});
    node->updateAbsolutePosition();
    node->render();
}
