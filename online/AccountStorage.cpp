#include "online/AccountStorage.h"

#include <utility>

#include "common/IniFile.h"
#include "core/Logger.h"

AccountStorage::AccountStorage(std::string path, std::unique_ptr<ICredentialStore> credentialStore, TellPilot tell)
    : dataIniPath(std::move(path)), store(std::move(credentialStore)), tellPilot(std::move(tell)) {
    if (!store) store = std::make_unique<MemoryCredentialStore>();
}

void AccountStorage::load() {
    IniFile data(dataIniPath);
    subId = data.get("", "SubId");
    password.clear();
    const bool legacy = data.isAvailable("", "password");
    if (legacy) {
        password = data.get("", "password");
        // Only once the store keeps it for later runs may the file forget it.
        if (!subId.empty() && store->keepsAcrossRuns() && store->store(subId, password)) {
            data.removeValue("", "password");
            if (data.save(dataIniPath))
                logLine("account password moved from data.ini into the secret store");
            else
                logLine("could not save " + dataIniPath + " after moving the account password");
        } else {
            logLine("account password left in data.ini: the secret store did not take it");
        }
        return;
    }
    if (subId.empty()) return;
    std::string stored;
    const ICredentialStore::Result r = store->load(subId, stored);
    if (r == ICredentialStore::Result::FOUND)
        password = std::move(stored);
    else if (r == ICredentialStore::Result::FAILED)
        logLine("the secret store did not answer: no stored account password");
}

bool AccountStorage::saveSubId(const std::string& newSubId, const std::string& newPassword) {
    IniFile data(dataIniPath);
    data.set("", "SubId", newSubId);
    const bool saved = data.save(dataIniPath);
    if (!saved) logLine("could not save the account id to " + dataIniPath);
    subId = newSubId;
    password = newPassword;
    if (!newPassword.empty()) keep(newPassword);
    return saved;
}

void AccountStorage::setPassword(const std::string& newPassword, bool keepIt) {
    password = newPassword;
    if (keepIt) keep(newPassword);
}

void AccountStorage::keep(const std::string& secret) {
    const bool stored = !subId.empty() && store->store(subId, secret);
    if (stored && store->keepsAcrossRuns()) return;
    if (!stored) logLine("the secret store did not take the account password");
    if (!pilotTold && tellPilot) {
        pilotTold = true;
        tellPilot(RUN_ONLY_NOTICE);
    }
}
