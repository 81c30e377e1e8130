# Sourced by scripts/play: the MODE13_ settings that name a file or a folder, and making the
# relative ones absolute against the folder the user started from, as the user means them.
mode13_path_settings=(MODE13_DISC MODE13_INPUT MODE13_FRAME_LOG MODE13_RECORD MODE13_CAPTURE_DIR
                      MODE13_JOURNAL MODE13_REPLAY MODE13_CONTACT_SHEET)

make_setting_paths_absolute() {  # the folder they are relative to
  local name value
  for name in "${mode13_path_settings[@]}"; do
    value=${!name:-}
    if [ -n "$value" ] && [ "${value:0:1}" != / ]; then
      export "$name=$1/$value"
    fi
  done
}
