#pragma once
// The pictures the file browser shows beside its entries and on its sort and make-folder buttons.
// The textures belong to the video driver's texture cache; any of them may be null (not drawn).

namespace irr {
namespace video {
class ITexture;
}
}  // namespace irr

class IItemSelectIconSource {
public:
    IItemSelectIconSource(irr::video::ITexture* ascending, irr::video::ITexture* descending,
                          irr::video::ITexture* mkdir, irr::video::ITexture* item, irr::video::ITexture* folder)
        : ascending(ascending), descending(descending), mkdir(mkdir), item(item), folder(folder) {}
    virtual ~IItemSelectIconSource() = default;

    irr::video::ITexture* ascending;
    irr::video::ITexture* descending;
    irr::video::ITexture* mkdir;
    irr::video::ITexture* item;
    irr::video::ITexture* folder;
};
