#!/bin/bash
# Remakes the bundled designs (data/Template) and sample notices (data/Vzory):
# writes them with design_gen.py, then passes every file through
# `kaleno-cli convert` so that it is stored exactly as the program writes it.
#
#   tools/design_gen/make_designs.sh [path/to/kaleno-cli]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
cli=${1:-$repo/build/src/app/kaleno-cli}
[ -x "$cli" ] || { echo "kaleno-cli not found at $cli (build it or pass its path)" >&2; exit 2; }

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
PYTHONDONTWRITEBYTECODE=1 python3 "$here/design_gen.py" "$out"

export QT_QPA_PLATFORM=offscreen
while IFS= read -r -d '' f; do
  "$cli" convert "$f" "$f"
done < <(find "$out" -name '*.kaleno' -print0)

rm -rf "$repo/data/Template"
mkdir -p "$repo/data/Vzory"
cp -r "$out/Template" "$repo/data/"
cp "$out"/Vzory/* "$repo/data/Vzory/"
echo "designs: $(find "$repo/data/Template" -name '*.kaleno' | wc -l), samples: $(ls "$repo"/data/Vzory/*.kaleno | wc -l)"
