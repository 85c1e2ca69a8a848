/*
 * Turns picture bytes, or an address, into a sprite while the caller's routine waits without
 * blocking. Download checks the address, waits for the transfer and then follows the same path as
 * Decode: a worker decodes, the routine resumes, and the sprite is made and passed to the
 * callback. Failures arrive there as an empty optional.
 */
#include "ui/UIImageLoader.h"

#include "engine/Art.h"
#include "engine/Http.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Workers.h"
#include "run/Utils.h"

#include <atomic>
#include <memory>

namespace game {

namespace {

// Worker and routine share ownership, so the job survives a routine that is stopped early. The
// image may be read only once done is seen as true.
struct DecodeJob {
    std::string bytes;
    std::optional<engine::Image> image;
    std::atomic<bool> done{false};
};

std::shared_ptr<DecodeJob> startDecode(std::string bytes) {
    auto job = std::make_shared<DecodeJob>();
    job->bytes = std::move(bytes);
    engine::workers::start(
        [job] {
            // Bytes over the limit are not decoded; image stays empty and ends as no sprite.
            if (job->bytes.size() <= Utils::MAX_PICTURE_BYTES) {
                job->image = engine::Image::decode(job->bytes, nullptr, Utils::MAX_PICTURE_PIXELS);
            }
            job->bytes.clear();
            // The release store pairs with the acquire load in the waiting routine, which makes
            // the finished image visible to it.
            job->done.store(true, std::memory_order_release);
        },
        [job](const std::string&) { job->done.store(true, std::memory_order_release); });
    return job;
}

}  // namespace

bool UIImageLoader::IsAllowedUrl(std::string_view url) {
    constexpr std::string_view scheme = "https://";
    // The scheme alone, with nothing after it, is refused.
    if (url.size() <= scheme.size()) {
        return false;
    }
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        const char c = url[i];
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != scheme[i]) {
            return false;
        }
    }
    const char first = url[scheme.size()];
    return first != '/' && first != '?' && first != '#' && first != ':';
}

namespace {

// An image that failed to decode and one that gives no valid sprite look the same to the caller.
std::optional<engine::Sprite> spriteOf(const std::optional<engine::Image>& image) {
    if (!image) {
        return std::nullopt;
    }
    engine::Sprite sprite = Utils::GetSpriteFromImage(*image);
    if (!sprite.valid()) {
        return std::nullopt;
    }
    return sprite;
}

}  // namespace

engine::Routine UIImageLoader::Decode(std::string bytes, SpriteCB done) {
    std::shared_ptr<DecodeJob> job = startDecode(std::move(bytes));
    engine::WaitUntil decoded{[job] { return job->done.load(std::memory_order_acquire); }};
    co_await decoded;
    if (done) {
        done(spriteOf(job->image));
    }
}

engine::Routine UIImageLoader::Download(std::string url, SpriteCB done) {
    if (!IsAllowedUrl(url)) {
        engine::Log::warning("picture not fetched: only https addresses are");
        if (done) {
            done(std::nullopt);
        }
        co_return;
    }
    engine::HttpRequest request;
    request.url = std::move(url);
    request.maxBodyBytes = Utils::MAX_PICTURE_BYTES;
    request.timeoutSeconds = DOWNLOAD_TIMEOUT_SECONDS;
    std::shared_ptr<engine::HttpTransfer> transfer = engine::HttpTransfer::start(std::move(request));
    engine::WaitUntil fetched{[transfer] { return transfer->done(); }};
    co_await fetched;
    if (!transfer->result().ok) {
        if (done) {
            done(std::nullopt);
        }
        co_return;
    }
    std::shared_ptr<DecodeJob> job = startDecode(transfer->result().body);
    engine::WaitUntil decoded{[job] { return job->done.load(std::memory_order_acquire); }};
    co_await decoded;
    if (done) {
        done(spriteOf(job->image));
    }
}

}  // namespace game
