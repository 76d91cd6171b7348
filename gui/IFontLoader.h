#pragma once
// The contract through which the font manager turns a font file into a font.
#include <IReferenceCounted.h>
#include <irrString.h>

namespace irr {
namespace io {
class IFileSystem;
class IReadFile;
}  // namespace io
}  // namespace irr
class FlexibleFont;

class IFontLoader : public virtual irr::IReferenceCounted {
public:
    ~IFontLoader() override = default;
    // Whether this loader reads files of that name.
    virtual bool isALoadableFileExtension(const irr::core::stringc& fileName) = 0;
    // A new font with one reference, owned by the caller; the file stays the caller's.
    virtual FlexibleFont* loadFont(irr::io::IReadFile* file) = 0;

    // The file system through which the manager opens files for this loader.
    irr::io::IFileSystem* fileSystem = nullptr;
};
