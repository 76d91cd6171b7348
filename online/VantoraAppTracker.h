#pragma once
// The application's own usage-statistics tracker: the record in "data/statistics.ini" under the
// installation id, the version text and the numbering of the additional fields.
#include "online/AppTracker.h"

class Context;

class VantoraAppTracker : public AppTracker {
public:
    // The record is sent to the server only when the pilot allows it (sendUsageStatistics = 1).
    explicit VantoraAppTracker(Context* context, WindowActiveQuery windowActiveQuery = {});
    ~VantoraAppTracker() override = default;

    static constexpr const char* VERSION_TEXT = "Vantora-3.3";

    // The counters among the additional fields: the main menu's actions (0 to 27, 26 unused) and
    // the chosen settings profile (28, a text).
    enum AdditionalField : unsigned {
        PROCEDURE_BUTTON = 0,
        PREVIOUS_PROCEDURE_BUTTON = 1,
        REFRESH_BUTTON = 2,
        NEXT_PROCEDURE_BUTTON = 3,
        FLIGHT_PLAN_BUTTON = 4,
        RADIO_BUTTON = 5,
        PREVIOUS_PAGE_BUTTON = 6,
        NEXT_PAGE_BUTTON = 7,
        CALIBRATION_BUTTON = 8,
        MENU_BUTTON = 9,
        CHANGE_BUTTON = 10,
        SETUP_BUTTON = 11,
        QNH_BUTTON = 12,
        WEATHER_BUTTON = 13,
        UPDATE_CHART_BUTTON = 14,
        SYNC_BUTTON = 15,
        LOGBOOK_BUTTON = 16,
        MANUAL_BUTTON = 17,
        SETUP_PREFERENCES = 18,
        SETUP_AIRCRAFT = 19,
        SETUP_PANEL = 20,
        SETUP_GENERAL = 21,
        SETUP_BUILT_IN = 22,
        SETUP_EDIT_CHARTS = 23,
        SETUP_FORWARDING = 24,
        SETUP_RESTORE_DEFAULTS = 25,
        SETUP_SHUTDOWN_OR_EXIT = 27,
        PREFERENCE_PROFILE = 28
    };

    // Adds one to a counter field (an empty or unreadable one counts as 0).
    void incrementField(unsigned field, bool makeDirty);
};
