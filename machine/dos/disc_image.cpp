// The disc image reader: a CUE sheet (through the CUE library, after our own first pass)
// and its BINARY, MOTOROLA or sound files (sound files through libsndfile).
//
// Sections, in the file's order:
//   DiscSource           one file of the image, raw sectors or sound, open for reading
//   open_source          a track's file opened by its kind, with the reason when it is not
//   build                the table of contents from the sheet: tracks, their files and places
//   parse_quietly        the CUE library's pass over the sheet, its own messages kept quiet
//   cue_library_trial    the same pass first in a child process with a deadline, so that a
//                        refusal leaks nothing and a child that never ends holds nothing up
//   Disc::track_at       which track holds a sector
//   Disc::read_frames    audio frames from wherever the position falls
//   load_disc            the sheet read, checked and turned into a disc
#include "dos/disc_image.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#if !defined(__EMSCRIPTEN__)
#include <sys/prctl.h>
#endif

extern "C" {
#include <libcue.h>
}
#include <sndfile.h>

#include "dos/cue_scan.h"
#include "dos/regular_file.h"
#include "settings/outside_text.h"
#include "settings/settings.h"

namespace machine::disc {

struct DiscSource {
    cue::FileType type = cue::FileType::binary;
    std::FILE* raw = nullptr;
    SNDFILE* sound = nullptr;
    int sound_descriptor = -1;  // the sound file's, closed here, not by the library
    uint64_t length = 0;        // bytes of a raw file, sample frames of a sound file

    ~DiscSource() {
        if (raw) std::fclose(raw);
        if (sound) sf_close(sound);
        if (sound_descriptor >= 0) ::close(sound_descriptor);
    }
};

Disc::Disc() = default;
Disc::~Disc() = default;

namespace {

constexpr uint32_t max_sectors = 255u * 60 * 75 - lead_in_sectors;  // what Red Book can address

uint32_t bytes_per_sector_of(TrackMode mode) {
    switch (mode) {
        case MODE_MODE1:
        case MODE_MODE2_FORM1: return 2048;
        case MODE_MODE2: return 2336;
        case MODE_MODE2_FORM2: return 2324;
        case MODE_MODE2_FORM_MIX: return 2332;
        default: return sector_bytes;
    }
}

std::unique_ptr<DiscSource> open_source(const std::string& path, cue::FileType type, std::string* reason) {
    auto source = std::make_unique<DiscSource>();
    source->type = type;
    if (type == cue::FileType::sound) {
        SF_INFO info{};
        std::string why;
        source->sound_descriptor = open_regular_file(path.c_str(), &why);
        if (source->sound_descriptor < 0) {
            *reason = shown_path(path) + ": " + why;
            return nullptr;
        }
        source->sound = sf_open_fd(source->sound_descriptor, SFM_READ, &info, SF_FALSE);
        if (!source->sound) {
            *reason = shown_path(path) + ": " + sf_strerror(nullptr);
            return nullptr;
        }
        if (info.samplerate != 44100 || info.channels != 2 || info.frames < 0) {
            *reason = shown_path(path) + ": not 44.1 kHz stereo";
            return nullptr;
        }
        source->length = static_cast<uint64_t>(info.frames);
        return source;
    }
    std::string why;
    int fd = open_regular_file(path.c_str(), &why);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        if (fd >= 0) ::close(fd);
        *reason = shown_path(path) + ": " + (fd < 0 ? why : "unreadable");
        return nullptr;
    }
    source->raw = ::fdopen(fd, "rb");
    if (!source->raw) {
        ::close(fd);
        *reason = shown_path(path) + ": unreadable";
        return nullptr;
    }
    source->length = static_cast<uint64_t>(st.st_size);
    return source;
}

struct SheetTrackInfo {
    int number;
    std::string file;
    uint32_t bytes_per_sector;
    bool audio;
    uint8_t control;
    long index0, index1;  // file-relative sectors; index0 -1 when absent
    long pregap, postgap;
};

// Reasons name the file they are about: the sheet, or the track file that failed.
std::unique_ptr<Disc> build(const cue::Sheet& sheet, Cd* cd, const std::string& folder, const std::string& sheet_name,
                            std::string* reason) {
    int count = cd_get_ntrack(cd);
    if (count != static_cast<int>(sheet.tracks.size()) || count < 1) {
        *reason = sheet_name + ": the sheet's tracks could not be read";
        return nullptr;
    }
    std::vector<SheetTrackInfo> tracks;
    for (int i = 1; i <= count; ++i) {
        Track* track = cd_get_track(cd, i);
        const char* file = track ? track_get_filename(track) : nullptr;
        if (!file) {
            *reason = sheet_name + ": track without a file";
            return nullptr;
        }
        TrackMode mode = track_get_mode(track);
        bool audio = mode == MODE_AUDIO;
        uint8_t control = static_cast<uint8_t>((track_is_set_flag(track, FLAG_PRE_EMPHASIS) ? 0x10 : 0) |
                                               (track_is_set_flag(track, FLAG_COPY_PERMITTED) ? 0x20 : 0) |
                                               (audio ? 0 : 0x40) |
                                               (track_is_set_flag(track, FLAG_FOUR_CHANNEL) ? 0x80 : 0));
        long index1 = track_get_index(track, 1);
        long index0 = track_get_index(track, 0);
        if (index1 < 0 || (index0 >= 0 && index0 > index1)) {
            *reason = sheet_name + ": track " + std::to_string(sheet.tracks[i - 1].number) + " has no usable INDEX 01";
            return nullptr;
        }
        tracks.push_back(SheetTrackInfo{sheet.tracks[i - 1].number, file, bytes_per_sector_of(mode), audio, control,
                                        index0, index1, sheet.tracks[i - 1].pregap, sheet.tracks[i - 1].postgap});
    }

    auto disc = std::make_unique<Disc>();
    uint64_t cursor = 0;  // logical sector of the next run
    size_t i = 0;
    while (i < tracks.size()) {
        // The tracks that take their data from this file, in order.
        size_t end = i;
        while (end < tracks.size() && tracks[end].file == tracks[i].file) ++end;

        const cue::SheetFile* described = nullptr;
        for (const cue::SheetFile& f : sheet.files)
            if (f.name == tracks[i].file) described = &f;
        std::string relative;
        if (!described || !cue::safe_relative_name(tracks[i].file, &relative)) {
            *reason = sheet_name + ": file name not allowed: " + shown_text(tracks[i].file);
            return nullptr;
        }
        std::string path = folder + "/" + relative;
        auto source = open_source(path, described->type, reason);
        if (!source) return nullptr;
        bool raw = source->type != cue::FileType::sound;

        // Where each track's data begins in the file: the first track of a file owns the
        // file from its start, the others from their INDEX 00 (or 01).
        auto first_of = [&](size_t t) {
            return t == i ? 0L : (tracks[t].index0 >= 0 ? tracks[t].index0 : tracks[t].index1);
        };
        // Raw files: the byte offset of each track's first sector, since the tracks of one
        // file may differ in sector size.
        std::vector<uint64_t> byte_start(end - i, 0);
        for (size_t t = i + 1; t < end; ++t) {
            if (first_of(t) < first_of(t - 1) || tracks[t].index1 < tracks[t - 1].index1) {
                *reason = sheet_name + ": tracks out of order in " + shown_text(tracks[i].file);
                return nullptr;
            }
            byte_start[t - i] = byte_start[t - i - 1] +
                                static_cast<uint64_t>(first_of(t) - first_of(t - 1)) * tracks[t - 1].bytes_per_sector;
        }
        const SheetTrackInfo& last = tracks[end - 1];
        uint64_t file_sectors;
        if (raw) {
            if (source->length < byte_start[end - 1 - i]) {
                *reason = shown_path(path) + ": too short for its tracks";
                return nullptr;
            }
            file_sectors = first_of(end - 1) + (source->length - byte_start[end - 1 - i]) / last.bytes_per_sector;
        } else {
            file_sectors = source->length / frames_per_sector;
        }
        if (file_sectors < static_cast<uint64_t>(last.index1) || file_sectors > max_sectors) {
            *reason = shown_path(path) + ": too short for its tracks, or longer than a disc";
            return nullptr;
        }

        int source_index = static_cast<int>(disc->sources.size());
        disc->sources.push_back(std::move(source));
        for (size_t t = i; t < end; ++t) {
            const SheetTrackInfo& track = tracks[t];
            long data_from = first_of(t);
            long data_to = t + 1 < end ? first_of(t + 1) : static_cast<long>(file_sectors);
            TocEntry entry;
            entry.number = track.number;
            entry.control_adr = static_cast<uint8_t>(track.control | 0x01);
            uint64_t pregap_at = cursor;
            if (track.pregap > 0) {
                disc->extents.push_back(DiscExtent{static_cast<uint32_t>(cursor), static_cast<uint32_t>(track.pregap),
                                                   -1, 0, 0, sector_bytes, true});
                cursor += track.pregap;
            }
            entry.start = static_cast<uint32_t>(cursor + (track.index1 - data_from));
            entry.first = entry.start;
            if (track.index0 >= 0) entry.first = static_cast<uint32_t>(cursor + (track.index0 - data_from));
            if (track.pregap > 0) entry.first = static_cast<uint32_t>(pregap_at);
            if (data_to > data_from) {
                disc->extents.push_back(DiscExtent{static_cast<uint32_t>(cursor),
                                                   static_cast<uint32_t>(data_to - data_from), source_index,
                                                   static_cast<uint64_t>(data_from), raw ? byte_start[t - i] : 0,
                                                   track.bytes_per_sector, track.audio});
                cursor += data_to - data_from;
            }
            if (track.postgap > 0) {
                disc->extents.push_back(DiscExtent{static_cast<uint32_t>(cursor), static_cast<uint32_t>(track.postgap),
                                                   -1, 0, 0, sector_bytes, true});
                cursor += track.postgap;
            }
            disc->tracks.push_back(entry);
            if (cursor > max_sectors) {
                *reason = sheet_name + ": the disc is longer than Red Book addresses reach";
                return nullptr;
            }
        }
        i = end;
    }
    disc->lead_out = static_cast<uint32_t>(cursor);
    return disc;
}

// The CUE library reports syntax errors on standard error. A refused sheet means no disc,
// which the program reports in its own words, so the library's lines are kept out of it.
Cd* parse_quietly(const std::string& text) {
    std::fflush(stderr);
    int saved = ::dup(2);
    int null = ::open("/dev/null", O_WRONLY);
    if (saved >= 0 && null >= 0) ::dup2(null, 2);
    Cd* cd = cue_parse_string(text.c_str());
    std::fflush(stderr);
    if (saved >= 0 && null >= 0) ::dup2(saved, 2);
    if (saved >= 0) ::close(saved);
    if (null >= 0) ::close(null);
    return cd;
}

// The CUE library keeps what it has built when it refuses a sheet, and there is no way to
// free it. So the sheet is first parsed in a child process that ends at once; the machine
// parses it itself only when the library accepts it (or when no child could be started:
// then a refused sheet costs a few kilobytes once, rather than a good disc refused). A sheet
// takes the library a millisecond or so: a child that has not ended by the deadline (stopped,
// or stuck in the library) is killed and the sheet refused. It dies with the program, too.
constexpr auto trial_deadline = std::chrono::seconds(2);

enum class Trial { accepted, refused, too_long };

Trial cue_library_trial(const std::string& text) {
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t parent = ::getpid();
    pid_t child = ::fork();
    if (child < 0) return Trial::accepted;
    if (child == 0) {
#if !defined(__EMSCRIPTEN__)  // a page starts no child process (its fork fails) and has no prctl
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
        if (::getppid() != parent) ::_exit(1);
        int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) ::dup2(null, 2);
        if (fault_active("cue-child-stall")) ::raise(SIGSTOP);
        Cd* cd = cue_parse_string(text.c_str());
        ::_exit(cd ? 0 : 1);
    }
    auto deadline = std::chrono::steady_clock::now() + trial_deadline;
    auto pause = std::chrono::microseconds(50);
    int status = 0;
    for (;;) {
        pid_t ended = ::waitpid(child, &status, WNOHANG);
        if (ended == child) return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? Trial::accepted : Trial::refused;
        if (ended < 0 && errno != EINTR) return Trial::accepted;
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(pause);
        pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(5));
    }
    ::kill(child, SIGKILL);
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return Trial::too_long;
}

std::unique_ptr<Disc> load_sheet(std::string text, const std::string& folder, const std::string& sheet_name,
                                 std::string* reason) {
    cue::Sheet sheet;
    if (!cue::scan_sheet(text, &sheet, reason)) {
        *reason = sheet_name + ": " + *reason;
        return nullptr;
    }
    // The library wants every line ended, the last one too; a sheet is text, and a missing
    // final line end is common.
    if (text.back() != '\n') text += '\n';
    Trial trial = cue_library_trial(text);
    if (trial == Trial::too_long) {
        *reason = sheet_name + ": the CUE library did not finish reading it within 2 seconds";
        return nullptr;
    }
    Cd* cd = trial == Trial::accepted ? parse_quietly(text) : nullptr;
    if (!cd) {
        *reason = sheet_name + ": refused by the CUE library";
        return nullptr;
    }
    std::unique_ptr<Disc> disc = build(sheet, cd, folder, sheet_name, reason);
    cd_delete(cd);
    return disc;
}

}  // namespace

const TocEntry* Disc::track_at(uint32_t sector) const {
    if (sector >= lead_out) return nullptr;
    const TocEntry* found = nullptr;
    for (const TocEntry& t : tracks)
        if (t.first <= sector) found = &t;
    return found ? found : (tracks.empty() ? nullptr : &tracks.front());
}

void Disc::read_frames(uint64_t position, int16_t* out, size_t frames) const {
    std::fill(out, out + frames * 2, int16_t{0});
    size_t done = 0;
    while (done < frames) {
        uint64_t at = position + done;
        uint64_t sector = at / frames_per_sector;
        if (sector >= lead_out) return;
        auto it = std::upper_bound(extents.begin(), extents.end(), sector,
                                   [](uint64_t s, const DiscExtent& e) { return s < e.first_sector; });
        if (it == extents.begin()) return;
        const DiscExtent& extent = *(it - 1);
        uint64_t extent_end = (static_cast<uint64_t>(extent.first_sector) + extent.sectors) * frames_per_sector;
        if (at >= extent_end) return;
        size_t n = static_cast<size_t>(std::min<uint64_t>(frames - done, extent_end - at));
        if (extent.source >= 0 && extent.audio) {
            const DiscSource& source = *sources[extent.source];
            uint64_t into = at - static_cast<uint64_t>(extent.first_sector) * frames_per_sector;
            int16_t* to = out + done * 2;
            if (source.type == cue::FileType::sound) {
                uint64_t frame = extent.file_sector * frames_per_sector + into;
                if (sf_seek(source.sound, static_cast<sf_count_t>(frame), SEEK_SET) >= 0)
                    sf_readf_short(source.sound, to, static_cast<sf_count_t>(n));
            } else {
                uint64_t offset = extent.byte_base + into * 4;
                if (std::fseek(source.raw, static_cast<long>(offset), SEEK_SET) == 0) {
                    size_t got = std::fread(to, 4, n, source.raw);
                    if (source.type == cue::FileType::motorola)
                        for (size_t k = 0; k < got * 2; ++k)
                            to[k] = static_cast<int16_t>((static_cast<uint16_t>(to[k]) >> 8) |
                                                         (static_cast<uint16_t>(to[k]) << 8));
                }
            }
        }
        done += n;
    }
}

std::unique_ptr<Disc> load_disc_text(const std::string& text, const std::string& folder, std::string* reason) {
    return load_sheet(text, folder, "the sheet", reason);
}

std::unique_ptr<Disc> load_disc(const std::string& sheet_path, std::string* reason) {
    std::string text;
    std::string why;
    if (!read_regular_file(sheet_path, cue::max_sheet_bytes, &text, &why)) {
        *reason = shown_path(sheet_path) + ": " + why;
        return nullptr;
    }
    size_t slash = sheet_path.find_last_of('/');
    std::string folder = slash == std::string::npos ? "." : sheet_path.substr(0, slash == 0 ? 1 : slash);
    return load_sheet(text, folder, shown_path(sheet_path), reason);
}

}  // namespace machine::disc
