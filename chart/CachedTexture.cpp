/*
 * An entry whose load is pending or failed has nothing to remove.
 */
#include "chart/CachedTexture.h"

#include <IVideoDriver.h>

CachedTexture::~CachedTexture() {
    if (texture != nullptr && driver != nullptr) driver->removeTexture(texture);
}
