#pragma once
// Decodes image files on a thread of its own so the GUI thread does not stall on chart and map
// tiles. Textures are created and callbacks are called only on the GUI thread, in update().
#include <functional>
#include <string>

namespace irr {
class IrrlichtDevice;
namespace video {
class IImage;
class ITexture;
}  // namespace video
}  // namespace irr

struct ConcurrentImageLoaderPrivate;

class ConcurrentImageLoader {
public:
    // Starts the loader thread.
    explicit ConcurrentImageLoader(irr::IrrlichtDevice* device);
    // Stops and joins the loader thread. Requests not yet handed over never reach their
    // callbacks; their images are released.
    ~ConcurrentImageLoader();
    ConcurrentImageLoader(const ConcurrentImageLoader&) = delete;
    ConcurrentImageLoader& operator=(const ConcurrentImageLoader&) = delete;

    // Queues the file for decoding and returns at once. The path is made absolute now, so a later
    // change of the working directory does not matter. A later update() calls the callback with
    // the image, or null when the file cannot be read or decoded; the callback receives the
    // image's reference and drops it. A request without a callback is ignored.
    void loadImage(const std::string& path, const std::function<void(irr::video::IImage*)>& callback);

    // Hands over the driver's texture of the file: at once, before returning, when the driver
    // already holds one under the file's absolute path or the path as given; otherwise from a
    // later update(), as a texture named by the absolute path, or null when the file cannot be
    // read or decoded. The texture belongs to the driver's cache. A request without a callback is
    // ignored.
    void loadTexture(const std::string& path, const std::function<void(irr::video::ITexture*)>& callback);

    // On the GUI thread, once per frame: calls the callbacks of decoded requests, in the order
    // the requests were queued. Callbacks may queue new requests.
    void update();

private:
    ConcurrentImageLoaderPrivate* d;
};
