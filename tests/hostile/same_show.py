#!/usr/bin/env python3
"""The whole show under the sanitizer build, headless on the virtual clock: it must end cleanly
with nothing printed (no sanitizer finding) and log the same frames as the release build.

  same_show.py SANITIZED_BINARY RELEASE_BINARY CONTENT
"""
import filecmp
import os
import subprocess
import sys
import tempfile

TIMEOUT_SECONDS = 1200


def run_show(binary, content, log):
    env = {k: v for k, v in os.environ.items()
           if not k.startswith(("MODE13_", "SDL_")) and k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env.update({"MODE13_VIDEO": "headless", "MODE13_CLOCK": "virtual", "MODE13_SOUND": "off",
                "MODE13_DISC": os.path.join(content, "mode13.cue"), "MODE13_FRAME_LOG": log,
                "ASAN_OPTIONS": "detect_leaks=0:abort_on_error=1",
                "UBSAN_OPTIONS": "print_stacktrace=1:halt_on_error=1"})
    done = subprocess.run([binary], cwd=content, env=env, capture_output=True, timeout=TIMEOUT_SECONDS)
    return done.returncode, done.stdout.decode("latin-1"), done.stderr.decode("latin-1")


def main(argv):
    if len(argv) != 4:
        print(__doc__)
        return 2
    sanitized, release, content = (os.path.abspath(a) for a in argv[1:])
    if not os.path.exists(os.path.join(content, "mode13.cue")):
        print("no generated content in %s" % content)
        return 77
    if not os.access(release, os.X_OK):
        print("no release build at %s (configure with -DMODE13_RELEASE_BINARY=...)" % release)
        return 77
    with tempfile.TemporaryDirectory(prefix="mode13-same-show-") as scratch:
        logs = [os.path.join(scratch, "sanitized.log"), os.path.join(scratch, "release.log")]
        for binary, log in zip((sanitized, release), logs):
            code, out, err = run_show(binary, content, log)
            if code != 0 or out or err:
                print("%s: exit %d\nstdout: %r\nstderr: %s" % (binary, code, out[:500], err[-4000:]))
                return 1
        frames = sum(1 for _ in open(logs[0]))
        if not filecmp.cmp(logs[0], logs[1], shallow=False):
            print("the frame logs differ (%d frames under the sanitizers)" % frames)
            return 1
        print("%d frames, the same in both builds" % frames)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
