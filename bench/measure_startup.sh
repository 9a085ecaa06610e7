#!/usr/bin/env bash
# Times the program's start as an officer sees it, under Xvfb: from launching the process to the
# login window, and from pressing Enter on the empty password to the main window, on a synthetic
# ledger of N loans (default 10,000). Needs xdotool and Xvfb (apt-get install xdotool xvfb).
# Usage: bench/measure_startup.sh BUILD_DIR [N]
set -euo pipefail
build=${1:?build directory}
loans=${2:-10000}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
"$build/bench/make_synthetic_ledger" "$data" "$loans" 1 > /dev/null

xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
    now() { date +%s.%N; }
    start=$(now)
    "$1" --data-dir "$2" > /dev/null 2>&1 &
    app=$!
    # Polled every 20 ms: the --sync of xdotool waits in steps of half a second.
    until login=$(xdotool search --name "^Taliborn2012$" 2> /dev/null | head -1) && [ -n "$login" ]; do
        sleep 0.02
    done
    shown=$(now)
    # The first key press can come before the window takes input: press until the main window
    # is there (polled every 20 ms).
    entered=$(now)
    until xdotool search --name "上次对资料库修改时间" > /dev/null; do
        xdotool windowfocus "$login" key Return 2> /dev/null || true
        sleep 0.02
    done
    ready=$(now)
    echo "launch to login window:   $(echo "$shown - $start" | bc) s"
    echo "Enter to main window:     $(echo "$ready - $entered" | bc) s"
    echo "launch to main window:    $(echo "$ready - $start" | bc) s (one key press included)"
    kill $app
' _ "$build/app/taliborn" "$data"
