#!/usr/bin/env bash
# kaleno-cli cloud-serve and cloud-sync: arguments, two data folders sharing a
# notice and a picture through one code, a deletion, an unknown area that
# receives nothing, and a clean stop. Then: many pictures of one size, a saved
# notice in Parte (its address list stays), a deletion after an edit elsewhere,
# a notice changed in both offices, a planted "Library.xml", and a plain http
# address.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/cloud_service.sh"

code=abcdefghijklmnopqrstuvwxyz01
root="$work/store"
mkdir -p "$root/data/$code/file" "$work/A/Images" "$work/A/Vzory" "$work/B"
printf '%s' "$code" >"$work/code"
chmod 600 "$work/code"

make_test_ca "$work" || { fail "openssl"; finish; }

expect_exit 2 "$cli" cloud-serve --root "$root"
expect_exit 2 "$cli" cloud-serve --root "$root" --listen nowhere --cert "$work/s.crt" --key "$work/s.key"
expect_exit 1 "$cli" cloud-serve --root "$work/missing" --listen 127.0.0.1:0 --cert "$work/s.crt" --key "$work/s.key"
expect_exit 2 "$cli" cloud-sync --server https://127.0.0.1:1/cloud/ --data "$work/A"
expect_exit 1 "$cli" cloud-sync --server https://127.0.0.1:1/cloud/ --code short --data "$work/A"
# The code never goes over plain http to another computer.
expect_exit 1 "$cli" cloud-sync --server http://192.0.2.1/cloud/ --code-file "$work/code" --data "$work/A"
grep -q "https://" "$work/err" || fail "the refusal of http does not say why: $(cat "$work/err")"

start_cloud_serve "$cli" "$root" "$work"
[ -n "$base" ] || fail "cloud-serve did not start: $(cat "$work/serve.err")"

cloud_sync() { "$cli" cloud-sync --server "$base" --code-file "$work/code" --ca "$work/ca.crt" --pause 0 "$@"; }
cp "$KALENO_SOURCE_DIR/data/Vzory/vzor01.kaleno" "$work/A/Vzory/novak.kaleno"
head -c 4000 /dev/urandom >"$work/A/Images/ruze.png"

expect_exit 0 cloud_sync --data "$work/A"
expect_eq "$(grep -c '^Odesláno: ' "$work/out")" "2" "files sent from A"
expect_exit 0 cloud_sync --data "$work/B"
expect_eq "$(grep -c '^Přijato: ' "$work/out")" "2" "files received by B"
cmp -s "$work/A/Vzory/novak.kaleno" "$work/B/Vzory/novak.kaleno" || fail "the notice differs"
cmp -s "$work/A/Images/ruze.png" "$work/B/Images/ruze.png" || fail "the picture differs"

expect_exit 0 cloud_sync --data "$work/A" --delete "$work/A/Images/ruze.png"
expect_exit 0 cloud_sync --data "$work/B"
grep -q "^Smazáno: .*/B/Images/ruze.png$" "$work/out" || fail "the deletion did not reach B"
[ -f "$work/B/Images/ruze.png~" ] || fail "the deleted picture was not kept aside"

# An area the service does not know: nothing is sent.
mkdir -p "$work/C/Images" && head -c 100 /dev/urandom >"$work/C/Images/x.png"
expect_exit 1 "$cli" cloud-sync --server "$base" --code zyxwvutsrqponmlkjihgfedcba --data "$work/C" \
  --ca "$work/ca.crt" --pause 0
[ "$(ls "$root/data")" == "$code" ] || fail "an unknown area was made"

# Many pictures of one size all travel, and then nothing is left to do.
mkdir -p "$work/D/Images" "$work/E"
for i in $(seq 1 150); do head -c 120 /dev/urandom >"$work/D/Images/p$i.png"; done
sync_d() { "$cli" cloud-sync --server "$base" --code-file "$work/code" --ca "$work/ca.crt" --pause 0 --office "kancelář D" --data "$work/D" "$@"; }
sync_e() { "$cli" cloud-sync --server "$base" --code-file "$work/code" --ca "$work/ca.crt" --pause 0 --office "kancelář E" --data "$work/E" "$@"; }
expect_exit 0 sync_d
expect_eq "$(grep -c '^Odesláno: ' "$work/out")" "150" "same-size pictures sent"
expect_exit 0 sync_e
expect_eq "$(ls "$work/E/Images" | grep -c '^p.*\.png$')" "150" "same-size pictures received"
expect_exit 0 sync_e
grep -q "^Synchronizace dokončena: žádné změny$" "$work/out" || fail "a second pass changed something: $(tail -1 "$work/out")"

# A saved notice travels to Parte; its address list stays where it is.
mkdir -p "$work/D/Parte"
cp "$KALENO_SOURCE_DIR/data/Vzory/vzor01.kaleno" "$work/D/Parte/svoboda.kaleno"
printf 'Jana Nová;Lipová 3;Brno\n' >"$work/D/Parte/svoboda.adresy.csv"
expect_exit 0 sync_d
expect_exit 0 sync_e
cmp -s "$work/D/Parte/svoboda.kaleno" "$work/E/Parte/svoboda.kaleno" || fail "the saved notice did not arrive in Parte"
[ ! -e "$work/E/Parte/svoboda.adresy.csv" ] || fail "the address list travelled"

# Edited in E, deleted in D: gone from both, set aside in both, and it stays gone.
printf '\n<!-- oprava -->\n' >>"$work/E/Parte/svoboda.kaleno"
expect_exit 0 sync_e
expect_exit 0 sync_d --delete "$work/D/Parte/svoboda.kaleno"
expect_exit 0 sync_e
expect_exit 0 sync_d
for side in D E; do
  [ ! -e "$work/$side/Parte/svoboda.kaleno" ] || fail "the deleted notice came back in $side"
  [ -f "$work/$side/Parte/svoboda.kaleno~" ] || fail "the deleted notice was not set aside in $side"
done

# The same notice changed in both offices: both versions stay, and the output says so.
cp "$KALENO_SOURCE_DIR/data/Vzory/vzor01.kaleno" "$work/D/Parte/dvorak.kaleno"
touch -d '-2 hours' "$work/D/Parte/dvorak.kaleno"
expect_exit 0 sync_d
expect_exit 0 sync_e
sed -i 's/LineHeight="-1"/LineHeight="-4"/' "$work/D/Parte/dvorak.kaleno"
printf '\n<!-- E -->\n' >>"$work/E/Parte/dvorak.kaleno"
touch -d '-30 minutes' "$work/D/Parte/dvorak.kaleno"
touch -d '-10 minutes' "$work/E/Parte/dvorak.kaleno"
expect_exit 0 sync_d
expect_exit 0 sync_e
kept=$(sed -n 's/^Ponechány obě verze: //p' "$work/out")
case "$kept" in
*"/Parte/dvorak (kancelář D, "*").kaleno") ;;
*) fail "no kept copy named by office and time: '$kept'" ;;
esac
grep -q 'LineHeight="-4"' "$kept" 2>/dev/null || fail "the kept copy is not D's version"
grep -q '<!-- E -->' "$work/E/Parte/dvorak.kaleno" || fail "E's own version was replaced"

# A text library planted in the area replaces nothing.
printf '<Library>vlastní</Library>' >"$work/E/Library.xml"
before=$(md5sum <"$work/E/Library.xml")
python3 - "$root/data/$code/file" <<'PY' || fail "python3"
import base64, hashlib, sys, zlib
content = '<Library>cizí knihovna</Library>'.encode() * 4
name = hashlib.sha256(b'library.xml\0' + content).hexdigest()[:32]
text = ('VERSION=V1\r\nFILEHASH=%s\r\nFILENAME=Library.xml\r\nFILESIZE=%d\r\n'
        'FILEDATE=20260101000000\r\n' % (name, len(content))).encode()
text += base64.b64encode(zlib.compress(content, 1))
open('%s/%s.%d.cloudFile' % (sys.argv[1], name, len(content)), 'wb').write(text)
PY
expect_exit 0 sync_e
expect_eq "$(md5sum <"$work/E/Library.xml")" "$before" "the office's library after a pass"
expect_eq "$(find "$work/E" -name 'Library.xml' | wc -l)" "1" "libraries in E"

kill -TERM "$server_pid"
wait "$server_pid"
expect_eq "$?" "0" "cloud-serve exit status after SIGTERM"
finish
