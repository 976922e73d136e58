#!/usr/bin/env bash
# Checks the Windows installer under Wine, in a fresh prefix of its own: a silent install puts the
# bundle and the factory presets where hosts look and registers the uninstaller; the Windows test
# host loads the installed module and gives the Linux build's samples; installing again works; a
# silent uninstall removes every file and registry key of ours and keeps a preset of the user's.
# Usage: tools/dist/check-windows-installer.sh SETUP_EXE WINDOWS_BUILD_DIR PRESETS_DIR VERSION
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
setup=$(realpath "$1")
build=$(realpath "$2")
presets=$(realpath "$3")
version=$4

# Everything below runs inside one virtual X server, Wine's own processes included.
if [ -z "${FERROLUME_IN_XVFB:-}" ]; then
    FERROLUME_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

work=$(mktemp -d)
export WINEPREFIX="$work/prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
trap 'wineserver -k 2> /dev/null || true; rm -rf "$work"' EXIT

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

drive="$WINEPREFIX/drive_c"
bundle="$drive/Program Files/Common Files/VST3/Ferrolume.vst3"
preset_folder="$drive/ProgramData/VST3 Presets/Quorvane/Ferrolume"
uninstaller_folder="$drive/Program Files/Quorvane/Ferrolume"
key='Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\Quorvane Ferrolume'

registry_entry() {
    wineserver -w
    awk -v key="[$key]" 'index($0, key) == 1 { found = 1; next } found && /^\[/ { exit } found { print }' "$WINEPREFIX/system.reg"
}

install_silently() {
    local status=0
    wine "$setup" /S || status=$?
    wineserver -w
    [ "$status" -eq 0 ] || fail "the silent install ended with $status"
    diff -r "$build/Ferrolume_artefacts/Release/VST3/Ferrolume.vst3" "$bundle" > /dev/null || fail "the installed bundle differs from the built one"
    for preset in "$presets"/*.vstpreset; do
        cmp -s "$preset" "$preset_folder/$(basename "$preset")" || fail "preset $(basename "$preset") is not installed"
    done
    [ -f "$uninstaller_folder/Uninstall Ferrolume.exe" ] || fail "no uninstaller"
    local entry
    entry=$(registry_entry)
    for value in '"DisplayName"="Ferrolume"' '"Publisher"="Quorvane"' "\"DisplayVersion\"=\"$version\"" '"QuietUninstallString"=' '"EstimatedSize"=dword:'; do
        grep -qF -- "$value" <<<"$entry" || fail "the uninstall entry lacks $value"
    done
}

echo "Creating a fresh Wine prefix"
wineboot -i > /dev/null 2>&1
wineserver -w

echo "Installing silently"
install_silently
echo "  $(find "$preset_folder" -name '*.vstpreset' | wc -l) presets, bundle and uninstall entry in place"

echo "Running the Windows test host on the installed module"
module="$bundle/Contents/x86_64-win/Ferrolume.vst3"
timeout 600 wine "$build/tests/windows/ferrolume_wine_host.exe" "$(winepath -w "$module")" "$(winepath -w "$root/tests/windows/linux-reference.txt")" \
    || fail "the installed module does not pass the Windows test host"
wineserver -w

echo "A preset of the user's, then installing again over the same version"
echo "a sound of the user's" > "$preset_folder/My Sound.vstpreset"
echo "left over from an older version" > "$bundle/Contents/old-file.txt"
install_silently
[ -e "$bundle/Contents/old-file.txt" ] && fail "installing again left a file of the old bundle"

echo "Uninstalling silently"
status=0
wine "$uninstaller_folder/Uninstall Ferrolume.exe" /S || status=$?
wineserver -w
# The uninstaller runs from a copy of itself and may still be finishing.
for _ in $(seq 1 50); do
    [ -e "$bundle" ] || [ -e "$uninstaller_folder" ] || break
    sleep 0.2
    wineserver -w
done
[ "$status" -eq 0 ] || fail "the silent uninstall ended with $status"
[ -e "$bundle" ] && fail "the bundle is still there"
[ -e "$uninstaller_folder" ] && fail "the uninstaller's folder is still there"
[ -e "$drive/Program Files/Quorvane" ] && fail "the Quorvane folder under Program Files is still there"
for preset in "$presets"/*.vstpreset; do
    [ -e "$preset_folder/$(basename "$preset")" ] && fail "preset $(basename "$preset") is still there"
done
[ "$(cat "$preset_folder/My Sound.vstpreset" 2> /dev/null)" = "a sound of the user's" ] || fail "the user's own preset was removed"
[ -n "$(registry_entry)" ] && fail "the uninstall entry is still in the registry"
grep -q "Quorvane" "$WINEPREFIX/system.reg" && fail "a registry key naming Quorvane is left"

if [ "$failures" -eq 0 ]; then
    echo "Windows installer: installs, runs, reinstalls and uninstalls cleanly"
fi
exit $((failures > 0))
