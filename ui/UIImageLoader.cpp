#include "ui/UIImageLoader.h"

#include "engine/Art.h"
#include "engine/Http.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Workers.h"

#include <atomic>
#include <memory>

namespace game {

namespace {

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
            if (job->bytes.size() <= UIImageLoader::MAX_IMAGE_BYTES) {
                job->image = engine::Image::decode(job->bytes, nullptr, UIImageLoader::MAX_IMAGE_PIXELS);
            }
            job->bytes.clear();
            job->done.store(true, std::memory_order_release);
        },
        [job](const std::string&) { job->done.store(true, std::memory_order_release); });
    return job;
}

}  // namespace

bool UIImageLoader::IsAllowedUrl(std::string_view url) {
    constexpr std::string_view scheme = "https://";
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

std::optional<engine::Sprite> UIImageLoader::SpriteFromImage(const engine::Image& image,
                                                             const std::string& name) {
    std::shared_ptr<const engine::Art> art = engine::Art::fromImage(image, name);
    if (art == nullptr) {
        return std::nullopt;
    }
    engine::Sprite sprite;
    sprite.art = std::move(art);
    sprite.pivot = {0.5f, 0.5f};
    sprite.pixelsPerUnit = 100.0f;
    return sprite;
}

std::optional<engine::Sprite> UIImageLoader::SpriteFromBytes(std::string_view bytes) {
    if (bytes.size() > MAX_IMAGE_BYTES) {
        return std::nullopt;
    }
    const std::optional<engine::Image> image = engine::Image::decode(bytes, nullptr, MAX_IMAGE_PIXELS);
    if (!image) {
        return std::nullopt;
    }
    return SpriteFromImage(*image, "picture");
}

engine::Routine UIImageLoader::Decode(std::string bytes, SpriteCB done) {
    std::shared_ptr<DecodeJob> job = startDecode(std::move(bytes));
    engine::WaitUntil decoded{[job] { return job->done.load(std::memory_order_acquire); }};
    co_await decoded;
    if (done) {
        done(job->image ? SpriteFromImage(*job->image, "picture") : std::nullopt);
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
    request.maxBodyBytes = MAX_IMAGE_BYTES;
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
        done(job->image ? SpriteFromImage(*job->image, "picture") : std::nullopt);
    }
}

}  // namespace game
