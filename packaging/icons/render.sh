#!/usr/bin/env bash
# Renders the program icon's PNG sizes from its SVG, in the hicolor layout beside this script
# (or under OUTPUT_DIR). The PNGs are kept in the tree so that building needs no SVG renderer;
# run this after changing the SVG. Needs rsvg-convert (Debian: librsvg2-bin).
#   packaging/icons/render.sh [OUTPUT_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here}
id=example.pelikon.Pelikon
svg="$here/hicolor/scalable/apps/$id.svg"

for size in 16 22 24 32 48 64 128 256; do
  mkdir -p "$out/hicolor/${size}x${size}/apps"
  rsvg-convert --width "$size" --height "$size" --format png \
    --output "$out/hicolor/${size}x${size}/apps/$id.png" "$svg"
done
