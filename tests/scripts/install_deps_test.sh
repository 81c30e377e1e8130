#!/usr/bin/env bash
# scripts/install-deps.sh against a stand-in apt-get: what it asks to install for each of its
# options (no recommended packages; a browser only for the web tests), and that it waits
# while another install holds the package lock, gives up after a while, and fails at once
# on any other error.
set -euo pipefail
script="$1/scripts/install-deps.sh"
fake=$(mktemp -d)
trap 'rm -rf "$fake"' EXIT
# Every package is missing; apt-get records its arguments and fails "lock" times for a held
# lock (the lists' lock for update, dpkg's for install) before it answers as "outcome" says.
cat >"$fake/dpkg-query" <<'FAKE'
#!/bin/sh
exit 1
FAKE
cat >"$fake/id" <<'FAKE'
#!/bin/sh
echo 0
FAKE
cat >"$fake/sleep" <<'FAKE'
#!/bin/sh
exit 0
FAKE
cat >"$fake/apt-get" <<'FAKE'
#!/bin/sh
echo "$*" >>"$FAKE_DIR/calls"
n=$(cat "$FAKE_DIR/locked" 2>/dev/null || echo 0)
if [ "$n" -gt 0 ]; then
  echo $((n - 1)) >"$FAKE_DIR/locked"
  echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4321 (apt-get)" >&2
  exit 100
fi
case "$*" in
  *install*) [ "$FAKE_OUTCOME" = ok ] || { echo "E: Unable to locate package $FAKE_OUTCOME" >&2; exit 100; } ;;
esac
exit 0
FAKE
chmod +x "$fake"/*
export FAKE_DIR=$fake

failed=0
# option, times the lock is held, outcome, expected exit code, grep patterns the calls must
# match (a leading ! : must not match), grep pattern the output must match
check() {
  local option=$1 locked=$2 outcome=$3 want=$4 calls_want=$5 said_want=$6 code=0 said
  rm -f "$fake/calls"
  echo "$locked" >"$fake/locked"
  said=$(PATH="$fake:$PATH" FAKE_OUTCOME=$outcome bash "$script" $option 2>&1) || code=$?
  local problem=""
  [ "$code" -eq "$want" ] || problem="exit code $code, expected $want"
  local pattern
  IFS=';' read -ra patterns <<<"$calls_want"
  for pattern in "${patterns[@]}"; do
    if [ "${pattern:0:1}" = "!" ]; then
      ! grep -q -- "${pattern:1}" "$fake/calls" || problem+=" calls match '${pattern:1}'"
    else
      grep -q -- "$pattern" "$fake/calls" || problem+=" calls lack '$pattern'"
    fi
  done
  grep -q -- "$said_want" <<<"$said" || problem+=" output lacks '$said_want'"
  if [ -n "$problem" ]; then
    echo "FAIL install-deps.sh $option (lock held $locked times, $outcome):$problem"
    echo "  calls: $(tr '\n' '|' <"$fake/calls")"
    echo "  output: $said"
    failed=1
  fi
}
#     option       lock  outcome  exit  calls                                                    output
check ""           0     ok       0     "install -y -qq --no-install-recommends;libsdl2-dev;!chromium" "installing"
check --tests      0     ok       0     "--no-install-recommends;googletest;!chromium"           "installing"
check --web        0     ok       0     "emscripten;node-acorn;!chromium;!libsdl2-dev"           "installing"
check --web-tests  0     ok       0     "--no-install-recommends;chromium;!emscripten"           "installing"
check ""           3     ok       0     "DPkg::Lock::Timeout=;install"                           "waiting for it"
check ""           1000  ok       100   "update;!install"                                        "held the package system's lock for"
check ""           0     nothere  100   "install"                                                "Unable to locate package nothere"
[ "$(grep -c install "$fake/calls")" -eq 1 ] || { echo "FAIL a failed install was tried again"; failed=1; }
exit $failed
