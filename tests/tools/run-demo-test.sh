#!/usr/bin/env bash
# The main job of `make run`, into folders that already hold files of the user's: every one of them
# stays, and what the job lists as installed and made is there.
# Usage: run-demo-test.sh BUILD_DIR VST3_BUNDLE_PARENT
set -euo pipefail

build_dir=$1
vst3_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/demo" "$work/presets" "$work/bin"
echo "mine" > "$work/demo/notes.txt"
echo "mine" > "$work/presets/my-render.wav"
echo "mine" > "$work/bin/my-tool"

output=$(PATH=/usr/bin:/bin tools/run-demo.sh "$build_dir" "$vst3_dir" "$work/lv2" "$work/bin" "$work/demo" "$work/presets" "$work/vst3-presets")

status=0
for kept in "$work/demo/notes.txt" "$work/presets/my-render.wav" "$work/bin/my-tool"; do
    if [ "$(cat "$kept")" != "mine" ]; then
        echo "FAIL: $kept was removed or changed"
        status=1
    fi
done
for made in "$work/demo/binary.wav" "$work/demo/editor.png" "$work/presets/overview.png" "$work/presets/Slow Chop.wav" "$work/bin/ferrolume-render"; do
    [ -f "$made" ] || { echo "FAIL: $made was not made"; status=1; }
done
for line in "$vst3_dir/Ferrolume.vst3" "$work/lv2/Ferrolume.lv2" "$work/bin/ferrolume-render" "is not on your PATH" "export PATH=\"$work/bin:\$PATH\""; do
    grep -qF -- "$line" <<<"$output" || { echo "FAIL: the summary does not say: $line"; status=1; }
done
[ $status -eq 0 ] && echo "run-demo: every foreign file kept, everything listed"
exit $status
