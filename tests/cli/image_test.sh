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

# Usage errors: out of range, unknown option, no output; input errors: missing file.
expect_exit 2 "$cli" image "$pic" --out "$work/x.png" --blur 256
expect_exit 2 "$cli" image "$pic" --out "$work/x.png" --colourfulness 101
expect_exit 2 "$cli" image "$pic" --out "$work/x.png" --sharpen 3
expect_exit 2 "$cli" image "$pic"
expect_exit 2 "$cli" image "$pic" --out "$work/x.gif"
expect_exit 1 "$cli" image "$work/není.jpg" --out "$work/x.png"
printf 'not a picture' >"$work/poškozený.jpg"
expect_exit 1 "$cli" image "$work/poškozený.jpg" --out "$work/x.png"
[ -e "$work/x.png" ] && fail "a failed run left an output"
finish
