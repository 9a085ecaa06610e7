#!/usr/bin/env bash
# Runs the program as a terminal user would, without any display: --help and --version answer on
# standard output and exit 0, an unknown option gets one line on standard error and exit 2.
set -uo pipefail
program=$1
version=$2
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
failed=0

run() {
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 20 "$program" "$@" >"$out" 2>"$err"
}
fail() {
    echo "FAIL: $*"
    echo "--- stdout:"; cat "$out"
    echo "--- stderr:"; cat "$err"
    failed=1
}

run --help
status=$?
[[ $status -eq 0 ]] || fail "--help exited $status"
[[ ! -s $err ]] || fail "--help wrote to standard error"
for option in --help --version --demo "--data-dir <DIR>"; do
    grep -qF -- "$option" "$out" || fail "--help does not list $option"
done

run --version
status=$?
[[ $status -eq 0 ]] || fail "--version exited $status"
[[ ! -s $err ]] || fail "--version wrote to standard error"
[[ $(head -n 1 "$out") == "taliborn $version" ]] || fail "--version does not begin 'taliborn $version'"
grep -qF "GPL version 3 or later" "$out" || fail "--version does not name the licence"

run --no-such-option
status=$?
[[ $status -eq 2 ]] || fail "an unknown option exited $status, not 2"
[[ ! -s $out ]] || fail "an unknown option wrote to standard output"
[[ $(wc -l <"$err") -eq 1 ]] || fail "an unknown option's error is not one line"
grep -qF "no-such-option" "$err" || fail "the error does not name the unknown option"

[[ $failed -eq 0 ]] && echo "command line answers without a display"
exit $failed
