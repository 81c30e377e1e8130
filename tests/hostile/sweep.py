#!/usr/bin/env python3
"""The hostile sweep: the whole show run against damaged copies of its files and bad settings.

Every variant is made in a fresh temporary folder that links to the generated content folder
(never written to): the file under attack is replaced there by a file of its own, a folder or
a FIFO. The show then runs headless on the virtual clock, with a frame step, and must end as
the show does for that damage: never a crash, a sanitizer finding or a hang.

The journal variants replay a journal of a short run of the program under test, edited and
sealed again as someone editing the file would, or a file that is no journal at all: each
must be refused with one line, before the show starts (or as it ends, for readings left over).

  sweep.py list CONTENT                      the variants, one name a line
  sweep.py run BINARY CONTENT SHARD COUNT    runs every COUNT-th variant from SHARD
  sweep.py run BINARY CONTENT NAME           runs one variant
"""
import ctypes
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile

import output_variants

FRAME_STEP = "8"
TIMEOUT_SECONDS = 300
ANIMATION_FRAME = re.compile(r"^(2gurl|elbo)\d\d\.pcx$")

# Endings the show may come to, each a check of (exit code, standard output, standard error).
CLEAN = "clean"              # the whole show, nothing printed
FRAME_MESSAGE = "frame"      # "File Load Error = -2", exit 1
NO_DISC = "no-disc"          # the machine's reason line, then the CD message, exit 1
NO_TRACK_3 = "no-track-3"    # the machine's line, then the whole show without music
BAD_SETTING = "bad-setting"  # one line naming the setting, exit 64
BAD_JOURNAL = "bad-journal"  # one line naming the journal, exit 64, the show never started
LEFT_OVER = "left-over"      # the show to its end, then the journal's readings left over, exit 64

CD_MESSAGE = "Fatal Error - 'ioctl (3) failed error code 8102\n'\n"


def ending_holds(ending, code, out, err):
    # A message quotes outside text cut short and with its control characters escaped.
    if "\x1b" in err or "\x07" in err or any(len(line) > 400 for line in err.split("\n")):
        return False
    if ending == CLEAN:
        return code == 0 and out == "" and err == ""
    if ending == FRAME_MESSAGE:
        return code == 1 and out == "File Load Error = -2\n" and err == ""
    if ending == NO_DISC:
        return (code == 1 and out == "" and err.endswith(CD_MESSAGE)
                and re.fullmatch(r"mode13: no disc in the drive: [^\n]+\n", err[: -len(CD_MESSAGE)]) is not None)
    if ending == NO_TRACK_3:
        return code == 0 and out == "" and re.fullmatch(
            r"mode13: [^\n]+: the disc has no audio track 3, so the show plays without music\n", err) is not None
    if ending == BAD_SETTING:
        return code == 64 and out == "" and re.fullmatch(r"mode13: MODE13_[A-Z_]+[^\n]*\n", err) is not None
    if ending == BAD_JOURNAL:
        return code == 64 and out == "" and re.fullmatch(r"mode13: MODE13_REPLAY=[^\n]+\n", err) is not None
    if ending == LEFT_OVER:
        return code == 64 and out == "" and re.fullmatch(
            r"mode13: MODE13_REPLAY=[^\n]+ holds readings after the run's end \([^\n]+\n", err) is not None
    raise ValueError(ending)


# ---- damage ----------------------------------------------------------------------------

def cut(size):
    return lambda data: data[:size]


def put(offset, fmt, value):
    def change(data):
        data = bytearray(data)
        struct.pack_into(fmt, data, offset, value)
        return bytes(data)
    return change


def text_change(change):
    return lambda data: change(data.decode("latin-1")).encode("latin-1")


def first_polygon_numbers(number):
    """The first Triangle or Quad of the script gets this vertex number first."""
    def change(text):
        return re.sub(r"(?im)^(\s*(?:triangle|quad))\s+\d+", lambda m: m.group(1) + " " + str(number), text, count=1)
    return text_change(change)


def proto_bomb(_):
    script = "ModelBegin\nProtoBegin p0\nClumpBegin\nClumpEnd\nTranslate 1 0 0\nProtoEnd\n"
    for level in range(1, 8):
        script += "ProtoBegin p%d\n" % level + ("ProtoInstance p%d\n" % (level - 1)) * 64 + "ProtoEnd\n"
    return (script + "ClumpBegin\nProtoInstance p7\nClumpEnd\nModelEnd\n").encode()


# The shapes and pictures whose header fields are set to extremes: fixed slots of the
# catalogue, so the run always reads them.
PCX_HEADER_FILES = ["pln_flr.pcx", "ravepal1.pcx", "2gurl01.pcx", "70sgurl.pcx", "dl_back.pcx"]
PCX_HEADER_FIELDS = {
    "width-65536": put(8, "<H", 65535),
    "height-65536": put(10, "<H", 65535),
    "window-upside-down": put(4, "<H", 65535),
    "bits-0": put(3, "<B", 0),
    "bits-255": put(3, "<B", 255),
    "row-bytes-0": put(66, "<H", 0),
    "row-bytes-65535": put(66, "<H", 65535),
}
BMP_HEADER_FILES = ["tex111.bmp", "rtexan.bmp"]
BMP_HEADER_FIELDS = {
    "width-0": put(18, "<i", 0),
    "width-65535": put(18, "<i", 65535),
    "height-0": put(22, "<i", 0),
    "height-65535": put(22, "<i", 65535),
    "height-min": put(22, "<i", -2**31),
    "bits-0": put(28, "<H", 0),
    "bits-255": put(28, "<H", 255),
    "colours-past-the-end": put(46, "<I", 0xFFFFFFFF),
    "pixels-past-the-end": put(10, "<I", 0xFFFFFFFF),
}
RWX_FILES = ["5rings.rwx", "s8b.rwx", "facet6.rwx"]
RWX_DAMAGE = {
    "clump-left-open": text_change(lambda t: t + "\nClumpBegin\n"),
    "clump-closed-first": text_change(lambda t: "ClumpEnd\n" + t),
    "vertex-0": first_polygon_numbers(0),
    "vertex-2^31": first_polygon_numbers(2**31),
    "missing-texture": text_change(lambda t: re.sub(r"(?im)^(\s*)texture\s+\S+", r"\1Texture nothere", t)),
    "proto-bomb": proto_bomb,
}


def sheet_damage(change):
    return text_change(change)


CUE_DAMAGE = {
    "track-0": (sheet_damage(lambda t: t.replace("TRACK 01", "TRACK 00")), NO_DISC),
    "track-100": (sheet_damage(lambda t: t.replace("TRACK 03", "TRACK 100")), NO_DISC),
    "index-past-the-file": (sheet_damage(lambda t: t.replace("00:14:00", "99:59:74")), NO_DISC),
    "index-frame-75": (sheet_damage(lambda t: t.replace("00:14:00", "00:14:75")), NO_DISC),
    "track-3-data": (sheet_damage(lambda t: t.replace("TRACK 03 AUDIO", "TRACK 03 MODE1/2352")), NO_TRACK_3),
    "two-tracks": (sheet_damage(lambda t: t[: t.index("  TRACK 03")]), NO_TRACK_3),
    "track-without-index": (sheet_damage(lambda t: t + "\n  TRACK 04 AUDIO\n"), NO_DISC),
    "no-final-line-end": (sheet_damage(lambda t: t.rstrip("\r\n")), CLEAN),
    "file-outside": (sheet_damage(lambda t: t.replace('"mode13.bin"', '"../mode13.bin"')), NO_DISC),
    "file-empty-name": (sheet_damage(lambda t: t.replace('"mode13.bin"', '""')), NO_DISC),
}

BAD_SETTINGS = {
    "refresh-nan": {"MODE13_REFRESH": "nan"},
    "refresh-1e-300": {"MODE13_REFRESH": "1e-300"},
    "refresh-5e-324": {"MODE13_REFRESH": "5e-324"},
    "scale-blank-2": {"MODE13_SCALE": " 2"},
    "time-signs": {"MODE13_TIME": "+1:+1:+1"},
    "kit2d-open-0": {"MODE13_FAULT": "kit2d-open=0"},
    "frame-step-0": {"MODE13_FRAME_STEP": "0"},
    "input-folder": {"MODE13_INPUT": "@folder"},
    "input-fifo": {"MODE13_INPUT": "@fifo"},
    "input-read-error": {"MODE13_INPUT": "/proc/self/mem"},
    "input-tick-11-digits": {"MODE13_INPUT": "@script:10000000000 key 27\n"},
    # Numbers are decimal digits alone; names are more than blanks.
    "cd-version-sign-inside": {"MODE13_CD_VERSION": "2.+3"},
    "cd-version-blank-inside": {"MODE13_CD_VERSION": "2. 3"},
    "cd-version-blank-first": {"MODE13_CD_VERSION": " 2.23"},
    "cd-version-sign-first": {"MODE13_CD_VERSION": "+2.23"},
    "refresh-blank-first": {"MODE13_REFRESH": " 70"},
    "refresh-hex-float": {"MODE13_REFRESH": "0x1p3"},
    "start-phase-hex": {"MODE13_START_PHASE": "0x10"},
    "kit2d-open-hex": {"MODE13_FAULT": "kit2d-open=0x10"},
    "input-blanks": {"MODE13_INPUT": "   "},
    "disc-blanks": {"MODE13_DISC": " "},
    "journal-blanks": {"MODE13_JOURNAL": " "},
    "replay-blanks": {"MODE13_REPLAY": " "},
    "frame-log-blanks": {"MODE13_FRAME_LOG": "  "},
    # Outside text in a message: cut short, its control characters escaped.
    "scale-escapes": {"MODE13_SCALE": "\x1b]0;owned\x07\x1b[2J"},
    "scale-100-kb": {"MODE13_SCALE": "9" * 100000 + "x"},  # about the most one variable holds
    "input-word-3-mb": {"MODE13_INPUT": "@script:" + "x" * (3 << 20) + " key 27\n"},
    "input-word-escapes": {"MODE13_INPUT": "@script:\x1b]0;owned\x07 key 27\n"},
}

# Settings that must be taken: the run ends as the show does.
GOOD_SETTINGS = {
    "start-phase-09": {"MODE13_START_PHASE": "09"},  # decimal 9, not a malformed octal number
}


# ---- journals ----------------------------------------------------------------------------

CLOCK, TIME_OF_DAY, KEYS, POINTER, DRIVE_OUTPUT, START_PHASE = range(6)
_xxhash = None


def xxh3(data):
    global _xxhash
    if _xxhash is None:
        _xxhash = ctypes.CDLL("libxxhash.so.0").XXH3_64bits
        _xxhash.restype = ctypes.c_uint64
        _xxhash.argtypes = [ctypes.c_char_p, ctypes.c_size_t]
    return _xxhash(data, len(data))


def get_number(data, at):
    value, shift = 0, 0
    while True:
        byte = data[at]
        at += 1
        value |= (byte & 0x7F) << shift
        shift += 7
        if not byte & 0x80:
            return value, at


def put_number(value):
    out = bytearray()
    while value >= 0x80:
        out.append((value & 0x7F) | 0x80)
        value >>= 7
    out.append(value)
    return bytes(out)


def parse_journal(data):
    """Header lines and the six streams of [step, count] runs (clock, time of day, keys, pointer,
    sound output, start phase)."""
    body = data[:-22]
    format_line, program, settings, ending, rest = body.split(b"\n", 4)
    at = len(body) - len(rest)
    streams = []
    for _ in range(START_PHASE + 1):
        n, at = get_number(body, at)
        runs = []
        for _ in range(n):
            step, at = get_number(body, at)
            count, at = get_number(body, at)
            runs.append([(step >> 1) ^ -(step & 1), count])
        streams.append(runs)
    return {"format": format_line, "program": program, "settings": settings, "ending": ending, "streams": streams}


def seal(body):
    return body + b"xxh3 %016x\n" % xxh3(body)


def sealed_journal(j):
    body = j["format"] + b"\n" + j["program"] + b"\n" + j["settings"] + b"\n" + j["ending"] + b"\n"
    for runs in j["streams"]:
        body += put_number(len(runs))
        for step, count in runs:
            body += put_number(((step << 1) ^ (step >> 63)) & (2**64 - 1)) + put_number(count)
    return seal(body)


def readings(runs):
    return sum(count for _, count in runs)


def pointer_value(x, y, buttons):
    return (x & 0xFFFF) << 32 | (y & 0xFFFF) << 16 | (buttons & 0xFFFF)


def all_pointer(x, y, buttons):
    def edit(j):
        n = readings(j["streams"][POINTER])
        j["streams"][POINTER] = [[pointer_value(x, y, buttons), 1], [0, n - 1]]
    return edit


def stream_set(stream, runs):
    def edit(j):
        j["streams"][stream] = runs(j) if callable(runs) else runs
    return edit


def stream_add(stream, run, at=None):
    def edit(j):
        runs = j["streams"][stream]
        runs.insert(len(runs) if at is None else at, run)
    return edit


def header_set(field, value):
    def edit(j):
        j[field] = value
    return edit


HOSTILE_TEXT = b"\x1b]0;owned\x07\x1b[2J" + b"A" * (3 << 20)

# Edits of a good journal, each refused before the show starts.
JOURNAL_EDITS = {
    "pointer-x-5000": all_pointer(5000, 100, 0),
    "pointer-x-10000": all_pointer(10000, 100, 0),
    "pointer-x-minus-10300": all_pointer(-10300, 100, 0),
    "pointer-x-32767": all_pointer(32767, 100, 0),
    "pointer-y-200": all_pointer(160, 200, 0),
    "pointer-buttons-4": all_pointer(160, 100, 4),
    "pointer-buttons-between": stream_set(POINTER, [[3, 1], [1, 65533]]),
    "key-257": stream_set(KEYS, lambda j: [[257, 1], [-257, 1], [0, readings(j["streams"][KEYS]) - 2]]),
    "time-of-day-86400": stream_set(TIME_OF_DAY, [[86400, 1]]),
    "time-of-day-2^63": stream_set(TIME_OF_DAY, [[-2**63, 1]]),
    "clock-back": stream_add(CLOCK, [-20000, 1], at=40),
    "start-phase-35": stream_set(START_PHASE, [[35, 1]]),
    "clock-frozen-2^40": stream_set(CLOCK, [[0, 2**40]]),
    "clock-frozen-2^61": stream_set(CLOCK, [[0, 2**61]]),
    "clock-running-back": stream_set(CLOCK, [[1000000, 1], [-1, 999999]]),
    "clock-jump-2^62": stream_add(CLOCK, [2**62, 1], at=10),
    "clock-a-second-a-read": stream_set(CLOCK, lambda j: [[1000000, readings(j["streams"][CLOCK])]]),
    "keys-beyond-the-clock": stream_add(KEYS, [0, 2**40]),
    "pointer-beyond-the-clock": stream_add(POINTER, [0, 2**40]),
    "sound-output-past-the-show": stream_set(DRIVE_OUTPUT, [[2**40, 1], [0, 1]]),
    "an-empty-run": stream_add(POINTER, [0, 0]),
    "a-run-of-2^63": stream_add(KEYS, [0, 2**63]),
    "other-program": header_set("program", b"program src-0000000000000000"),
    "other-settings": header_set("settings", b"settings refresh=70.0860001 frame-step=8 cd-version=535 cd-drives=D faults="),
    "hostile-program": header_set("program", b"program " + HOSTILE_TEXT),
    "hostile-settings": header_set("settings", b"settings " + HOSTILE_TEXT),
}


def journal_damage(kind, good):
    """The bytes of a journal variant, from the good journal's."""
    if kind in JOURNAL_EDITS:
        j = parse_journal(good)
        JOURNAL_EDITS[kind](j)
        return sealed_journal(j)
    if kind == "left-over":
        j = parse_journal(good)
        j["streams"][CLOCK].append([10, 5])
        return sealed_journal(j)
    if kind == "hostile-format":
        return b"mode13 journal " + HOSTILE_TEXT + good[good.index(b"\n"):]
    if kind == "flipped":
        return good[: len(good) // 2] + bytes([good[len(good) // 2] ^ 0x10]) + good[len(good) // 2 + 1:]
    if kind == "cut":
        return good[: len(good) - 30]
    if kind == "data-after-the-end":
        return seal(good[:-22] + b"\x00")
    if kind == "run-count-huge":
        j = parse_journal(good)
        return seal(j["format"] + b"\n" + j["program"] + b"\n" + j["settings"] + b"\n" + j["ending"] + b"\n" +
                    put_number(2**63))
    raise ValueError(kind)


JOURNAL_VARIANTS = {kind: BAD_JOURNAL for kind in list(JOURNAL_EDITS) +
                    ["hostile-format", "flipped", "cut", "data-after-the-end", "run-count-huge"]}
JOURNAL_VARIANTS["left-over"] = LEFT_OVER

# Files that are no journal, in MODE13_REPLAY.
REPLAY_FILES = {
    "dev-zero": "/dev/zero",
    "fifo": "@fifo",
    "folder": "@folder",
    "sparse-1-gb": "@sparse:%d" % (1 << 30),
    "just-over-16-mb": "@sparse:%d" % ((16 << 20) + 1),
    "link-to-dev-zero": "@link:/dev/zero",
    "missing": "@missing",
}

_good_journal = {}


def good_journal(binary, content, env):
    """A journal of a short steered run of this binary, made once."""
    if binary not in _good_journal:
        folder = tempfile.mkdtemp(prefix="mode13-sweep-journal-")
        try:
            script = os.path.join(folder, "steer.txt")
            with open(script, "w") as f:
                # Into phase 5, the rotating stars, which a pointer far off the screen once crashed.
                f.write("100 pointer 40 50 0\n200 pointer 300 180 1\n210 pointer 300 180 0\n1800 key 27\n")
            journal = os.path.join(folder, "good.journal")
            run_env = dict(env, MODE13_INPUT=script, MODE13_JOURNAL=journal,
                           MODE13_DISC=os.path.join(content, "mode13.cue"))
            done = subprocess.run([binary], cwd=content, env=run_env, capture_output=True, timeout=TIMEOUT_SECONDS)
            if done.returncode != 0:
                raise RuntimeError("the journal's run ended with %d: %s" % (done.returncode, done.stderr[-2000:]))
            with open(journal, "rb") as f:
                _good_journal[binary] = f.read()
        finally:
            shutil.rmtree(folder, ignore_errors=True)
    return _good_journal[binary]


def kind_of(name):
    return name.rsplit(".", 1)[-1]


def cut_sizes(name, size, data):
    # What a reader takes first: a PCX or BMP header, a sheet's first line, a disc's first sector.
    header = {"pcx": 128, "bmp": 54, "cue": data.find(b"\n") + 1, "bin": 2352}.get(kind_of(name), size // 2)
    return {"empty": 0, "cut-1": 1, "cut-header": min(header, size - 1), "cut-half": size // 2}


def damage_ending(name, damage):
    """How the show ends when this file is damaged so."""
    if name == "mode13.cue":
        return NO_DISC
    if name == "mode13.bin":
        return CLEAN if damage == "cut-half" else NO_DISC
    if ANIMATION_FRAME.match(name) and damage in ("missing", "folder", "fifo"):
        return FRAME_MESSAGE
    return CLEAN  # a missing or malformed picture, texture or shape draws nothing


ROTATION = ["empty", "cut-1", "cut-header", "cut-half", "folder"]


def variants(content):
    """Name -> (file or None, damage, ending, settings)."""
    found = {}
    files = sorted(f for f in os.listdir(content) if os.path.isfile(os.path.join(content, f)))
    for i, name in enumerate(files):
        # Each file missing, and in turn one of the other damages, so that every damage meets
        # every kind of file and the sweep stays near 300 runs.
        # The disc's own files meet every damage.
        damages = ["missing"] + (ROTATION if name.startswith("mode13.") else [ROTATION[i % len(ROTATION)]])
        for damage in damages:
            found["%s/%s" % (name, damage)] = (name, damage, damage_ending(name, damage), {})
    for name in ("mode13.cue", "mode13.bin", "pln_flr.pcx", "5rings.rwx", "2gurl01.pcx"):
        found["%s/fifo" % name] = (name, "fifo", damage_ending(name, "fifo"), {})
    for name in PCX_HEADER_FILES:
        for field in PCX_HEADER_FIELDS:
            found["%s/%s" % (name, field)] = (name, field, CLEAN, {})
    for name in BMP_HEADER_FILES:
        for field in BMP_HEADER_FIELDS:
            found["%s/%s" % (name, field)] = (name, field, CLEAN, {})
    for name in RWX_FILES:
        for damage in RWX_DAMAGE:
            found["%s/%s" % (name, damage)] = (name, damage, CLEAN, {})
    for damage, (_, ending) in CUE_DAMAGE.items():
        found["mode13.cue/%s" % damage] = ("mode13.cue", damage, ending, {})
    for setting, values in BAD_SETTINGS.items():
        found["setting/%s" % setting] = (None, None, BAD_SETTING, values)
    for setting, values in GOOD_SETTINGS.items():
        found["setting/%s" % setting] = (None, None, CLEAN, values)
    for kind, ending in JOURNAL_VARIANTS.items():
        found["journal/%s" % kind] = (None, None, ending, {"MODE13_REPLAY": "@journal:" + kind})
    for kind, value in REPLAY_FILES.items():
        found["replay/%s" % kind] = (None, None, BAD_JOURNAL, {"MODE13_REPLAY": value})
    found.update(output_variants.variants())
    return found


def damaged_bytes(name, damage, data):
    if damage in ROTATION[:4]:
        return cut(cut_sizes(name, len(data), data)[damage])(data)
    if damage in PCX_HEADER_FIELDS and kind_of(name) == "pcx":
        return PCX_HEADER_FIELDS[damage](data)
    if damage in BMP_HEADER_FIELDS and kind_of(name) == "bmp":
        return BMP_HEADER_FIELDS[damage](data)
    if damage in RWX_DAMAGE:
        return RWX_DAMAGE[damage](data)
    if damage in CUE_DAMAGE:
        return CUE_DAMAGE[damage][0](data)
    raise ValueError(damage)


def make_folder(content, folder, name, damage):
    for entry in os.listdir(content):
        os.symlink(os.path.join(content, entry), os.path.join(folder, entry))
    if name is None:
        return
    target = os.path.join(folder, name)
    os.unlink(target)  # the link only: the generated file is never touched
    if damage == "missing":
        return
    if damage == "folder":
        os.mkdir(target)
    elif damage == "fifo":
        os.mkfifo(target)
    else:
        with open(os.path.join(content, name), "rb") as f:
            data = f.read()
        with open(target, "wb") as f:
            f.write(damaged_bytes(name, damage, data))


def setting_value(value, folder, journal=None):
    if value.startswith("@journal:"):
        path = os.path.join(folder, "run.journal")
        with open(path, "wb") as f:
            f.write(journal_damage(value[len("@journal:"):], journal()))
        return path
    if value.startswith("@sparse:"):
        path = os.path.join(folder, "sparse.journal")
        with open(path, "wb") as f:
            f.truncate(int(value[len("@sparse:"):]))
        return path
    if value.startswith("@link:"):
        path = os.path.join(folder, "link.journal")
        os.symlink(value[len("@link:"):], path)
        return path
    if value == "@missing":
        return os.path.join(folder, "missing.journal")
    if value == "@folder":
        os.mkdir(os.path.join(folder, "script.d"))
        return os.path.join(folder, "script.d")
    if value == "@fifo":
        os.mkfifo(os.path.join(folder, "script.fifo"))
        return os.path.join(folder, "script.fifo")
    if value.startswith("@script:"):
        path = os.path.join(folder, "script.txt")
        with open(path, "w") as f:
            f.write(value[len("@script:"):])
        return path
    return value


def environment(folder):
    """The run's environment: this one's, without settings or a display, and the sweep's own."""
    env = {k: v for k, v in os.environ.items()
           if not k.startswith(("MODE13_", "SDL_")) and k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env.update({
        "MODE13_VIDEO": "headless", "MODE13_CLOCK": "virtual", "MODE13_SOUND": "off",
        "MODE13_FRAME_STEP": FRAME_STEP, "MODE13_DISC": os.path.join(folder, "mode13.cue"),
        "ASAN_OPTIONS": "detect_leaks=0:abort_on_error=1",
        "UBSAN_OPTIONS": "print_stacktrace=1:halt_on_error=1",
    })
    return env


def run_variant(binary, content, name, variant):
    if isinstance(variant, output_variants.OutputVariant):
        return output_variants.run(binary, content, name, variant, environment)
    file, damage, ending, settings = variant
    folder = tempfile.mkdtemp(prefix="mode13-sweep-")
    try:
        make_folder(content, folder, file, damage)
        env = environment(folder)
        for key, value in settings.items():
            env[key] = setting_value(value, folder, lambda: good_journal(binary, content, env))
        try:
            done = subprocess.run([binary], cwd=folder, env=env, capture_output=True, timeout=TIMEOUT_SECONDS,
                                  start_new_session=True)
        except subprocess.TimeoutExpired:
            return "%s: hung (no end within %d s)" % (name, TIMEOUT_SECONDS)
        out = done.stdout.decode("latin-1")
        err = done.stderr.decode("latin-1")
        if done.returncode < 0:
            return "%s: killed by signal %d\n%s" % (name, -done.returncode, err[-4000:])
        if not ending_holds(ending, done.returncode, out, err):
            return "%s: expected the %s ending, got exit %d\nstdout: %r\nstderr: %s" % (
                name, ending, done.returncode, out[:500], err[-4000:])
        return None
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def main(argv):
    if len(argv) == 3 and argv[1] == "list":
        for name in variants(argv[2]):
            print(name)
        return 0
    if len(argv) in (5, 6) and argv[1] == "run":
        binary, content = os.path.abspath(argv[2]), os.path.abspath(argv[3])
        if not os.path.exists(os.path.join(content, "mode13.cue")):
            print("no generated content in %s" % content)
            return 77
        every = variants(content)
        names = list(every)
        if len(argv) == 6:
            shard, count = int(argv[4]), int(argv[5])
            chosen = names[shard::count]
        else:
            chosen = [argv[4]]
        failures = [f for f in (run_variant(binary, content, n, every[n]) for n in chosen) if f]
        for failure in failures:
            print("FAILED " + failure)
        print("%d variants, %d failed" % (len(chosen), len(failures)))
        return 1 if failures else 0
    print(__doc__)
    return 2


if __name__ == "__main__":
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)
    sys.exit(main(sys.argv))
