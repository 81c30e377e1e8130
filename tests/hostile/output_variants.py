"""The hostile sweep's variants against the run's outputs.

Each output (frame log, journal, contact sheet, video, PNG frames and their sound.wav) meets a
FIFO, a device or a folder in its place, another output or an input of the same file, a
file-size limit; runs are stopped by SIGINT or SIGTERM; ffmpeg stalls, stops, is killed, or
is a folder on the PATH; the CUE sheet's trial parse never ends; a contact sheet sees a
thousand frames a second. Each must end with its own exit code and message, never with a
crash, a sanitizer finding or a hang, and leave no ffmpeg behind.
"""
import os
import re
import resource
import shutil
import signal
import subprocess
import tempfile
import time
from dataclasses import dataclass, field

TIMEOUT_SECONDS = 120
CD_MESSAGE = "Fatal Error - 'ioctl (3) failed error code 8102\n'\n"

# A stand-in ffmpeg for the stall variants: a shell script that writes its process number
# beside itself, so that the sweep can tell that it was ended.
READS_NOTHING = "trap '' TERM\nexec sleep 600\n"
STOPS_ITSELF = "kill -STOP $$\n"
NEVER_ENDS = "cat <&3 >/dev/null &\ncat <&4 >/dev/null\nwait\nexec sleep 600\n"


@dataclass
class OutputVariant:
    settings: dict                  # "{dir}" stands for the run's folder
    ending: tuple                   # (kind, what the message must hold)
    prepare: list = field(default_factory=list)
    file_size: int = None           # RLIMIT_FSIZE of the run
    stop_signal: int = None         # sent once the frame log has grown
    kill_ffmpeg: bool = False       # ffmpeg killed once the frame log has grown
    fake_ffmpeg: str = None         # the body of a stand-in ffmpeg put first on the PATH


def escape_at(tick):
    return "@script:%d key 27\n" % tick


RECORDING = {"MODE13_FRAME_STEP": "1", "MODE13_RECORD_SCALE": "1", "MODE13_INPUT": escape_at(300)}


def recording(**settings):
    return dict(RECORDING, **settings)


def variants():
    found = {}
    # Something else in an output's place: refused at once, 74 and the file named.
    places = {
        "frame-log": ({"MODE13_FRAME_LOG": "{dir}/out"}, "out"),
        "journal": ({"MODE13_JOURNAL": "{dir}/out"}, "out"),
        "contact-sheet": ({"MODE13_CONTACT_SHEET": "{dir}/out.png"}, "out.png"),
        "video": (recording(MODE13_RECORD="{dir}/out.mp4"), "out.mp4"),
        "png-sound": (recording(MODE13_RECORD="{dir}/frames/"), "frames/sound.wav"),
        "png-frame": (recording(MODE13_RECORD="{dir}/frames/"), "frames/frame-000001.png"),
    }
    for output, (settings, name) in places.items():
        made = [("dir", "frames")] if name.startswith("frames/") else []
        found["output/%s/fifo" % output] = OutputVariant(settings, ("lost", name), made + [("fifo", name)])
        found["output/%s/device" % output] = OutputVariant(settings, ("lost", name), made + [("link", name, "/dev/full")])
        found["output/%s/folder" % output] = OutputVariant(settings, ("lost", name), made + [("dir", name)])
    # Two outputs of one file, or an output over an input: refused before the show, 64.
    same = {
        "video-and-frame-log": recording(MODE13_RECORD="{dir}/k.mp4", MODE13_FRAME_LOG="{dir}/k.mp4"),
        "journal-and-frame-log": {"MODE13_JOURNAL": "{dir}/k", "MODE13_FRAME_LOG": "{dir}/sub/../k"},
        "sheet-and-frame-log": {"MODE13_CONTACT_SHEET": "{dir}/k.png", "MODE13_FRAME_LOG": "{dir}/k.png"},
        "journal-through-a-link": {"MODE13_JOURNAL": "{dir}/k", "MODE13_FRAME_LOG": "{dir}/link"},
        "png-sound-and-journal": recording(MODE13_RECORD="{dir}/frames/", MODE13_JOURNAL="{dir}/frames/sound.wav"),
        "png-frame-and-frame-log": recording(MODE13_RECORD="{dir}/frames/",
                                             MODE13_FRAME_LOG="{dir}/frames/frame-000007.png"),
        "frame-log-over-the-replay": {"MODE13_REPLAY": "{dir}/k", "MODE13_FRAME_LOG": "{dir}/k"},
        "journal-over-the-script": {"MODE13_INPUT": escape_at(100), "MODE13_JOURNAL": "{dir}/script.txt"},
        "sheet-over-the-disc": {"MODE13_CONTACT_SHEET": "{dir}/disc.png", "MODE13_DISC": "{dir}/disc.png"},
    }
    for name, settings in same.items():
        found["output/same-file/%s" % name] = OutputVariant(
            settings, ("usage", "name the same file"), [("dir", "sub"), ("file", "k", "kept"), ("link", "link", "k"),
                                                        ("file", "disc.png", "FILE x BINARY\n")])
    # A file-size limit: the short write is lost output, not death by SIGXFSZ.
    limited = {
        "frame-log": ({"MODE13_FRAME_LOG": "{dir}/out"}, 2000, "the frame log"),
        "png": (recording(MODE13_RECORD="{dir}/frames/"), 2000, "frames/"),
        "journal": ({"MODE13_JOURNAL": "{dir}/out"}, 2000, "the journal"),
        "contact-sheet": ({"MODE13_CONTACT_SHEET": "{dir}/out.png"}, 5000, "the contact sheet"),
        "video": (recording(MODE13_RECORD="{dir}/out.mkv"), 100000, "cannot record"),
    }
    for name, (settings, limit, named) in limited.items():
        found["output/size-limit/%s" % name] = OutputVariant(settings, ("lost", named), file_size=limit)
    # SIGINT and SIGTERM: every output closed, 130 or 143.
    stopped = {
        "frame-log": {"MODE13_FRAME_STEP": "1"},
        "journal": {"MODE13_FRAME_STEP": "1", "MODE13_JOURNAL": "{dir}/run.journal"},
        "png": dict(recording(MODE13_RECORD="{dir}/frames/"), MODE13_INPUT=""),
        "video": dict(recording(MODE13_RECORD="{dir}/out.mp4"), MODE13_INPUT=""),
        "exact-video": dict(recording(MODE13_RECORD="{dir}/out.mkv", MODE13_RECORD_QUALITY="exact"), MODE13_INPUT=""),
    }
    for name, settings in stopped.items():
        for number in (signal.SIGINT, signal.SIGTERM):
            found["output/%s/%s" % (signal.Signals(number).name.lower(), name)] = OutputVariant(
                settings, ("signal", number), stop_signal=number)
    # ffmpeg that is killed, stalls, stops, never ends, or is a folder on the PATH.
    video = recording(MODE13_RECORD="{dir}/out.mp4")
    found["output/ffmpeg/killed"] = OutputVariant(dict(video, MODE13_INPUT=""), ("lost", "the file is incomplete"),
                                                  kill_ffmpeg=True)
    for name, body in (("reads-nothing", READS_NOTHING), ("stops-itself", STOPS_ITSELF), ("never-ends", NEVER_ENDS)):
        found["output/ffmpeg/%s" % name] = OutputVariant(video, ("lost", "the file is incomplete"), fake_ffmpeg=body)
    found["output/ffmpeg/folder-on-the-path"] = OutputVariant(
        dict(video, PATH="{dir}/bin:" + os.environ.get("PATH", "/usr/bin")), ("clean",), [("dir", "bin/ffmpeg")])
    found["output/ffmpeg/only-a-folder"] = OutputVariant(dict(video, PATH="{dir}/bin"), ("unavailable",),
                                                         [("dir", "bin/ffmpeg")])
    found["output/exact-video"] = OutputVariant(recording(MODE13_RECORD="{dir}/out.mkv", MODE13_RECORD_QUALITY="exact"),
                                                ("clean",))
    # The CUE sheet's trial parse that never ends, and the contact sheet's frames.
    found["output/cue-child-stall"] = OutputVariant({"MODE13_FAULT": "cue-child-stall"},
                                                    ("no-disc", "did not finish reading it within 2 seconds"))
    found["output/contact-sheet/1000-hz"] = OutputVariant(
        {"MODE13_CONTACT_SHEET": "{dir}/out.png", "MODE13_REFRESH": "1000", "MODE13_FRAME_STEP": "1",
         "MODE13_INPUT": escape_at(600)}, ("clean",))
    found["output/contact-sheet/from-phase-20"] = OutputVariant(
        {"MODE13_CONTACT_SHEET": "{dir}/out.png", "MODE13_START_PHASE": "20"}, ("clean",))
    return found


def ending_holds(ending, code, out, err):
    kind = ending[0]
    last = err.splitlines()[-1] if err else ""
    if kind == "lost":
        return code == 74 and out == "" and last.startswith("mode13: ") and ending[1] in err
    if kind == "usage":
        return code == 64 and out == "" and re.fullmatch(r"mode13: MODE13_[A-Z_]+=[^\n]*%s[^\n]*\n" % ending[1],
                                                         err) is not None
    if kind == "signal":
        return code == 128 + ending[1] and out == "" and \
            "mode13: stopped by %s\n" % signal.Signals(ending[1]).name in err
    if kind == "clean":
        return code == 0 and out == ""
    if kind == "unavailable":
        return code == 69 and out == "" and re.fullmatch(r"mode13: MODE13_RECORD=[^\n]* needs ffmpeg[^\n]*\n",
                                                         err) is not None
    if kind == "no-disc":
        return code == 1 and out == "" and err.endswith(CD_MESSAGE) and ending[1] in err
    raise ValueError(kind)


def prepare(folder, steps):
    for step in steps:
        path = os.path.join(folder, step[1])
        if step[0] == "dir":
            os.makedirs(path, exist_ok=True)
        elif step[0] == "fifo":
            os.mkfifo(path)
        elif step[0] == "link":
            os.symlink(step[2], path)
        elif step[0] == "file":
            with open(path, "w") as f:
                f.write(step[2])


def setting_value(value, folder):
    if value.startswith("@script:"):
        path = os.path.join(folder, "script.txt")
        with open(path, "w") as f:
            f.write(value[len("@script:"):])
        return path
    return value.replace("{dir}", folder)


def children_of(pid):
    try:
        with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
            return [int(p) for p in f.read().split()]
    except OSError:
        return []


def alive(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except (OSError, IndexError):
        return False


def run(binary, content, name, variant, environment):
    """None when the run ended as the variant must, else what went wrong."""
    folder = tempfile.mkdtemp(prefix="mode13-sweep-")
    streams = tempfile.mkdtemp(prefix="mode13-sweep-streams-")
    try:
        for entry in os.listdir(content):
            os.symlink(os.path.join(content, entry), os.path.join(folder, entry))
        prepare(folder, variant.prepare)
        env = environment(folder)
        for key, value in variant.settings.items():
            if value:
                env[key] = setting_value(value, folder)
            else:
                env.pop(key, None)
        fake = None
        if variant.fake_ffmpeg is not None:
            os.makedirs(os.path.join(folder, "fake"))
            fake = os.path.join(folder, "fake", "ffmpeg")
            with open(fake, "w") as f:
                f.write("#!/bin/sh\necho $$ > \"$0.pid\"\n" + variant.fake_ffmpeg)
            os.chmod(fake, 0o755)
            env["PATH"] = os.path.dirname(fake) + ":" + env.get("PATH", "/usr/bin")

        def limits():
            if variant.file_size is not None:
                resource.setrlimit(resource.RLIMIT_FSIZE, (variant.file_size, variant.file_size))

        watched = env.get("MODE13_FRAME_LOG") or os.path.join(folder, "watched.log")
        if variant.stop_signal or variant.kill_ffmpeg:
            env["MODE13_FRAME_LOG"] = watched
        with open(os.path.join(streams, "out"), "w+b") as out, open(os.path.join(streams, "err"), "w+b") as err:
            program = subprocess.Popen([binary], cwd=folder, env=env, stdout=out, stderr=err,
                                       preexec_fn=limits, start_new_session=True)
            deadline = time.monotonic() + TIMEOUT_SECONDS
            acted = not (variant.stop_signal or variant.kill_ffmpeg)
            while program.poll() is None and time.monotonic() < deadline:
                if not acted and os.path.exists(watched) and os.path.getsize(watched) > 8000:
                    if variant.stop_signal:
                        program.send_signal(variant.stop_signal)
                    else:
                        for child in children_of(program.pid):
                            os.kill(child, signal.SIGKILL)
                    acted = True
                time.sleep(0.01)
            if program.poll() is None:
                os.killpg(program.pid, signal.SIGKILL)
                program.wait()
                return "%s: hung (no end within %d s)" % (name, TIMEOUT_SECONDS)
            if not acted:
                return "%s: ended before it could be stopped" % name
            out.seek(0)
            err.seek(0)
            printed, said = out.read().decode("latin-1"), err.read().decode("latin-1")
        if program.returncode < 0:
            return "%s: killed by signal %d\n%s" % (name, -program.returncode, said[-4000:])
        if fake and os.path.exists(fake + ".pid"):
            with open(fake + ".pid") as f:
                left = int(f.read() or 0)
            if left and alive(left):
                os.kill(left, signal.SIGKILL)
                return "%s: its ffmpeg was left running" % name
        if not ending_holds(variant.ending, program.returncode, printed, said):
            return "%s: expected the %s ending, got exit %d\nstdout: %r\nstderr: %s" % (
                name, variant.ending[0], program.returncode, printed[:500], said[-4000:])
        return None
    finally:
        shutil.rmtree(folder, ignore_errors=True)
        shutil.rmtree(streams, ignore_errors=True)
