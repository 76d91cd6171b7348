#pragma once
// Where the server account's password is kept between runs: the desktop's secret store, keyed
// by the account id. The password is never written to a settings file, the log or the console.
#include <memory>
#include <string>

class ICredentialStore {
public:
    enum class Result { FOUND, NOT_FOUND, FAILED };

    virtual ~ICredentialStore() = default;
    // The password kept for account; FAILED when the store did not answer (in time).
    virtual Result load(const std::string& account, std::string& password) = 0;
    // True once the store holds password for account.
    virtual bool store(const std::string& account, const std::string& password) = 0;
    virtual bool remove(const std::string& account) = 0;
    // False for a store that forgets everything at the end of the run.
    virtual bool keepsAcrossRuns() const = 0;
};

// Keeps passwords for this run only: the stand-in where no secret store can be reached.
class MemoryCredentialStore : public ICredentialStore {
public:
    Result load(const std::string& account, std::string& password) override;
    bool store(const std::string& account, const std::string& password) override;
    bool remove(const std::string& account) override;
    bool keepsAcrossRuns() const override { return false; }

private:
    std::string account;
    std::string password;
    bool held = false;
};

// The desktop's secret store (the Secret Service over the session bus, through libsecret). Each
// call waits at most timeLimitSecs; a call that takes longer is abandoned, not killed, and counts
// as FAILED. Null when no session bus is announced (DBUS_SESSION_BUS_ADDRESS): the bus is never
// started just for this.
std::unique_ptr<ICredentialStore> createSecretServiceStore(double timeLimitSecs = 2.0);
