/*
 * Lends square textures to panels and keeps count of who uses them. A request first searches the
 * recorded textures for one to share and asks the driver for a new one only when that fails. Each
 * record holds (page, owner) pairs: request adds one, remove takes it out, and the texture returns
 * to the driver once its list is empty.
 */
#include "panels/RenderTargetPool.h"

#include <IVideoDriver.h>

#include <algorithm>
#include <cstdio>
#include <string>

irr::video::ITexture* RenderTargetPool::request(void* owner, int page, int edge) {
    for (auto& entry : targets) {
        Target& target = entry.second;
        if (target.edge != edge) continue;
        // With the single user (1, A), B on page 2 may share the texture; B on page 1 or A on page
        // 2 may not.
        const bool taken =
            std::any_of(target.users.begin(), target.users.end(),
                        [&](const std::pair<int, void*>& user) { return user.first == page || user.second == owner; });
        if (taken) continue;
        target.users.emplace_back(page, owner);
        std::printf("rtt mehrfach verwendet\n");
        return entry.first;
    }
    if (driver == nullptr || edge <= 0) return nullptr;
    // Names repeat after removals; textures are told apart by pointer.
    const std::string name = "rtt" + std::to_string(targets.size());
    irr::video::ITexture* texture = driver->addRenderTargetTexture(
        irr::core::dimension2du(static_cast<irr::u32>(edge), static_cast<irr::u32>(edge)), name.c_str(),
        irr::video::ECF_A8R8G8B8);
    if (texture == nullptr) return nullptr;
    Target& target = targets[texture];
    target.edge = edge;
    target.users.emplace_back(page, owner);
    std::printf("size: %i new count (rtts): %i\n", edge, static_cast<int>(targets.size()));
    return texture;
}

void RenderTargetPool::remove(irr::video::ITexture* texture, void* owner, int page) {
    const auto found = targets.find(texture);
    if (found == targets.end()) return;
    auto& list = found->second.users;
    list.erase(std::remove(list.begin(), list.end(), std::make_pair(page, owner)), list.end());
    if (!list.empty()) return;
    // The pointer is also the map's key, so its record goes in the same call.
    if (driver != nullptr) driver->removeTexture(texture);
    targets.erase(found);
}

std::vector<std::pair<int, void*>> RenderTargetPool::users(irr::video::ITexture* texture) const {
    const auto found = targets.find(texture);
    return found == targets.end() ? std::vector<std::pair<int, void*>>() : found->second.users;
}
