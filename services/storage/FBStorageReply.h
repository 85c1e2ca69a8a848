#pragma once
// FBStorageReply: one answer of the web service's storage endpoint, decoded at the edge from its bytes
// into a typed record. The bytes are outside input: anything that is not a UTF-8 JSON object with a usable
// version under "v" is refused with a fault, and nothing past this point reads raw JSON.
//
// Keys: "v" the server's version of the copy (a 32-bit or 64-bit integer within the 32-bit range, or the
// same as decimal text), "d" the stored copy (text), "r" the friend-request types completed for the user
// (comma-separated text), "o" present when a save was accepted, "c" present when a save was refused because
// the server holds another version (then "d" and "v" are the server's).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace services {

struct FBStorageReply {
    enum class Fault {
        None,
        // Not UTF-8 JSON, or JSON whose value is not an object.
        NotAnObject,
        // "{}".
        EmptyObject,
        NoVersion,
        // "v" of another kind, outside the 32-bit range, or text that is not a decimal number.
        BadVersion,
    };
    struct Decoded;

    std::int32_t version = 0;
    // "d" when it is a text (no copy on the server otherwise).
    std::optional<std::string> data;
    // "r" when it is a text.
    std::optional<std::string> requestsCompleted;
    bool accepted = false;
    bool conflict = false;

    // The reply of the bytes, or the fault that makes them unusable.
    static Decoded decode(std::string_view bytes);
    // The version a "v" value of text form stands for: an optional sign and decimal digits, within the
    // 32-bit range; nothing else (no spaces, no fraction).
    static std::optional<std::int32_t> parseVersionText(std::string_view text);
    // A short description for the log; it never quotes the reply.
    static std::string_view describe(Fault fault);
};

struct FBStorageReply::Decoded {
    Fault fault = Fault::None;
    // Set when fault is None.
    std::optional<FBStorageReply> reply;
};

}  // namespace services
