#pragma once
// The package catalogue and download manager. For now it keeps the server account (id and
// password, see AccountStorage) and the list of files to delete at the next start, and owns the map-tile update dialog, which it lets ask for
// an update at start when the tile lists have changed; the catalogue, downloads and their window
// grow here later.
#include <memory>
#include <string>

#include "core/IDownloadIndicator.h"
#include "online/AccountStorage.h"

class Context;
class OSMTileUpdateUI;
namespace irr {
struct SEvent;
}

// Appends path and a line feed to the deletion list at listPath (created when missing). False when
// path is empty or holds a line feed (it would become more than one entry) or the list cannot be
// written.
bool appendToRemovalList(const std::string& listPath, const std::string& path);

class UpdateManager : public IDownloadIndicator {
public:
    explicit UpdateManager(Context* context);
    ~UpdateManager() override;
    UpdateManager(const UpdateManager&) = delete;
    UpdateManager& operator=(const UpdateManager&) = delete;

    // At start-up: opens the package list when no data package is installed.
    void checkInstalled();
    // Continues unfinished package updates; with ask true the user is asked first.
    void continueUpgrades(bool ask);

    // Per-frame work, event handling (every queued event is offered) and overlay drawing.
    void Update();
    bool processEvent(const irr::SEvent& event);
    void Render();
    void OnScreenChanged();
    // The download and manage window; comes with the package download (says so until then).
    void startGUI();
    // The top row of the download progress display; the screen height while none is shown.
    int getDownloadIndicationY() const override;

    // Appends the path to "data/remList.txt", whose files are deleted at the next start (see
    // appendToRemovalList).
    bool markForDelete(const std::string& path);

    // The server account id (UTF-8), empty while nobody is logged in, and its password, empty
    // when none is kept.
    const std::string& getSubId() const { return account.getSubId(); }
    const std::string& getPassword() const { return account.getPassword(); }
    // A new login: the id into "data/data.ini", the password into the secret store.
    bool saveSubId(const std::string& subId, const std::string& password);
    // Replaces the password; with store true it is kept for later runs.
    void setPassword(const std::string& password, bool store);

    // The map-tile update dialog (never null while the manager lives).
    OSMTileUpdateUI* getTileUpdateUI() const { return tileUpdateUI.get(); }

private:
    Context* context;
    AccountStorage account;
    std::unique_ptr<OSMTileUpdateUI> tileUpdateUI;
};
