#!/usr/bin/env bash
# kaleno-cli cloud-serve and cloud-sync: arguments, two data folders sharing a
# notice and a picture through one code, a deletion, an unknown area that
# receives nothing, and a clean stop.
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

kill -TERM "$server_pid"
wait "$server_pid"
expect_eq "$?" "0" "cloud-serve exit status after SIGTERM"
finish
