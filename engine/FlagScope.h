#pragma once
// Sets a flag for the length of a scope and clears it on the way out, exceptions included; the engine's
// guards against re-entering a frame or a physics step.

namespace engine {

class FlagScope {
public:
    explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
};

}  // namespace engine
