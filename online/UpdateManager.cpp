#include "online/UpdateManager.h"

#include <fstream>

#include "core/Context.h"
#include "core/StandardDialogs.h"
#include "map2d/tiles/OSMTileUpdateUI.h"

UpdateManager::UpdateManager(Context* ctx)
    : context(ctx),
      account(ctx->getPath("data/data.ini"), createSecretServiceStore(),
              [ctx](const std::wstring& text) { ctx->showNotice(text); }) {
    account.load();
    tileUpdateUI = std::make_unique<OSMTileUpdateUI>(context);
    // Tile lists installed in an earlier run may still wait for their tiles.
    tileUpdateUI->dirtyCheckEtc(true);
}

UpdateManager::~UpdateManager() = default;

bool UpdateManager::saveSubId(const std::string& subId, const std::string& password) {
    return account.saveSubId(subId, password);
}

void UpdateManager::setPassword(const std::string& password, bool store) {
    account.setPassword(password, store);
}

void UpdateManager::checkInstalled() {}

void UpdateManager::continueUpgrades(bool ask) {}

void UpdateManager::Update() {}

bool UpdateManager::processEvent(const irr::SEvent& event) {
    return false;
}

void UpdateManager::Render() {}

void UpdateManager::OnScreenChanged() {}

int UpdateManager::getDownloadIndicationY() const {
    return context != nullptr ? static_cast<int>(context->screenSize.Height) : 0x7fffffff;
}

bool appendToRemovalList(const std::string& listPath, const std::string& path) {
    if (path.empty() || path.find('\n') != std::string::npos) return false;
    std::ofstream list(listPath, std::ios::binary | std::ios::app);
    if (!list) return false;
    list << path << '\n';
    list.flush();
    return static_cast<bool>(list);
}

bool UpdateManager::markForDelete(const std::string& path) {
    return appendToRemovalList(context->getPath("data/remList.txt"), path);
}

void UpdateManager::startGUI() {
    showNotAvailableYet(context != nullptr ? context->device : nullptr, L"Chart download");
}
