#pragma once
// RequestRetry: when a failed request to the web service is asked again. A transport failure (no answer in
// time, an HTTP error status, an empty body) is always asked again after the delay: the service or the
// network may come back. A counted failure (an answer that is not a usable reply) is asked again only while
// at most `limit` of them have been counted since the last reset, so a service that keeps answering
// nonsense is not asked for ever.

#include <cstdint>

namespace services {

class RequestRetry {
public:
    enum class Failure { Transport, Counted };

    constexpr RequestRetry(double delaySeconds, std::int32_t countedLimit)
        : delay(delaySeconds), limit(countedLimit) {}

    // Counts a counted failure; true when the request is to be asked again after delaySeconds().
    bool onFailure(Failure failure) {
        if (failure == Failure::Transport) {
            return true;
        }
        if (count < limit + 1) {
            ++count;
        }
        return count <= limit;
    }
    void reset() { count = 0; }

    [[nodiscard]] std::int32_t counted() const { return count; }
    [[nodiscard]] double delaySeconds() const { return delay; }
    [[nodiscard]] std::int32_t countedLimit() const { return limit; }

private:
    double delay;
    std::int32_t limit;
    std::int32_t count = 0;
};

}  // namespace services
