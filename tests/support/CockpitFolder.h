#pragma once
// The built program in a scratch application folder of its own, started as a child process: the
// end-to-end tests and the start-up benchmark run it this way so nothing is written outside
// the folder and no location dialog appears.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "BuiltProgram.h"
#include "tools/seed/PreferencesSeed.h"
#include "tools/seed/SensorSetupSeed.h"
#include "TempDir.h"

extern char** environ;

// The built program; empty when it is not there.
inline std::string builtCockpitProgram() {
    return builtProgram("cockpit");
}

// The program's run-time layout in the folder: a link to the program (when given), media/ as a
// link (only read), a copy of the committed data/ (written by every run) and remembered
// preferences, so that no preferences dialog waits for an answer (a test that wants the dialog
// deletes data/preferences.ini). data/demo/ (11 MB of demo chart, terrain and recording) is only
// read, by the seeding that copies what it needs into the user data: a link, not a copy.
inline void seedCockpitFolder(const TempDir& app, const std::string& program, const std::string& sourceDir) {
    namespace fs = std::filesystem;
    if (!program.empty()) fs::create_symlink(program, app / "cockpit");
    fs::create_directory_symlink(sourceDir + "/media", app / "media");
    fs::create_directory(app / "data");
    for (const fs::directory_entry& entry : fs::directory_iterator(sourceDir + "/data")) {
        const fs::path target = app / "data" / entry.path().filename();
        if (entry.path().filename() == "demo")
            fs::create_directory_symlink(entry.path(), target);
        else
            fs::copy(entry.path(), target, fs::copy_options::recursive);
    }
    seeding::storeUnattendedPreferences(app.path() + "/");
}

// Points the four user-data locations into the folder itself, so a start shows no location dialog.
inline void writeUserDataLocations(const TempDir& app) {
    const std::string base = app.path() + "/";
    app.write("data/data.ini", "Backgrounds = " + base + "\nData = " + base + "\nLogs = " + base +
                                   "\nTerrain = " + base + "\nVendor = Vantora\n\n");
}

// The user-data locations in the folder itself and a first start with a stored setup of two
// sensors, so a start asks for nothing: no location dialog, no sensor preset chooser.
inline void pointUserDataIntoFolder(const TempDir& app) {
    writeUserDataLocations(app);
    seedSensorSetup(app.path());
}

// A child process started in its application folder, with its console output in output.txt
// there. A child still running at the end is killed.
class ProgramRun {
public:
    ProgramRun() = default;
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;
    ~ProgramRun() {
        if (pid > 0 && !ended) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

    // The program linked as "cockpit" in the folder.
    bool start(const std::string& appFolder, const std::vector<std::string>& arguments, bool withDisplay = true) {
        return startProgram(appFolder + "/cockpit", appFolder, arguments, withDisplay);
    }

    bool startProgram(const std::string& program, const std::string& appFolder,
                      const std::vector<std::string>& arguments, bool withDisplay = true) {
        std::vector<std::string> words{program};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, appFolder.c_str());
        const std::string log = appFolder + "/output.txt";
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        // The run's home is its own folder. Leak checking is off in the child: the X server's
        // software OpenGL driver loses two small blocks whenever a multisampled window is made,
        // and it is unloaded before the check, so the leak cannot be suppressed by name. The
        // program's own code is leak-checked by the in-process tests.
        std::vector<std::string> variables;
        std::string asanOptions = "detect_leaks=0";
        for (char** e = environ; *e; ++e) {
            const std::string variable = *e;
            if (variable.rfind("HOME=", 0) == 0) continue;
            if (!withDisplay && variable.rfind("DISPLAY=", 0) == 0) continue;
            if (variable.rfind("ASAN_OPTIONS=", 0) == 0) {
                asanOptions = variable.substr(13) + ":detect_leaks=0";
                continue;
            }
            variables.push_back(variable);
        }
        variables.push_back("HOME=" + appFolder);
        variables.push_back("ASAN_OPTIONS=" + asanOptions);
        std::vector<char*> envp;
        for (std::string& v : variables) envp.push_back(v.data());
        envp.push_back(nullptr);
        const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) pid = -1;
        return rc == 0;
    }

    // The exit status (128 + signal number when a signal ended it), or -1 while it runs.
    int poll() {
        if (ended) return status;
        if (pid <= 0) {  // never started: as a shell reports a program it cannot run
            ended = true;
            status = 127;
            return status;
        }
        int raw = 0;
        if (waitpid(pid, &raw, WNOHANG) != pid) return -1;
        ended = true;
        status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        return status;
    }

private:
    pid_t pid = -1;
    bool ended = false;
    int status = -1;
};
