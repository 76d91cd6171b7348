#include "map3d/Map3D.h"

#include <IMaterialRenderer.h>
#include <IMeshBuffer.h>
#include <IMeshSceneNode.h>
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
    node->updateAbsolutePosition();
    drawnNodes.push_back(NodeDraw{node, transparent, node->getAbsolutePosition(), node->getScale()});
    // This engine offers no way to set the scene manager's render pass from outside its own
    // drawing, and outside it a node draws only its solid materials; so a mesh node's transparent
    // buffers are drawn here as the node draws them in the transparent pass.
    if (transparent && node->getType() == irr::scene::ESNT_MESH && node->getSceneManager() != nullptr) {
        auto* meshNode = static_cast<irr::scene::IMeshSceneNode*>(node);
        irr::video::IVideoDriver* video = node->getSceneManager()->getVideoDriver();
        irr::scene::IMesh* mesh = meshNode->getMesh();
        if (video == nullptr || mesh == nullptr) return;
        video->setTransform(irr::video::ETS_WORLD, node->getAbsoluteTransformation());
        for (irr::u32 i = 0; i < mesh->getMeshBufferCount(); ++i) {
            irr::scene::IMeshBuffer* buffer = mesh->getMeshBuffer(i);
            const irr::video::SMaterial& material =
                meshNode->isReadOnlyMaterials() ? buffer->getMaterial() : meshNode->getMaterial(i);
            irr::video::IMaterialRenderer* renderer = video->getMaterialRenderer(material.MaterialType);
            if (renderer == nullptr || !renderer->isTransparent()) continue;
            video->setMaterial(material);
            video->drawMeshBuffer(buffer);
        }
        return;
    }
    node->render();
}
