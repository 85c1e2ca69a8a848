/*
 * Turns the text of a sound bank into vectors of buses, snapshots, groups, playlists and events,
 * and looks entries up by name. Loading runs in two passes: Reader first checks the shape and
 * ranges of each value while building the bank, then parse checks that the names used inside it
 * exist. The second pass has to wait for the whole bank, because an entry may refer to one that
 * comes later. Load failures in either pass leave as SoundBankError.
 */
#include "engine/SoundBank.h"

#include "engine/ContentReader.h"
#include "engine/Files.h"
#include "engine/LoadError.h"
#include "engine/TypeRegistry.h"
#include "engine/Value.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

namespace {

// Walks the parsed bank with a content reader, so every failure names the file and the place in it.
struct Reader {
    // Held by reference, so the ContentReader must outlive this object. Its position changes as
    // values are read, even though the methods here are const.
    ContentReader& at;

    // The methods here rely on expected() and fail() not returning: the line after such a call
    // uses the value as if the check had passed. The map returned belongs to v and is not copied.
    const Map& object(const Value& v) const {
        if (!v.isMap()) {
            at.expected("an object", v);
        }
        return v.asMap();
    }
    // An empty string is refused like a wrong type, which lets soundStep treat an empty kind or
    // target as a field that was left out.
    std::string text(const Value& v) const {
        if (!v.isString() || v.asString().empty()) {
            at.expected("a name", v);
        }
        return v.asString();
    }
    float number(const Value& v, float min, float max) const {
        if (!v.isInteger() && !v.isDouble()) {
            at.expected("a number", v);
        }
        const double n = v.toDouble();
        // Both bounds are inclusive. The finite test is needed for NaN, which compares false with
        // either bound and would otherwise pass.
        if (!std::isfinite(n) || n < min || n > max) {
            at.fail(fmt::format("expected a number from {} to {}", min, max));
        }
        return static_cast<float>(n);
    }
    bool flag(const Value& v) const {
        if (!v.isBool()) {
            at.expected("true or false", v);
        }
        return v.asBool();
    }
    std::vector<std::string> names(const Value& v) const {
        if (!v.isList() || v.asList().empty()) {
            at.expected("a list of names", v);
        }
        std::vector<std::string> out;
        const List& items = v.asList();
        for (std::size_t i = 0; i < items.size(); ++i) {
            // Held for the rest of the iteration, so that a bad entry is reported with its index.
            // Repeated names are kept, in list order.
            const auto step = at.at(i);
            out.push_back(text(items[i]));
        }
        return out;
    }
    // A single number stands for a range without spread: 0.8 gives {0.8, 0.8}. With limits 0.25 to
    // 4, [0.9, 1.1] is accepted and [1.1, 0.9] is refused; equal ends are allowed.
    std::pair<float, float> range(const Value& v, float min, float max) const {
        if (v.isInteger() || v.isDouble()) {
            const float n = number(v, min, max);
            return {n, n};
        }
        if (!v.isList() || v.asList().size() != 2) {
            at.expected("a number or [lowest, highest]", v);
        }
        float lo = 0;
        float hi = 0;
        {
            // The braces end this step before the one for the second element starts. Without them
            // a failure in the second element would be reported beneath the first.
            const auto step = at.at(std::size_t{0});
            lo = number(v.asList()[0], min, max);
        }
        {
            const auto step = at.at(std::size_t{1});
            hi = number(v.asList()[1], min, max);
        }
        if (hi < lo) {
            at.fail("the highest is below the lowest");
        }
        return {lo, hi};
    }
    // Each member of an object, read with the reader at its place; a member not in known is refused.
    template <class F>
    void fields(const Value& v, std::initializer_list<std::string_view> known, F&& each) const {
        for (const auto& [key, value] : object(v)) {
            const auto step = at.at(key);
            // Since other keys stop here, the callbacks can let their last else stand for the one
            // remaining known name. A name added to a known list needs its own branch, or its
            // value lands in that else.
            if (std::find(known.begin(), known.end(), key) == known.end()) {
                at.fail("unknown field");
            }
            each(key, value);
        }
    }
    // Each member of an object, read with the reader at its place.
    template <class F>
    void members(const Value& v, F&& each) const {
        for (const auto& [key, value] : object(v)) {
            const auto step = at.at(key);
            each(key, value);
        }
    }
    // Fails at a place given by its keys from the top.
    [[noreturn]] void failAt(std::initializer_list<std::string_view> place,
                             const std::string& problem) const {
        // A fresh reader with no steps taken, so the place is built from the top of the file and
        // does not depend on where the first reader stands.
        ContentReader top(at.file(), at.registry(), nullptr);
        failIn(top, place.begin(), place.end(), problem);
    }
    [[noreturn]] static void failIn(ContentReader& reader, const std::string_view* key,
                                    const std::string_view* end, const std::string& problem) {
        if (key == end) {
            reader.fail(problem);
        }
        // Recursion keeps each step alive on the stack while the deeper ones are taken. For
        // groups, then a group's name, then bus, three steps are open when fail runs.
        const auto step = reader.at(*key);
        failIn(reader, key + 1, end, problem);
    }

    SoundGroup group(const std::string& name, const Value& g) const {
        // Fields absent from the file keep the defaults of SoundGroup, as the callback assigns
        // just those it meets.
        SoundGroup group;
        group.name = name;
        fields(g, {"clips", "order", "pitch", "volume", "voices", "bus", "loop"},
               [&](const std::string& k, const Value& v) {
                   if (k == "clips") {
                       group.clips = names(v);
                   } else if (k == "order") {
                       const std::string order = text(v);
                       if (order != "random" && order != "inOrder") {
                           at.fail("expected \"random\" or \"inOrder\"");
                       }
                       group.inOrder = order == "inOrder";
                   } else if (k == "pitch") {
                       std::tie(group.pitchMin, group.pitchMax) = range(v, 0.25f, 4.0f);
                   } else if (k == "volume") {
                       std::tie(group.volumeMin, group.volumeMax) = range(v, 0.0f, 1.0f);
                   } else if (k == "voices") {
                       // The range is checked before the cast, which drops the fraction: 2.7
                       // becomes 2 voices.
                       group.voices = static_cast<int>(number(v, 1, 32));
                   } else if (k == "bus") {
                       group.bus = text(v);
                   } else {
                       // Reached for loop alone, as fields has refused names outside the list.
                       group.loop = flag(v);
                   }
               });
        // names() already refuses an empty list, so this catches a group with no clips field. The
        // step is opened by hand because there was no member to visit.
        if (group.clips.empty()) {
            const auto step = at.at("clips");
            at.fail("a group needs at least one clip");
        }
        return group;
    }

    Playlist playlist(const std::string& name, const Value& p) const {
        Playlist list;
        list.name = name;
        fields(p, {"tracks", "crossFade", "loop", "shuffle", "bus"},
               [&](const std::string& k, const Value& v) {
                   if (k == "tracks") {
                       list.tracks = names(v);
                   } else if (k == "crossFade") {
                       list.crossFade = number(v, 0, 30);
                   } else if (k == "loop") {
                       list.loop = flag(v);
                   } else if (k == "shuffle") {
                       list.shuffle = flag(v);
                   } else {
                       list.bus = text(v);
                   }
               });
        // As with clips, no tracks here means that the field was absent.
        if (list.tracks.empty()) {
            const auto step = at.at("tracks");
            at.fail("a playlist needs at least one track");
        }
        return list;
    }

    SoundStep soundStep(const Value& v) const {
        SoundStep step;
        // Kept as text until the members are all read, because do may come after the fields whose
        // need depends on it.
        std::string kind;
        fields(v, {"do", "group", "name", "volume", "time"}, [&](const std::string& k, const Value& field) {
            if (k == "do") {
                kind = text(field);
            } else if (k == "group" || k == "name") {
                // Both spellings fill the same target; the kind of step decides later whether it
                // is looked up among groups, playlists or snapshots.
                step.target = text(field);
            } else if (k == "volume") {
                step.volume = number(field, 0, 1);
            } else {
                step.time = number(field, 0, 60);
            }
        });
        // The words accepted in do. A new kind needs a row here, and a reference check in parse if
        // its target names something in the bank.
        static constexpr std::pair<std::string_view, SoundStep::Kind> kKinds[] = {
            {"play", SoundStep::Kind::Play},         {"stop", SoundStep::Kind::Stop},
            {"fade", SoundStep::Kind::Fade},         {"volume", SoundStep::Kind::Volume},
            {"playlist", SoundStep::Kind::Playlist}, {"stopPlaylist", SoundStep::Kind::StopPlaylist},
            {"snapshot", SoundStep::Kind::Snapshot}, {"stopAll", SoundStep::Kind::StopAll}};
        const auto found = std::find_if(std::begin(kKinds), std::end(kKinds),
                                        [&](const auto& k) { return k.first == kind; });
        // A step without do leaves kind empty, matches no row and fails here too.
        if (found == std::end(kKinds)) {
            const auto stepAt = at.at("do");
            at.fail(fmt::format("unknown step '{}'", kind));
        }
        step.kind = found->second;
        // These two kinds act without a target, so one that is given is stored but not checked
        // against the bank.
        const bool needsTarget =
            step.kind != SoundStep::Kind::StopPlaylist && step.kind != SoundStep::Kind::StopAll;
        if (needsTarget && step.target.empty()) {
            at.fail("the step names no group, playlist or snapshot");
        }
        return step;
    }

    // Builds the entries in the order the map yields them and checks no references between them.
    // The final else handles events.
    SoundBank bank(const Value& doc) const {
        SoundBank bank;
        fields(doc, {"buses", "snapshots", "groups", "playlists", "events"},
               [&](const std::string& key, const Value& value) {
                   if (key == "buses") {
                       members(value, [&](const std::string& bus, const Value& volume) {
                           bank.buses.push_back(BusVolume{bus, number(volume, 0, 1)});
                       });
                   } else if (key == "snapshots") {
                       members(value, [&](const std::string& name, const Value& volumes) {
                           Snapshot snapshot{name, {}};
                           // The place now holds the snapshot's name and then the bus, the same
                           // path that parse rebuilds when the bus turns out not to exist.
                           members(volumes, [&](const std::string& bus, const Value& volume) {
                               snapshot.volumes.push_back(BusVolume{bus, number(volume, 0, 1)});
                           });
                           bank.snapshots.push_back(std::move(snapshot));
                       });
                   } else if (key == "groups") {
                       members(value, [&](const std::string& name, const Value& g) {
                           bank.groups.push_back(group(name, g));
                       });
                   } else if (key == "playlists") {
                       members(value, [&](const std::string& name, const Value& p) {
                           bank.playlists.push_back(playlist(name, p));
                       });
                   } else {
                       members(value, [&](const std::string& name, const Value& steps) {
                           SoundEvent event{name, {}};
                           if (!steps.isList()) {
                               at.expected("a list of steps", steps);
                           }
                           const List& list = steps.asList();
                           for (std::size_t i = 0; i < list.size(); ++i) {
                               // Steps have no names of their own, so their position in the list
                               // identifies them in messages. An empty list is accepted and gives
                               // an event without steps.
                               const auto step = at.at(i);
                               event.steps.push_back(soundStep(list[i]));
                           }
                           bank.events.push_back(std::move(event));
                       });
                   }
               });
        return bank;
    }
};

// BusVolume keeps its name in bus and the other types in name, so the member is chosen at compile
// time.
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

// Either returns a bank whose internal references have been resolved by name, or throws. Clip and
// track names are not checked, since nothing in the bank declares them.
SoundBank SoundBank::parse(std::string_view text, std::string_view file) {
    try {
        ContentReader reader{std::string(file), TypeRegistry::global(), nullptr};
        const Reader r{reader};
        SoundBank bank = r.bank(ContentReader::parse(text, reader.file()));
        // References inside the bank.
        for (const SoundGroup& group : bank.groups) {
            // A group that leaves out bus is checked with the default from SoundGroup, so that bus
            // must be declared as well.
            if (!hasName(bank.buses, group.bus)) {
                r.failAt({"groups", group.name, "bus"}, fmt::format("no bus named '{}'", group.bus));
            }
        }
        for (const Playlist& list : bank.playlists) {
            if (!hasName(bank.buses, list.bus)) {
                r.failAt({"playlists", list.name, "bus"}, fmt::format("no bus named '{}'", list.bus));
            }
        }
        for (const Snapshot& snapshot : bank.snapshots) {
            for (const BusVolume& v : snapshot.volumes) {
                if (!hasName(bank.buses, v.bus)) {
                    r.failAt({"snapshots", snapshot.name, v.bus}, fmt::format("no bus named '{}'", v.bus));
                }
            }
        }
        for (const SoundEvent& event : bank.events) {
            for (std::size_t i = 0; i < event.steps.size(); ++i) {
                const SoundStep& step = event.steps[i];
                // failAt takes string views, so the index needs a string that lives through the
                // calls below. The first step of an event is reported as 0.
                const std::string index = std::to_string(i);
                using K = SoundStep::Kind;
                // These four kinds look for their target among the groups. Playlist and Snapshot
                // use their own vectors below.
                if ((step.kind == K::Play || step.kind == K::Stop || step.kind == K::Fade ||
                     step.kind == K::Volume) &&
                    !hasName(bank.groups, step.target)) {
                    r.failAt({"events", event.name, index, "group"},
                             fmt::format("no group named '{}'", step.target));
                }
                if (step.kind == K::Playlist && !hasName(bank.playlists, step.target)) {
                    r.failAt({"events", event.name, index, "name"},
                             fmt::format("no playlist named '{}'", step.target));
                }
                if (step.kind == K::Snapshot && !hasName(bank.snapshots, step.target)) {
                    r.failAt({"events", event.name, index, "name"},
                             fmt::format("no snapshot named '{}'", step.target));
                }
            }
        }
        return bank;
    } catch (const LoadError& e) {
        // Keeps the message, with its file and place, and changes the type, so callers of parse
        // and load have one kind of error to catch for a bad bank.
        throw SoundBankError(e.what());
    }
}

SoundBank SoundBank::load(const std::string& path) {
    std::string error;
    const auto text = files::readWhole(path, &error);
    if (!text) {
        // Thrown here directly, because a file that cannot be read never reaches the conversion in
        // parse.
        throw SoundBankError(fmt::format("{}: cannot be read ({})", path, error));
    }
    return parse(*text, path);
}

// Lists each clip and track once, in order of first use, groups before playlists: clips a, b and
// tracks b, c give a, b, c. The search is linear for each name, so the result is better kept than
// asked for repeatedly.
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

// Gives the first match, or null when there is none. The pointer goes into the vector itself, so
// it is valid until that vector is changed or its bank destroyed.
template <class T>
const T* byName(const std::vector<T>& items, std::string_view name) {
    const auto it = std::find_if(items.begin(), items.end(), [name](const T& t) { return t.name == name; });
    return it == items.end() ? nullptr : &*it;
}

}  // namespace

// This and the three lookups below search linearly and return null for an unknown name, which the
// caller must test before use.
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
