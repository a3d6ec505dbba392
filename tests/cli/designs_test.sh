#!/bin/bash
# The bundled designs (Template/) and sample notices (Vzory/): each loads, keeps
# to its own layer, names only pictures that ship, uses only placeholders that a
# value field fills, and renders to a sheet with ink on it.
. "$(dirname "$0")/lib.sh"

src=${KALENO_SOURCE_DIR:?}
mkdir -p "$KALENO_DATA_DIR"
cp -r "$src/data/." "$KALENO_DATA_DIR/"
bundle="$KALENO_DATA_DIR"

# The codes the editor's value fields set: their own, the derived date words,
# the survivors' rows and today's date.
fields="$src/src/notice/value_fields.cpp"
{
  grep -o '"[A-Z0-9]*\.[A-Z0-9]*", "[^"]*", K::' "$fields" | cut -d'"' -f2
  for d in $(grep 'K::Date' "$fields" | grep -o '"[A-Z0-9]*\.[A-Z0-9]*"' | tr -d '"'); do
    for suffix in TEXT DEN DNE ROK MESIC MESICE; do echo "$d.$suffix"; done
  done
  for n in 01 02 03 04 05 06 07 08 09 10; do
    printf 'POZUST%s.JMENO\nPOZUST%s.VZTAH\nPOZUST%s.VZTAH2\n' $n $n $n
  done
  # The survivors split into two columns.
  printf 'POZUST.SLOUPEC1\nPOZUST.SLOUPEC2\n'
  printf 'DNES.DATUM\nDNES.DATUM.TEXT\nDNES.DATUM.ROK\nDNES.DATUM.MESIC\nDNES.CAS\nDNES.HODINA\n'
} | sort -u >"$work/codes"
grep -qx 'UDAJE.JMENO' "$work/codes" && grep -qx 'POHREB.DATUM.DNE' "$work/codes" ||
  fail "could not read the value codes from $fields"

# Data of a notice to show the designs with.
cat >"$work/values.json" <<'JSON'
{"UDAJE.TITUL": "pan", "UDAJE.JMENO": "Jan Novák", "UDAJE.NAROZENI": "14.02.1940",
 "UDAJE.UMRTI": "03.12.2026", "BASEN.TEXT": "Kdo v srdci žije, neumírá.",
 "UDAJE.OZNAMENI": "S bolestí v srdci oznamujeme všem příbuzným, přátelům a známým, že nás navždy opustil náš milovaný manžel, tatínek a dědeček",
 "POHREB.TEXTEM": "Poslední rozloučení se zesnulým se uskuteční v pátek 11. prosince 2026 od 13.00 hodin v obřadní síni krematoria.",
 "ZAVER.DODATEK1": "Prosíme o tichou vzpomínku.", "POZUST.UVOD": "Zarmoucená rodina",
 "POZUST01.VZTAH": "manželka", "POZUST01.JMENO": "Marie", "POZUST02.VZTAH": "syn",
 "POZUST02.JMENO": "Petr s rodinou", "POZUST03.VZTAH": "dcera", "POZUST03.JMENO": "Jana s rodinou",
 "POZUS.DOPLNEK": "a ostatní příbuzní a přátelé"}
JSON

# layers_of FILE: the distinct layers of its items, blank-separated.
layers_of() {
  "$cli" info "$1" | grep -o '"LayerIndex": [0-9-]*' | awk '{print $2}' | sort -un | tr '\n' ' '
}

# ink_of PNG: the mean grey of the picture, 0 black .. 1 white.
ink_of() { convert "$1" -colorspace gray -format '%[fx:mean]' info:; }
# darkest_of PNG: the grey of its darkest pixel.
darkest_of() { convert "$1" -colorspace gray -format '%[fx:minima]' info:; }
have_convert=0
convert -version >/dev/null 2>&1 && have_convert=1

count() { find "$bundle/$1" -name '*.kaleno' | wc -l; }
[ "$(count Template/Ramecky)" -ge 12 ] || fail "fewer than 12 frames"
[ "$(count Template/Styly)" -ge 12 ] || fail "fewer than 12 styles"
[ "$(count Template/Pozustali)" -ge 6 ] || fail "fewer than 6 survivors blocks"
[ "$(count Vzory)" -ge 10 ] || fail "fewer than 10 samples"

# The design choosers find a design by its name alone: names are unique.
dups=$(find "$bundle/Template" -name '*.kaleno' -printf '%f\n' | tr '[:upper:]' '[:lower:]' | sort | uniq -d)
[ -z "$dups" ] || fail "design names used twice: $dups"

check_file() { # FILE EXPECTED-LAYERS(regex, empty for any)
  local file=$1 want=$2 name
  name=${file#"$bundle"/}
  expect_exit 0 "$cli" info "$file"
  [ -n "$want" ] && ! [[ "$(layers_of "$file")" =~ ^($want)$ ]] &&
    fail "$name: layers '$(layers_of "$file")', expected $want"

  # Every placeholder names a code that a value field fills.
  for code in $(grep -o '%[A-Za-z0-9]*\.[A-Za-z0-9.]*%' "$file" | tr -d '%' | sort -u); do
    grep -qix "$code" "$work/codes" || fail "$name: no value field fills %$code%"
  done

  # Pictures are named, not embedded, and ship in Images/; a sample may embed
  # its own photograph.
  for pic in $(grep -o 'ImageName="[^"]*"' "$file" | cut -d'"' -f2 | sort -u); do
    [ -n "$(find "$bundle/Images" -iname "$pic")" ] && continue
    grep -q "<Image Name=\"$pic\"" "$file" || fail "$name: picture $pic neither ships nor is embedded"
  done

  # Shown with a notice's data, a design puts ink on the sheet.
  local values="$work/values.json"
  [ -f "${file%.kaleno}.values.json" ] && values="${file%.kaleno}.values.json"
  expect_exit 0 "$cli" render "$file" --values "$values" --out "$work/sheet.png" --width 700
  if [ "$have_convert" = 1 ]; then
    awk -v m="$(darkest_of "$work/sheet.png")" 'BEGIN { exit !(m < 0.6) }' ||
      fail "$name: renders as a blank sheet"
  fi
}

while IFS= read -r -d '' f; do check_file "$f" '1 '; done < <(find "$bundle/Template/Ramecky" -name '*.kaleno' -print0)
while IFS= read -r -d '' f; do check_file "$f" '2 3 |2 '; done < <(find "$bundle/Template/Styly" -name '*.kaleno' -print0)
while IFS= read -r -d '' f; do check_file "$f" '4 '; done < <(find "$bundle/Template/Pozustali" -name '*.kaleno' -print0)
for f in "$bundle"/Vzory/*.kaleno; do check_file "$f" ''; done

# A sample is a notice to fill: its items are bound to the value fields by
# placeholders and its data is stored as their values (and kept beside it for
# kaleno-cli), so opening it fills the fields.
for f in "$bundle"/Vzory/*.kaleno; do
  json="${f%.kaleno}.values.json"
  grep -q '%[A-Za-z0-9]*\.[A-Za-z0-9.]*%' "$f" || fail "${f##*/}: no placeholders, nothing to fill"
  [ -f "$json" ] || { fail "${f##*/}: no values file beside it"; continue; }
  # Opening it fills the value fields: every stored value decodes.
  expect_exit 0 "$cli" values "$f"
  tr -d ' \n' <"$work/out" | grep -q '"unreadable":\[\]' || fail "${f##*/}: stored values do not decode"
  grep -q '"code": null' "$work/out" && fail "${f##*/}: a stored value no field has"
  grep -q '"UDAJE.JMENO"' "$work/out" || fail "${f##*/}: no name among the stored values"
  if [ "$have_convert" = 1 ]; then
    expect_exit 0 "$cli" render "$f" --values "$json" --out "$work/filled.png" --width 300
    expect_exit 0 "$cli" render "$f" --out "$work/bare.png" --width 300
    # A plain render shows the values saved in the notice: the same sheet.
    cmp -s "$work/filled.png" "$work/bare.png" ||
      fail "${f##*/}: its saved values do not match its values file on the sheet"
  fi
done

# The shape of every file, read from its `info`: the items stay on the sheet
# the file is made for; a template made for a landscape sheet says "na šířku"
# in its name and the others do not; text items draw in a font style that the
# file carries (so changing the style on "Styly" changes them); a style with a
# photograph has the photo slot "foto" of a portrait's size.
check_shape() { # FILE KIND
  "$cli" info "$1" >"$work/info.json" 2>/dev/null || { fail "${1#"$bundle"/}: info fails"; return; }
  python3 - "$work/info.json" "$2" "$(basename "$1" .kaleno)" >"$work/shape" <<'PY' ||
import json, sys
doc, kind, name = json.load(open(sys.argv[1])), sys.argv[2], sys.argv[3]
w, h = int(doc["root"]["innerWidth"]), int(doc["root"]["innerHeight"])
styles = {s["code"] for s in doc.get("fontStyles", [])}
faults = []
if kind != "sample" and name.endswith(" na šířku") != (w > h):
    faults.append("a %d x %d sheet, the name says otherwise" % (w, h))
for it in doc["items"]:
    what = "%s %s" % (it["class"], it.get("Name", ""))
    if it["X"] < 0 or it["Y"] < 0 or it["X"] + it["Width"] > w or it["Y"] + it["Height"] > h:
        faults.append("%s runs off the %d x %d sheet" % (what, w, h))
    if it["class"] == "text" and it.get("PrimaryStyle", "") not in styles:
        faults.append("%s has no font style of the file (%r)" % (what, it.get("PrimaryStyle", "")))
if kind == "style" and "s fotografií" in name:
    photo = [it for it in doc["items"] if it["class"] == "image" and it.get("Name") == "foto"]
    if not photo:
        faults.append("no photo slot \"foto\"")
    for it in photo:
        if it["Width"] < 300 or not 0.6 <= it["Width"] / it["Height"] <= 0.9:
            faults.append("photo slot of %g x %g" % (it["Width"], it["Height"]))
print("; ".join(faults))
sys.exit(1 if faults else 0)
PY
    fail "${1#"$bundle"/}: $(cat "$work/shape")"
}
for kind in Ramecky:frame Styly:style Pozustali:survivors; do
  landscape=0
  while IFS= read -r -d '' f; do
    check_shape "$f" "${kind#*:}"
    grep -q 'innerWidth="2970" innerHeight="2100"' "$f" && landscape=$((landscape + 1))
  done < <(find "$bundle/Template/${kind%:*}" -name '*.kaleno' -print0)
  [ "$landscape" -ge 3 ] || fail "fewer than 3 landscape designs in Template/${kind%:*}"
done
for f in "$bundle"/Vzory/*.kaleno; do check_shape "$f" sample; done

# Both orientations and a photograph are among the samples.
grep -l 'innerWidth="2970" innerHeight="2100"' "$bundle"/Vzory/*.kaleno | grep -q . || fail "no landscape sample"
grep -l 'innerWidth="2100" innerHeight="2970"' "$bundle"/Vzory/*.kaleno | grep -q . || fail "no upright sample"
grep -l '<Image Name=' "$bundle"/Vzory/*.kaleno | grep -q . || fail "no sample with a photograph"

finish
