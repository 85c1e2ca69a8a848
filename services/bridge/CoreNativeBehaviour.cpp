/*
 * Connects the bridge to the engine through one hidden object that survives scene changes. Each
 * frame it updates the bridge; native texts go through onMessage to the parser and then to the
 * bridge. Both web request overloads build an optional request and pass it to startRequest, which
 * adds the limits and starts a routine that waits for the transfer and reports the result. The
 * frame and message paths share the bridge pointer and tolerate it being null.
 */
#include "services/bridge/CoreNativeBehaviour.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "services/Settings.h"
#include "services/bridge/NativeMessage.h"

#include <exception>
#include <memory>
#include <utility>

namespace services {

CoreNativeBehaviour* CoreNativeBehaviour::instance = nullptr;

CoreNativeBehaviour& CoreNativeBehaviour::getInstance(NComm& nComm) {
    if (instance == nullptr) {
        // An object already present in the scene is adopted before a new one is created, which
        // keeps the component single.
        instance = engine::GameObject::findObjectOfType<CoreNativeBehaviour>();
        if (instance == nullptr) {
            engine::GameObject& object = engine::GameObject::create(std::string(OBJECT_NAME));
            object.setHidden(true);
            instance = &object.addComponent<CoreNativeBehaviour>();
        }
        instance->setNComm(&nComm);
    } else if (instance->nComm == nullptr) {
        // An instance that already has a bridge keeps it, so passing a different one here has no
        // effect.
        instance->setNComm(&nComm);
    }
    return *instance;
}

CoreNativeBehaviour* CoreNativeBehaviour::tryInstance() {
    return instance;
}

// Clears the pointers in both directions, so neither getInstance nor the bridge reaches a
// destroyed object. Each is cleared only if it still points here, which leaves a successor's
// registration alone.
CoreNativeBehaviour::~CoreNativeBehaviour() {
    if (instance == this) {
        instance = nullptr;
    }
    if (nComm != nullptr && nComm->bh == this) {
        nComm->bh = nullptr;
    }
}

void CoreNativeBehaviour::awake() {
    engine::GameObject::dontDestroyOnLoad(gameObject());
}

void CoreNativeBehaviour::update() {
    if (nComm != nullptr) {
        nComm->onUpdate();
    }
}

// Returns false for another method name. A message with the right name counts as handled even when
// its text is malformed and gets dropped.
bool CoreNativeBehaviour::onMessage(std::string_view method, std::string_view argument) {
    if (method != MESSAGE_METHOD) {
        return false;
    }
    onNativeMessage(argument);
    return true;
}

void CoreNativeBehaviour::onNativeMessage(std::string_view text) {
    NativeMessage message;
    try {
        message = NativeMessage::parse(text);
    } catch (const std::exception& error) {
        // The text itself is not logged: replies can carry tokens and user data.
        engine::Log::warning("Malformed native message dropped ({} bytes): {}", text.size(), error.what());
        return;
    }
    // Checked after parsing, so the log can name the component, command and request that were
    // lost.
    if (nComm == nullptr) {
        engine::Log::warning("Native message dropped (component {}, command {}, request {}): no bridge",
                             message.component, message.command, message.reqId);
        return;
    }
    nComm->onNativeMessage(message);
}

void CoreNativeBehaviour::onWWWRequest(std::optional<std::string> url, std::optional<std::string> postData,
                                       std::optional<engine::HttpHeaders> headers,
                                       NComm::WWWResult onResult) {
    // Stays empty when there is no address; runRequest turns that into an error result, so the
    // caller still gets its answer through the callback.
    std::optional<engine::HttpRequest> request;
    if (url) {
        request.emplace();
        request->url = std::move(*url);
        // The presence of post data selects POST, so an empty string still posts, with an empty
        // body. Without post data the request keeps its default method.
        if (postData) {
            request->method = "POST";
            request->body = std::move(*postData);
        }
        if (headers) {
            request->headers = std::move(*headers);
        }
    }
    startRequest(std::move(request), std::move(onResult));
}

void CoreNativeBehaviour::onWWWRequest(std::optional<std::string> url, std::optional<engine::HttpForm> form,
                                       NComm::WWWResult onResult) {
    std::optional<engine::HttpRequest> request;
    if (url) {
        request.emplace();
        request->url = std::move(*url);
        // As with post data, a form that is present selects POST even if it has no fields.
        if (form) {
            request->method = "POST";
            request->form = std::move(*form);
        }
    }
    startRequest(std::move(request), std::move(onResult));
}

std::size_t CoreNativeBehaviour::defaultMaxReplyBytes() {
    return Settings::build().positiveSize("limits.webReplyBytes");
}

void CoreNativeBehaviour::startRequest(std::optional<engine::HttpRequest> request,
                                       NComm::WWWResult onResult) {
    // Both overloads pass through here, so every request that has an address gets the same timeout
    // and reply size limit.
    if (request) {
        request->timeoutSeconds = requestTimeoutSeconds;
        request->maxBodyBytes = maxReplyBytes;
    }
    startRoutine(runRequest(std::move(request), std::move(onResult)));
}

// The parameters are taken by value because a coroutine keeps them in its own frame; references
// could dangle once the caller returns and the routine is still waiting.
engine::Routine CoreNativeBehaviour::runRequest(std::optional<engine::HttpRequest> request,
                                                NComm::WWWResult onResult) {
    std::optional<std::string> body;
    std::optional<std::string> error;
    if (!request) {
        // Answer a frame later, as a request would, so that the caller is never re-entered.
        co_await engine::WaitFrame{};
        error = "No address for the request";
    } else {
        std::shared_ptr<engine::HttpTransfer> transfer = engine::HttpTransfer::start(std::move(*request));
        // A named wait: g++ 12 destroys a temporary awaitable with a non-trivial capture twice.
        engine::WaitUntil finished{[transfer] { return transfer->done(); }};
        co_await finished;
        // The transfer pointer lives in the routine's frame, so this reference stays valid while
        // the body or error is copied.
        const engine::HttpResult& result = transfer->result();
        if (result.ok) {
            body = result.body;
        } else {
            // A failed transfer without a text still gets one, so the callback receives either a
            // body or an error, never both and never neither.
            error = result.error.empty() ? std::string("Request failed") : result.error;
        }
    }
    // Without a callback the transfer has still run to its end; only the report is skipped.
    if (!onResult) {
        co_return;
    }
    // An exception from the callback is logged here and does not escape into the code that resumes
    // the routine.
    try {
        onResult(std::move(body), std::move(error));
    } catch (const std::exception& failure) {
        engine::Log::warning("HTTP result callback failed: {}", failure.what());
    }
}

}  // namespace services
