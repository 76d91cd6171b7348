#include "online/ReplyRecords.h"

#include "common/RPCValues.h"

namespace {

const IRPCValue* member(const IRPCValue* value, const char* name, IRPCValue::Type kind) {
    if (value == nullptr || value->getType() != IRPCValue::TYPE_OBJECT) return nullptr;
    const auto& fields = static_cast<const ObjectValue*>(value)->fields;
    const auto found = fields.find(name);
    if (found == fields.end() || found->second == nullptr || found->second->getType() != kind) return nullptr;
    return found->second;
}

std::string text(const IRPCValue* value, const char* name) {
    const IRPCValue* m = member(value, name, IRPCValue::TYPE_STRING);
    return m ? static_cast<const StringValue*>(m)->value : std::string();
}

long integer(const IRPCValue* value, const char* name) {
    const IRPCValue* m = member(value, name, IRPCValue::TYPE_LONG);
    return m ? static_cast<const LongValue*>(m)->value : 0;
}

}  // namespace

SubscriptionDataElement SubscriptionDataElement::createNative(const IRPCValue* value) {
    SubscriptionDataElement e;
    e.name = text(value, "name");
    e.version = static_cast<int32_t>(integer(value, "version"));
    e.spaceReq = static_cast<int64_t>(integer(value, "spaceReq"));
    return e;
}

ReceivedFile ReceivedFile::createNative(const IRPCValue* value) {
    ReceivedFile f;
    f.name = text(value, "name");
    f.content = text(value, "content");
    return f;
}
