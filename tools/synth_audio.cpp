// Makes the game's sounds and music from the recipes in content/audio/, at build time:
//   synth_audio <content/audio> <output folder>
// sounds/<name>.json and music/<name>.json each become <output>/<name>.wav (44.1 kHz, 16-bit mono);
// SoundBank.json is checked (every clip it names needs a recipe) and copied beside them. A recipe or bank
// that does not parse stops the build with the file and the JSON path of the fault.
//
// A sound is a few voices mixed: an oscillator (sine, triangle, square, saw, noise) with a pitch sweep and
// vibrato, an ADSR envelope and a resonant filter that may sweep too; an echo may follow. Music is voices
// of named instruments playing note sequences ("C3:1 E3+G3:0.5 -:0.5") over a number of bars at a tempo,
// rendered as a seamless loop (the echo's tail wraps round to the start).

#include "engine/ContentReader.h"
#include "engine/Files.h"
#include "engine/SoundBank.h"
#include "engine/Value.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

// Converts recipe seconds to sample indices and hertz to phase steps, and goes into the WAV
// header, so rendering and playback speed agree: a 0.2 s echo delay is 8820 samples. A recipe
// passes from parseJson to renderSound or renderMusic, which check its fields while building
// voices. They call render once per voice or note to add it into a shared buffer of doubles, then
// apply the echo and close the loop or fade the end. That buffer may go beyond 1.0, since writeWav
// scales it by its peak before it becomes 16-bit.
constexpr int kRate = 44100;
constexpr double kPi = std::numbers::pi;

// Carries a message that already names the file and the place. Nothing here catches it by its own
// type: it passes the JSON handler around the renderers and ends in main's std::exception handler,
// which prints it and returns 1.
class RecipeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Checked access to one recipe's JSON. Callers pass the path of the value beside the value itself,
// because a JSON node does not know where it sits in its document.
struct Reader {
    std::string file;

    // Being noreturn lets callers go on without an else: after a failed check the value is known
    // to be good, and parseJson needs no return after its catch. An empty path means the
    // document's root and prints as "/".
    [[noreturn]] void fail(const std::string& path, const std::string& what) const {
        throw RecipeError(fmt::format("{}: {}: {}", file, path.empty() ? "/" : path, what));
    }
    // Both bounds are inclusive. The isfinite test is needed besides them because a NaN compares
    // false with min and with max and would pass.
    double number(const ordered_json& v, const std::string& path, double min, double max) const {
        if (!v.is_number()) {
            fail(path, "expected a number");
        }
        const double n = v.get<double>();
        if (!std::isfinite(n) || n < min || n > max) {
            fail(path, fmt::format("expected a number from {} to {}", min, max));
        }
        return n;
    }
    std::string text(const ordered_json& v, const std::string& path) const {
        if (!v.is_string()) {
            fail(path, "expected a text");
        }
        return v.get<std::string>();
    }
    // Refuses any key outside the known list, so that a misspelt "volume" stops the build instead
    // of quietly leaving the default in force. It says nothing of missing fields; those are left
    // to the caller. Call it before find() or value(), which expect an object.
    const ordered_json& object(const ordered_json& v, const std::string& path,
                               std::initializer_list<std::string_view> known) const {
        if (!v.is_object()) {
            fail(path, "expected an object");
        }
        for (const auto& [key, unused] : v.items()) {
            if (std::find(known.begin(), known.end(), key) == known.end()) {
                fail(path + "/" + key, "unknown field");
            }
        }
        return v;
    }
};

enum class Wave { Sine, Triangle, Square, Saw, Noise };
enum class FilterKind { None, Lowpass, Highpass, Bandpass };

// Attack, decay and release are in seconds; sustain is a level from 0 to 1, held until the gate
// ends.
struct Envelope {
    double attack = 0.005, decay = 0.05, sustain = 0.7, release = 0.08;
};

// The defaults stand for fields the recipe leaves out. An empty optional means "not given", which
// differs from a number: without "to" the pitch stays put, and without "duration" renderSound
// works out the gate from the sound's length.
struct Voice {
    Wave wave = Wave::Sine;
    std::optional<double> frequency;  // instruments of music take theirs from the notes
    std::optional<double> to;
    bool expSweep = true;
    double start = 0.0;
    std::optional<double> duration;
    double volume = 0.5;
    double duty = 0.5;
    double unison = 0.0;  // cents of a second, detuned oscillator
    double vibratoRate = 0.0, vibratoDepth = 0.0;
    Envelope envelope;
    FilterKind filter = FilterKind::None;
    // In hertz, unless cutoffFollowsNote makes it a multiple; cutoffTo is read in the same unit.
    double cutoff = 2000.0;
    std::optional<double> cutoffTo;
    double q = 0.707;
    bool cutoffFollowsNote = false;  // the cutoff is a multiple of the note's frequency
};

// The zero defaults switch the echo off: applyEcho returns at once when mix or delay is 0.
struct Echo {
    double delay = 0.0, feedback = 0.0, mix = 0.0;
};

// Serves the voices of a sound and the instruments of music. needFrequency is true for sounds,
// whose pitch has no other source, and false for instruments, which are pitched by their notes.
Voice readVoice(const Reader& r, const ordered_json& v, const std::string& path, bool needFrequency) {
    r.object(v, path,
             {"wave", "frequency", "to", "sweep", "start", "duration", "volume", "duty", "unison", "vibrato",
              "envelope", "filter"});
    Voice voice;
    // The wave is read before the frequency because the check below lets a noise voice go without
    // one.
    if (const auto w = v.find("wave"); w != v.end()) {
        static const std::map<std::string, Wave> kWaves{{"sine", Wave::Sine},
                                                        {"triangle", Wave::Triangle},
                                                        {"square", Wave::Square},
                                                        {"saw", Wave::Saw},
                                                        {"noise", Wave::Noise}};
        const std::string name = r.text(*w, path + "/wave");
        const auto found = kWaves.find(name);
        if (found == kWaves.end()) {
            r.fail(path + "/wave",
                   fmt::format("unknown wave '{}' (sine, triangle, square, saw, noise)", name));
        }
        voice.wave = found->second;
    }
    if (const auto f = v.find("frequency"); f != v.end()) {
        // The lower bound of 10 does more than keep pitches audible: render divides by the
        // starting pitch and raises the ratio to a power, so neither end of a sweep may be zero or
        // negative.
        voice.frequency = r.number(*f, path + "/frequency", 10, 20000);
    } else if (needFrequency && voice.wave != Wave::Noise) {
        r.fail(path, "a voice needs a frequency");
    }
    if (const auto f = v.find("to"); f != v.end()) {
        voice.to = r.number(*f, path + "/to", 10, 20000);
    }
    if (const auto s = v.find("sweep"); s != v.end()) {
        const std::string sweep = r.text(*s, path + "/sweep");
        if (sweep != "exp" && sweep != "linear") {
            r.fail(path + "/sweep", "expected \"exp\" or \"linear\"");
        }
        voice.expSweep = sweep == "exp";
    }
    if (const auto s = v.find("start"); s != v.end()) {
        voice.start = r.number(*s, path + "/start", 0, 600);
    }
    if (const auto d = v.find("duration"); d != v.end()) {
        voice.duration = r.number(*d, path + "/duration", 0.001, 600);
    }
    if (const auto s = v.find("volume"); s != v.end()) {
        voice.volume = r.number(*s, path + "/volume", 0, 1);
    }
    if (const auto s = v.find("duty"); s != v.end()) {
        // Kept away from 0 and 1, where the square would have no second half and become a constant
        // level.
        voice.duty = r.number(*s, path + "/duty", 0.05, 0.95);
    }
    if (const auto s = v.find("unison"); s != v.end()) {
        voice.unison = r.number(*s, path + "/unison", 0, 100);
    }
    if (const auto vib = v.find("vibrato"); vib != v.end()) {
        r.object(*vib, path + "/vibrato", {"rate", "depth"});
        // The default is wrapped as JSON so that value() hands back the raw node and number() does
        // the type check. A plain 5.0 would make value() convert the node itself and throw,
        // without the field's path, when the recipe holds a text.
        voice.vibratoRate = r.number(vib->value("rate", ordered_json(5.0)), path + "/vibrato/rate", 0, 40);
        voice.vibratoDepth =
            r.number(vib->value("depth", ordered_json(0.01)), path + "/vibrato/depth", 0, 0.5);
    }
    if (const auto e = v.find("envelope"); e != v.end()) {
        const std::string at = path + "/envelope";
        r.object(*e, at, {"attack", "decay", "sustain", "release"});
        voice.envelope.attack = r.number(e->value("attack", ordered_json(0.005)), at + "/attack", 0, 30);
        voice.envelope.decay = r.number(e->value("decay", ordered_json(0.05)), at + "/decay", 0, 30);
        voice.envelope.sustain = r.number(e->value("sustain", ordered_json(0.7)), at + "/sustain", 0, 1);
        voice.envelope.release = r.number(e->value("release", ordered_json(0.08)), at + "/release", 0, 30);
    }
    if (const auto f = v.find("filter"); f != v.end()) {
        const std::string at = path + "/filter";
        r.object(*f, at, {"type", "cutoff", "to", "q", "followNote"});
        const std::string type = r.text(f->value("type", ordered_json("lowpass")), at + "/type");
        if (type == "lowpass") {
            voice.filter = FilterKind::Lowpass;
        } else if (type == "highpass") {
            voice.filter = FilterKind::Highpass;
        } else if (type == "bandpass") {
            voice.filter = FilterKind::Bandpass;
        } else {
            r.fail(at + "/type", fmt::format("unknown filter '{}' (lowpass, highpass, bandpass)", type));
        }
        // Read before the cutoff because it decides the cutoff's unit and upper bound: a multiple
        // of up to 64, or up to 20000 Hz. With followNote the recipe has to give its own cutoff,
        // as the default of 2000 is above 64 and is refused.
        voice.cutoffFollowsNote =
            f->contains("followNote") && f->at("followNote").is_boolean() && f->at("followNote").get<bool>();
        const double top = voice.cutoffFollowsNote ? 64.0 : 20000.0;
        voice.cutoff = r.number(f->value("cutoff", ordered_json(2000.0)), at + "/cutoff", 0.1, top);
        if (const auto t = f->find("to"); t != f->end()) {
            voice.cutoffTo = r.number(*t, at + "/to", 0.1, top);
        }
        voice.q = r.number(f->value("q", ordered_json(0.707)), at + "/q", 0.3, 20);
    }
    return voice;
}

// Without an "echo" field the result stays all zeros. When the field is there, even as an empty
// object, the defaults given here apply (0.2 s, 0.3, 0.25), not those of the struct.
Echo readEcho(const Reader& r, const ordered_json& doc) {
    Echo echo;
    if (const auto e = doc.find("echo"); e != doc.end()) {
        r.object(*e, "/echo", {"delay", "feedback", "mix"});
        echo.delay = r.number(e->value("delay", ordered_json(0.2)), "/echo/delay", 0.01, 2);
        echo.feedback = r.number(e->value("feedback", ordered_json(0.3)), "/echo/feedback", 0, 0.9);
        echo.mix = r.number(e->value("mix", ordered_json(0.25)), "/echo/mix", 0, 1);
    }
    return echo;
}

// The RBJ biquad.
struct Biquad {
    // Coefficients, already divided by a0. Until set() is called they pass the input through
    // unchanged.
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    // The last two inputs and outputs. set() leaves them alone, so the filter can be retuned in
    // the middle of a note without a jump in its output.
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    void set(FilterKind kind, double cutoff, double q) {
        // Kept between 10 Hz and 19845 Hz, below half the sample rate, since a followed note or a
        // sweep can ask for more: a multiple of 64 on a 440 Hz note would be 28160 Hz.
        const double w = 2.0 * kPi * std::clamp(cutoff, 10.0, kRate * 0.45) / kRate;
        const double alpha = std::sin(w) / (2.0 * q);
        const double c = std::cos(w);
        const double a0 = 1.0 + alpha;
        switch (kind) {
            case FilterKind::Lowpass:
                b0 = (1 - c) / 2 / a0, b1 = (1 - c) / a0, b2 = (1 - c) / 2 / a0;
                break;
            case FilterKind::Highpass:
                b0 = (1 + c) / 2 / a0, b1 = -(1 + c) / a0, b2 = (1 + c) / 2 / a0;
                break;
            case FilterKind::Bandpass:
                b0 = alpha / a0, b1 = 0, b2 = -alpha / a0;
                break;
            case FilterKind::None:
                b0 = 1, b1 = 0, b2 = 0;
                break;
        }
        a1 = -2 * c / a0;
        a2 = (1 - alpha) / a0;
    }
    double run(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        // The order matters: the older value takes over the newer one before that is overwritten.
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        return y;
    }
};

// Band-limited steps for square and saw (polyBLEP), so high notes do not alias into noise.
double blep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// Keeps a running phase from 0 up to 1 instead of computing it from the time, so that the wave
// stays continuous while a sweep or vibrato changes the frequency from one sample to the next.
struct Oscillator {
    double phase = 0.0;
    // Must not be 0: the shifts and xors below would then give 0 for ever. From any other value
    // they never reach 0.
    std::uint32_t noise = 0x12345678u;
    double sample(Wave wave, double frequency, double duty) {
        const double dt = frequency / kRate;
        double v = 0.0;
        switch (wave) {
            case Wave::Sine:
                v = std::sin(2.0 * kPi * phase);
                break;
            case Wave::Triangle:
                v = 1.0 - 4.0 * std::abs(phase - 0.5);
                break;
            case Wave::Square:
                // Two steps per cycle need smoothing. The rising one is at phase 0; the falling
                // one is at duty, so the phase is shifted to bring it to 0 and the correction is
                // subtracted. With duty 0.25, phase 0.25 becomes fmod(1.0, 1.0) = 0.
                v = (phase < duty ? 1.0 : -1.0) + blep(phase, dt) -
                    blep(std::fmod(phase + 1.0 - duty, 1.0), dt);
                break;
            case Wave::Saw:
                // The saw falls from 1 to -1 where the phase wraps, a downward step, hence the
                // minus.
                v = 2.0 * phase - 1.0 - blep(phase, dt);
                break;
            case Wave::Noise:
                // A xorshift generator, one draw per sample. The frequency has no effect on it, so
                // a noise voice gets its colour from the filter.
                noise ^= noise << 13;
                noise ^= noise >> 17;
                noise ^= noise << 5;
                // Maps the 32-bit range onto -1 to just under 1.
                v = static_cast<double>(noise) / 2147483648.0 - 1.0;
                break;
        }
        phase += dt;
        // Taking off the floor, rather than 1, keeps the phase in range however large the step
        // was.
        phase -= std::floor(phase);
        return v;
    }
};

// Gives the level t seconds after the start of a note held for gate seconds. The gate may end at
// any stage, even during the attack.
double envelopeAt(const Envelope& e, double t, double gate) {
    double level = 0.0;
    const auto held = [&e](double at) {
        if (at < e.attack) {
            return e.attack > 0 ? at / e.attack : 1.0;
        }
        // With a decay of 0 this condition cannot hold once the attack is over, so the division
        // never meets a zero.
        if (at < e.attack + e.decay) {
            return 1.0 - (1.0 - e.sustain) * ((at - e.attack) / e.decay);
        }
        return e.sustain;
    };
    if (t < gate) {
        level = held(t);
    } else if (e.release > 0 && t < gate + e.release) {
        // The release falls in a straight line from the level reached when the gate ended, not
        // from sustain, which avoids a jump on short notes. With an attack of 0.1 and a gate of
        // 0.05 it starts from 0.5.
        level = held(gate) * (1.0 - (t - gate) / e.release);
    }
    return level;
}

// One voice from start for gate seconds (plus its release) into out, at frequency f0 sweeping to f1.
void render(const Voice& v, double f0, double f1, double start, double gate, std::uint32_t seed,
            std::vector<double>& out) {
    // Start and gate come from the caller, not from the voice's own start and duration. Samples
    // are added to what out already holds, and whatever runs past its end is dropped.
    const double total = gate + v.envelope.release;
    const auto first = static_cast<std::size_t>(start * kRate);
    const auto count = static_cast<std::size_t>(total * kRate);
    Oscillator a;
    Oscillator b;
    // The low bit is set because the noise state may not be 0. The second oscillator gets a
    // scrambled seed, or two noise voices in unison would be the same signal, and a quarter-cycle
    // lead so that the pair does not start in step.
    a.noise = seed | 1u;
    b.noise = (seed * 2654435761u) | 1u;
    b.phase = 0.25;
    Biquad filter;
    // Cents to a ratio, 1200 to the octave: 10 cents give about 1.0058, so 440 Hz is paired with
    // about 442.5 Hz.
    const double unison = std::pow(2.0, v.unison / 1200.0);
    for (std::size_t i = 0; i < count && first + i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        // Progress of the sweeps, 0 to 1 over the gate. It stays at 1 through the release, so the
        // target pitch is held while the sound dies away. The tiny minimum avoids dividing by a
        // zero gate.
        const double p = std::min(1.0, t / std::max(gate, 1e-6));
        double f = f0;
        if (f1 != f0) {
            // The exponential form covers equal musical intervals in equal times: from 400 to 100
            // Hz it is at 200 Hz halfway, where the linear form is at 250 Hz.
            f = v.expSweep ? f0 * std::pow(f1 / f0, p) : f0 + (f1 - f0) * p;
        }
        if (v.vibratoDepth > 0) {
            f *= 1.0 + v.vibratoDepth * std::sin(2.0 * kPi * v.vibratoRate * t);
        }
        double s = a.sample(v.wave, f, v.duty);
        if (v.unison > 0) {
            // Averaged rather than summed, so that turning unison on does not raise the voice's
            // peak level.
            s = 0.5 * (s + b.sample(v.wave, f * unison, v.duty));
        }
        if (v.filter != FilterKind::None) {
            // Retuning needs a sine and a cosine, so it is done every 16 samples, about 2756 times
            // a second. Sample 0 is among them, which sets the coefficients before the first
            // run().
            if (i % 16 == 0) {
                // The cutoff sweep is exponential whatever the voice's "sweep" says; that field
                // governs the pitch.
                double cut = v.cutoffTo ? v.cutoff * std::pow(*v.cutoffTo / v.cutoff, p) : v.cutoff;
                if (v.cutoffFollowsNote) {
                    // Follows the pitch the note starts on, not its sweep or vibrato: a cutoff of
                    // 4 on a 220 Hz note is 880 Hz throughout, unless cutoffTo moves it.
                    cut *= f0;
                }
                filter.set(v.filter, cut, v.q);
            }
            s = filter.run(s);
        }
        // The envelope comes after the filter, so the filter's ringing is faded out with the note.
        out[first + i] += s * envelopeAt(v.envelope, t, gate) * v.volume;
    }
}

// Works in place on the finished mix. The buffer's length does not change, so repeats that would
// fall past its end are lost; callers that want them leave room first.
void applyEcho(const Echo& echo, std::vector<double>& samples) {
    if (echo.mix <= 0 || echo.delay <= 0) {
        return;
    }
    const auto d = static_cast<std::size_t>(echo.delay * kRate);
    std::vector<double> wet(samples.size(), 0.0);
    for (std::size_t i = d; i < samples.size(); ++i) {
        // The wet signal feeds on itself one delay back. The first repeat has full strength and
        // the next ones shrink by feedback: with 0.3 they are 1, 0.3 and 0.09, before mix.
        // Feedback is at most 0.9, so they die away.
        wet[i] = samples[i - d] + wet[i - d] * echo.feedback;
    }
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] += wet[i] * echo.mix;
    }
}

// An FNV-1a hash of the name. It seeds the noise, so a recipe renders to the same samples at every
// build while differently named sounds get different noise.
std::uint32_t seedOf(const std::string& text) {
    std::uint32_t h = 2166136261u;
    for (const char c : text) {
        h = (h ^ static_cast<std::uint8_t>(c)) * 16777619u;
    }
    return h;
}

// Returns unscaled samples and hands the recipe's gain back through the reference for writeWav to
// apply.
std::vector<double> renderSound(const Reader& r, const ordered_json& doc, const std::string& name,
                                double& gain) {
    r.object(doc, "", {"length", "gain", "voices", "echo", "loop"});
    if (!doc.contains("length")) {
        r.fail("", "a sound needs a length");
    }
    const double length = r.number(doc["length"], "/length", 0.01, 30);
    gain = r.number(doc.value("gain", ordered_json(0.8)), "/gain", 0.05, 1);
    const auto voices = doc.find("voices");
    if (voices == doc.end() || !voices->is_array() || voices->empty()) {
        r.fail("/voices", "expected a list of voices");
    }
    bool loop = false;
    if (const auto l = doc.find("loop"); l != doc.end()) {
        if (!l->is_boolean()) {
            r.fail("/loop", "expected true or false");
        }
        loop = l->get<bool>();
    }
    // A loop sounds on past its end; that overrun is faded in over its start, so that it joins its own
    // end without a seam whatever its pitches.
    const double overrun = loop ? 0.3 : 0.0;
    std::vector<double> out(static_cast<std::size_t>((length + overrun) * kRate), 0.0);
    for (std::size_t i = 0; i < voices->size(); ++i) {
        const std::string at = "/voices/" + std::to_string(i);
        const Voice v = readVoice(r, (*voices)[i], at, true);
        // Also keeps the default gate below positive for loops.
        if (v.start >= length) {
            r.fail(at + "/start", "the voice starts after the sound ends");
        }
        // By default a one-shot voice is released early enough to fall silent just as the sound
        // ends: length 0.5, start 0.1 and release 0.08 give a gate of 0.32. The minimum of 0.001
        // covers a release longer than the room left. In a loop the gate runs to the end of the
        // overrun, so no release is heard at the join.
        const double gate = v.duration.value_or(
            loop ? length + overrun - v.start : std::max(0.001, length - v.start - v.envelope.release));
        // Reached without a frequency by noise alone, for which the number sets no pitch but still
        // scales a cutoff that follows the note.
        const double f0 = v.frequency.value_or(440.0);
        render(v, f0, v.to.value_or(f0), v.start, gate, seedOf(name) + static_cast<std::uint32_t>(i), out);
    }
    // Before the loop is joined, so that the repeats in the overrun are blended into the start
    // too.
    applyEcho(readEcho(r, doc), out);
    if (loop) {
        const auto joined = static_cast<std::size_t>(length * kRate);
        const std::size_t fade = out.size() - joined;
        for (std::size_t i = 0; i < fade; ++i) {
            const double w = static_cast<double>(i) / static_cast<double>(fade);
            // At i = 0 the weight w is 0, so the first sample becomes out[joined], the very one
            // that would have followed the last sample kept. The overrun then gives way to the
            // start as rendered, over 0.3 s or 13230 samples.
            out[i] = out[i] * w + out[joined + i] * (1.0 - w);
        }
        out.resize(joined);
        // Leaves before the closing fade, which would put a gap into each pass of the loop.
        return out;
    }
    // A short fade at the very end, so that no sound stops with a click.
    const std::size_t fade = std::min<std::size_t>(out.size(), kRate / 200);
    for (std::size_t i = 0; i < fade; ++i) {
        // Counts back from the last sample, which is multiplied by 0; the fade covers 220 samples,
        // about 5 ms, or the whole sound if that is shorter.
        out[out.size() - 1 - i] *= static_cast<double>(i) / static_cast<double>(fade);
    }
    return out;
}

// Accepts a capital letter, an optional # or b, and one octave digit, with nothing after it.
// Transpose is in semitones.
double noteFrequency(const Reader& r, std::string_view note, const std::string& path, int transpose) {
    // Semitones above the C of the same octave.
    static const std::map<char, int> kSteps{{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5},
                                            {'G', 7}, {'A', 9}, {'B', 11}};
    if (note.size() < 2 || kSteps.find(note[0]) == kSteps.end()) {
        r.fail(path, fmt::format("'{}' is not a note (like C4, F#3 or Bb2)", note));
    }
    int semitone = kSteps.at(note[0]);
    std::size_t at = 1;
    if (note[at] == '#') {
        // The step may leave 0 to 11, and the sum below still comes out right: Cb4 is -1 above C4,
        // the same pitch as B3.
        ++semitone, ++at;
    } else if (note[at] == 'b') {
        --semitone, ++at;
    }
    if (at >= note.size() || !std::isdigit(static_cast<unsigned char>(note[at])) || at + 1 != note.size()) {
        r.fail(path, fmt::format("'{}' is not a note (like C4, F#3 or Bb2)", note));
    }
    const int octave = note[at] - '0';
    // MIDI numbering, where C4 is 60 and A4 is 69, the 440 Hz reference. Bb2 gives 12 * 3 + 10 =
    // 46, about 116.5 Hz.
    const int midi = 12 * (octave + 1) + semitone + transpose;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

std::vector<double> renderMusic(const Reader& r, const ordered_json& doc, const std::string& name,
                                double& gain) {
    r.object(doc, "", {"tempo", "beatsPerBar", "bars", "gain", "instruments", "tracks", "echo"});
    const double tempo = r.number(doc.value("tempo", ordered_json(110)), "/tempo", 30, 300);
    const double beatsPerBar = r.number(doc.value("beatsPerBar", ordered_json(4)), "/beatsPerBar", 1, 16);
    const double bars = r.number(doc.value("bars", ordered_json(8)), "/bars", 1, 128);
    gain = r.number(doc.value("gain", ordered_json(0.8)), "/gain", 0.05, 1);
    const double beat = 60.0 / tempo;
    // In seconds, and fixed by the bars, not by the notes: 8 bars of 4 beats at 120 give 16 s.
    // Tracks are repeated or stopped to fit it.
    const double length = bars * beatsPerBar * beat;
    const auto instruments = doc.find("instruments");
    if (instruments == doc.end() || !instruments->is_object()) {
        r.fail("/instruments", "expected an object of instruments");
    }
    // Built in full before the tracks are read, so a fault in an instrument that no track uses
    // stops the build as well.
    std::map<std::string, Voice> kit;
    for (const auto& [key, value] : instruments->items()) {
        kit[key] = readVoice(r, value, "/instruments/" + key, false);
    }
    const auto tracks = doc.find("tracks");
    if (tracks == doc.end() || !tracks->is_array() || tracks->empty()) {
        r.fail("/tracks", "expected a list of tracks");
    }
    // Room for the last notes' release and the echo; it wraps round to the start afterwards.
    const double tail = 4.0;
    std::vector<double> out(static_cast<std::size_t>((length + tail) * kRate), 0.0);
    for (std::size_t t = 0; t < tracks->size(); ++t) {
        const std::string at = "/tracks/" + std::to_string(t);
        const ordered_json& track = (*tracks)[t];
        r.object(track, at, {"instrument", "notes", "volume", "transpose", "gate"});
        const std::string instrument =
            r.text(track.value("instrument", ordered_json("")), at + "/instrument");
        const auto found = kit.find(instrument);
        if (found == kit.end()) {
            r.fail(at + "/instrument", fmt::format("no instrument named '{}'", instrument));
        }
        // A copy, since the track's volume is multiplied into it and other tracks may share the
        // instrument.
        Voice voice = found->second;
        voice.volume *= r.number(track.value("volume", ordered_json(1.0)), at + "/volume", 0, 1);
        const int transpose =
            static_cast<int>(r.number(track.value("transpose", ordered_json(0)), at + "/transpose", -48, 48));
        // The share of a step during which the note is held. Below 1 it leaves a gap for the
        // release before the next note: at 120, a 1-beat step with 0.9 is held for 0.45 s of its
        // 0.5 s.
        const double gateShare = r.number(track.value("gate", ordered_json(0.9)), at + "/gate", 0.05, 1);
        const std::string notes = r.text(track.value("notes", ordered_json("")), at + "/notes");
        struct Step {
            std::vector<double> frequencies;  // none: a rest
            double beats;
        };
        std::vector<Step> steps;
        std::istringstream words(notes);
        std::string word;
        while (words >> word) {
            const std::string wp = fmt::format("{}/notes ('{}')", at, word);
            const std::size_t colon = word.find(':');
            if (colon == std::string::npos) {
                r.fail(wp, "expected NOTE:BEATS");
            }
            double beats = 0;
            try {
                beats = std::stod(word.substr(colon + 1));
            } catch (const std::exception&) {
                r.fail(wp, "the beats are not a number");
            }
            // Written as a negation so that a NaN, which stod accepts as text, is refused too. A
            // step of zero beats would keep the repeat loop below from ever moving on.
            if (!(beats > 0) || beats > 64) {
                r.fail(wp, "the beats must be above 0");
            }
            Step step{{}, beats};
            const std::string pitch = word.substr(0, colon);
            if (pitch == "x") {
                // "x" strikes the instrument at its own frequency, untouched by transpose, which
                // suits drums; 440 stands in when it has none.
                step.frequencies.push_back(voice.frequency.value_or(440.0));
            } else if (pitch != "-") {
                std::size_t from = 0;
                // The bound includes the size itself, so that a trailing plus, as in "E3+", yields
                // an empty last note for noteFrequency to refuse instead of being passed over.
                while (from <= pitch.size()) {
                    const std::size_t plus = pitch.find('+', from);
                    const std::string one =
                        pitch.substr(from, plus == std::string::npos ? std::string::npos : plus - from);
                    step.frequencies.push_back(noteFrequency(r, one, wp, transpose));
                    if (plus == std::string::npos) {
                        break;
                    }
                    from = plus + 1;
                }
            }
            steps.push_back(std::move(step));
        }
        if (steps.empty()) {
            r.fail(at + "/notes", "the track has no notes");
        }
        // The sequence repeats until the piece ends.
        double time = 0.0;
        std::uint32_t n = 0;
        // The small margin absorbs the rounding of many added beats. Without it a sum a hair under
        // length would start one more note right at the end, which then wraps onto the first.
        while (time < length - 1e-9) {
            for (const Step& step : steps) {
                // Tested again inside, since the piece may end in the middle of the sequence. A
                // note that has begun keeps its full gate and sounds on into the tail.
                if (time >= length - 1e-9) {
                    break;
                }
                const double gate = step.beats * beat * gateShare;
                for (const double f : step.frequencies) {
                    // An instrument's sweep is carried over as a ratio: frequency 200 with "to"
                    // 100 makes each note fall by an octave. Without a frequency of its own the
                    // ratio cancels out and notes sweep to "to" itself.
                    const double sweepTo = voice.to ? f * (*voice.to / voice.frequency.value_or(f)) : f;
                    // The counter gives each note, those of one chord included, its own noise, so
                    // repeated drum hits are not exact copies.
                    render(voice, f, sweepTo, time, gate, seedOf(name) + (++n), out);
                }
                // Advances for rests too, which have no frequencies and so render nothing.
                time += step.beats * beat;
            }
        }
    }
    // Before the wrap below, so that repeats falling into the tail are carried round to the start
    // with it.
    applyEcho(readEcho(r, doc), out);
    const auto loop = static_cast<std::size_t>(length * kRate);
    for (std::size_t i = loop; i < out.size(); ++i) {
        out[i - loop] += out[i];
    }
    out.resize(loop);
    return out;
}

// Turns a mix of any level into a mono 16-bit WAV, built in memory and then written in one go.
void writeWav(const fs::path& path, std::vector<double> samples, double gain) {
    double peak = 0.0;
    for (const double s : samples) {
        peak = std::max(peak, std::abs(s));
    }
    // The loudest sample ends up at gain, so the volumes in a recipe set the balance between its
    // voices, not the final loudness. A peak of 1.6 with gain 0.8 scales by 0.5. Silence has no
    // peak to divide by and stays silence.
    const double scale = peak > 0 ? gain / peak : 0.0;
    std::vector<std::int16_t> pcm(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        pcm[i] = static_cast<std::int16_t>(std::lround(std::clamp(samples[i] * scale, -1.0, 1.0) * 32767.0));
    }
    std::string out;
    const auto u32 = [&out](std::uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&out](std::uint16_t v) { out.append(reinterpret_cast<const char*>(&v), 2); };
    const auto bytes = static_cast<std::uint32_t>(pcm.size() * 2);
    out.append("RIFF", 4);
    // The size of what follows this field: 36 bytes of remaining header plus the samples.
    u32(36 + bytes);
    out.append("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(kRate);
    // Bytes per second; the 2 after it is the bytes per sample, so all three must change together
    // if the format does.
    u32(kRate * 2);
    u16(2);
    u16(16);
    out.append("data", 4);
    u32(bytes);
    out.append(reinterpret_cast<const char*>(pcm.data()), bytes);
    // Replaced whole, never rewritten in place: a running game plays its clips from the files mapped into
    // memory, and a file cut short under it would take its pages away.
    fs::path temporary = path;
    // Beside the target, so that the replacement stays within one folder.
    temporary += ".tmp";
    std::string error;
    if (!engine::files::writeAtomic(path, out, temporary, &error)) {
        throw std::runtime_error(fmt::format("{}: cannot be written: {}", path.string(), error));
    }
}

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // Tested after the copy, so a file that did not open is reported here. An empty file is no
    // error at this point and gives an empty text.
    if (!in) {
        throw RecipeError(fmt::format("{}: cannot be read", path.string()));
    }
    return text.str();
}

ordered_json parseJson(const Reader& r, const fs::path& path) {
    const std::string text = readText(path);
    // The content files' reader first: whatever is not JSON (a number out of range too) fails naming the
    // file and the place.
    static_cast<void>(engine::ContentReader::parse(text, path.string()));
    try {
        // Parsed a second time because the renderers work on ordered_json, which keeps the fields
        // in the order of the file.
        return ordered_json::parse(text);
    } catch (const ordered_json::exception& e) {
        r.fail("", fmt::format("not JSON ({})", e.what()));
    }
}

}  // namespace

// Returns 2 for wrong usage, and 1 with a message for anything that stops the work. The recipes
// are rendered before the bank is checked, because the check needs their names.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: synth_audio <content/audio folder> <output folder>\n");
        return 2;
    }
    const fs::path source = argv[1];
    const fs::path output = argv[2];
    try {
        fs::create_directories(output);
        // Shared by both folders, since a sound and a piece of music of the same name would write
        // the same WAV. It later answers which clips exist.
        std::map<std::string, fs::path> recipes;
        for (const char* kind : {"sounds", "music"}) {
            const fs::path folder = source / kind;
            if (!fs::is_directory(folder)) {
                // A missing folder counts as one without recipes.
                continue;
            }
            std::vector<fs::path> files;
            for (const auto& entry : fs::directory_iterator(folder)) {
                if (entry.path().extension() == ".json") {
                    files.push_back(entry.path());
                }
            }
            // The folder is listed in no set order; sorting makes the first fault reported the
            // same on every machine.
            std::sort(files.begin(), files.end());
            for (const fs::path& file : files) {
                const std::string name = file.stem().string();
                if (!recipes.emplace(name, file).second) {
                    throw RecipeError(fmt::format("{}: a sound of this name exists already ({})",
                                                  file.string(), recipes[name].string()));
                }
                const Reader reader{file.string()};
                const ordered_json doc = parseJson(reader, file);
                double gain = 0.8;
                std::vector<double> samples;
                try {
                    samples = std::string(kind) == "music" ? renderMusic(reader, doc, name, gain)
                                                           : renderSound(reader, doc, name, gain);
                } catch (const ordered_json::exception& e) {
                    reader.fail("", e.what());  // a value of a kind the recipe reader did not check
                }
                writeWav(output / (name + ".wav"), std::move(samples), gain);
            }
        }
        const fs::path bankFile = source / "SoundBank.json";
        const std::string bankText = readText(bankFile);
        const engine::SoundBank bank = engine::SoundBank::parse(bankText, bankFile.string());
        // Takes the place within the bank for the message. It looks names up in recipes, so it has
        // to run after the loop above has filled it.
        const auto check = [&](const std::string& path, const std::string& clip) {
            if (recipes.find(clip) == recipes.end()) {
                throw RecipeError(fmt::format("{}: {}: no recipe named '{}' in sounds/ or music/",
                                              bankFile.string(), path, clip));
            }
        };
        for (const engine::SoundGroup& g : bank.groups) {
            for (std::size_t i = 0; i < g.clips.size(); ++i) {
                check(fmt::format("/groups/{}/clips/{}", g.name, i), g.clips[i]);
            }
        }
        for (const engine::Playlist& p : bank.playlists) {
            for (std::size_t i = 0; i < p.tracks.size(); ++i) {
                check(fmt::format("/playlists/{}/tracks/{}", p.name, i), p.tracks[i]);
            }
        }
        // Copied as read, byte for byte, and after the checks, so a bank that names an unknown
        // clip is not passed on.
        std::ofstream copy(output / "SoundBank.json", std::ios::binary | std::ios::trunc);
        copy << bankText;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
