#include <libsecret/secret.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/AFunctionWithTimeout.h"
#include "online/ICredentialStore.h"

ICredentialStore::Result MemoryCredentialStore::load(const std::string& wanted, std::string& out) {
    if (!held || wanted != account) return Result::NOT_FOUND;
    out = password;
    return Result::FOUND;
}

bool MemoryCredentialStore::store(const std::string& forAccount, const std::string& secret) {
    account = forAccount;
    password = secret;
    held = true;
    return true;
}

bool MemoryCredentialStore::remove(const std::string& forAccount) {
    if (held && forAccount == account) {
        held = false;
        password.assign(password.size(), '\0');
        password.clear();
    }
    return true;
}

namespace {

// Our own schema: one password per server account id.
const SecretSchema* accountSchema() {
    static const SecretSchema schema = {"org.vantora.ServerAccount",
                                        SECRET_SCHEMA_NONE,
                                        {{"account", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &schema;
}

// One libsecret call on a thread of its own; the caller waits with a time limit and, when it
// runs out, leaves the job to finish and delete itself.
class SecretCall : public AFunctionWithTimeout {
public:
    enum Kind { LOOKUP, STORE, CLEAR };
    SecretCall(Kind kind, std::string account, std::string password)
        : kind(kind), account(std::move(account)), password(std::move(password)) {}
    ~SecretCall() override { password.assign(password.size(), '\0'); }

    void runFunction() override {
        GError* error = nullptr;
        keepRunningWhenTheBusCloses();
        switch (kind) {
            case LOOKUP: {
                gchar* found = secret_password_lookup_sync(accountSchema(), nullptr, &error, "account",
                                                           account.c_str(), nullptr);
                if (error == nullptr) {
                    result = found ? ICredentialStore::Result::FOUND : ICredentialStore::Result::NOT_FOUND;
                    if (found) password = found;
                }
                if (found) secret_password_free(found);
                break;
            }
            case STORE: {
                const std::string label = "Vantora server account " + account;
                const gboolean ok =
                    secret_password_store_sync(accountSchema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                               password.c_str(), nullptr, &error, "account", account.c_str(), nullptr);
                if (ok && error == nullptr) result = ICredentialStore::Result::FOUND;
                break;
            }
            case CLEAR: {
                secret_password_clear_sync(accountSchema(), nullptr, &error, "account", account.c_str(), nullptr);
                if (error == nullptr) result = ICredentialStore::Result::FOUND;
                break;
            }
        }
        if (error) g_error_free(error);
    }

    // The shared session-bus connection that libsecret uses ends the whole process (SIGTERM) when
    // the bus goes away, by GDBus's default. A desktop session or keyring that restarts while a
    // call is still running (one abandoned at its time limit, say) must not end the program.
    static void keepRunningWhenTheBusCloses() {
        GError* error = nullptr;
        GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        if (bus) {
            g_dbus_connection_set_exit_on_close(bus, FALSE);
            g_object_unref(bus);
        }
        if (error) g_error_free(error);
    }

    Kind kind;
    std::string account;
    std::string password;
    ICredentialStore::Result result = ICredentialStore::Result::FAILED;
};

class SecretServiceStore : public ICredentialStore {
public:
    explicit SecretServiceStore(double limit) : limit(limit) {}

    Result load(const std::string& account, std::string& password) override {
        auto* call = new SecretCall(SecretCall::LOOKUP, account, std::string());
        if (!call->executeWithTimeout(limit)) return Result::FAILED;
        const Result r = call->result;
        if (r == Result::FOUND) password = call->password;
        delete call;
        return r;
    }
    bool store(const std::string& account, const std::string& password) override {
        return run(new SecretCall(SecretCall::STORE, account, password));
    }
    bool remove(const std::string& account) override {
        return run(new SecretCall(SecretCall::CLEAR, account, std::string()));
    }
    bool keepsAcrossRuns() const override { return true; }

private:
    bool run(SecretCall* call) const {
        if (!call->executeWithTimeout(limit)) return false;
        const bool ok = call->result == Result::FOUND;
        delete call;
        return ok;
    }
    double limit;
};

}  // namespace

std::unique_ptr<ICredentialStore> createSecretServiceStore(double timeLimitSecs) {
    // Without an announced session bus, asking for one would start a new bus (and a keyring
    // prompt) behind the pilot's back.
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (bus == nullptr || *bus == '\0') return nullptr;
    return std::make_unique<SecretServiceStore>(timeLimitSecs);
}
