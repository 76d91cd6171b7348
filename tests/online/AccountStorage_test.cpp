/*
 * Runs the account storage against a temporary folder, first with an in-memory credential store
 * and then with a real Secret Service daemon on a private bus. A run of the program is played by
 * one Storage: it is built over data/data.ini, loaded, and its notices are collected in a list. A
 * second Storage over the same folder stands for the next run, so what it reads must have come
 * from the file or the store. The daemon tests share one bus and keyring, set up once for the
 * suite, and are skipped when these cannot be started.
 */
#include "online/AccountStorage.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "TempDir.h"
#include "common/IniFile.h"

namespace {

// A store that keeps across runs and can be told to refuse.
class FakeStore : public ICredentialStore {
public:
    // The password argument is written on FOUND alone, so a caller's old text survives NOT_FOUND
    // and FAILED.
    Result load(const std::string& account, std::string& password) override {
        if (failing) return Result::FAILED;
        const auto f = kept.find(account);
        if (f == kept.end()) return Result::NOT_FOUND;
        password = f->second;
        return Result::FOUND;
    }
    bool store(const std::string& account, const std::string& password) override {
        if (failing) return false;
        kept[account] = password;
        return true;
    }
    bool remove(const std::string& account) override { return kept.erase(account) > 0; }
    bool keepsAcrossRuns() const override { return true; }
    std::map<std::string, std::string> kept;
    bool failing = false;
};

// Every file below the folder, read whole.
std::string everythingIn(const std::string& folder) {
    std::string all;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
        if (e.is_regular_file()) all += TempDir::read(e.path().string());
    return all;
}

struct Storage {
    explicit Storage(const TempDir& dir, std::unique_ptr<ICredentialStore> store = nullptr)
        : account(dir / "data/data.ini", std::move(store), [this](const std::wstring& t) { told.push_back(t); }) {}
    // The list is declared before the account so that it is built first and destroyed last: the
    // callback may then write to it at any time in the account's life. The callback also holds
    // this, so a Storage has to stay where it was built.
    std::vector<std::wstring> told;
    AccountStorage account;
};

TEST(AccountStorage, MigrationMovesThePasswordOutOfDataIniOnlyOnceTheStoreTookIt) {
    TempDir dir;
    dir.write("data/data.ini", "SubId = pilot7\npassword = s3cret-pw\nOther = 1\n");
    auto store = std::make_unique<FakeStore>();
    // The raw pointer is taken before the move, since store is empty afterwards; it lets the test
    // steer and inspect the fake once the ownership is gone.
    FakeStore* fake = store.get();
    fake->failing = true;
    {
        Storage s(dir, std::move(store));
        s.account.load();
        EXPECT_EQ(s.account.getPassword(), "s3cret-pw");  // still usable this run
        EXPECT_EQ(IniFile(dir / "data/data.ini").get("", "password"), "s3cret-pw");
    }
    auto store2 = std::make_unique<FakeStore>();
    fake = store2.get();
    Storage s(dir, std::move(store2));
    s.account.load();
    EXPECT_EQ(s.account.getSubId(), "pilot7");
    EXPECT_EQ(s.account.getPassword(), "s3cret-pw");
    EXPECT_EQ(fake->kept["pilot7"], "s3cret-pw");
    const IniFile after(dir / "data/data.ini");
    EXPECT_FALSE(after.isAvailable("", "password"));
    EXPECT_EQ(after.get("", "Other"), "1");
    // Searches the whole folder and not just data.ini, so a leftover backup or temporary copy
    // holding the password would fail too.
    EXPECT_EQ(everythingIn(dir.path()).find("s3cret-pw"), std::string::npos);
    EXPECT_TRUE(s.told.empty());
}

TEST(AccountStorage, NewLoginGoesToDataIniAndTheStore) {
    TempDir dir;
    dir.write("data/.keep", "");
    auto store = std::make_unique<FakeStore>();
    FakeStore* fake = store.get();
    Storage s(dir, std::move(store));
    s.account.load();
    EXPECT_EQ(s.account.getSubId(), "");
    testing::internal::CaptureStdout();
    EXPECT_TRUE(s.account.saveSubId("acc-1", "pw-one"));
    s.account.setPassword("pw-two", true);
    // With false the password changes for this run alone: the store still holds pw-two below while
    // getPassword gives pw-three.
    s.account.setPassword("pw-three", false);
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(s.account.getPassword(), "pw-three");
    EXPECT_EQ(fake->kept["acc-1"], "pw-two");
    EXPECT_EQ(IniFile(dir / "data/data.ini").get("", "SubId"), "acc-1");
    EXPECT_EQ(everythingIn(dir.path()).find("pw-"), std::string::npos);
    EXPECT_EQ(console.find("pw-"), std::string::npos);
    EXPECT_TRUE(s.told.empty());
}

TEST(AccountStorage, WithoutAStoreThePasswordServesThisRunAndThePilotIsToldOnce) {
    TempDir dir;
    dir.write("data/data.ini", "SubId = acc-2\n");
    Storage s(dir);
    s.account.load();
    s.account.setPassword("run-only-pw", true);
    s.account.setPassword("run-only-pw2", true);
    EXPECT_EQ(s.account.getPassword(), "run-only-pw2");
    // Two passwords were set but one notice is expected; the ASSERT also stops the test before
    // told[0] could read an empty list.
    ASSERT_EQ(s.told.size(), 1u);
    EXPECT_EQ(s.told[0], AccountStorage::RUN_ONLY_NOTICE);
    EXPECT_EQ(everythingIn(dir.path()).find("run-only"), std::string::npos);
    // The next run has no password.
    Storage next(dir);
    next.account.load();
    EXPECT_EQ(next.account.getPassword(), "");
}

TEST(AccountStorage, AFailedSaveOfDataIniIsReported) {
    TempDir dir;  // no data folder
    Storage s(dir, std::make_unique<FakeStore>());
    testing::internal::CaptureStdout();
    EXPECT_FALSE(s.account.saveSubId("acc", "pw-x"));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("could not save the account id"), std::string::npos);
    EXPECT_EQ(s.account.getSubId(), "acc");
}

// The real secret store: a private session bus with an unlocked keyring of its own.
class SecretServiceStoreTest : public testing::Test {
protected:
    // Start-up goes bus, keyring, wait for the name, because each step needs the one before. A
    // step that fails leaves its reason in skipReason and returns, and SetUp then skips the tests
    // instead of failing them.
    static void SetUpTestSuite() {
        if (std::system("command -v dbus-daemon gnome-keyring-daemon secret-tool >/dev/null 2>&1") != 0) {
            skipReason = "dbus-daemon, gnome-keyring-daemon or secret-tool (libsecret-tools) is missing";
            return;
        }
        home = std::make_unique<TempDir>();
        const std::string run = *home / "run";
        std::filesystem::create_directories(run);
        std::filesystem::permissions(run, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
        // With --fork the daemon goes to the background, so pclose returns while the bus lives on.
        // Its address is read from the first line and its process id from the second.
        FILE* p = popen("dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
        char line[512];
        if (p && fgets(line, sizeof line, p)) address = line;
        if (p && fgets(line, sizeof line, p)) busPid = std::atoi(line);
        if (p) pclose(p);
        while (!address.empty() && (address.back() == '\n')) address.pop_back();
        if (address.empty() || busPid <= 0) {
            skipReason = "no private session bus could be started";
            return;
        }
        // Prefix for shell commands: the variables hold for the one command that follows, so the
        // daemon and the tools use the private folders and bus while the test process keeps its
        // own settings.
        env = "HOME='" + home->path() + "' XDG_RUNTIME_DIR='" + run + "' DBUS_SESSION_BUS_ADDRESS='" + address + "' ";
        // The daemon reads the keyring password from standard input, hence the pipe; the shell
        // reports the exit status of the last command in it, the daemon's.
        if (std::system(("printf unlock | " + env +
                         "gnome-keyring-daemon --unlock --components=secrets --daemonize >/dev/null 2>&1")
                            .c_str()) != 0) {
            skipReason = "gnome-keyring-daemon did not start";
            return;
        }
        // The daemon answers on the bus a moment after it has forked: wait until it owns its name.
        const std::string owned = env +
                                  "dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "
                                  "org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | "
                                  "grep -q 'boolean true'";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::system(owned.c_str()) != 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                skipReason = "gnome-keyring-daemon did not take its name on the bus";
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // Set in this process only now, when the keyring has its name: createSecretServiceStore
        // and g_bus_get_sync find the bus through this variable.
        setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    }
    // Also runs when the set-up gave up early, so busPid may still be 0; kill with 0 would signal
    // the test's own process group, hence the check.
    static void TearDownTestSuite() {
        // The keyring daemon ends with its bus.
        if (busPid > 0) kill(busPid, SIGTERM);
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        home.reset();
    }
    void SetUp() override {
        if (!skipReason.empty()) GTEST_SKIP() << skipReason;
    }
    // Reads the secret through a separate program, so the tests do not rely on the store's own
    // load. Gives an empty string when nothing is found. The account is put between single quotes
    // and must not contain one.
    static std::string lookup(const std::string& account) {
        FILE* p = popen((env + "secret-tool lookup account '" + account + "' 2>/dev/null").c_str(), "r");
        std::string out;
        char buf[256];
        size_t n;
        while (p && (n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        if (p) pclose(p);
        return out;
    }

    static inline std::string skipReason;
    static inline std::unique_ptr<TempDir> home;
    static inline std::string address;
    static inline std::string env;
    static inline int busPid = 0;
};

TEST_F(SecretServiceStoreTest, StoresReadsBackAndMigrates) {
    auto store = createSecretServiceStore();
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(store->store("acc-a", "first-pw"));
    EXPECT_TRUE(store->store("acc-a", "second-pw"));  // replaces, one item per account
    EXPECT_EQ(lookup("acc-a"), "second-pw");
    std::string back;
    EXPECT_EQ(store->load("acc-a", back), ICredentialStore::Result::FOUND);
    EXPECT_EQ(back, "second-pw");
    EXPECT_EQ(store->load("nobody", back), ICredentialStore::Result::NOT_FOUND);

    TempDir dir;
    dir.write("data/data.ini", "SubId = acc-m\npassword = legacy-pw\n");
    Storage s(dir, createSecretServiceStore());
    s.account.load();
    EXPECT_EQ(lookup("acc-m"), "legacy-pw");
    EXPECT_FALSE(IniFile(dir / "data/data.ini").isAvailable("", "password"));
    Storage next(dir, createSecretServiceStore());
    next.account.load();
    EXPECT_EQ(next.account.getPassword(), "legacy-pw");
    EXPECT_TRUE(store->remove("acc-m"));
    EXPECT_EQ(lookup("acc-m"), "");
}

// A bus that goes away while a call runs must not end the program: the connection the store
// uses does not raise SIGTERM when it closes.
TEST_F(SecretServiceStoreTest, TheBusGoingAwayDoesNotEndTheProgram) {
    auto store = createSecretServiceStore();
    ASSERT_NE(store, nullptr);
    std::string back;
    EXPECT_EQ(store->load("nobody", back), ICredentialStore::Result::NOT_FOUND);
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    ASSERT_NE(bus, nullptr);
    // GLib turns exit-on-close on for connections from g_bus_get_sync and shares one connection
    // per bus type, so false here shows that the store switched it off.
    EXPECT_FALSE(g_dbus_connection_get_exit_on_close(bus));
    g_object_unref(bus);
}

TEST(SecretServiceStoreBus, NoAnnouncedBusMeansNoStoreAndNoAutolaunch) {
    const char* saved = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // Copied because unsetenv may invalidate the pointer from getenv; saved is tested for null
    // afterwards but not read.
    const std::string keep = saved ? saved : "";
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    EXPECT_EQ(createSecretServiceStore(), nullptr);
    if (saved) setenv("DBUS_SESSION_BUS_ADDRESS", keep.c_str(), 1);
}

}  // namespace
