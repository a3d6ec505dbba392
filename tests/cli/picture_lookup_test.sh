#!/bin/bash
# A notice's pictures are found by name in the picture folders of the data
# folder and in the notice's own folder, the same from any working folder; a
# picture found nowhere stops the drawing with its name, unless --allow-missing.
. "$(dirname "$0")/lib.sh"

mkdir -p "$work/doc" "$work/stazene" "$work/jinde"
cp "$data/render/kriz.png" "$work/stazene/razitko.png"
notice="$work/doc/parte.kaleno"
printf '<RuzozaIcon innerWidth="400" innerHeight="300">\r\n  <Item class="image" X="100" Y="50" Width="150" Height="200" ImageName="razitko.png" />\r\n</RuzozaIcon>\r\n' >"$notice"

# draw_from DIR DOCUMENT OUT ARGS...: renders from the working folder DIR.
draw_from() {
  local dir=$1 document=$2 out=$3; shift 3
  (cd "$dir" && "$cli" render "$document" --out "$out" "$@") >"$work/out" 2>"$work/err"
}

# The stamp lies only where the program happens to run: found from no folder.
for dir in "$work/stazene" "$work/jinde"; do
  draw_from "$dir" "$notice" "$work/x.png"
  code=$?
  [ "$code" -eq 1 ] || fail "a notice with a missing picture was drawn (exit $code) from $dir"
  grep -q "nenalezené obrázky: „razitko.png“" "$work/err" || fail "no Czech message naming the picture: $(cat "$work/err")"
  [ -e "$work/x.png" ] && fail "a stopped render left an output"
done
expect_exit 1 "$cli" proof "$notice" --out "$work/x.pdf"
grep -q "razitko.png" "$work/err" || fail "proof does not name the missing picture"

# --allow-missing draws without it, the same from any folder, and still names it.
draw_from "$work/stazene" "$notice" "$work/without-a.png" --allow-missing || fail "--allow-missing stopped"
grep -q "razitko.png" "$work/err" || fail "--allow-missing did not name the missing picture"
draw_from "$work/jinde" "$notice" "$work/without-b.png" --allow-missing
cmp -s "$work/without-a.png" "$work/without-b.png" || fail "the working folder changed the drawing"

# Beside the notice (named with or without its folder) or in the data folder's
# pictures it is found from anywhere and drawn the same.
cp "$work/stazene/razitko.png" "$work/doc/"
draw_from "$work/doc" parte.kaleno "$work/beside.png" || fail "not found beside the notice: $(cat "$work/err")"
draw_from "$work/jinde" "$notice" "$work/beside-b.png" || fail "not found beside the notice from elsewhere"
cmp -s "$work/beside.png" "$work/beside-b.png" || fail "the working folder changed the drawing"
cmp -s "$work/beside.png" "$work/without-a.png" && fail "the stamp was not drawn"
rm "$work/doc/razitko.png"
mkdir -p "$KALENO_DATA_DIR/Images/Razitka"
cp "$work/stazene/razitko.png" "$KALENO_DATA_DIR/Images/Razitka/"
for dir in "$work/stazene" "$work/jinde"; do
  draw_from "$dir" "$notice" "$work/data.png" || fail "not found in the data folder from $dir"
  cmp -s "$work/data.png" "$work/beside.png" || fail "drawn differently from $dir"
done
finish
