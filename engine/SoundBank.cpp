#include "engine/SoundBank.h"

#include "engine/Files.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

namespace {

using nlohmann::ordered_json;

struct Reader {
    std::string_view file;

    [[noreturn]] void fail(const std::string& path, const std::string& what) const {
        throw SoundBankError(fmt::format("{}: {}: {}", file, path.empty() ? "/" : path, what));
    }
    const ordered_json& object(const ordered_json& v, const std::string& path) const {
        if (!v.is_object()) {
            fail(path, "expected an object");
        }
        return v;
    }
    std::string text(const ordered_json& v, const std::string& path) const {
        if (!v.is_string() || v.get<std::string>().empty()) {
            fail(path, "expected a name");
        }
        return v.get<std::string>();
    }
    float number(const ordered_json& v, const std::string& path, float min, float max) const {
        if (!v.is_number()) {
            fail(path, "expected a number");
        }
        const auto n = v.get<double>();
        if (!std::isfinite(n) || n < min || n > max) {
            fail(path, fmt::format("expected a number from {} to {}", min, max));
        }
        return static_cast<float>(n);
    }
    bool flag(const ordered_json& v, const std::string& path) const {
        if (!v.is_boolean()) {
            fail(path, "expected true or false");
        }
        return v.get<bool>();
    }
    std::vector<std::string> names(const ordered_json& v, const std::string& path) const {
        if (!v.is_array() || v.empty()) {
            fail(path, "expected a list of names");
        }
        std::vector<std::string> out;
        for (std::size_t i = 0; i < v.size(); ++i) {
            out.push_back(text(v[i], path + "/" + std::to_string(i)));
        }
        return out;
    }
    std::pair<float, float> range(const ordered_json& v, const std::string& path, float min,
                                  float max) const {
        if (v.is_number()) {
            const float n = number(v, path, min, max);
            return {n, n};
        }
        if (!v.is_array() || v.size() != 2) {
            fail(path, "expected a number or [lowest, highest]");
        }
        const float lo = number(v[0], path + "/0", min, max);
        const float hi = number(v[1], path + "/1", min, max);
        if (hi < lo) {
            fail(path, "the highest is below the lowest");
        }
        return {lo, hi};
    }
    template <class F>
    void fields(const ordered_json& v, const std::string& path, std::initializer_list<std::string_view> known,
                F&& each) const {
        for (const auto& [key, value] : object(v, path).items()) {
            if (std::find(known.begin(), known.end(), key) == known.end()) {
                fail(path + "/" + key, "unknown field");
            }
            each(key, value, path + "/" + key);
        }
    }
};

template <class T>
bool hasName(const std::vector<T>& items, std::string_view name) {
    return std::any_of(items.begin(), items.end(), [name](const T& t) {
        if constexpr (std::is_same_v<T, BusVolume>) {
            return t.bus == name;
        } else {
            return t.name == name;
        }
    });
}

}  // namespace

SoundBank SoundBank::parse(std::string_view text, std::string_view file) {
    const Reader r{file};
    ordered_json doc;
    try {
        doc = ordered_json::parse(text);
    } catch (const ordered_json::parse_error& e) {
        r.fail("", fmt::format("not JSON ({})", e.what()));
    }
    SoundBank bank;
    r.fields(
        doc, "", {"buses", "snapshots", "groups", "playlists", "events"},
        [&](const std::string& key, const ordered_json& value, const std::string& path) {
            if (key == "buses") {
                for (const auto& [bus, volume] : r.object(value, path).items()) {
                    bank.buses.push_back(BusVolume{bus, r.number(volume, path + "/" + bus, 0, 1)});
                }
            } else if (key == "snapshots") {
                for (const auto& [name, volumes] : r.object(value, path).items()) {
                    Snapshot snapshot{name, {}};
                    for (const auto& [bus, volume] : r.object(volumes, path + "/" + name).items()) {
                        snapshot.volumes.push_back(
                            BusVolume{bus, r.number(volume, path + "/" + name + "/" + bus, 0, 1)});
                    }
                    bank.snapshots.push_back(std::move(snapshot));
                }
            } else if (key == "groups") {
                for (const auto& [name, g] : r.object(value, path).items()) {
                    SoundGroup group;
                    group.name = name;
                    r.fields(g, path + "/" + name,
                             {"clips", "order", "pitch", "volume", "voices", "bus", "loop"},
                             [&](const std::string& k, const ordered_json& v, const std::string& at) {
                                 if (k == "clips") {
                                     group.clips = r.names(v, at);
                                 } else if (k == "order") {
                                     const std::string order = r.text(v, at);
                                     if (order != "random" && order != "inOrder") {
                                         r.fail(at, "expected \"random\" or \"inOrder\"");
                                     }
                                     group.inOrder = order == "inOrder";
                                 } else if (k == "pitch") {
                                     std::tie(group.pitchMin, group.pitchMax) = r.range(v, at, 0.25f, 4.0f);
                                 } else if (k == "volume") {
                                     std::tie(group.volumeMin, group.volumeMax) = r.range(v, at, 0.0f, 1.0f);
                                 } else if (k == "voices") {
                                     group.voices = static_cast<int>(r.number(v, at, 1, 32));
                                 } else if (k == "bus") {
                                     group.bus = r.text(v, at);
                                 } else {
                                     group.loop = r.flag(v, at);
                                 }
                             });
                    if (group.clips.empty()) {
                        r.fail(path + "/" + name + "/clips", "a group needs at least one clip");
                    }
                    bank.groups.push_back(std::move(group));
                }
            } else if (key == "playlists") {
                for (const auto& [name, p] : r.object(value, path).items()) {
                    Playlist list;
                    list.name = name;
                    r.fields(p, path + "/" + name, {"tracks", "crossFade", "loop", "shuffle", "bus"},
                             [&](const std::string& k, const ordered_json& v, const std::string& at) {
                                 if (k == "tracks") {
                                     list.tracks = r.names(v, at);
                                 } else if (k == "crossFade") {
                                     list.crossFade = r.number(v, at, 0, 30);
                                 } else if (k == "loop") {
                                     list.loop = r.flag(v, at);
                                 } else if (k == "shuffle") {
                                     list.shuffle = r.flag(v, at);
                                 } else {
                                     list.bus = r.text(v, at);
                                 }
                             });
                    if (list.tracks.empty()) {
                        r.fail(path + "/" + name + "/tracks", "a playlist needs at least one track");
                    }
                    bank.playlists.push_back(std::move(list));
                }
            } else {
                for (const auto& [name, steps] : r.object(value, path).items()) {
                    SoundEvent event{name, {}};
                    const std::string at = path + "/" + name;
                    if (!steps.is_array()) {
                        r.fail(at, "expected a list of steps");
                    }
                    for (std::size_t i = 0; i < steps.size(); ++i) {
                        const std::string sp = at + "/" + std::to_string(i);
                        SoundStep step;
                        std::string kind;
                        r.fields(steps[i], sp, {"do", "group", "name", "volume", "time"},
                                 [&](const std::string& k, const ordered_json& v, const std::string& fp) {
                                     if (k == "do") {
                                         kind = r.text(v, fp);
                                     } else if (k == "group" || k == "name") {
                                         step.target = r.text(v, fp);
                                     } else if (k == "volume") {
                                         step.volume = r.number(v, fp, 0, 1);
                                     } else {
                                         step.time = r.number(v, fp, 0, 60);
                                     }
                                 });
                        static constexpr std::pair<std::string_view, SoundStep::Kind> kKinds[] = {
                            {"play", SoundStep::Kind::Play},
                            {"stop", SoundStep::Kind::Stop},
                            {"fade", SoundStep::Kind::Fade},
                            {"volume", SoundStep::Kind::Volume},
                            {"playlist", SoundStep::Kind::Playlist},
                            {"stopPlaylist", SoundStep::Kind::StopPlaylist},
                            {"snapshot", SoundStep::Kind::Snapshot},
                            {"stopAll", SoundStep::Kind::StopAll}};
                        const auto found = std::find_if(std::begin(kKinds), std::end(kKinds),
                                                        [&](const auto& k) { return k.first == kind; });
                        if (found == std::end(kKinds)) {
                            r.fail(sp + "/do", fmt::format("unknown step '{}'", kind));
                        }
                        step.kind = found->second;
                        const bool needsTarget = step.kind != SoundStep::Kind::StopPlaylist &&
                                                 step.kind != SoundStep::Kind::StopAll;
                        if (needsTarget && step.target.empty()) {
                            r.fail(sp, "the step names no group, playlist or snapshot");
                        }
                        event.steps.push_back(std::move(step));
                    }
                    bank.events.push_back(std::move(event));
                }
            }
        });
    // References inside the bank.
    for (std::size_t i = 0; i < bank.groups.size(); ++i) {
        if (!hasName(bank.buses, bank.groups[i].bus)) {
            r.fail("/groups/" + bank.groups[i].name + "/bus",
                   fmt::format("no bus named '{}'", bank.groups[i].bus));
        }
    }
    for (const Playlist& list : bank.playlists) {
        if (!hasName(bank.buses, list.bus)) {
            r.fail("/playlists/" + list.name + "/bus", fmt::format("no bus named '{}'", list.bus));
        }
    }
    for (const Snapshot& snapshot : bank.snapshots) {
        for (const BusVolume& v : snapshot.volumes) {
            if (!hasName(bank.buses, v.bus)) {
                r.fail("/snapshots/" + snapshot.name + "/" + v.bus, fmt::format("no bus named '{}'", v.bus));
            }
        }
    }
    for (const SoundEvent& event : bank.events) {
        for (std::size_t i = 0; i < event.steps.size(); ++i) {
            const SoundStep& step = event.steps[i];
            const std::string at = "/events/" + event.name + "/" + std::to_string(i);
            using K = SoundStep::Kind;
            if ((step.kind == K::Play || step.kind == K::Stop || step.kind == K::Fade ||
                 step.kind == K::Volume) &&
                !hasName(bank.groups, step.target)) {
                r.fail(at + "/group", fmt::format("no group named '{}'", step.target));
            }
            if (step.kind == K::Playlist && !hasName(bank.playlists, step.target)) {
                r.fail(at + "/name", fmt::format("no playlist named '{}'", step.target));
            }
            if (step.kind == K::Snapshot && !hasName(bank.snapshots, step.target)) {
                r.fail(at + "/name", fmt::format("no snapshot named '{}'", step.target));
            }
        }
    }
    return bank;
}

SoundBank SoundBank::load(const std::string& path) {
    std::string error;
    const auto text = files::readWhole(path, &error);
    if (!text) {
        throw SoundBankError(fmt::format("{}: cannot be read ({})", path, error));
    }
    return parse(*text, path);
}

std::vector<std::string> SoundBank::clipNames() const {
    std::vector<std::string> names;
    const auto add = [&names](const std::string& clip) {
        if (std::find(names.begin(), names.end(), clip) == names.end()) {
            names.push_back(clip);
        }
    };
    for (const SoundGroup& g : groups) {
        std::for_each(g.clips.begin(), g.clips.end(), add);
    }
    for (const Playlist& p : playlists) {
        std::for_each(p.tracks.begin(), p.tracks.end(), add);
    }
    return names;
}

namespace {

template <class T>
const T* byName(const std::vector<T>& items, std::string_view name) {
    const auto it = std::find_if(items.begin(), items.end(), [name](const T& t) { return t.name == name; });
    return it == items.end() ? nullptr : &*it;
}

}  // namespace

const SoundGroup* SoundBank::group(std::string_view name) const {
    return byName(groups, name);
}
const Playlist* SoundBank::playlist(std::string_view name) const {
    return byName(playlists, name);
}
const SoundEvent* SoundBank::event(std::string_view name) const {
    return byName(events, name);
}
const Snapshot* SoundBank::snapshot(std::string_view name) const {
    return byName(snapshots, name);
}

}  // namespace engine
