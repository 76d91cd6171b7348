#pragma once
// A settings file that start-up would otherwise trust or overwrite is looked at first. One that is
// damaged (cut short, overwritten with other bytes, unreadable) is kept aside under a name with
// the time before the program writes anything in its place, so nothing the pilot had is lost,
// and the pilot is told where it went.
#include <ctime>
#include <functional>
#include <string>

class IniFile;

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

// Renames the file (or whatever stands at path) to path + ".damaged-YYYYMMDD-HHMMSS" in local
// time, with "-2", "-3", ... appended when that name is taken. The new path, or "" when it could
// not be renamed (it then stays where it is).
std::string keepDamagedFileAside(const std::string& path, std::time_t now);

// The notice for the pilot: which settings were damaged and why, where the damaged file is now
// (keptAs; empty: it could not be moved and was left in place), and that the defaults are in use.
std::wstring damagedSettingsNotice(const std::string& path, const std::string& damage, const std::string& keptAs);
