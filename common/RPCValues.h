#pragma once
// The in-memory form of JSON data carried by every remote call. Values are made with new and
// passed as raw IRPCValue pointers; a container owns its children, and whoever receives a root
// pointer owns the whole tree. JSON null is a NULLValue: containers never hold null pointers.
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

class IRPCValue {
public:
    // The numeric codes travel through the program as plain integers; TYPE_ANY is never the kind
    // of a value, type-checked member lookups use it to accept every kind.
    enum Type {
        TYPE_NULL = 0,
        TYPE_BOOL = 1,
        TYPE_DOUBLE = 2,
        TYPE_LONG = 3,
        TYPE_STRING = 4,
        TYPE_ARRAY = 5,
        TYPE_OBJECT = 6,
        TYPE_ANY = 7
    };

    virtual Type getType() const = 0;
    virtual ~IRPCValue() = default;

    IRPCValue() = default;
    IRPCValue(const IRPCValue&) = delete;
    IRPCValue& operator=(const IRPCValue&) = delete;
};

template <typename T, IRPCValue::Type K>
class ScalarValue : public IRPCValue {
public:
    explicit ScalarValue(const T& v) : value(v) {}
    Type getType() const override { return K; }

    T value;
};

using BoolValue = ScalarValue<bool, IRPCValue::TYPE_BOOL>;
using DoubleValue = ScalarValue<double, IRPCValue::TYPE_DOUBLE>;
using LongValue = ScalarValue<long, IRPCValue::TYPE_LONG>;
using StringValue = ScalarValue<std::string, IRPCValue::TYPE_STRING>;

class NULLValue : public IRPCValue {
public:
    Type getType() const override { return TYPE_NULL; }
};

// Returns a new value holding a copy of v; the caller owns it.
template <typename T>
IRPCValue* createRPCValue(const T& v) {
    if constexpr (std::is_same_v<T, bool>) {
        return new BoolValue(v);
    } else if constexpr (std::is_floating_point_v<T>) {
        return new DoubleValue(static_cast<double>(v));
    } else if constexpr (std::is_integral_v<T>) {
        return new LongValue(static_cast<long>(v));
    } else {
        static_assert(std::is_convertible_v<const T&, std::string>, "no remote-call value for this type");
        return new StringValue(std::string(v));
    }
}

class ArrayValue : public IRPCValue {
public:
    ~ArrayValue() override;
    Type getType() const override { return TYPE_ARRAY; }

    // A new array with one element per item of the container, in order; the caller owns it.
    template <typename Container>
    static ArrayValue* create(const Container& items) {
        ArrayValue* array = new ArrayValue();
        array->elements.reserve(items.size());
        for (const auto& item : items) array->elements.push_back(createRPCValue(item));
        return array;
    }

    // A native container with one item per element; the array keeps its elements. An element of
    // another kind than the item type expects gives a default (zero) item, so positions still line
    // up with the array.
    template <typename Container>
    static Container createNative(const ArrayValue* array) {
        using Item = typename Container::value_type;
        Container out;
        if (!array) return out;
        for (const IRPCValue* element : array->elements) {
            if constexpr (std::is_same_v<Item, double>) {
                const bool ok = element && element->getType() == TYPE_DOUBLE;
                out.push_back(ok ? static_cast<const DoubleValue*>(element)->value : 0.0);
            } else if constexpr (std::is_same_v<Item, int>) {
                const bool ok = element && element->getType() == TYPE_LONG;
                out.push_back(ok ? static_cast<int>(static_cast<const LongValue*>(element)->value) : 0);
            } else {
                static_assert(std::is_class_v<Item>, "no conversion from a remote-call value to this type");
                out.push_back(Item::createNative(element));
            }
        }
        return out;
    }

    std::vector<IRPCValue*> elements;
};

class ObjectValue : public IRPCValue {
public:
    ~ObjectValue() override;
    Type getType() const override { return TYPE_OBJECT; }

    std::unordered_map<std::string, IRPCValue*> fields;
};

// Compact JSON text of the tree (no blanks between tokens). With escapeControl set, bytes 0x00 to
// 0x1F in strings and member names are written as \u00xx.
std::string convertRPCValueToJSONString(const IRPCValue& value, bool escapeControl);

// text as a quoted JSON string: quote and backslash get a backslash, control bytes are escaped
// when escapeControl is set, every other byte (UTF-8 included) passes unchanged.
std::string escapeAndQuoteJSONString(const std::string& text, bool escapeControl);
