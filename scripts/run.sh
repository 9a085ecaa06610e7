#!/usr/bin/env bash
# Sets up the machine, builds, and starts the program. Arguments go to the program
# (for example --data-dir DIR). Without a display the program runs on a virtual one.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" build/app/taliborn "$@"
fi
exec build/app/taliborn "$@"
