#pragma once
// Helpers shared by the component tests: reply data from JSON text, a bridge that records what the
// components send, and one-line descriptions of the records, so tables can say what a callback got.

#include "engine/Json.h"
#include "engine/Value.h"
#include "services/bridge/GameLibTypes.h"
#include "services/bridge/MiscTypes.h"
#include "services/bridge/NComm.h"
#include "services/bridge/NativeMessage.h"
#include "support/LogCapture.h"
#include "support/RecordingBackend.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bridge_test {

// A data map from JSON text; integers arrive as 64-bit values, as they do from a device.
inline engine::Map J(std::string_view text) {
    return engine::json::parse(text).asMap();
}

// The JSON text of a sent data map, or "none".
inline std::string dataOf(const services::NativeMessage& message) {
    return message.data ? engine::json::write(engine::Value(*message.data)) : "none";
}

inline std::string opt(const std::optional<std::string>& text) {
    return text ? *text : "-";
}

inline std::string describe(const services::Score& s) {
    return fmt::format("Score(s={} r={} p={} u={} i={} pu={})", s.score, s.rank, s.percent, opt(s.userName),
                       opt(s.userId), opt(s.userPicUrl));
}

inline std::string describe(const services::Achievement& a) {
    return fmt::format("Ach({} p={} secret={} n={} d={} x={} u={} m={})", a.id, a.getProgress(), a.isSecret,
                       opt(a.name), opt(a.description), a.xp, opt(a.url), opt(a.imgUrl));
}

inline std::string describe(const services::UserInfo& u) {
    return fmt::format("User({} n={} photo={} u={})", u.id, opt(u.name),
                       u.photo ? fmt::format("{}B", u.photo->size()) : "-", opt(u.photoUrl));
}

inline std::string describe(const services::FBLoginData& l) {
    return fmt::format("FBLogin(a={} u={} n={} h={} e={} p=[{}] t={} d={})", opt(l.appId), opt(l.userId),
                       opt(l.userName), opt(l.userPhoto), opt(l.error), fmt::join(l.permissions, ","),
                       opt(l.token), l.isDiverted);
}

inline std::string describe(const services::FBRequestData& r) {
    return fmt::format("FBReq({} d={} from={}/{} pic={})", r.reqId, opt(r.data), r.fromName, r.fromId,
                       opt(r.fromPicUrl));
}

template <typename T>
std::string describeList(const std::optional<std::vector<T>>& list) {
    if (!list) {
        return "-";
    }
    std::vector<std::string> parts;
    for (const T& item : *list) {
        parts.push_back(describe(item));
    }
    return fmt::format("[{}]", fmt::join(parts, ", "));
}

inline std::string describeTexts(const std::optional<std::vector<std::string>>& texts) {
    return texts ? fmt::format("[{}]", fmt::join(*texts, ",")) : "-";
}

// One request a component must send.
struct SentCase {
    std::string name;
    std::int32_t command;
    std::int32_t reqId;
    std::int32_t arg1;
    std::int32_t arg2;
    std::string data;  // JSON text, or "none"
};

inline void expectSent(const services::NativeMessage& sent, std::int32_t component,
                       const SentCase& expected) {
    EXPECT_EQ(sent.component, component);
    EXPECT_EQ(sent.command, expected.command);
    EXPECT_EQ(sent.reqId, expected.reqId);
    EXPECT_EQ(sent.arg1, expected.arg1);
    EXPECT_EQ(sent.arg2, expected.arg2);
    EXPECT_EQ(dataOf(sent), expected.data);
}

// How a reply reaches the component: later, as from a device, or inside send, as the local backend
// answers. Both must work, which holds only when a request stores its callbacks before it sends.
// Envelope: later, as the JSON text a device hands over, through the envelope parser.
enum class Delivery { Later, InsideSend, Envelope };

inline const char* deliveryName(Delivery delivery) {
    switch (delivery) {
        case Delivery::Later:
            return "Later";
        case Delivery::InsideSend:
            return "InsideSend";
        case Delivery::Envelope:
            return "Envelope";
    }
    return "?";
}

// Delivers a reply the way it arrives from a device: one JSON envelope text.
inline void deliverEnvelope(services::NComm& bridge, std::int32_t component, std::int32_t command,
                            std::int32_t reqId, std::int32_t arg1, std::int32_t arg2,
                            const std::optional<engine::Map>& data) {
    const std::string text =
        fmt::format(R"({{"co":{},"c":{},"r":{},"a1":{},"a2":{},"d":{}}})", component, command, reqId, arg1,
                    arg2, data ? engine::json::write(engine::Value(*data)) : "null");
    bridge.onNativeMessage(services::NativeMessage::parse(text));
}

// Makes a request and delivers its reply the chosen way. Before a later or enveloped reply arrives nothing
// may have been answered yet; `answered` says whether anything was.
inline void requestAndReply(testing_support::RecordingBackend& bridge, Delivery delivery,
                            std::int32_t component, std::int32_t command, std::int32_t arg1,
                            std::int32_t arg2, const std::optional<engine::Map>& data,
                            const std::function<void()>& request, const std::function<bool()>& answered) {
    bool replied = false;
    if (delivery == Delivery::InsideSend) {
        // Answers the first send only. It must not clear itself: that would free the closure while it runs.
        bridge.responder = [&](testing_support::RecordingBackend& b, const services::NativeMessage& m) {
            if (!std::exchange(replied, true)) {
                b.reply(component, command, m.reqId, arg1, arg2, data);
            }
        };
    }
    request();
    bridge.responder = nullptr;  // it refers to this call's arguments
    if (delivery == Delivery::Later) {
        EXPECT_FALSE(answered());
        bridge.reply(component, command, bridge.last().reqId, arg1, arg2, data);
    }
    if (delivery == Delivery::Envelope) {
        EXPECT_FALSE(answered());
        deliverEnvelope(bridge, component, command, bridge.last().reqId, arg1, arg2, data);
    }
}

}  // namespace bridge_test
