#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks that the desktop entry, the AppStream
# description, the icons and the copyright file land in their standard places and that the first
# two pass the desktop's own validators.
# Exits 77 (skipped) when neither validator is installed.
set -euo pipefail
build_dir=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

have_desktop=$(command -v desktop-file-validate || true)
have_appstream=$(command -v appstreamcli || true)
if [[ -z $have_desktop && -z $have_appstream ]]; then
    echo "neither desktop-file-validate nor appstreamcli is installed"
    exit 77
fi

cmake --install "$build_dir" --prefix "$prefix" >/dev/null

share=$prefix/share
expected=(
    "$prefix/bin/taliborn"
    "$share/applications/org.taliborn.Taliborn.desktop"
    "$share/metainfo/org.taliborn.Taliborn.metainfo.xml"
    "$share/icons/hicolor/scalable/apps/taliborn.svg"
    "$share/doc/taliborn/copyright"
)
for size in 16 24 32 48 64 128 256; do
    expected+=("$share/icons/hicolor/${size}x${size}/apps/taliborn.png")
done
for file in "${expected[@]}"; do
    [[ -s $file ]] || { echo "not installed: ${file#"$prefix"/}"; exit 1; }
done

if [[ -n $have_desktop ]]; then
    desktop-file-validate "$share/applications/org.taliborn.Taliborn.desktop"
fi
if [[ -n $have_appstream ]]; then
    # --no-net: the check must not depend on the network; pedantic findings are advice only.
    appstreamcli validate --no-net "$share/metainfo/org.taliborn.Taliborn.metainfo.xml"
fi
echo "installed files valid"
