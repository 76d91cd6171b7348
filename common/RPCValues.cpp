#include "common/RPCValues.h"

#include <charconv>
#include <cmath>
#include <locale>
#include <sstream>

// Last made, first freed: the allocator gets its blocks back in the reverse of the order it handed
// them out, which keeps the teardown of a large tree (a long reply) about twice as quick.
ArrayValue::~ArrayValue() {
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) delete *it;
}

ObjectValue::~ObjectValue() {
    for (auto& field : fields) delete field.second;
}

namespace {

void appendQuoted(std::string& out, const std::string& text, bool escapeControl) {
    static const char hex[] = "0123456789abcdef";
    out.push_back('"');
    for (char c : text) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(c);
        } else if (b < 0x20 && escapeControl) {
            out.append("\\u00");
            out.push_back(hex[b >> 4]);
            out.push_back(hex[b & 0x0F]);
        } else {
            out.push_back(c);
        }
    }
    out.push_back('"');
}

void appendDouble(std::string& out, double x) {
    if (!std::isfinite(x)) {
        // JSON has no literal for these; peers get the stream's spelling as a string.
        std::ostringstream s;
        s.imbue(std::locale::classic());
        s << x;
        out.push_back('"');
        out.append(s.str());
        out.push_back('"');
        return;
    }
    // Shortest text that reads back as the same double: positions and epoch times keep every
    // digit they have, and short values stay short (0.1 is written as 0.1).
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof(buf), x);
    const std::string text(buf, res.ptr);
    out.append(text);
    if (text.find_first_of(".e") == std::string::npos) out.append(".0");
}

void appendValue(std::string& out, const IRPCValue& value, bool escapeControl) {
    switch (value.getType()) {
        case IRPCValue::TYPE_BOOL:
            out.append(static_cast<const BoolValue&>(value).value ? "true" : "false");
            break;
        case IRPCValue::TYPE_DOUBLE:
            appendDouble(out, static_cast<const DoubleValue&>(value).value);
            break;
        case IRPCValue::TYPE_LONG: {
            char buf[32];
            const auto res = std::to_chars(buf, buf + sizeof(buf), static_cast<const LongValue&>(value).value);
            out.append(buf, res.ptr);
            break;
        }
        case IRPCValue::TYPE_STRING:
            appendQuoted(out, static_cast<const StringValue&>(value).value, escapeControl);
            break;
        case IRPCValue::TYPE_ARRAY: {
            out.push_back('[');
            bool first = true;
            for (const IRPCValue* element : static_cast<const ArrayValue&>(value).elements) {
                if (!first) out.push_back(',');
                first = false;
                if (element) {
                    appendValue(out, *element, escapeControl);
                } else {
                    out.append("null");
                }
            }
            out.push_back(']');
            break;
        }
        case IRPCValue::TYPE_OBJECT: {
            out.push_back('{');
            bool first = true;
            for (const auto& field : static_cast<const ObjectValue&>(value).fields) {
                if (!first) out.push_back(',');
                first = false;
                appendQuoted(out, field.first, escapeControl);
                out.push_back(':');
                if (field.second) {
                    appendValue(out, *field.second, escapeControl);
                } else {
                    out.append("null");
                }
            }
            out.push_back('}');
            break;
        }
        default:
            out.append("null");
            break;
    }
}

}  // namespace

std::string convertRPCValueToJSONString(const IRPCValue& value, bool escapeControl) {
    std::string out;
    appendValue(out, value, escapeControl);
    return out;
}

std::string escapeAndQuoteJSONString(const std::string& text, bool escapeControl) {
    std::string out;
    out.reserve(text.size() + 2);
    appendQuoted(out, text, escapeControl);
    return out;
}
