#include "engine/Json.h"

#include "engine/Utf8.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <string_view>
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

// The text being parsed may be a secret (a decrypted save, an access token), so a parse error names the
// fault and where it is, never the text around it: the library's "last read: '...'" part, the literal of
// a number that overflows and the name of a control character all go.
std::string faultWithoutContent(const nlohmann::detail::exception& error) {
    if (dynamic_cast<const nlohmann::detail::out_of_range*>(&error) != nullptr) {
        return "number overflow";
    }
    std::string fault = withoutLibraryPrefix(error.what());
    if (const auto read = fault.find("; last read: "); read != std::string::npos) {
        fault.resize(read);
    }
    if (const auto control = fault.find("control character"); control != std::string::npos) {
        fault.replace(control, std::string::npos, "unescaped control character");
    }
    return fault;
}

// read: how many bytes the library had read when it found the fault (the end of input counts as one);
// the fault is at the last of them.
std::string at(std::string_view fault, std::size_t read, std::size_t size) {
    return fmt::format("{} (at byte {} of {})", fault, std::min(read == 0 ? 0 : read - 1, size), size);
}

// A pointer into the text that tells the parse how far the library has read, so that faults the builder
// finds (numbers, depth) can say where they are.
class Cursor {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    Cursor(const char* at, const char** furthest) : at_(at), furthest_(furthest) {}
    reference operator*() const { return *at_; }
    Cursor& operator++() {
        *furthest_ = ++at_;
        return *this;
    }
    Cursor operator++(int) {
        Cursor before = *this;
        ++*this;
        return before;
    }
    friend bool operator==(const Cursor& a, const Cursor& b) { return a.at_ == b.at_; }

private:
    const char* at_;
    const char** furthest_;
};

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
            fail("integer outside the signed 64-bit range");
        }
        return add(Value(static_cast<std::int64_t>(u)));
    }
    bool number_float(number_float_t d, const string_t& literal) {
        // The library reads integer literals too large for 64 bits as doubles; they are not doubles here.
        if (literal.find_first_of(".eE") == string_t::npos) {
            fail("integer outside the signed 64-bit range");
        }
        // A literal too large for a double never gets here: the library reports it as an overflow.
        return add(Value(static_cast<double>(d)));
    }
    bool string(string_t& s) { return add(Value(std::move(s))); }
    bool binary(binary_t&) { fail("binary values are not JSON"); }

    bool start_object(std::size_t) { return open(Value(Map())); }
    bool key(string_t& k) {
        keys_.back() = std::move(k);
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(Value(List())); }
    bool end_array() { return close(); }

    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& error) {
        throw JsonError(at(faultWithoutContent(error), position, size_));
    }

    Value take() { return std::move(root_); }

    Builder(const char* begin, std::size_t size) : begin_(begin), read_(begin), size_(size) {}
    [[nodiscard]] const char** readPosition() { return &read_; }

private:
    [[noreturn]] void fail(std::string_view fault) const {
        throw JsonError(at(fault, static_cast<std::size_t>(read_ - begin_), size_));
    }

    bool open(Value container) {
        if (open_.size() >= static_cast<std::size_t>(kMaxDepth)) {
            fail(fmt::format("nesting deeper than {} levels", kMaxDepth));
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
    const char* begin_;
    const char* read_;  // how far the library has read
    std::size_t size_;
};

// Characters a JSON string cannot hold as they are: the quote, the backslash and the control characters.
// Bytes from 0x80 up start UTF-8 sequences and are checked.
constexpr std::array<std::uint8_t, 256> kCharClass = [] {
    std::array<std::uint8_t, 256> table{};
    for (int c = 0; c < 0x20; ++c) {
        table[static_cast<std::size_t>(c)] = 1;
    }
    table['"'] = 1;
    table['\\'] = 1;
    for (int c = 0x80; c < 0x100; ++c) {
        table[static_cast<std::size_t>(c)] = 2;
    }
    return table;
}();

// The library's own rejection of a string that is not UTF-8, so that the message stays the same.
[[noreturn]] void rejectString(const std::string& text) {
    try {
        static_cast<void>(Library(text).dump(-1, ' ', false, Library::error_handler_t::strict));
    } catch (const nlohmann::json::exception& error) {
        throw JsonError(withoutLibraryPrefix(error.what()));
    }
    throw JsonError("invalid UTF-8 in a string");
}

// Compact JSON into one growing buffer: each piece first makes room for its longest form, then writes
// through a plain pointer, so that no character pays for a capacity check of its own.
class Writer {
public:
    Writer() = default;
    // Writes into out's room, which is kept.
    explicit Writer(std::string&& out) : out_(std::move(out)) {}

    std::string take() {
        out_.resize(used_);
        return std::move(out_);
    }

    void value(const Value& value) {
        switch (value.kind()) {
            case Value::Kind::Null:
                raw("null");
                return;
            case Value::Kind::Bool:
                raw(value.asBool() ? std::string_view("true") : std::string_view("false"));
                return;
            case Value::Kind::Int32:
                integer(value.asInt32());
                return;
            case Value::Kind::Int64:
                integer(value.asInt64());
                return;
            case Value::Kind::Double: {
                const double d = value.asDouble();
                if (!std::isfinite(d)) {
                    throw JsonError(fmt::format("cannot write the double {} as JSON", d));
                }
                // The library's own formatter: the shortest text that reads back to the same double, with
                // ".0" added to integral values.
                char* at = room(kNumberRoom);
                used_ = static_cast<std::size_t>(nlohmann::detail::to_chars(at, at + kNumberRoom, d) -
                                                 out_.data());
                return;
            }
            case Value::Kind::String:
                string(value.asString());
                return;
            case Value::Kind::Array: {
                character('[');
                bool first = true;
                for (const Value& item : value.asList()) {
                    if (!first) {
                        character(',');
                    }
                    first = false;
                    this->value(item);
                }
                character(']');
                return;
            }
            case Value::Kind::Object:
                map(value.asMap());
                return;
        }
    }

    void map(const Map& map) {
        character('{');
        bool first = true;
        for (const auto& [key, item] : map) {
            if (!first) {
                character(',');
            }
            first = false;
            entry(key, item);
        }
        character('}');
    }

    void entry(const std::string& key, const Value& item) {
        string(key);
        character(':');
        value(item);
    }

private:
    static constexpr std::size_t kNumberRoom = 64;

    char* room(std::size_t size) {
        if (out_.size() - used_ < size) {
            out_.resize(std::max(out_.size() * 2, used_ + size + 256));
        }
        return out_.data() + used_;
    }
    void character(char c) {
        *room(1) = c;
        ++used_;
    }
    void raw(std::string_view text) {
        std::memcpy(room(text.size()), text.data(), text.size());
        used_ += text.size();
    }
    template <typename Integer>
    void integer(Integer value) {
        char* at = room(kNumberRoom);
        used_ = static_cast<std::size_t>(std::to_chars(at, at + kNumberRoom, value).ptr - out_.data());
    }

    // Writes the text exactly as the library does with ensure_ascii off: the short escapes where JSON has
    // them, \u00xx for the other control characters, everything else (0x7F and UTF-8 included) as it is.
    void string(const std::string& text) {
        const std::size_t size = text.size();
        // Room for the text as it is and its quotes; an escape makes room for itself and the rest.
        char* at = room(size + 2);
        char* end = out_.data() + out_.size();
        *at++ = '"';
        std::size_t i = 0;
        while (i < size) {
            const auto byte = static_cast<unsigned char>(text[i]);
            const std::uint8_t kind = kCharClass[byte];
            if (kind == 0) {
                *at++ = static_cast<char>(byte);
                ++i;
                continue;
            }
            if (kind == 2) {
                const std::size_t length = utf8::sequenceAt(text, i);
                if (length == 0) {
                    rejectString(text);
                }
                std::memcpy(at, text.data() + i, length);
                at += length;
                i += length;
                continue;
            }
            if (static_cast<std::size_t>(end - at) < size - i + 6 + 1) {
                used_ = static_cast<std::size_t>(at - out_.data());
                at = room(size - i + 6 + 1);
                end = out_.data() + out_.size();
            }
            *at++ = '\\';
            switch (byte) {
                case '\b':
                    *at++ = 'b';
                    break;
                case '\t':
                    *at++ = 't';
                    break;
                case '\n':
                    *at++ = 'n';
                    break;
                case '\f':
                    *at++ = 'f';
                    break;
                case '\r':
                    *at++ = 'r';
                    break;
                case '"':
                case '\\':
                    *at++ = static_cast<char>(byte);
                    break;
                default: {
                    static constexpr char kHex[] = "0123456789abcdef";
                    *at++ = 'u';
                    *at++ = '0';
                    *at++ = '0';
                    *at++ = kHex[byte >> 4];
                    *at++ = kHex[byte & 0x0F];
                    break;
                }
            }
            ++i;
        }
        *at++ = '"';
        used_ = static_cast<std::size_t>(at - out_.data());
    }

    std::string out_;
    std::size_t used_ = 0;
};

}  // namespace

Value parse(std::string_view text) {
    // Read straight from the text; only a faulty one is read again through a cursor that keeps count, so
    // that the error can say where the fault is.
    try {
        Builder builder(nullptr, text.size());
        Library::sax_parse(text.data(), text.data() + text.size(), &builder);
        return builder.take();
    } catch (const JsonError&) {
    } catch (const nlohmann::json::exception&) {
    }
    Builder builder(text.data(), text.size());
    const char** read = builder.readPosition();
    try {
        Library::sax_parse(Cursor(text.data(), read), Cursor(text.data() + text.size(), read), &builder);
    } catch (const nlohmann::json::exception& error) {
        throw JsonError(
            at(faultWithoutContent(error), static_cast<std::size_t>(*read - text.data()), text.size()));
    }
    return builder.take();
}

std::string write(const Value& value) {
    Writer writer;
    writer.value(value);
    return writer.take();
}

std::string write(const Map& map) {
    Writer writer;
    writer.map(map);
    return writer.take();
}

void writeEntry(std::string& out, const std::string& key, const Value& value) {
    out.clear();
    Writer writer(std::move(out));
    try {
        writer.entry(key, value);
    } catch (...) {
        out = writer.take();
        out.clear();
        throw;
    }
    out = writer.take();
}

}  // namespace engine::json
