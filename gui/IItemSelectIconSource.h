#pragma once
// The pictures the file browser shows beside its entries and on its sort and make-folder buttons.
// The textures belong to the video driver's texture cache; any of them may be null (not drawn).
// An owner that wants other pictures per kind of file overrides getItemIcon.
#include "gui/IItemOrganizer.h"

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

    virtual irr::video::ITexture* getAscendingIcon() const { return ascending; }
    virtual irr::video::ITexture* getDescendingIcon() const { return descending; }
    virtual irr::video::ITexture* getMkdirIcon() const { return mkdir; }
    virtual irr::video::ITexture* getFolderIcon() const { return folder; }
    // The file icon, whatever the item.
    virtual irr::video::ITexture* getItemIcon(const IItemOrganizer::Item& /*item*/) const { return item; }

private:
    irr::video::ITexture* ascending;
    irr::video::ITexture* descending;
    irr::video::ITexture* mkdir;
    irr::video::ITexture* item;
    irr::video::ITexture* folder;
};
