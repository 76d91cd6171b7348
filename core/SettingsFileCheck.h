#pragma once
// A settings file that start-up would otherwise trust or overwrite is looked at first. One that is
// damaged (cut short, overwritten with other bytes, unreadable) is kept aside under a name with
// the time before the program writes anything in its place, so nothing the pilot had is lost,
// and the pilot is told where it went.
#include <ctime>
#include <functional>
#include <string>

#include "common/IniFile.h"

struct SettingsInspection {
    enum class State { Missing, Sound, Damaged };
    State state = State::Missing;
    // For a damaged file: what is wrong, in words for the pilot ("line 12 is neither ...").
    std::string damage;
};

// What is wrong with the text of a settings file, or "" when nothing is: no bytes at all, bytes
// that are not text (control bytes other than tab, line feed and carriage return; broken UTF-8),
// or a line that is neither a section header, a setting ("key = value") nor a comment.
std::string settingsTextDamage(const std::string& bytes);

// Reads the file at path into ini (which is left as it was unless the file is sound). A file that
// exists but cannot be read is damaged; contentDamage, when given, names what is wrong with the
// settings of a file whose text is sound ("" when nothing is).
SettingsInspection inspectSettingsFile(const std::string& path, IniFile& ini,
                                       const std::function<std::string(const IniFile&)>& contentDamage = {});

// What can be read whole of a damaged settings text. A section is whole when each of its lines is
// a section header, a setting, a comment or blank, and its end is seen: the empty line the
// program writes after every section, or the next section's header. A section that runs into the
// end of the text was cut there (a setting of it may be cut in its value, or missing), and one
// with a damaged line lost part of its text: both are left out (damage after a section's empty
// line lies where the next header was, and leaves that section whole). The global section is the
// exception: its settings stand each on their own, so its complete setting lines (those ending
// in a line feed) are taken even when it is cut or holds a damaged line.
struct SettingsSalvage {
    IniFile settings;
    // Sections that hold at least one line other than blanks, the global one included, and of
    // those the ones taken over (the global one when any of its lines was taken).
    int sectionsSeen = 0;
    int sectionsTaken = 0;
};
SettingsSalvage salvageSettingsText(const std::string& bytes);

// Renames the file (or whatever stands at path) to path + ".damaged-YYYYMMDD-HHMMSS" in local
// time, with "-2", "-3", ... appended when that name is taken. The new path, or "" when it could
// not be renamed (it then stays where it is).
std::string keepDamagedFileAside(const std::string& path, std::time_t now);

// The number n of a section (or key) named prefix followed by n in decimal digits, as the program
// writes the names of counted sections ("P12", "S1"): no sign, no leading zero. -1 for any other
// name.
long countedSectionNumber(const std::string& name, char prefix);

// How one settings file is judged and mended (recoverSettingsFile).
struct SettingsFileRules {
    // What is wrong with the settings of a file whose text is sound ("" when nothing is).
    std::function<std::string(const IniFile&)> contentDamage;
    // Makes the settings taken over from a damaged file consistent with each other; returns how
    // many of the taken sections it had to leave out, or -1 when nothing of them can be used.
    std::function<int(IniFile&)> repair;
    // An empty file is what the program writes for settings that are all defaults, not damage.
    bool emptyIsSound = false;
};

struct SettingsRecovery {
    SettingsInspection::State state = SettingsInspection::State::Missing;
    std::string damage;
    // Where the damaged file was kept; empty when it could not be moved (it then stays in place
    // and nothing is written over it).
    std::string keptAs;
    int sectionsSeen = 0;
    int sectionsTaken = 0;
    // The settings taken over were written in the damaged file's place.
    bool written = false;
};

// Reads the settings file at path into ini. A missing file leaves ini as it was, a sound one is
// read as it is. A damaged one is kept aside first (keepDamagedFileAside); what can be read whole
// of it (salvageSettingsText, then rules.repair) replaces ini and is written in its place, so the
// next start reads it as a sound file. When nothing of it can be used, ini is left as it was (the
// caller's defaults) and nothing is written.
SettingsRecovery recoverSettingsFile(const std::string& path, IniFile& ini, const SettingsFileRules& rules,
                                     std::time_t now);

// The notice for the pilot: which settings were damaged and why, where the damaged file is now
// (keptAs; empty: it could not be moved and was left in place), and what is in use: the sections
// taken over from it (sectionsTaken of sectionsSeen) and the defaults for the rest, or only the
// defaults when nothing was taken.
std::wstring damagedSettingsNotice(const std::string& path, const std::string& damage, const std::string& keptAs,
                                   int sectionsTaken = 0, int sectionsSeen = 0);
// The same for a recovery.
std::wstring damagedSettingsNotice(const std::string& path, const SettingsRecovery& recovery);
