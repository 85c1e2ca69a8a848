#pragma once
// PreloaderView: what the entry scene's start-up tells the preloader screen (the screens implement it, the
// core's Init finds it on its preloader object).

#include <functional>
#include <string>

namespace core {

class PreloaderView {
public:
    virtual ~PreloaderView() = default;
    // The waiting spinner fades in.
    virtual void Show() = 0;
    // Progress in percent; 0 or less is ignored.
    virtual void OnNewProgress(int progress) = 0;
    virtual void OnErrorMessage(const std::string& message) = 0;
    // True when the error view was shown and has switched back (then the load starts again).
    virtual bool OnRetry() = 0;

    // What the view's retry button calls; the entry component binds its retry here.
    std::function<void()> onRetryPressed;
};

}  // namespace core
