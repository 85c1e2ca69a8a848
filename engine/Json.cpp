#include "engine/Json.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace engine::json {
namespace {

using Library = nlohmann::ordered_json;

// The library's messages start with "[json.exception.parse_error.101] "; ours name only the fault.
std::string withoutLibraryPrefix(const char* what) {
    std::string_view text(what);
    if (text.starts_with("[json.exception.")) {
        if (const auto end = text.find("] "); end != std::string_view::npos) {
            text.remove_prefix(end + 2);
        }
    }
    return std::string(text);
}

// Builds the Value straight from the library's event parser, so numbers keep the literal form they had
// and no intermediate document is made.
class Builder {
public:
    using number_integer_t = Library::number_integer_t;
    using number_unsigned_t = Library::number_unsigned_t;
    using number_float_t = Library::number_float_t;
    using string_t = Library::string_t;
    using binary_t = Library::binary_t;

    bool null() { return add(Value()); }
    bool boolean(bool b) { return add(Value(b)); }
    bool number_integer(number_integer_t i) { return add(Value(static_cast<std::int64_t>(i))); }
    bool number_unsigned(number_unsigned_t u) {
        if (u > static_cast<number_unsigned_t>(std::numeric_limits<std::int64_t>::max())) {
            throw JsonError(fmt::format("integer {} is outside the signed 64-bit range", u));
        }
        return add(Value(static_cast<std::int64_t>(u)));
    }
    bool number_float(number_float_t d, const string_t& literal) {
        // The library reads integer literals too large for 64 bits as doubles; they are not doubles here.
        if (literal.find_first_of(".eE") == string_t::npos) {
            throw JsonError(fmt::format("integer {} is outside the signed 64-bit range", literal));
        }
        // A literal too large for a double never gets here: the library reports it as an overflow.
        return add(Value(static_cast<double>(d)));
    }
    bool string(string_t& s) { return add(Value(std::move(s))); }
    bool binary(binary_t&) { throw JsonError("binary values are not JSON"); }

    bool start_object(std::size_t) { return open(Value(Map())); }
    bool key(string_t& k) {
        keys_.back() = std::move(k);
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(Value(List())); }
    bool end_array() { return close(); }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
        throw JsonError(withoutLibraryPrefix(error.what()));
    }

    Value take() { return std::move(root_); }

private:
    bool open(Value container) {
        if (open_.size() >= static_cast<std::size_t>(kMaxDepth)) {
            throw JsonError(fmt::format("nesting deeper than {} levels", kMaxDepth));
        }
        open_.push_back(std::move(container));
        keys_.emplace_back();
        return true;
    }

    bool close() {
        Value done = std::move(open_.back());
        open_.pop_back();
        keys_.pop_back();
        return add(std::move(done));
    }

    bool add(Value value) {
        if (open_.empty()) {
            root_ = std::move(value);
        } else if (Value& parent = open_.back(); parent.isMap()) {
            parent.asMap().set(keys_.back(), std::move(value));
        } else {
            parent.asList().push_back(std::move(value));
        }
        return true;
    }

    std::vector<Value> open_;        // containers being filled, innermost last
    std::vector<std::string> keys_;  // the latest key of each open container (unused for lists)
    Value root_;
};

void appendString(std::string& out, const std::string& text) {
    try {
        out += Library(text).dump(-1, ' ', false, Library::error_handler_t::strict);
    } catch (const nlohmann::json::exception& error) {
        throw JsonError(withoutLibraryPrefix(error.what()));
    }
}

void appendValue(std::string& out, const Value& value) {
    switch (value.kind()) {
        case Value::Kind::Null:
            out += "null";
            return;
        case Value::Kind::Bool:
            out += value.asBool() ? "true" : "false";
            return;
        case Value::Kind::Int32:
            out += fmt::format("{}", value.asInt32());
            return;
        case Value::Kind::Int64:
            out += fmt::format("{}", value.asInt64());
            return;
        case Value::Kind::Double: {
            const double d = value.asDouble();
            if (!std::isfinite(d)) {
                throw JsonError(fmt::format("cannot write the double {} as JSON", d));
            }
            // The library writes the shortest text that reads back to the same double, with ".0" added
            // to integral values.
            out += Library(d).dump();
            return;
        }
        case Value::Kind::String:
            appendString(out, value.asString());
            return;
        case Value::Kind::Array: {
            out += '[';
            bool first = true;
            for (const Value& item : value.asList()) {
                if (!first) {
                    out += ',';
                }
                first = false;
                appendValue(out, item);
            }
            out += ']';
            return;
        }
        case Value::Kind::Object: {
            out += '{';
            bool first = true;
            for (const auto& [key, item] : value.asMap()) {
                if (!first) {
                    out += ',';
                }
                first = false;
                appendString(out, key);
                out += ':';
                appendValue(out, item);
            }
            out += '}';
            return;
        }
    }
}

}  // namespace

Value parse(std::string_view text) {
    Builder builder;
    try {
        Library::sax_parse(text.begin(), text.end(), &builder);
    } catch (const nlohmann::json::exception& error) {
        throw JsonError(withoutLibraryPrefix(error.what()));
    }
    return builder.take();
}

std::string write(const Value& value) {
    std::string out;
    appendValue(out, value);
    return out;
}

}  // namespace engine::json
