#!/usr/bin/env bash
# Runs the Windows module's test host (tests/windows) under Wine, on a virtual X display and
# without any dialog: the module and the host come from the given Windows build folder, the
# Wine prefix lives inside it. Exits with the host's exit code.
# Usage: tools/windows/run-wine-host.sh <windows-build-dir>
set -euo pipefail

if [ $# -ne 1 ]; then
    echo "usage: $0 <windows-build-dir>" >&2
    exit 2
fi

root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "$1" && pwd)"

# Everything below runs inside one virtual X server, Wine's own processes included.
if [ -z "${FERROLUME_IN_XVFB:-}" ]; then
    FERROLUME_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

export WINEPREFIX="$build/wine-prefix"
export WINEDEBUG=-all
# No Mono or Gecko installers: the host needs neither .NET nor HTML.
export WINEDLLOVERRIDES="mscoree,mshtml="

if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "Creating the Wine prefix $WINEPREFIX"
    wineboot -i
    # A crash prints a backtrace and ends the program instead of waiting in a dialog.
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f > /dev/null
    wineserver -w
fi

module="$build/Ferrolume_artefacts/Release/VST3/Ferrolume.vst3/Contents/x86_64-win/Ferrolume.vst3"
reference="$root/tests/windows/linux-reference.txt"
host="$build/tests/windows/ferrolume_wine_host.exe"

status=0
timeout 600 wine "$host" "$(winepath -w "$module")" "$(winepath -w "$reference")" || status=$?
wineserver -w
exit "$status"
