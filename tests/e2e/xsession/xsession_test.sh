#!/usr/bin/env bash
# Checks scripts/xsession itself: two sessions side by side get their own displays and runtime
# directories, only holders of a session's cookie can connect, the tray host can be stopped and
# started again, `stop` ends every process it started, and `run` hands back the command's exit
# status and tells the command where its session is.
set -euo pipefail
xsession=${1:?usage: xsession_test.sh PATH/TO/xsession}

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

a=$(mktemp -d)
b=$(mktemp -d)
trap '"$xsession" stop "$a" || true; "$xsession" stop "$b" || true; rm -rf "$a" "$b"' EXIT

env_a=$("$xsession" start "$a")
env_b=$("$xsession" start --no-tray "$b")
display_a=$(sed -n 's/^DISPLAY=//p' <<<"$env_a")
display_b=$(sed -n 's/^DISPLAY=//p' <<<"$env_b")
auth_a=$(sed -n 's/^XAUTHORITY=//p' <<<"$env_a")
[[ -n $display_a && -n $display_b && $display_a != "$display_b" ]] ||
    fail "two sessions must get two displays (got '$display_a' and '$display_b')"

DISPLAY=$display_a XAUTHORITY=$auth_a xdpyinfo >/dev/null || fail "the cookie holder cannot connect"
if DISPLAY=$display_a XAUTHORITY=/dev/null xdpyinfo >/dev/null 2>&1; then
    fail "a client without the cookie was let in"
fi
DISPLAY=$display_a XAUTHORITY=$auth_a xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' ||
    fail "no window manager in the session"
[[ ! -e $b/trayer.pid ]] || fail "--no-tray still started a tray host"

runtime_a=$(sed -n 's/^XDG_RUNTIME_DIR=//p' <<<"$env_a")
runtime_b=$(sed -n 's/^XDG_RUNTIME_DIR=//p' <<<"$env_b")
[[ -d $runtime_a && -d $runtime_b && $runtime_a != "$runtime_b" ]] ||
    fail "each session needs a runtime directory of its own (got '$runtime_a', '$runtime_b')"
[[ $(stat -c %a "$runtime_a") == 700 ]] || fail "the runtime directory is not private"

tray_pid=$(<"$a/trayer.pid")
"$xsession" tray stop "$a"
state=$(sed -n 's/^State:[[:space:]]*//p' "/proc/$tray_pid/status" 2>/dev/null || true)
[[ -z $state || $state == Z* ]] || fail "tray stop left the tray host running ($state)"
# `tray start` returns once the new host owns the tray selection.
"$xsession" tray start "$a" || fail "tray start did not bring a tray host up"
[[ $(<"$a/trayer.pid") != "$tray_pid" ]] || fail "tray start reused the old pid file"

pids=$(cat "$a"/*.pid)
"$xsession" stop "$a"
for pid in $pids; do
    state=$(sed -n 's/^State:[[:space:]]*//p' "/proc/$pid/status" 2>/dev/null || true)
    [[ -z $state || $state == Z* ]] || fail "process $pid is still running after stop ($state)"
done
[[ -z $(ls "$a"/*.pid 2>/dev/null) ]] || fail "stop left pid files behind"
[[ ! -e $runtime_a ]] || fail "stop left the runtime directory behind"

status=0
"$xsession" run -- sh -c 'xdpyinfo >/dev/null && exit 7' || status=$?
[[ $status == 7 ]] || fail "run returned $status instead of the command's 7"
# shellcheck disable=SC2016
"$xsession" run -- sh -c '[ -f "$XSESSION_STATEDIR/trayer.pid" ] && [ -x "$XSESSION" ] &&
    [ -d "$XDG_RUNTIME_DIR" ]' || fail "run did not tell the command where its session is"

echo "xsession: all checks passed"
