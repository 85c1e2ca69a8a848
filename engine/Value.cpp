/*
 * Lookup, insertion and erasure for the insertion-ordered map, plus the checked numeric reads of
 * Value. The entries vector holds the data and its order, while the index is derived from it and
 * stays empty for maps of at most eight entries. Every lookup therefore tests first whether the
 * index is empty, then either scans the entries or probes the table. Any change to entry positions
 * must be followed by an index update before the next lookup. The numeric reads inspect the held
 * alternative and throw when it does not suit.
 */
#include "engine/Value.h"

#include <fmt/format.h>

#include <limits>

namespace engine {

// A key repeated in the list keeps its first position and takes its last value, since each entry
// goes through set.
Map::Map(std::initializer_list<Entry> entries) {
    for (const auto& [key, value] : entries) {
        set(key, value);
    }
}

namespace {

// Maps up to this size are searched linearly and keep no index: most maps are small records.
constexpr std::size_t kLinearLimit = 8;

std::size_t hashOf(std::string_view key) {
    return std::hash<std::string_view>{}(key);
}

}  // namespace

// Returns entries_.size() for a missing key, so callers must compare against that before using the
// result.
std::size_t Map::indexOf(std::string_view key) const {
    if (index_.empty()) {
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            if (entries_[i].first == key) {
                return i;
            }
        }
        return entries_.size();
    }
    const std::size_t hash = hashOf(key);
    const std::size_t mask = index_.size() - 1;
    // The mask works because the table size is a power of two: with 64 slots, a probe at 63 wraps
    // to 0. The loop ends only because the table always has empty slots.
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot slot = index_[i];
        if (slot.position == 0) {
            return entries_.size();
        }
        // The stored hash bits rule out most mismatches without touching the string, but different
        // keys can share them, so the key is still compared.
        if (slot.hash == static_cast<std::uint32_t>(hash) && entries_[slot.position - 1].first == key) {
            return slot.position - 1;
        }
    }
}

const Value* Map::find(std::string_view key) const {
    const std::size_t at = indexOf(key);
    return at == entries_.size() ? nullptr : &entries_[at].second;
}

Value* Map::find(std::string_view key) {
    const std::size_t at = indexOf(key);
    return at == entries_.size() ? nullptr : &entries_[at].second;
}

const Value& Map::at(std::string_view key) const {
    if (const Value* value = find(key)) {
        return *value;
    }
    throw KeyNotFound(fmt::format("The given key '{}' was not present", key));
}

Value& Map::at(std::string_view key) {
    if (Value* value = find(key)) {
        return *value;
    }
    throw KeyNotFound(fmt::format("The given key '{}' was not present", key));
}

// The returned reference lasts only until a later insertion or erasure, which may move the
// entries.
Value& Map::operator[](std::string_view key) {
    if (index_.empty()) {
        if (Value* value = find(key)) {
            return *value;
        }
        entries_.emplace_back(std::string(key), Value());
        if (entries_.size() > kLinearLimit) {
            reindex();
        }
        return entries_.back().second;
    }
    // One probe finds the key or the free slot it goes into.
    const std::size_t hash = hashOf(key);
    const std::size_t mask = index_.size() - 1;
    std::size_t i = hash & mask;
    for (; index_[i].position != 0; i = (i + 1) & mask) {
        const Slot slot = index_[i];
        if (slot.hash == static_cast<std::uint32_t>(hash) && entries_[slot.position - 1].first == key) {
            return entries_[slot.position - 1].second;
        }
    }
    entries_.emplace_back(std::string(key), Value());
    // At most half full, so that probes stay short.
    if (entries_.size() * 2 > index_.size()) {
        // The rebuild covers the entry just appended, so the slot found above is no longer needed.
        reindex();
    } else {
        // The size after the append is already the new entry's position plus one, the form a slot
        // stores.
        index_[i] = Slot{static_cast<std::uint32_t>(entries_.size()), static_cast<std::uint32_t>(hash)};
    }
    return entries_.back().second;
}

void Map::set(std::string_view key, Value value) {
    (*this)[key] = std::move(value);
}

bool Map::erase(std::string_view key) {
    const std::size_t at = indexOf(key);
    if (at == entries_.size()) {
        return false;
    }
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
    // Later entries have moved down by one, so their stored positions are stale. Rebuilding also
    // leaves no gaps in probe chains, and drops the index when nine entries become eight.
    reindex();
    return true;
}

void Map::clear() {
    entries_.clear();
    index_.clear();
}

void Map::indexEntry(std::size_t position, std::size_t hash) {
    const std::size_t mask = index_.size() - 1;
    std::size_t i = hash & mask;
    while (index_[i].position != 0) {
        i = (i + 1) & mask;
    }
    index_[i] = Slot{static_cast<std::uint32_t>(position + 1), static_cast<std::uint32_t>(hash)};
}

void Map::reindex() {
    index_.clear();
    if (entries_.size() <= kLinearLimit) {
        return;
    }
    // Doubling until there are four slots per entry keeps the size a power of two. Nine entries
    // need 36 slots and get 64, which lasts until the 33rd entry forces a rebuild to 256.
    std::size_t slots = 32;
    while (slots < entries_.size() * 4) {
        slots *= 2;
    }
    index_.assign(slots, Slot{});
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        indexEntry(i, hashOf(entries_[i].first));
    }
}

// Order counts: the same pairs inserted in a different order compare unequal. The index is left
// out because it follows from the entries.
bool operator==(const Map& a, const Map& b) {
    return a.entries_ == b.entries_;
}

std::int32_t Value::toInt() const {
    if (const auto* small = std::get_if<std::int32_t>(&data_)) {
        return *small;
    }
    if (const auto* wide = std::get_if<std::int64_t>(&data_)) {
        // The comparison is made in 64 bits, before narrowing: 2147483647 passes and 2147483648
        // throws.
        if (*wide < std::numeric_limits<std::int32_t>::min() ||
            *wide > std::numeric_limits<std::int32_t>::max()) {
            throw OverflowError(
                fmt::format("Value {} was either too large or too small for an Int32", *wide));
        }
        return static_cast<std::int32_t>(*wide);
    }
    throwTypeError("integer");
}

std::int64_t Value::toLong() const {
    if (const auto* small = std::get_if<std::int32_t>(&data_)) {
        return *small;
    }
    if (const auto* wide = std::get_if<std::int64_t>(&data_)) {
        return *wide;
    }
    throwTypeError("integer");
}

double Value::toDouble() const {
    switch (kind()) {
        case Kind::Int32:
            return std::get<std::int32_t>(data_);
        case Kind::Int64:
            // Integers beyond 2^53 in magnitude may be rounded here, while every 32-bit integer
            // converts exactly.
            return static_cast<double>(std::get<std::int64_t>(data_));
        case Kind::Double:
            return std::get<double>(data_);
        default:
            throwTypeError("number");
    }
}

const char* Value::kindName(Kind kind) {
    switch (kind) {
        case Kind::Null:
            return "null";
        case Kind::Bool:
            return "bool";
        case Kind::Int32:
            return "32-bit integer";
        case Kind::Int64:
            return "64-bit integer";
        case Kind::Double:
            return "double";
        case Kind::String:
            return "string";
        case Kind::Array:
            return "list";
        case Kind::Object:
            return "map";
    }
    return "unknown";
}

void Value::throwTypeError(const char* wanted) const {
    throw TypeError(fmt::format("Expected a {} but found a {}", wanted, kindName()));
}

}  // namespace engine
