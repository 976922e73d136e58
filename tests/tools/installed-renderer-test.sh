#!/usr/bin/env bash
# An installed ferrolume-render loads the Ferrolume.vst3 installed with it, wherever it is started
# from, and says which: installed into a home folder (the renderer in ~/.local/bin, the plug-in in
# ~/.vst3) and under another prefix (PREFIX/bin and PREFIX/lib/vst3). The installed program holds
# no path of the build folder, and renders with the build folder out of its reach.
# Usage: installed-renderer-test.sh BUILD_DIR [yes|no]
#   the second argument: whether to look for the build folder's path in the installed program
#   (yes, the default; no for a sanitizer build, whose reports name its generated sources' paths)
set -euo pipefail

build_dir=$(realpath "$1")
check_build_paths=${2:-yes}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
home="$work/home"
mkdir -p "$home"

for prefix in "$home" "$work/usr"; do
    for component in plugins tools; do
        HOME="$home" cmake --install "$build_dir" --prefix "$prefix" --component "$component" > /dev/null
    done
done

status=0
fail() { echo "FAIL: $*"; status=1; }
module_of() { echo "$1/Contents/$(uname -m)-linux/Ferrolume.so"; }

for pair in "$home/.local/bin/ferrolume-render:$home/.vst3/Ferrolume.vst3" "$work/usr/bin/ferrolume-render:$work/usr/lib/vst3/Ferrolume.vst3"; do
    renderer=${pair%%:*}
    module=$(module_of "${pair#*:}")
    [ -f "$module" ] || fail "$module was not installed"

    said=$(cd / && HOME="$home" "$renderer" --version | sed -n 2p)
    [ "$said" = "plug-in: $module" ] || fail "$renderer --version says '$said', not the module installed with it ($module)"

    said=$(cd "$work" && HOME="$home" "$renderer" --demo --quiet --verbose "$work/default.wav" 2>&1 | grep -F "plug-in" || true)
    [ "$said" = "ferrolume-render: plug-in $module" ] || fail "$renderer rendered through '$said', not $module"

    # What the program itself holds, not its debug information (which builds with -g carry,
    # naming the folder each file was compiled in).
    if [ "$check_build_paths" = yes ]; then
        objcopy --strip-debug "$renderer" "$work/renderer-without-debug-information"
        ! grep -qF "$build_dir" "$work/renderer-without-debug-information" || fail "$renderer holds the build folder's path $build_dir"
    fi
done

# Started by its bare name from the PATH, it knows where it is just the same.
said=$(cd / && HOME="$home" PATH="$home/.local/bin:/usr/bin:/bin" ferrolume-render --version | sed -n 2p)
[ "$said" = "plug-in: $(module_of "$home/.vst3/Ferrolume.vst3")" ] || fail "ferrolume-render started from the PATH says '$said'"

# --plugin names another, which the installed renderer then loads.
said=$(cd "$work" && HOME="$home" "$work/usr/bin/ferrolume-render" --plugin home/.vst3/Ferrolume.vst3 --version | sed -n 2p)
[ "$said" = "plug-in: $(module_of "$home/.vst3/Ferrolume.vst3")" ] || fail "--plugin home/.vst3/Ferrolume.vst3 gives '$said'"

[ $status -eq 0 ] && echo "installed renderers: each loads the plug-in installed with it"
exit $status
