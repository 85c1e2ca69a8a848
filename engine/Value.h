#pragma once
// Value: the dynamic data of the services layer (native reply maps, storage documents, web replies).
// It keeps 32-bit and 64-bit integers apart, because readers of stored data care which one was written,
// and its maps keep their keys in insertion order, because the stored documents are written in that order.

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

// A value read as a kind it does not hold.
class TypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An integer that does not fit the width it is read as.
class OverflowError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A key or request id that is not present.
class KeyNotFound : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Value;
using List = std::vector<Value>;

// A map from text keys to values that enumerates its entries in insertion order. Setting an existing key
// keeps its position; erasing a key and setting it again moves it to the end.
class Map {
public:
    using Entry = std::pair<std::string, Value>;
    using const_iterator = std::vector<Entry>::const_iterator;
    using iterator = std::vector<Entry>::iterator;

    Map() = default;
    Map(std::initializer_list<Entry> entries);

    // Defined after Value: clang instantiates the constexpr vector members at once, and Value must be
    // complete by then.
    [[nodiscard]] std::size_t size() const;
    [[nodiscard]] bool empty() const;
    [[nodiscard]] bool contains(std::string_view key) const { return find(key) != nullptr; }

    // The value under key, or nullptr.
    [[nodiscard]] const Value* find(std::string_view key) const;
    [[nodiscard]] Value* find(std::string_view key);
    // The value under key; KeyNotFound naming the key when it is missing.
    [[nodiscard]] const Value& at(std::string_view key) const;
    [[nodiscard]] Value& at(std::string_view key);
    // The value under key, inserted as null at the end when missing.
    Value& operator[](std::string_view key);

    void set(std::string_view key, Value value);
    // Removes key; false when it was not there.
    bool erase(std::string_view key);
    void clear();

    [[nodiscard]] const_iterator begin() const;
    [[nodiscard]] const_iterator end() const;
    [[nodiscard]] iterator begin();
    [[nodiscard]] iterator end();

    friend bool operator==(const Map& a, const Map& b);

private:
    [[nodiscard]] std::size_t indexOf(std::string_view key) const;
    // Adds a slot for entries_[position] to the index (which must have room).
    void indexEntry(std::size_t position, std::size_t hash);
    void reindex();

    std::vector<Entry> entries_;
    // An open-addressing table over entries_, built only once the map outgrows a short linear search:
    // one allocation for the whole index, no node per key and no second copy of the keys. Each slot holds
    // a position in entries_ plus one (0: empty) and the low bits of the key's hash.
    struct Slot {
        std::uint32_t position = 0;
        std::uint32_t hash = 0;
    };
    std::vector<Slot> index_;
};

class Value {
public:
    enum class Kind { Null, Bool, Int32, Int64, Double, String, Array, Object };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : data_(b) {}
    Value(std::int32_t i) : data_(i) {}
    Value(std::int64_t i) : data_(i) {}
    Value(double d) : data_(d) {}
    Value(std::string s) : data_(std::move(s)) {}
    Value(std::string_view s) : data_(std::string(s)) {}
    Value(const char* s) : data_(std::string(s)) {}
    Value(List l) : data_(std::move(l)) {}
    Value(Map m) : data_(std::move(m)) {}

    [[nodiscard]] Kind kind() const { return static_cast<Kind>(data_.index()); }
    [[nodiscard]] bool isNull() const { return kind() == Kind::Null; }
    [[nodiscard]] bool isBool() const { return kind() == Kind::Bool; }
    [[nodiscard]] bool isInt32() const { return kind() == Kind::Int32; }
    [[nodiscard]] bool isInt64() const { return kind() == Kind::Int64; }
    [[nodiscard]] bool isInteger() const { return isInt32() || isInt64(); }
    [[nodiscard]] bool isDouble() const { return kind() == Kind::Double; }
    [[nodiscard]] bool isString() const { return kind() == Kind::String; }
    [[nodiscard]] bool isList() const { return kind() == Kind::Array; }
    [[nodiscard]] bool isMap() const { return kind() == Kind::Object; }

    // Exact reads: TypeError unless the value holds that kind.
    [[nodiscard]] bool asBool() const { return get<bool>("bool"); }
    [[nodiscard]] std::int32_t asInt32() const { return get<std::int32_t>("32-bit integer"); }
    [[nodiscard]] std::int64_t asInt64() const { return get<std::int64_t>("64-bit integer"); }
    [[nodiscard]] double asDouble() const { return get<double>("double"); }
    [[nodiscard]] const std::string& asString() const { return get<std::string>("string"); }
    [[nodiscard]] const List& asList() const { return get<List>("list"); }
    [[nodiscard]] List& asList() { return getMutable<List>("list"); }
    [[nodiscard]] const Map& asMap() const { return get<Map>("map"); }
    [[nodiscard]] Map& asMap() { return getMutable<Map>("map"); }

    // Integer reads that accept both widths: a 32-bit integer as it is, a 64-bit one narrowed with an
    // overflow check (OverflowError); any other kind is a TypeError.
    [[nodiscard]] std::int32_t toInt() const;
    // A 64-bit integer as it is, a 32-bit one widened; any other kind is a TypeError.
    [[nodiscard]] std::int64_t toLong() const;
    // Any number (either integer width or a double) as a double; any other kind is a TypeError.
    [[nodiscard]] double toDouble() const;

    // The name of the kind, for error and log texts.
    [[nodiscard]] static const char* kindName(Kind kind);
    [[nodiscard]] const char* kindName() const { return kindName(kind()); }

    friend bool operator==(const Value& a, const Value& b) { return a.data_ == b.data_; }

private:
    template <typename T>
    const T& get(const char* wanted) const {
        if (const T* held = std::get_if<T>(&data_)) {
            return *held;
        }
        throwTypeError(wanted);
    }
    template <typename T>
    T& getMutable(const char* wanted) {
        if (T* held = std::get_if<T>(&data_)) {
            return *held;
        }
        throwTypeError(wanted);
    }
    [[noreturn]] void throwTypeError(const char* wanted) const;

    std::variant<std::monostate, bool, std::int32_t, std::int64_t, double, std::string, List, Map> data_;
};

inline std::size_t Map::size() const {
    return entries_.size();
}
inline bool Map::empty() const {
    return entries_.empty();
}
inline Map::const_iterator Map::begin() const {
    return entries_.begin();
}
inline Map::const_iterator Map::end() const {
    return entries_.end();
}
inline Map::iterator Map::begin() {
    return entries_.begin();
}
inline Map::iterator Map::end() {
    return entries_.end();
}

}  // namespace engine
