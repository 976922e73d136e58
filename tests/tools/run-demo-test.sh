#!/usr/bin/env bash
# What `make run` does, into a home folder that already holds files of the user's: the install puts
# the plug-ins, presets, renderer and Standalone app into the user's folders, replacing an older
# bundle whole and keeping every file of the user's, and the main job writes only its own files and
# lists what was installed and made.
# Usage: run-demo-test.sh BUILD_DIR
set -euo pipefail

build_dir=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
home="$work/home"
presets="$home/.vst3/presets/Quorvane/Ferrolume"

mkdir -p "$work/demo" "$work/presets" "$home/.local/bin" "$presets" "$home/.vst3/Ferrolume.vst3"
echo "mine" > "$work/demo/notes.txt"
echo "mine" > "$work/presets/my-render.wav"
echo "mine" > "$home/.local/bin/my-tool"
mkdir -p "$home/.local/share/applications"
echo "mine" > "$home/.local/share/applications/my-app.desktop"
echo "mine" > "$presets/My Sound.vstpreset"
echo "old" > "$home/.vst3/Ferrolume.vst3/left-over-from-an-older-version"

for component in plugins presets tools app; do
    HOME="$home" cmake --install "$build_dir" --prefix "$home" --component "$component" > /dev/null
done
output=$(PATH=/usr/bin:/bin tools/run-demo.sh "$build_dir" "$work/demo" "$work/presets")

status=0
for kept in "$work/demo/notes.txt" "$work/presets/my-render.wav" "$home/.local/bin/my-tool" "$presets/My Sound.vstpreset" \
    "$home/.local/share/applications/my-app.desktop"; do
    if [ "$(cat "$kept")" != "mine" ]; then
        echo "FAIL: $kept was removed or changed"
        status=1
    fi
done
[ ! -e "$home/.vst3/Ferrolume.vst3/left-over-from-an-older-version" ] || { echo "FAIL: the older bundle was not replaced whole"; status=1; }
for made in "$work/demo/binary.wav" "$work/demo/editor.png" "$work/presets/overview.png" "$work/presets/Slow Chop.wav" \
    "$home/.local/bin/ferrolume-render" "$presets/Slow Chop.vstpreset" "$home/.lv2/Ferrolume.lv2/manifest.ttl" \
    "$home/.local/bin/ferrolume" "$home/.local/share/applications/ferrolume.desktop" \
    "$home/.local/share/icons/hicolor/256x256/apps/ferrolume.png"; do
    [ -f "$made" ] || { echo "FAIL: $made was not made"; status=1; }
done
for line in "$home/.vst3/Ferrolume.vst3 (the VST3 plug-in)" "$home/.lv2/Ferrolume.lv2" "$presets/ (" "$home/.local/bin/ferrolume-render" \
    "$home/.local/bin/ferrolume (the Standalone app)" "$home/.local/share/applications/ferrolume.desktop (" \
    "is not on your PATH" "export PATH=\"$home/.local/bin:\$PATH\""; do
    grep -qF -- "$line" <<<"$output" || { echo "FAIL: the summary does not say: $line"; status=1; }
done

# The desktop entry starts the app where it was installed, by its full path.
grep -qxF "Exec=$home/.local/bin/ferrolume" "$home/.local/share/applications/ferrolume.desktop" \
    || { echo "FAIL: the desktop entry does not start $home/.local/bin/ferrolume"; status=1; }

# Under any other prefix (a package's), the system's folders.
for component in plugins presets tools app; do
    HOME="$home" cmake --install "$build_dir" --prefix "$work/usr" --component "$component" > /dev/null
done
for made in "$work/usr/lib/vst3/Ferrolume.vst3" "$work/usr/lib/lv2/Ferrolume.lv2" "$work/usr/share/vst3/presets/Quorvane/Ferrolume/Slow Chop.vstpreset" "$work/usr/bin/ferrolume-render" \
    "$work/usr/bin/ferrolume" "$work/usr/share/applications/ferrolume.desktop" "$work/usr/share/icons/hicolor/256x256/apps/ferrolume.png"; do
    [ -e "$made" ] || { echo "FAIL: $made was not installed"; status=1; }
done

[ $status -eq 0 ] && echo "run-demo: every foreign file kept, everything installed and listed"
exit $status
