#!/usr/bin/env bash
# scripts/play's settings that name files and folders: relative ones are taken from the
# folder the user started in, absolute and empty ones and other settings stay as they are.
set -euo pipefail
. "$1/scripts/setting-paths.sh"
export MODE13_DISC=album.cue MODE13_INPUT=/abs/keys.txt MODE13_RECORD=frames/ \
       MODE13_FRAME_LOG=../logs/f.log MODE13_JOURNAL= MODE13_SCALE=3
unset MODE13_REPLAY
make_setting_paths_absolute /home/user/here
failed=0
expect() {  # name, value
  if [ "${!1-unset}" != "$2" ]; then echo "$1 is '${!1-unset}', expected '$2'"; failed=1; fi
}
expect MODE13_DISC /home/user/here/album.cue
expect MODE13_INPUT /abs/keys.txt
expect MODE13_RECORD /home/user/here/frames/
expect MODE13_FRAME_LOG /home/user/here/../logs/f.log
expect MODE13_JOURNAL ""
expect MODE13_REPLAY unset
expect MODE13_SCALE 3
exit $failed
