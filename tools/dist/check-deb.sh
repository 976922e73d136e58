#!/usr/bin/env bash
# Checks the Debian package on this machine and leaves nothing of it behind: it holds exactly the
# files it should, lintian finds no error, `apt install` puts a working renderer, LV2 plug-in, VST3
# plug-in and Standalone app in the system folders (the installed VST3 renders what the build's
# renders, to the bit; the app's desktop entry starts the installed app, which opens its window on
# a virtual display, says nothing of JACK and quits cleanly on Ctrl+C), and `apt remove` takes every
# one of its files away again. Needs root.
# Usage: tools/dist/check-deb.sh DEB BUILD_DIR VERSION
set -euo pipefail

deb=$(realpath "$1")
build=$(realpath "$2")
version=$3
artefacts="$build/Ferrolume_artefacts/Release"
export DEBIAN_FRONTEND=noninteractive

# What the check itself uses, on a fresh system too.
"$(dirname "$0")/../install-packages.sh" lintian lilv-utils xvfb xauth xdotool desktop-file-utils

if dpkg-query -W -f='${Status}' ferrolume 2> /dev/null | grep -q "ok installed"; then
    echo "ferrolume is installed on this machine already: the check would replace it, so it stops" >&2
    exit 1
fi

work=$(mktemp -d)
trap 'apt-get remove -y -q ferrolume > /dev/null 2>&1 || true; rm -rf "$work"' EXIT

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

echo "Contents"
{
    (cd "$artefacts/VST3" && find Ferrolume.vst3 -type f | sed 's|^|/usr/lib/vst3/|')
    (cd "$artefacts/LV2" && find Ferrolume.lv2 -type f | sed 's|^|/usr/lib/lv2/|')
    (cd "$build/presets/vst3" && find . -name '*.vstpreset' | sed 's|^\./|/usr/share/vst3/presets/Quorvane/Ferrolume/|')
    printf '%s\n' /usr/bin/ferrolume-render /usr/share/man/man1/ferrolume-render.1.gz \
        /usr/bin/ferrolume /usr/share/man/man1/ferrolume.1.gz /usr/share/applications/ferrolume.desktop \
        /usr/share/icons/hicolor/256x256/apps/ferrolume.png \
        /usr/share/doc/ferrolume/copyright /usr/share/doc/ferrolume/changelog.gz
} | sort > "$work/expected"
dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./|/|' | sort > "$work/packaged"
diff "$work/expected" "$work/packaged" || fail "the package does not hold exactly the expected files"
echo "  $(wc -l < "$work/packaged") files"

echo "lintian"
lintian --fail-on error "$deb" 2>&1 | grep -v "running with root privileges" || true
lintian --fail-on error "$deb" > /dev/null 2>&1 || fail "lintian reports an error"

echo "apt install"
apt-get install -y -q "$deb" > "$work/install.log" 2>&1 || { cat "$work/install.log"; fail "apt install failed"; }

echo "  $(dpkg-query -W -f='${Package} ${Version}, Depends: ${Depends}' ferrolume)"
/usr/bin/ferrolume-render --version | sed 's/^/  /'
[ "$(/usr/bin/ferrolume-render --version | head -n 1)" = "ferrolume-render $version" ] || fail "/usr/bin/ferrolume-render --version does not say $version"
/usr/bin/ferrolume-render --version | grep -qx "plug-in: /usr/lib/vst3/Ferrolume.vst3/.*" \
    || fail "/usr/bin/ferrolume-render does not load the plug-in installed with it"
echo "  lv2ls: $(LV2_PATH=/usr/lib/lv2 lv2ls | tr '\n' ' ')"
LV2_PATH=/usr/lib/lv2 lv2ls | grep -qx "urn:quorvane:ferrolume" || fail "lv2ls does not list the plug-in from /usr/lib/lv2"
# The installed VST3 renders what the build's renders, sample for sample.
settings=(--demo --quiet --set mode=Difference --set steps=16 --set rate=0.8 --automate pattern=0.9@2)
/usr/bin/ferrolume-render "${settings[@]}" --plugin /usr/lib/vst3/Ferrolume.vst3 "$work/installed.wav" || fail "the installed VST3 does not render"
"$build/tools/render/ferrolume-render" "${settings[@]}" --plugin "$artefacts/VST3/Ferrolume.vst3" "$work/built.wav"
if cmp -s "$work/installed.wav" "$work/built.wav"; then
    echo "  the installed VST3 renders the build's samples (SHA-256 $(sha256sum < "$work/installed.wav" | cut -c1-16)...)"
else
    fail "the installed VST3 renders other samples than the build's"
fi
# With no bundle named, the packaged renderer finds the packaged plug-in.
(cd "$work" && HOME="$work" /usr/bin/ferrolume-render "${settings[@]}" default.wav) || fail "the packaged renderer finds no plug-in by itself"
cmp -s "$work/default.wav" "$work/built.wav" || fail "the packaged renderer's own plug-in renders other samples"

# The Standalone app: the desktop entry names the installed program and the icon the package holds,
# and the program opens its window, stays up and ends cleanly on Ctrl+C, without a word about JACK.
entry=/usr/share/applications/ferrolume.desktop
grep -qx "Exec=/usr/bin/ferrolume" "$entry" || fail "$entry does not start /usr/bin/ferrolume"
grep -qx "Icon=ferrolume" "$entry" || fail "$entry names another icon"
if command -v desktop-file-validate > /dev/null; then
    desktop-file-validate "$entry" || fail "desktop-file-validate finds fault with $entry"
fi
cat > "$work/app.sh" <<'APP'
mkdir -p "$HOME"
/usr/bin/ferrolume 2> "$HOME/stderr.txt" &
app=$!
timeout 30 xdotool search --sync --onlyvisible --pid "$app" --name '^Ferrolume$' > /dev/null || { echo "no window"; exit 1; }
sleep 1
kill -0 "$app" || { echo "ended within a second of its window showing"; exit 1; }
kill -INT "$app"
wait "$app" || { echo "Ctrl+C did not end it cleanly"; exit 1; }
! grep -i jack "$HOME/stderr.txt" || { echo "it speaks of JACK"; exit 1; }
APP
HOME="$work/app-home" xvfb-run -a -s "-screen 0 1280x1024x24" bash "$work/app.sh" || fail "the installed Standalone app does not run as it should"

echo "apt remove"
apt-get remove -y -q ferrolume > "$work/remove.log" 2>&1 || { cat "$work/remove.log"; fail "apt remove failed"; }
while IFS= read -r path; do
    [ -e "$path" ] && fail "$path is still there after apt remove"
done < "$work/packaged"
echo "  $(wc -l < "$work/packaged") files checked gone; dpkg: $(dpkg-query -W -f='${Status}' ferrolume 2> /dev/null || echo "no package ferrolume")"

if [ "$failures" -eq 0 ]; then
    echo "Debian package: exact contents, lintian clean, installs, works and removes cleanly"
fi
exit $((failures > 0))
