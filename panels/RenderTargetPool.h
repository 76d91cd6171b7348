#pragma once
// The square render-target textures that panels draw into off screen. Only one page is drawn in
// a frame, so one texture can serve one panel on each page: a request takes a recorded texture of
// the same edge length that no user on that page and not the same owner holds, else a new one.
#include <cstddef>
#include <map>
#include <utility>
#include <vector>

namespace irr {
namespace video {
class ITexture;
class IVideoDriver;
}  // namespace video
}  // namespace irr

class RenderTargetPool {
public:
    explicit RenderTargetPool(irr::video::IVideoDriver* driver = nullptr) : driver(driver) {}
    void setDriver(irr::video::IVideoDriver* videoDriver) { driver = videoDriver; }

    // Null when the driver cannot make the texture; such a request is not recorded.
    irr::video::ITexture* request(void* owner, int page, int edge);
    // The owner gives the texture up for the page; a texture without users goes back to the
    // driver. Unknown textures and users change nothing.
    void remove(irr::video::ITexture* texture, void* owner, int page);

    std::size_t size() const { return targets.size(); }
    // The (page, owner) users of a recorded texture, in the order added; empty for any other.
    std::vector<std::pair<int, void*>> users(irr::video::ITexture* texture) const;

private:
    struct Target {
        int edge = 0;
        std::vector<std::pair<int, void*>> users;
    };

    irr::video::IVideoDriver* driver;
    std::map<irr::video::ITexture*, Target> targets;
};
