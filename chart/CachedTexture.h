#pragma once
// One entry of the chart's texture caches: the engine texture of a background area or map tile,
// null while its load is pending or after the load failed. Letting go of the entry removes the
// texture from its video driver, so no texture outlives its cache entry.
namespace irr {
namespace video {
class ITexture;
class IVideoDriver;
}  // namespace video
}  // namespace irr

struct CachedTexture {
    CachedTexture(irr::video::ITexture* texture, irr::video::IVideoDriver* driver) : texture(texture), driver(driver) {}
    ~CachedTexture();
    CachedTexture(const CachedTexture&) = delete;
    CachedTexture& operator=(const CachedTexture&) = delete;

    irr::video::ITexture* texture;
    irr::video::IVideoDriver* driver;
};
