#!/usr/bin/env bash
# Refuses every include in src/ that runs upward through the layers below, naming the
# file and the include. A file may include its own layer and those below it; the
# folders of one layer may include each other. Every folder of src/ must have a layer.
# Usage: scripts/layers.sh [SOURCE_DIR]   (default: src/ of this checkout)
set -euo pipefail

src=${1:-"$(dirname "$0")/../src"}
[ -d "$src" ] || { echo "layers: no folder $src" >&2; exit 2; }

# Bottom up, one layer a line.
layers='
kit
foundation
config
wire
transport
contacts
requests
hub signin audio voice ptt history operations media
app control ui present
'

cd "$src"
folders=$(find . -mindepth 1 -maxdepth 1 -type d -printf '%f\n' | sort)
# Every source file's quoted includes as "file<TAB>line<TAB>included path".
grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' . |
  sed -E 's|^\./||; s|^([^:]+):([0-9]+):[^"]*"([^"]+)".*|\1\t\2\t\3|' |
  awk -F'\t' -v layers="$layers" -v folders="$folders" '
    BEGIN {
      n = split(layers, rows, "\n"); level = 0
      for (i = 1; i <= n; ++i) {
        if (rows[i] == "") continue
        ++level; m = split(rows[i], names, " ")
        for (j = 1; j <= m; ++j) layer[names[j]] = level
      }
      split(folders, present, "\n")
      for (i in present) {
        if (present[i] != "" && !(present[i] in layer)) { printf "layers: folder %s/ has no layer\n", present[i]; bad = 1 }
      }
    }
    {
      from = $1; sub(/\/.*/, "", from)
      to = $3; if (index(to, "/") == 0) next
      sub(/\/.*/, "", to)
      # Only folders of the layers count: "asio/ssl.hpp" names a library.
      if (!(to in layer) || !(from in layer)) next
      if (layer[to] > layer[from]) {
        printf "layers: %s:%s includes \"%s\" from a higher layer (%s above %s)\n", $1, $2, $3, to, from
        bad = 1
      }
    }
    END { exit bad }'
