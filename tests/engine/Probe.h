#pragma once
// Test helpers for the engine: a journal of callbacks and a component that writes every callback it gets
// into it as "label.callback". Hooks let a test act from inside a callback.

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/HeadlessDriver.h"
#include "engine/Log.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace enginetest {

struct Journal {
    std::vector<std::string> lines;
    void add(std::string line) { lines.push_back(std::move(line)); }
    std::vector<std::string> take() { return std::exchange(lines, {}); }
};

class Probe : public engine::Component {
public:
    Probe(Journal& journal, std::string label) : journal_(journal), label_(std::move(label)) {}

    std::function<void(Probe&)> onAwake, onEnabled, onStart, onUpdate, onLateUpdate, onDisabled, onDestroyed;

    void awake() override { note("awake", onAwake); }
    void onEnable() override { note("onEnable", onEnabled); }
    void start() override { note("start", onStart); }
    void update() override { note("update", onUpdate); }
    void lateUpdate() override { note("lateUpdate", onLateUpdate); }
    void onDisable() override { note("onDisable", onDisabled); }
    void onDestroy() override { note("onDestroy", onDestroyed); }
    void onApplicationPause(bool paused) override { journal_.add(label_ + (paused ? ".pause" : ".resume")); }
    void onApplicationFocus(bool focused) override { journal_.add(label_ + (focused ? ".focus" : ".blur")); }
    void onApplicationQuit() override { journal_.add(label_ + ".quit"); }
    bool onMessage(std::string_view method, std::string_view argument) override {
        journal_.add(label_ + "." + std::string(method) + "(" + std::string(argument) + ")");
        return method != "ignored";
    }

    Journal& journal() { return journal_; }
    const std::string& label() const { return label_; }

private:
    void note(const char* callback, const std::function<void(Probe&)>& hook) {
        journal_.add(label_ + "." + callback);
        if (hook) {
            hook(*this);
        }
    }

    Journal& journal_;
    std::string label_;
};

// Captures log lines for the life of the fixture.
class LogCapture {
public:
    LogCapture() {
        previous_ = engine::Log::setSink([this](engine::LogLevel level, std::string_view line) {
            lines.emplace_back(level, std::string(line));
        });
    }
    ~LogCapture() { engine::Log::setSink(previous_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    [[nodiscard]] std::size_t count(engine::LogLevel level) const {
        std::size_t n = 0;
        for (const auto& [l, text] : lines) {
            n += l == level ? 1u : 0u;
        }
        return n;
    }
    [[nodiscard]] bool contains(std::string_view part) const {
        for (const auto& [level, text] : lines) {
            if (text.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    std::vector<std::pair<engine::LogLevel, std::string>> lines;

private:
    engine::Log::Sink previous_;
};

// An engine with a headless driver at 60 frames a second, a journal and a log capture.
class EngineFixture : public testing::Test {
public:
    // Declared before the engine: its teardown still writes to them.
    LogCapture log;
    Journal journal;
    int alive = 0;  // for counters that outlive the engine's routines (Sentinel-style test helpers)
    engine::Engine engine;
    engine::HeadlessDriver driver{engine};

    Probe& probe(engine::GameObject& object, std::string label) {
        return object.addComponent<Probe>(journal, std::move(label));
    }
    void mark(std::string marker) { journal.add(std::move(marker)); }
};

}  // namespace enginetest
