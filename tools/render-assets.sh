#!/usr/bin/env bash
# Renders the pedal artwork from the POV-Ray scenes in assets/src:
#   assets/skin.png   1254 x 1254, 8-bit RGB, no alpha, not interlaced
#   assets/lever.png  100 x 360, 8-bit RGBA, not interlaced: three 100 x 120
#                     frames stacked top to bottom: lever up, middle, down
#   assets/sync.png   150 x 330, 8-bit RGBA, not interlaced: two 150 x 165
#                     frames stacked top to bottom: sync toggle off, on
#   assets/lights.png 464 x 240, 8-bit RGBA, not interlaced: three 464 x 80
#                     frames stacked top to bottom: the step lights dark, lit,
#                     and the marker rings alone
#
# Usage: tools/render-assets.sh [--preview]
#   --preview   skin at half size with light anti-aliasing, written to
#               assets/skin-preview.png; for trying out scene changes only.
#
# The renders are single-threaded and use no random sampling that depends on
# timing, and the PNGs are written without time stamps, so running the
# script again on the same packages gives the same files.
#
# Needs POV-Ray 3.7, ImageMagick and the DejaVu fonts; when one of them is
# missing it is installed with apt-get (Debian/Ubuntu).

set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
SRC="$ROOT/assets/src"
OUT="$ROOT/assets"
FONT_DIR=/usr/share/fonts/truetype/dejavu
FONTS=(DejaVuSans-Bold.ttf DejaVuSans.ttf)

PREVIEW=0
if [ "${1:-}" = "--preview" ]; then PREVIEW=1; fi

# --- tools -----------------------------------------------------------------
have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

missing=()
if command -v dpkg-query >/dev/null 2>&1; then
  have_pkg povray           || missing+=(povray)
  have_pkg imagemagick      || missing+=(imagemagick)
  have_pkg fonts-dejavu-core || missing+=(fonts-dejavu-core)
else
  command -v povray  >/dev/null 2>&1 || missing+=(povray)
  command -v convert >/dev/null 2>&1 || missing+=(imagemagick)
  [ -f "$FONT_DIR/${FONTS[0]}" ]     || missing+=(fonts-dejavu-core)
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "render-assets: installing ${missing[*]}" >&2
  SUDO=""
  if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}" >/dev/null
fi

POVRAY=povray
CONVERT=convert
if [ -x /usr/bin/convert ]; then CONVERT=/usr/bin/convert; fi

# --- work area ---------------------------------------------------------------
# POV-Ray only reads files below its own directories and the current one, so
# the scenes and the fonts are copied into a scratch directory and rendered
# from there.
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
cp "$SRC"/*.pov "$SRC"/*.inc "$WORK"/
for f in "${FONTS[@]}"; do cp "$FONT_DIR/$f" "$WORK"/; done
cd "$WORK"

# One thread: keeps the render reproducible and leaves the other core free.
POV_COMMON=(-D -V -GA +GF +FN8 +WT1 -J)
POV_QUALITY=(+A0.1 +AM2 +R3)

render() {  # render <log name> <povray arguments...>
  local log="$1"; shift
  if ! "$POVRAY" "${POV_COMMON[@]}" "$@" >"$log" 2>&1; then
    cat "$log" >&2
    echo "render-assets: POV-Ray failed ($log)" >&2
    exit 1
  fi
}

# PNG writing options: no time stamps or other varying chunks, no interlace.
PNG_OPTS=(-strip -interlace none -define png:exclude-chunks=date,time,tIME,tEXt,zTXt,iTXt
          -define png:bit-depth=8)

start=$(date +%s)

# --- skin ----------------------------------------------------------------------
if [ "$PREVIEW" = 1 ]; then
  render skin.log +Ipedal.pov +Oskin_raw.png +W627 +H627 +A0.3 +AM1 -UA
  "$CONVERT" skin_raw.png -alpha off "${PNG_OPTS[@]}" -define png:color-type=2 \
    "PNG24:$OUT/skin-preview.png"
  echo "render-assets: wrote assets/skin-preview.png in $(( $(date +%s) - start )) s"
  exit 0
fi

render skin.log +Ipedal.pov +Oskin_raw.png +W1254 +H1254 "${POV_QUALITY[@]}" -UA
"$CONVERT" skin_raw.png -alpha off -depth 8 "${PNG_OPTS[@]}" -define png:color-type=2 \
  "PNG24:$OUT/skin.png"

# --- lever sprite --------------------------------------------------------------
# Each frame is made of three passes of lever.pov (see there): the nut and bat
# on transparency, and the face with and without the bat's shadow. The ratio
# of the last two gives the shadow as black with partial alpha, faded out over
# the last few pixels at the frame border; the nut and bat go on top of it.
frames=()
for pos in 0 1 2; do
  for pass in 0 1 2; do
    ua=-UA; if [ $pass = 0 ]; then ua=+UA; fi
    render "lever_${pos}_${pass}.log" +Ilever.pov "+Olever_${pos}_${pass}.png" +W100 +H120 \
      "${POV_QUALITY[@]}" $ua "Declare=LeverPos=$pos" "Declare=LeverPass=$pass"
  done
  "$CONVERT" "lever_${pos}_2.png" "lever_${pos}_1.png" -alpha off \
    -fx 'min(0.85, max(0, 1 - (v.r + v.g + v.b) / (u.r + u.g + u.b + 0.0001))) * min(1, min(min(i, w - 1 - i), min(j, h - 1 - j)) / 8)' \
    -colorspace Gray "shadow_$pos.png"
  "$CONVERT" -size 100x120 xc:black "shadow_$pos.png" -alpha off \
    -compose CopyOpacity -composite "shadow_rgba_$pos.png"
  "$CONVERT" "shadow_rgba_$pos.png" "lever_${pos}_0.png" -compose Over -composite \
    "frame_$pos.png"
  frames+=("frame_$pos.png")
done
"$CONVERT" "${frames[@]}" -append +repage -depth 8 "${PNG_OPTS[@]}" -define png:color-type=6 \
  "PNG32:$OUT/lever.png"

# --- sync toggle sprite ------------------------------------------------------
# Each frame is the whole face around the toggle, rendered like the skin; its
# alpha fades from opaque to nothing over the last 8 pixels at the border, so
# that the frame blends into the skin drawn under it.
frames=()
for pos in 0 1; do
  render "sync_$pos.log" +Isync.pov "+Osync_$pos.png" +W150 +H165 "${POV_QUALITY[@]}" -UA \
    "Declare=SyncPos=$pos"
  "$CONVERT" "sync_$pos.png" -alpha off \
    -fx 'min(1, min(min(i, w - 1 - i), min(j, h - 1 - j)) / 8)' -colorspace Gray "sync_alpha_$pos.png"
  "$CONVERT" "sync_$pos.png" -alpha off "sync_alpha_$pos.png" -compose CopyOpacity -composite \
    "sync_frame_$pos.png"
  frames+=("sync_frame_$pos.png")
done
"$CONVERT" "${frames[@]}" -append +repage -depth 8 "${PNG_OPTS[@]}" -define png:color-type=6 \
  "PNG32:$OUT/sync.png"

# --- step lights sprite -------------------------------------------------------
# The dark and the lit frame are the whole face around the lights, rendered
# like the skin, their edges faded as the sync toggle's are; the third frame is
# the marker rings alone, on transparency.
for pass in 0 1; do
  render "lights_$pass.log" +Ilights.pov "+Olights_$pass.png" +W464 +H80 "${POV_QUALITY[@]}" -UA \
    "Declare=LightsPass=$pass"
  "$CONVERT" "lights_$pass.png" -alpha off \
    -fx 'min(1, min(min(i, w - 1 - i), min(j, h - 1 - j)) / 8)' -colorspace Gray "lights_alpha_$pass.png"
  "$CONVERT" "lights_$pass.png" -alpha off "lights_alpha_$pass.png" -compose CopyOpacity -composite \
    "lights_frame_$pass.png"
done
render lights_2.log +Ilights.pov +Olights_2.png +W464 +H80 "${POV_QUALITY[@]}" +UA "Declare=LightsPass=2"
"$CONVERT" lights_frame_0.png lights_frame_1.png lights_2.png -append +repage -depth 8 "${PNG_OPTS[@]}" \
  -define png:color-type=6 "PNG32:$OUT/lights.png"

echo "render-assets: wrote assets/skin.png, assets/lever.png, assets/sync.png and assets/lights.png in $(( $(date +%s) - start )) s"
