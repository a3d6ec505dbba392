#!/usr/bin/env bash
# kaleno-cli image: filters as "APLIKOVAT" applies them, on a JPEG with a Czech name.
here=$(dirname "$0")
. "$here/lib.sh"

pic="$work/Fotka babičky Žofie.png"
jpg="$work/Fotka babičky Žofie.jpg"
# The bundled tulip washed all over with one colour (200, 40, 40) by the program itself.
"$cli" image "${KALENO_SOURCE_DIR:?}/data/Images/Kvetiny/tulipan.png" --out "$pic" --fill-color 255 \
  --color C82828 >/dev/null 2>&1 || fail "could not make the fixture"
expect_exit 0 "$cli" image "$pic" --out "$jpg" --quality 95
[ -s "$jpg" ] || fail "no JPEG written"

# Colourfulness -100 turns the picture grey: every channel within JPEG error of the others.
expect_exit 0 "$cli" image "$jpg" --out "$work/šedá.png" --colourfulness -100
grey=$(python3 - "$work/šedá.png" <<'PY'
import sys, struct, zlib
data = open(sys.argv[1], 'rb').read()
w, h, depth, ctype = struct.unpack('>IIBB', data[16:26])
idat = b''.join(data[i + 8:i + 8 + struct.unpack('>I', data[i:i + 4])[0]]
                for i in range(8, len(data)) if data[i + 4:i + 8] == b'IDAT')
raw = zlib.decompress(idat)
bpp = 4 if ctype == 6 else 3
stride = w * bpp + 1
row = raw[(h // 2) * stride + 1:(h // 2 + 1) * stride]
# Filters other than "none" and "sub" are not expected from the fast writer.
ftype = raw[(h // 2) * stride]
px = bytearray(row)
if ftype == 1:
    for i in range(bpp, len(px)):
        px[i] = (px[i] + px[i - bpp]) & 255
r, g, b = px[(w // 2) * bpp:(w // 2) * bpp + 3]
print('yes' if max(r, g, b) - min(r, g, b) <= 2 else f'no {r},{g},{b}')
PY
)
expect_eq "$grey" "yes" "colourfulness -100 gives grey"

# Restricted to a rectangle, the rest of the picture keeps its bytes.
expect_exit 0 "$cli" image "$pic" --out "$work/a.png" --saturation -255 --select 0,0,5,5
expect_exit 0 "$cli" image "$pic" --out "$work/b.png" --saturation 0
cmp -s "$work/a.png" "$work/b.png" && fail "the selected corner did not change"

# The photograph's corrections on the washed colour (200, 40, 40), by their
# curves: brightness 255 is 255 (v / 255)^(1/3), contrast -255 is
# 127.5 + (v - 127.5) / 4, and the automatic level stretches that dull
# result back to the full range.
centre() {
  python3 - "$1" <<'PY'
import sys, zlib
from struct import unpack
data = open(sys.argv[1], 'rb').read()
w, h, depth, ctype = unpack('>IIBB', data[16:26])
idat = b''.join(data[i + 8:i + 8 + unpack('>I', data[i:i + 4])[0]]
                for i in range(8, len(data)) if data[i + 4:i + 8] == b'IDAT')
raw = zlib.decompress(idat)
bpp = 4 if ctype == 6 else 3
stride = w * bpp + 1
px = bytearray(raw[(h // 2) * stride + 1:(h // 2 + 1) * stride])
if raw[(h // 2) * stride] == 1:
    for i in range(bpp, len(px)):
        px[i] = (px[i] + px[i - bpp]) & 255
print(*px[(w // 2) * bpp:(w // 2) * bpp + 3])
PY
}
near() { # near "R G B" "R G B": each channel within 1
  python3 -c "import sys; a, b = sys.argv[1].split(), sys.argv[2].split(); print('yes' if all(abs(int(x) - int(y)) <= 1 for x, y in zip(a, b)) else 'no')" "$1" "$2"
}
expect_eq "$(centre "$pic")" "200 40 40" "the washed fixture"
expect_exit 0 "$cli" image "$pic" --out "$work/světlejší.png" --brightness 255
expect_eq "$(near "$(centre "$work/světlejší.png")" "235 138 138")" "yes" "brightness 255: $(centre "$work/světlejší.png")"
expect_exit 0 "$cli" image "$pic" --out "$work/mdlá.png" --contrast -255
expect_eq "$(near "$(centre "$work/mdlá.png")" "146 106 106")" "yes" "contrast -255: $(centre "$work/mdlá.png")"
expect_exit 0 "$cli" image "$work/mdlá.png" --out "$work/vyrovnaná.png" --auto-level 255
expect_eq "$(near "$(centre "$work/vyrovnaná.png")" "255 0 0")" "yes" "auto level: $(centre "$work/vyrovnaná.png")"
# The strong blur and its sharpening change a picture with edges.
tulip="${KALENO_SOURCE_DIR:?}/data/Images/Kvetiny/tulipan.png"
expect_exit 0 "$cli" image "$tulip" --out "$work/t0.png" --soft-blur 0
for v in 255 -255; do
  expect_exit 0 "$cli" image "$tulip" --out "$work/t.png" --soft-blur "$v"
  cmp -s "$work/t0.png" "$work/t.png" && fail "--soft-blur $v changed nothing"
done

# Usage errors: out of range, unknown option, no output; input errors: missing file.
expect_exit 2 "$cli" image "$pic" --out "$work/x.png" --blur 256
expect_exit 2 "$cli" image "$pic" --out "$work/x.png" --colourfulness 101
for option in --brightness --contrast --auto-level --soft-blur; do
  expect_exit 2 "$cli" image "$pic" --out "$work/x.png" "$option" -256
done
expect_exit 2 "$cli" image "$pic" --out "$work/x.png" --sharpen 3
expect_exit 2 "$cli" image "$pic"
expect_exit 2 "$cli" image "$pic" --out "$work/x.gif"
expect_exit 1 "$cli" image "$work/není.jpg" --out "$work/x.png"
printf 'not a picture' >"$work/poškozený.jpg"
expect_exit 1 "$cli" image "$work/poškozený.jpg" --out "$work/x.png"
[ -e "$work/x.png" ] && fail "a failed run left an output"
finish
