#pragma once
// JSON text to and from Value. The reader keeps integer literals and fractional ones apart ("1" is an
// integer, "1.0" and "1e0" are doubles), because readers of envelopes and stored documents check which
// one they got, and it keeps object keys in the order they appear.

#include "engine/Value.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace engine {

// Malformed JSON text, or a value that cannot be written as JSON. The message names the fault; a parse
// error also says where it is (byte offset and text length), but never quotes the text, which may be a
// secret.
class JsonError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace json {

// Objects become Maps in the order their keys appear (a repeated key keeps its first position and takes
// its last value), arrays become Lists, integer literals (no fraction, no exponent) become Int64, other
// numbers become Double, true/false Bool, null Null. The whole text must be one JSON value; a UTF-8
// byte-order mark in front is skipped.
//
// Throws JsonError for: a syntax error (with line and column), text that is not valid UTF-8 inside a
// string (never replaced silently), a lone surrogate escape, an integer literal outside the signed 64-bit
// range (rejected rather than rounded to a double, so no stored integer changes its value unnoticed), a
// number too large for a double, and nesting deeper than kMaxDepth.
Value parse(std::string_view text);

// Containers nested deeper than this are rejected by parse: deeper values would exhaust the stack of the
// recursive code that walks and destroys them.
inline constexpr int kMaxDepth = 512;

// Compact JSON (no spaces), map entries in map order, Int32 and Int64 as decimal integers, doubles in the
// shortest form that reads back to the same double and always with a fraction or exponent ("1.0"), so
// they read back as doubles. Throws JsonError for a string that is not valid UTF-8 and for a NaN or
// infinite double (JSON has no form for them).
std::string write(const Value& value);
// The same for a map, without making a Value of it first.
std::string write(const Map& map);
// One entry of a map ("key":value) as write(Map) writes it, in place of out's text (its room is reused, so a
// caller writing many entries keeps one buffer); out is left empty on a throw.
void writeEntry(std::string& out, const std::string& key, const Value& value);

}  // namespace json
}  // namespace engine
