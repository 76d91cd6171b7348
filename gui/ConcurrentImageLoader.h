#pragma once
// Decodes images in the background and hands them over on the GUI thread. Placeholder until the
// chart tiles need it: nothing is queued yet, so there is no thread and update has nothing to do.
namespace irr {
class IrrlichtDevice;
}

class ConcurrentImageLoader {
public:
    explicit ConcurrentImageLoader(irr::IrrlichtDevice* device);
    ~ConcurrentImageLoader();

    // On the GUI thread: creates the textures of finished images and calls their callbacks.
    void update();
};
