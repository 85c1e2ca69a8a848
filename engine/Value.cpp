#include "engine/Value.h"

#include <fmt/format.h>

#include <limits>

namespace engine {

Map::Map(std::initializer_list<Entry> entries) {
    for (const auto& [key, value] : entries) {
        set(key, value);
    }
}

std::size_t Map::indexOf(std::string_view key) const {
    auto found = index_.find(key);
    return found == index_.end() ? entries_.size() : found->second;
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

Value& Map::operator[](std::string_view key) {
    if (Value* value = find(key)) {
        return *value;
    }
    index_.emplace(std::string(key), entries_.size());
    entries_.emplace_back(std::string(key), Value());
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
    reindex();
    return true;
}

void Map::clear() {
    entries_.clear();
    index_.clear();
}

void Map::reindex() {
    index_.clear();
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        index_.emplace(entries_[i].first, i);
    }
}

bool operator==(const Map& a, const Map& b) {
    return a.entries_ == b.entries_;
}

std::int32_t Value::toInt() const {
    if (const auto* small = std::get_if<std::int32_t>(&data_)) {
        return *small;
    }
    if (const auto* wide = std::get_if<std::int64_t>(&data_)) {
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
