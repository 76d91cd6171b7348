#pragma once
// The tile store's dialog: asks whether to update the map tiles when the tile lists changed,
// shows the update's progress with a Cancel button, and reports a failed update. Owned by the
// update manager.
#include <functional>
#include <string>

#include "map2d/tiles/OSMTileUpdater.h"

class Context;

// The text of each OSMTileUpdater::State, shown to the user.
extern const wchar_t* const stateDescription[6];

class OSMTileUpdateUI {
public:
    // Reads the tile server ("tileServerAddress") and the CA bundle ("caBundleFile") from the
    // global section of "data/config.ini"; an empty address leaves the tile store alone.
    explicit OSMTileUpdateUI(Context* context);
    // With the server and the transfer policy given (tests).
    OSMTileUpdateUI(Context* context, const std::string& baseUrl, TransferPolicy policy);
    OSMTileUpdateUI(const OSMTileUpdateUI&) = delete;
    OSMTileUpdateUI& operator=(const OSMTileUpdateUI&) = delete;

    // When the flag asks for an update and none runs: asks first (ask true) or starts at once.
    void dirtyCheckEtc(bool ask);
    // Starts an update if one is due and shows its progress until it ends or is cancelled.
    void executeUpdate();

    // The progress text: the state's text, and the counts while tiles are being fetched.
    static std::wstring progressText(const OSMTileUpdater::Progress& progress);

    OSMTileUpdater& getUpdater() { return updater; }
    // Whether the application window is active (the progress is drawn only then); the engine's
    // answer unless a test sets its own.
    std::function<bool()> windowActive;

private:
    Context* context;
    OSMTileUpdater updater;
    bool notConfiguredLogged = false;
};
