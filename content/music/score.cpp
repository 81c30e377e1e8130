// The arrangement of track 3, section by section in step with the show's phases, and the
// short tracks 1 and 2.
//
// Sections: harmony; the section table; rendering one section; mixing; short tracks.
#include "score.h"

#include <algorithm>
#include <cmath>

#include "music/synth.h"
#include "show/phase_marks.h"

namespace content::music {

namespace {

// ---- harmony ----------------------------------------------------------------------------

constexpr double beat = 60.0 / 125.0;  // 125 beats a minute
constexpr double step = beat / 4;      // one sixteenth
constexpr int steps_per_bar = 16;

struct Chord {
    int root;    // MIDI note of the bass root
    int degree;  // the root's step in the scale of A minor
    int third, fifth;
};

// A minor: i - VI - III - VII, and a darker i - iv - v - i turn for the middle.
const Chord progression_a[4] = {{45, 0, 3, 7}, {41, 5, 4, 7}, {48, 2, 4, 7}, {43, 6, 4, 7}};
const Chord progression_b[4] = {{45, 0, 3, 7}, {38, 3, 3, 7}, {40, 4, 3, 7}, {45, 0, 3, 7}};

// The note of a step of A natural minor, counted from A3; steps past 7 go up an octave.
int scale_note(int step) {
    static const int semitones[7] = {0, 2, 3, 5, 7, 8, 10};
    int octave = step >= 0 ? step / 7 : (step - 6) / 7;
    return 57 + 12 * octave + semitones[step - octave * 7];
}

// The lead's motifs: (sixteenth within two bars, scale steps above the root of the bar's
// chord, length in sixteenths). Steps keep every note in the key, whatever the chord.
struct MotifNote {
    int at, steps, length;
};
const std::vector<MotifNote> motif_a = {{0, 7, 3},  {3, 9, 3},  {6, 11, 2}, {8, 10, 4}, {12, 9, 2},
                                        {14, 7, 2}, {16, 6, 3}, {19, 7, 3}, {22, 9, 6}, {28, 11, 4}};
const std::vector<MotifNote> motif_b = {{0, 14, 2},  {2, 13, 2},  {4, 11, 4},  {8, 9, 2},   {10, 10, 2},
                                        {12, 11, 4}, {16, 14, 6}, {22, 16, 2}, {24, 15, 4}, {28, 13, 4}};

// ---- the section table -------------------------------------------------------------------

enum Drums { no_drums, pulse_only, four_floor, breakbeat, half_time, tom_roll };
// The voices a section plays besides the drums, as flags.
enum Voices : unsigned {
    no_voices = 0,
    hats = 1u << 0,
    bass = 1u << 1,
    pad = 1u << 2,
    arp = 1u << 3,
    lead = 1u << 4,
    crash_cymbal = 1u << 5,  // on the section's first beat
};
constexpr Voices operator|(Voices a, Voices b) { return Voices(unsigned(a) | unsigned(b)); }
enum Chords { chords_a, chords_b };  // progression_a or progression_b
enum Tune { tune_a, tune_b };        // motif_a or motif_b

// A row: where it starts, its drums, chords, tune and brightness, and the voices it plays.
struct Section {
    int mark;  // ticks after the origin where the section starts
    Drums drums;
    Chords chords;
    Tune tune;
    double brightness;
    Voices voices;
    bool plays(Voices voice) const { return (voices & voice) != 0; }
};

// The first section starts with the track, before the time origin.
constexpr int track_start = -int(pre_roll_ticks);
constexpr int end_of_phase(int phase) { return int(phase_marks[phase]); }

// One row per change of the show: the intro's sub-phases, the stars, the wave lines, the
// discs, the rings' approach, the textured shape, the morph, the reflective shapes, the
// twins, the pan, the flight and the finale. Phase 19 is too short for a section of its own;
// the bare numbers are the music's own changes inside the long phases 25 and 26.
// A table laid out by hand, a row a line:
// clang-format off
const Section sections[] = {
    {track_start,      no_drums,   chords_a, tune_a, 0.15, pad},
    {end_of_phase(1),  no_drums,   chords_a, tune_a, 0.3,  hats | pad},
    {end_of_phase(2),  pulse_only, chords_a, tune_a, 0.45, hats | pad},
    {end_of_phase(3),  pulse_only, chords_a, tune_a, 0.6,  hats | bass | pad},
    {end_of_phase(4),  four_floor, chords_a, tune_a, 0.6,  hats | bass | crash_cymbal},
    {end_of_phase(5),  four_floor, chords_a, tune_a, 0.7,  hats | bass | pad | crash_cymbal},
    {end_of_phase(6),  four_floor, chords_a, tune_a, 0.8,  hats | bass | pad | lead | crash_cymbal},
    {end_of_phase(7),  breakbeat,  chords_b, tune_a, 0.7,  hats | bass | arp | crash_cymbal},
    {end_of_phase(8),  half_time,  chords_b, tune_a, 0.6,  bass | pad | arp},
    {end_of_phase(9),  breakbeat,  chords_b, tune_a, 0.75, hats | bass | arp | crash_cymbal},
    {end_of_phase(10), half_time,  chords_b, tune_a, 0.65, hats | bass | pad | arp},
    {end_of_phase(11), four_floor, chords_a, tune_a, 0.8,  hats | bass | pad | arp | crash_cymbal},
    {end_of_phase(12), four_floor, chords_a, tune_b, 0.85, hats | bass | pad | lead | crash_cymbal},
    {end_of_phase(14), breakbeat,  chords_a, tune_b, 0.9,  hats | bass | pad | arp | lead | crash_cymbal},
    {end_of_phase(15), tom_roll,   chords_b, tune_a, 0.7,  hats | bass | pad | arp | crash_cymbal},
    {end_of_phase(17), half_time,  chords_b, tune_a, 0.55, hats | bass | pad | crash_cymbal},
    {end_of_phase(20), four_floor, chords_a, tune_a, 0.75, hats | bass | pad | arp | crash_cymbal},
    {end_of_phase(21), four_floor, chords_a, tune_a, 0.85, hats | bass | pad | arp | lead | crash_cymbal},
    {end_of_phase(22), breakbeat,  chords_b, tune_b, 0.8,  hats | bass | pad | lead | crash_cymbal},
    {end_of_phase(23), four_floor, chords_a, tune_b, 0.95, hats | bass | pad | arp | lead | crash_cymbal},
    {end_of_phase(24), four_floor, chords_a, tune_a, 0.9,  hats | bass | pad | lead | crash_cymbal},
    {20886,            no_drums,   chords_b, tune_a, 0.35, pad | arp | crash_cymbal},
    {21400,            pulse_only, chords_b, tune_a, 0.5,  hats | bass | pad | arp},
    {23420,            breakbeat,  chords_b, tune_a, 0.8,  hats | bass | pad | arp | crash_cymbal},
    {23590,            four_floor, chords_b, tune_b, 0.95, hats | bass | pad | arp | lead | crash_cymbal},
    {end_of_phase(26), four_floor, chords_a, tune_a, 0.7,  hats | bass | arp | crash_cymbal},
    {end_of_phase(27), four_floor, chords_a, tune_a, 0.8,  hats | bass | pad | arp | crash_cymbal},
    {end_of_phase(28), breakbeat,  chords_a, tune_a, 0.85, hats | bass | pad | arp | lead | crash_cymbal},
    {end_of_phase(29), half_time,  chords_b, tune_a, 0.6,  hats | bass | pad | arp | crash_cymbal},
    {end_of_phase(30), breakbeat,  chords_b, tune_b, 0.8,  hats | bass | pad | arp | lead | crash_cymbal},
    {end_of_phase(31), four_floor, chords_a, tune_a, 0.85, hats | bass | pad | lead | crash_cymbal},
    {end_of_phase(32), four_floor, chords_a, tune_b, 1.0,  hats | bass | pad | arp | lead | crash_cymbal},
    {end_of_phase(33), no_drums,   chords_a, tune_a, 0.5,  pad | crash_cymbal},
};
// clang-format on
constexpr int section_count = int(sizeof sections / sizeof sections[0]);

// ---- rendering one section -----------------------------------------------------------

// The dry mix, a bus whose level dips after every kick (so the pad and bass breathe with
// the beat), and the sends to the delay and the reverb.
struct Mix {
    Bus dry, pumped, echo, room;
    std::vector<size_t> kicks;  // frames where a kick starts, in order
    explicit Mix(size_t frames) : dry(frames), pumped(frames), echo(frames), room(frames) {}
};

size_t frame_at(double seconds) { return size_t(std::max(0.0, seconds) * rate); }

// The drum hits of one sixteenth of a bar for a pattern.
void drum_step(Mix& mix, const Section& s, int n, double t, uint32_t seed) {
    const int in_bar = n % steps_per_bar;
    const size_t at = frame_at(t);
    static const std::vector<float> kick_voice = kick();
    auto hit_kick = [&](double gain) {
        mix.dry.add(at, kick_voice, gain, 0);
        mix.kicks.push_back(at);
    };
    auto hit_snare = [&](double gain) {
        std::vector<float> v = snare(seed);
        mix.dry.add(at, v, gain, 0.05);
        mix.room.add(at, v, gain * 0.5, 0);
    };
    switch (s.drums) {
        case no_drums: break;
        case pulse_only:
            if (in_bar % 4 == 0) hit_kick(0.55);
            break;
        case four_floor:
            if (in_bar % 4 == 0) hit_kick(0.9);
            if (in_bar == 4 || in_bar == 12) {
                hit_snare(0.45);
                mix.dry.add(at, clap(seed + 1), 0.35, -0.1);
            }
            break;
        case breakbeat:
            if (in_bar == 0 || in_bar == 10 || (in_bar == 6 && n % 32 >= 16)) hit_kick(0.9);
            if (in_bar == 4 || in_bar == 12) hit_snare(0.55);
            if (in_bar == 15 || (in_bar == 7 && n % 32 < 16)) hit_snare(0.22);
            break;
        case half_time:
            if (in_bar == 0 || in_bar == 11) hit_kick(0.85);
            if (in_bar == 8) hit_snare(0.6);
            break;
        case tom_roll: {
            if (in_bar % 4 == 0) hit_kick(0.8);
            // Toms: pitched kicks, high to low across the bar.
            if (in_bar % 2 == 1) {
                static const std::vector<float> tom = bass_note(57, 0.12, 0.2);
                mix.dry.add(at, tom, 0.25, (in_bar - 8) / 10.0);
            }
            if (in_bar == 12) hit_snare(0.5);
            break;
        }
    }
    if (s.plays(hats) && s.drums != no_drums) {
        bool offbeat = in_bar % 4 == 2;
        if (offbeat) mix.dry.add(at, hat(true, seed + 2), 0.22, 0.3);
        else if (s.drums != pulse_only || in_bar % 2 == 0)
            mix.dry.add(at, hat(false, seed + 3), in_bar % 2 ? 0.12 : 0.2, 0.35);
    } else if (s.plays(hats) && in_bar % 2 == 0) {
        mix.dry.add(at, hat(false, seed + 3), 0.1, 0.35);
    }
}

void render_section(Mix& mix, int index) {
    const Section& s = sections[index];
    const double start = index == 0 ? 0.0 : mark_seconds(s.mark);
    const double end = index + 1 < section_count ? mark_seconds(sections[index + 1].mark) : show_track_seconds;
    const Chord* chords = s.chords == chords_b ? progression_b : progression_a;
    const std::vector<MotifNote>& motif = s.tune == tune_b ? motif_b : motif_a;
    const uint32_t seed = uint32_t(index) * 131u;

    if (s.plays(crash_cymbal) && index > 0) {
        mix.dry.add(frame_at(start), crash(seed), 0.3, -0.2);
        mix.room.add(frame_at(start), crash(seed + 9), 0.2, 0.3);
    }
    // A rising wash into the next section when this one runs long enough to carry it.
    if (index + 1 < section_count && sections[index + 1].plays(crash_cymbal) && end - start > 6) {
        mix.room.add(frame_at(end - 1.9), riser(1.9, seed + 5), 0.22, 0);
    }

    // The grid starts afresh at the section, so every change lands on a downbeat.
    const int total_steps = int(std::ceil((end - start) / step));
    for (int n = 0; n < total_steps; ++n) {
        double t = start + n * step;
        const int bar = n / steps_per_bar;
        const int in_bar = n % steps_per_bar;
        const Chord& chord = chords[bar % 4];
        drum_step(mix, s, n, t, seed + uint32_t(n) * 7u);
        // A snare roll through the last half bar leads into a section that opens with a crash.
        const bool fill = s.drums != no_drums && index + 1 < section_count && sections[index + 1].plays(crash_cymbal) &&
                          end - start > 6 && end - t <= 8 * step;
        if (fill) {
            double rise = 1 - (end - t) / (8 * step);
            mix.dry.add(frame_at(t), snare(seed + uint32_t(n)), 0.15 + 0.3 * rise, 0.1 * (n % 2 ? 1 : -1));
        }

        double remaining = end - t;
        if (s.plays(bass)) {
            // Offbeat eighths with a root on the one, an octave up on the last sixteenth.
            bool play = in_bar % 4 == 2 || in_bar == 0 || in_bar == 15;
            if (s.drums == half_time) play = in_bar == 0 || in_bar == 6 || in_bar == 10;
            if (play) {
                int note = chord.root - 12 + (in_bar == 15 ? 12 : 0);
                double length = std::min(step * (in_bar == 0 ? 2 : 1.6), remaining);
                mix.pumped.add(frame_at(t), bass_note(note, length, s.brightness), 0.42, 0);
            }
        }
        if (s.plays(pad) && in_bar == 0) {
            double length = std::min(steps_per_bar * step, remaining);
            for (int interval : {12, 12 + chord.third, 12 + chord.fifth, 24}) {
                std::vector<float> v = pad_note(chord.root + interval, length, s.brightness);
                double pan = (interval % 12 - 4) / 8.0;
                mix.pumped.add(frame_at(t), v, 0.1, pan);
                mix.room.add(frame_at(t), v, 0.09, -pan);
            }
        }
        if (s.plays(arp)) {
            static const int pattern[8] = {0, 1, 2, 3, 2, 1, 3, 0};
            int tones[4] = {24, 24 + chord.third, 24 + chord.fifth, 36};
            int note = chord.root + tones[pattern[n % 8]];
            std::vector<float> v = pluck(note, std::min(step * 1.5, remaining), s.brightness);
            double pan = (n % 2 ? 0.45 : -0.45);
            mix.dry.add(frame_at(t), v, 0.2, pan);
            mix.echo.add(frame_at(t), v, 0.1, pan);
        }
        if (s.plays(lead)) {
            int position = n % (2 * steps_per_bar);
            for (const MotifNote& m : motif) {
                if (m.at != position) continue;
                double length = std::min(m.length * step * 0.92, remaining);
                int note = scale_note(chord.degree + m.steps);
                std::vector<float> v = lead_note(note, length, s.brightness);
                mix.dry.add(frame_at(t), v, 0.16, 0.1);
                mix.echo.add(frame_at(t), v, 0.09, -0.2);
                mix.room.add(frame_at(t), v, 0.06, 0);
            }
        }
    }
}

// ---- mixing ----------------------------------------------------------------------------

// The level of the pumped bus at a frame: a dip after the latest kick, recovering in about
// a quarter of a second.
float duck_level(const std::vector<size_t>& kicks, size_t frame, size_t* next_kick) {
    while (*next_kick < kicks.size() && kicks[*next_kick] <= frame) ++*next_kick;
    if (*next_kick == 0) return 1.0f;
    double since = double(frame - kicks[*next_kick - 1]) / rate;
    return float(1 - 0.6 * std::exp(-since * 11));
}

AudioTrack master(Mix& mix, double fade_start, double fade_end) {
    std::sort(mix.kicks.begin(), mix.kicks.end());
    stereo_delay(mix.echo, step * 3, 0.42);
    reverb(mix.room, 0.82, 0.35);
    const size_t n = mix.dry.frames();
    // The finished mix is built in place of the dry bus.
    std::vector<float>& left = mix.dry.left;
    std::vector<float>& right = mix.dry.right;
    double peak = 1e-9;
    // A high-pass at about 14 Hz keeps the mix centred on zero.
    const double block = 0.998;
    double in_l = 0, in_r = 0, out_l = 0, out_r = 0;
    size_t next_kick = 0;
    for (size_t i = 0; i < n; ++i) {
        double t = i / rate;
        double fade = t < fade_start ? 1 : std::max(0.0, 1 - (t - fade_start) / (fade_end - fade_start));
        float duck = duck_level(mix.kicks, i, &next_kick);
        double raw_l = left[i] + mix.pumped.left[i] * duck + mix.echo.left[i] + mix.room.left[i] * 0.8;
        double raw_r = right[i] + mix.pumped.right[i] * duck + mix.echo.right[i] + mix.room.right[i] * 0.8;
        out_l = raw_l - in_l + block * out_l;
        out_r = raw_r - in_r + block * out_r;
        in_l = raw_l;
        in_r = raw_r;
        double l = out_l * fade, r = out_r * fade;
        // A gentle soft clip keeps the loudest hits round.
        left[i] = float(l / (1 + std::fabs(l) * 0.35));
        right[i] = float(r / (1 + std::fabs(r) * 0.35));
        peak = std::max({peak, double(std::fabs(left[i])), double(std::fabs(right[i]))});
    }
    AudioTrack track;
    track.samples.resize(2 * n);
    const double gain = 0.9 * 32767 / peak;
    for (size_t i = 0; i < n; ++i) {
        track.samples[2 * i] = int16_t(std::lround(left[i] * gain));
        track.samples[2 * i + 1] = int16_t(std::lround(right[i] * gain));
    }
    return track;
}

}  // namespace

const std::vector<int>& section_marks() {
    static const std::vector<int> marks = [] {
        std::vector<int> list;
        for (const Section& s : sections) list.push_back(s.mark);
        return list;
    }();
    return marks;
}

AudioTrack show_music() {
    Mix mix(frame_at(show_track_seconds));
    for (int i = 0; i < section_count; ++i) render_section(mix, i);
    // The last section holds the closing chord while the show's final fade runs.
    double fade_start = mark_seconds(end_of_phase(33)) + 0.2;
    return master(mix, fade_start, show_track_seconds - 0.5);
}

// ---- short tracks ----------------------------------------------------------------------

AudioTrack opening_jingle() {
    const double length = opening_jingle_seconds;
    Mix mix(frame_at(length));
    const int notes[] = {57, 60, 64, 69, 72, 76};
    for (int i = 0; i < 6; ++i) {
        std::vector<float> v = pluck(notes[i], 1.6, 0.7);
        mix.dry.add(frame_at(i * step * 2), v, 0.3, (i - 2.5) / 4);
        mix.echo.add(frame_at(i * step * 2), v, 0.15, 0);
    }
    for (int interval : {0, 3, 7, 12}) {
        std::vector<float> v = pad_note(57 + interval, 3.2, 0.5);
        mix.room.add(frame_at(1.2), v, 0.12, 0);
    }
    return master(mix, length - 1.5, length);
}

AudioTrack interlude() {
    const double length = interlude_seconds;
    Mix mix(frame_at(length));
    for (int bar = 0; bar < 4; ++bar) {
        const Chord& c = progression_a[bar];
        for (int interval : {12, 12 + c.third, 12 + c.fifth}) {
            std::vector<float> v = pad_note(c.root + interval, 1.9, 0.35);
            mix.dry.add(frame_at(bar * 1.92), v, 0.12, 0);
            mix.room.add(frame_at(bar * 1.92), v, 0.1, 0);
        }
    }
    return master(mix, length - 2, length);
}

}  // namespace content::music
