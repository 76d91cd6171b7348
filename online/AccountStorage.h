#pragma once
// The server account of this installation: the account id ("SubId" in "data/data.ini") and its
// password, which lives only in the credential store. A password that an older version left in
// data.ini under "password" is moved into the store; the key is removed only once the store
// holds it. Without a store that keeps it across runs, a password serves this run only and the
// pilot is told so once.
#include <functional>
#include <memory>
#include <string>

#include "online/ICredentialStore.h"

class AccountStorage {
public:
    using TellPilot = std::function<void(const std::wstring&)>;

    // store may be null (no secret store reachable): the password is then kept in memory.
    AccountStorage(std::string dataIniPath, std::unique_ptr<ICredentialStore> store, TellPilot tellPilot);

    // Reads the account id and its password (with the migration).
    void load();
    // A new login: "SubId" saved to data.ini (atomically), the password to the store. False when
    // data.ini could not be saved (the new id still serves this run).
    bool saveSubId(const std::string& subId, const std::string& password);
    // Replaces the password; with keep true the store keeps it for later runs.
    void setPassword(const std::string& password, bool keep);

    const std::string& getSubId() const { return subId; }
    const std::string& getPassword() const { return password; }

    static constexpr const wchar_t* RUN_ONLY_NOTICE =
        L"No secret store is available: the account password is kept for this run only.";

private:
    void keep(const std::string& secret);

    std::string dataIniPath;
    std::unique_ptr<ICredentialStore> store;
    TellPilot tellPilot;
    std::string subId;
    std::string password;
    bool pilotTold = false;
};
