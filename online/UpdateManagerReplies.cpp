// The server's replies to the package manager's requests and the catalogue they bring.
#include <irrlicht.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "common/FileReplace.h"
#include "common/IniFile.h"
#include "common/RPCValues.h"
#include "common/StringHelpers.h"
#include "common/TextHelpers.h"
#include "common/utf8.h"
#include "core/Context.h"
#include "core/Logger.h"
#include "gui/CMBox.h"
#include "gui/GUI.h"
#include "gui/Skin.h"
#include "net/RequestBasedJSONRPC2Client.h"
#include "net/Transfer.h"
#include "online/UpdateManager.h"
#include "panels/PanelManager.h"

namespace {

// Every lookup in a reply goes through here. A null value, a value that is not an object and an
// unknown name all give nullptr, so callers test one result. The type is checked before the
// static_cast because the cast itself verifies nothing. The returned pointer still belongs to the
// reply and must not be deleted or kept after the reply is freed.
const IRPCValue* member(const IRPCValue* value, const char* name) {
    if (value == nullptr || value->getType() != IRPCValue::TYPE_OBJECT) return nullptr;
    const auto& fields = static_cast<const ObjectValue*>(value)->fields;
    const auto found = fields.find(name);
    return found == fields.end() ? nullptr : found->second;
}

// A member that is missing or of another kind reads as 0 or empty.
uint32_t unsignedMember(const IRPCValue* value, const char* name) {
    const IRPCValue* m = member(value, name);
    if (m == nullptr || m->getType() != IRPCValue::TYPE_LONG) return 0;
    // The number is narrowed to 32 bits without a range check.
    return static_cast<uint32_t>(static_cast<const LongValue*>(m)->value);
}

// Returns a copy, so the text stays valid after the reply has been freed. An empty string can mean
// a missing member, one of another kind or text that really is empty.
std::string textMember(const IRPCValue* value, const char* name) {
    const IRPCValue* m = member(value, name);
    if (m == nullptr || m->getType() != IRPCValue::TYPE_STRING) return std::string();
    return static_cast<const StringValue*>(m)->value;
}


}  // namespace

// Entry point for successful replies; callId tells which request is being answered and so which
// handler reads the result.
void UpdateManager::OnProcedureResult(IRPCValue* result, unsigned callId) {
    // Takes ownership, so the reply is freed on every way out. The handlers get the bare pointer
    // and have to copy whatever they want to keep.
    std::unique_ptr<IRPCValue> owned(result);
    if (result == nullptr || result->getType() == IRPCValue::TYPE_NULL) {
        openBox(L"Protocol error while server communication.\nPlease update Vantora or contact support via: " +
                    convertUtf8ToWString(setting("supportEmailAddress")),
                0.75f, 0.75f, L"OK", nullptr, true);
        return;
    }
    switch (callId) {
        case 2:
            handleCatalogue(result);
            break;
        case 3:
            handleDescriptors(result);
            break;
        case 4: {
            // The one feature the package manager reads: account creation inside the program.
            const std::string value = textMember(result, "Default.createAccountInApp");
            // Text that is not an integer counts as off, and so does a missing member, since atoi
            // gives 0 for empty text. "1" switches the feature on, "0" and "yes" leave it off.
            updateCreateAccountGUI(isAnInteger(value) && std::atoi(value.c_str()) != 0);
            break;
        }
        case 11:
            handleUpgradeInfo(result);
            break;
        // Replies with other ids need no action here; they are freed like the rest.
        default:
            break;
    }
}

// Checks each received descriptor, stores it as pending and queues its package, then starts the
// upgrades once for the whole batch. A result that is not an array leaves the list empty, yet the
// state is still reset and continueUpgrades still runs.
void UpdateManager::handleDescriptors(IRPCValue* result) {
    if (context->device != nullptr) context->device->run();
    std::vector<ReceivedFile> files;
    // The descriptors' folders do not exist before the first download.
    std::error_code ec;
    std::filesystem::create_directories(context->getPath("data/Packages/pending/"), ec);
    if (result->getType() == IRPCValue::TYPE_ARRAY)
        files = ArrayValue::createNative<std::vector<ReceivedFile>>(static_cast<ArrayValue*>(result));
    for (const ReceivedFile& file : files) {
        IniFile d;
        d.setFromString(file.content.c_str());
        const std::string refused = packages::checkDescriptor(d, file.name);
        if (!refused.empty()) {
            logLine("Package descriptor " + file.name + " refused: " + refused + "\n");
            openBox(L"The package " + convertUtf8ToWString(file.name) + L" was refused: its description is not valid.",
                    0.75f, 0.5f, L"OK", nullptr, true);
            // One refused descriptor does not stop the others in the same reply.
            continue;
        }
        // The installed descriptor stays until the new package is in place: a download that
        // fails leaves the installed package listed as installed.
        const std::string path = context->getPath("data/Packages/") + file.name + ".ini";
        // The queue entry carries the final path while the file is written to the pending one. For
        // a file named "abc" the final path ends in data/Packages/abc.ini.
        const std::string pending = packages::pendingDescriptorPath(path);
        if (!files::replaceFileAtomically(pending, file.content)) logLine("ERROR: could not write " + pending + "\n");
        // The lock is taken after the disk write and released at the end of each pass, so the
        // mutex is held only while the queue changes.
        std::lock_guard<std::mutex> lock(shared.mutexUpgrade);
        shared.toUpgrade.push_back(QueuedPackage{path, std::make_unique<IniFile>(d)});
    }
    if (context->device != nullptr) context->device->run();
    updateState = 0;
    // Comes after the loop, when all accepted packages are queued and the mutex is free again.
    continueUpgrades(false);
}

// Rebuilds the catalogue from the reply and the installed packages, offers updates if there are
// some, then fills the list and shows the normal view. A result that is not an array is treated as
// an empty catalogue.
void UpdateManager::handleCatalogue(IRPCValue* result) {
    // OnProcedureError reads this flag to decide whether a failed catalogue request is still worth
    // a message.
    subscriptionDataPending = false;
    std::vector<SubscriptionDataElement> received;
    if (result->getType() == IRPCValue::TYPE_ARRAY)
        received = ArrayValue::createNative<std::vector<SubscriptionDataElement>>(static_cast<ArrayValue*>(result));
    catalogue = buildCatalogue(received, installedPackages);
    availablePackages = catalogue.available;
    // The list stays empty while the offer is open; it is filled after the answer.
    if (availableList != nullptr) availableList->clear();
    if (catalogue.updates > 0) {
        if (context->panelManager != nullptr) context->panelManager->hideAllPanelGUI();
        Skin* skin = context->skin;
        updateOfferBox = openBox(std::to_wstring(catalogue.updates) +
                                     L" chart data packages can be updated.\nDo you whish to update now?",
                                 0.75f, 0.75f, L"Yes", L"No, perhaps later", true,
                                 skin != nullptr ? skin->getButtonStyle("confirmation") : -1,
                                 skin != nullptr ? skin->getButtonStyle("cancellation") : -1);
        // Waits for the answer, so the list below is filled only afterwards. With no updates, or
        // when no box could be opened, the code goes straight on to filling it.
        if (updateOfferBox != nullptr) blockForCMBox(&updateOfferBox);
    }
    fillAvailableList();
    updateState = 0;
    showEasyGUI();
}

void UpdateManager::handleUpgradeInfo(IRPCValue* result) {
    const uint32_t major = unsignedMember(result, "major");
    const uint32_t minor = unsignedMember(result, "minor");
    // Only versions above 3.3 are offered: 3.4 and 4.0 pass, 3.3 and 2.9 do not. Missing numbers
    // read as 0, so an incomplete reply without a major number ends here quietly.
    if (!(major > 3 || (major == 3 && minor > 3))) return;
    const std::string url = textMember(result, "url");
    // Only a page over verified TLS is offered for opening.
    if (!isHttpsAddress(url)) {
        logLine("Application update offered with a link that is not https; not shown: " + url + "\n");
        return;
    }
    // Stored before the box opens and blocks, so the address is already in place when the answer
    // arrives.
    appUpdateURL = url;
    Skin* skin = context->skin;
    appUpdateBox = openBox(L"A new application update is available.\nDo you want to download and install it now?",
                           0.75f, 0.75f, L"Yes", L"No, perhaps later", true,
                           skin != nullptr ? skin->getButtonStyle("confirmation") : -1,
                           skin != nullptr ? skin->getButtonStyle("cancellation") : -1);
    if (appUpdateBox != nullptr) blockForCMBox(&appUpdateBox);
}

// NO_REPLY_CODE means that no answer came, so the text points to the connection. Other codes come
// with a reply that reports a failure, where waiting is the better advice. The reason is put in
// brackets in both texts.
std::wstring loginServerFailureText(int code, const std::wstring& reason) {
    return code == RequestBasedJSONRPC2Client::NO_REPLY_CODE
               ? L"The server cannot be reached (" + reason + L").\nPlease check your internet connection."
               : L"The server could not answer (" + reason + L").\nPlease try again later.";
}

void UpdateManager::OnProcedureError(int code, const std::string& message, IRPCValue* data, unsigned callId) {
    // The error data is not read, but it is owned here and has to be freed.
    std::unique_ptr<IRPCValue> owned(data);
    std::printf("OnProcedureError: errorCode: %d errorMessage: %s id: %u\n", code, message.c_str(), callId);
    std::fflush(stdout);
    // A failed catalogue request is reported only while its data is still awaited; a failed
    // descriptor request is always reported. Errors for ids other than 2, 3 and 4 appear only on
    // the console.
    if ((subscriptionDataPending && callId == 2) || callId == 3) {
        subscriptionDataPending = false;
        openBox(convertUtf8ToWString(message) + L"\nPlease check your internet connection and try again later...", 0.75f,
                0.75f, L"OK", nullptr, true);
    } else if (callId == 4) {
        // The channel has already sent the question once more after a pause: asking again and
        // again would keep the pilot waiting for ever. The wait ends with the reason; logging in
        // stays possible.
        endLoginWait(loginServerFailureText(code, convertUtf8ToWString(message)));
    }
    // Reset for every id, so a failed request does not leave the manager in a busy state.
    updateState = 0;
}
