#pragma once
// A settings file that start-up would otherwise trust or overwrite is looked at first. One that is
// damaged (cut short, overwritten with other bytes, unreadable) is kept aside under a name with
// the time before the program writes anything in its place, so nothing the pilot had is lost,
// and the pilot is told where it went. What it lost is taken from its previous copy: the whole
// file that the last save replaced (or the one found whole at the last start).
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/IniFile.h"

struct SettingsInspection {
    enum class State { Missing, Sound, Damaged };
    State state = State::Missing;
    // For a damaged file: what is wrong, in words for the pilot ("line 12 is neither ...").
    std::string damage;
};

// What is wrong with the text of a settings file, or "" when nothing is: what a cut or an
// overwrite leaves. That is no bytes at all, bytes that no settings text holds (NUL and the other
// control bytes but tab, line feed and carriage return), a line that is neither a section
// header, a setting ("key = value") nor a comment, or a last line without its line feed (the
// program ends every line with one). Bytes from 0x80 up are text whatever their encoding: a name
// written by an older editor in Latin-1 is a name.
std::string settingsTextDamage(const std::string& bytes);

// Whether a sound settings text ends as the program writes one: empty, or with the empty line
// after its last section. A text cut at a line end may still look sound; one that ends so is
// taken for the whole file (its previous copy is kept from it).
bool endsAsWritten(const std::string& bytes);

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

// What recovery puts together, section by section, from what could be read whole of a damaged
// settings file and the previous copy of that file.
struct SettingsMerge {
    enum class Source { DamagedFile, PreviousCopy, Defaults };
    // What is to be in use.
    IniFile settings;
    // What could be read whole of the damaged file (salvageSettingsText).
    IniFile damaged;
    // The previous copy when it is whole itself; empty otherwise.
    IniFile previous;
    // Where each section of settings came from. The global section counts as the damaged file's
    // when any of its settings did; generalFromPrevious of them came from the previous copy.
    std::map<std::string, Source> sources;
    int generalFromPrevious = 0;

    // Sets the section to its content in the damaged file or the previous copy (from), or
    // removes it when that lacks it.
    void take(const std::string& section, Source from);
    // Sets the section to content, from the defaults.
    void setDefault(const std::string& section, const IniSectionMap& content);
};

// How one settings file is judged and mended (recoverSettingsFile).
struct SettingsFileRules {
    // What is wrong with the settings of a file whose text is sound ("" when nothing is).
    std::function<std::string(const IniFile&)> contentDamage;
    // Settings that are of use only all together (the main configuration's panel layout): sets
    // them in the merge whole from one place, the damaged file, the previous copy or the
    // defaults. Runs before repair.
    std::function<void(SettingsMerge&)> chooseWholeParts;
    // Makes the settings taken over from a damaged file (and its previous copy) consistent with
    // each other; returns how many of the taken sections it had to leave out, or -1 when nothing
    // of them can be used.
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
    // Sections seen in the damaged file (salvageSettingsText) and sections in use that were taken
    // over from it or from its previous copy.
    int sectionsSeen = 0;
    int sectionsTaken = 0;
    // The previous copy that lent sections; empty when none did.
    std::string previousCopy;
    // The sections in use (the global one named ""), by where they came from.
    std::vector<std::string> fromDamaged, fromPrevious, fromDefaults;
    int generalFromPrevious = 0;
    // The settings taken over were written in the damaged file's place.
    bool written = false;
};

// Reads the settings file at path into ini. A missing file leaves ini as it was, a sound one is
// read as it is; when it ends as written (endsAsWritten) it is noted whole (files::noteWholeFile),
// so each later save keeps it as its previous copy, and it becomes the previous copy now unless
// that copy already holds the same bytes. A damaged one is kept aside first
// (keepDamagedFileAside); what can be read whole of it (salvageSettingsText) is taken over, the
// sections it lacks, and the general settings it lacks, come from its previous copy when that
// is sound (judged by the same rules), then rules.chooseWholeParts and rules.repair apply. The
// result replaces ini and is written in the damaged file's place, so the next start reads it as
// a sound file. When nothing can be used, ini is left as it was (the caller's defaults) and
// nothing is written. The previous copy itself is never written over here by anything but a
// sound file.
SettingsRecovery recoverSettingsFile(const std::string& path, IniFile& ini, const SettingsFileRules& rules,
                                     std::time_t now);

// The notice for the pilot: which settings were damaged and why, where the damaged file is now
// (keptAs; empty: it could not be moved and was left in place), and what is in use: the sections
// taken from it, those taken from its previous copy and those set to defaults, or only the
// defaults when nothing was taken.
std::wstring damagedSettingsNotice(const std::string& path, const std::string& damage, const std::string& keptAs);
// The same for a recovery.
std::wstring damagedSettingsNotice(const std::string& path, const SettingsRecovery& recovery);

// Section names in a short form for the pilot: "" as "the general settings", runs of counted
// names ("P0", "P1", ... "P310") as "P0-P310", at most limit items and then how many more.
std::wstring describeSections(const std::vector<std::string>& names, size_t limit = 8);
