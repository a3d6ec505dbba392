#!/usr/bin/env bash
# kaleno-cli release-sign, release-publish and update-check against
# kaleno-cli cloud-serve: a signed release is found, verified and installed
# into a user-owned folder; a tampered one is refused and changes nothing;
# arguments are checked.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/cloud_service.sh"

make_test_ca "$work" || { fail "openssl"; finish; }
openssl genpkey -algorithm ed25519 -out "$work/release.key" 2>/dev/null &&
  openssl pkey -in "$work/release.key" -pubout -out "$work/release.pub" 2>/dev/null ||
  { fail "openssl ed25519"; finish; }

expect_exit 2 "$cli" release-sign --key "$work/release.key" --out "$work/p"
expect_exit 2 "$cli" release-sign --key "$work/release.key" --version 2.0 --out "$work/p" --bogus 1
expect_exit 2 "$cli" update-check --server https://127.0.0.1:1/ --dir
expect_exit 1 "$cli" update-check --server https://127.0.0.1:1/ --dir "$work/missing"

mkdir -p "$work/new" "$work/installed" "$work/store"
printf 'program 2.0\n' >"$work/new/kaleno-tool"
printf 'data 2.0\n' >"$work/new/readme.txt"
printf 'program 1.0\n' >"$work/installed/kaleno-tool"
printf 'data 1.0\n' >"$work/installed/readme.txt"
expect_exit 0 "$cli" release-sign --key "$work/release.key" --version=2.0 --out "$work/p" \
  "$work/new/kaleno-tool" "$work/new/readme.txt"
[ -s "$work/p.sig" ] || fail "no signature written"

export KALENO_RELEASE_TOKEN=tajne-heslo-sestaveni
start_cloud_serve "$cli" "$work/store" "$work"
[ -n "$base" ] || { fail "cloud-serve did not start: $(cat "$work/serve.err")"; finish; }
service=${base%cloud/}
expect_exit 0 "$cli" release-publish --server "$service" --package "$work/p" --ca "$work/ca.crt"
unset KALENO_RELEASE_TOKEN

check() { "$cli" update-check --server "$service" --dir "$work/installed" --version 1.0 \
  --ca "$work/ca.crt" --public-key "$work/release.pub"; }
expect_exit 0 check
grep -q '^Aktualizace: nainstalována (verze 2.0)' "$work/out" || fail "not installed: $(cat "$work/out")"
cmp -s "$work/new/kaleno-tool" "$work/installed/kaleno-tool" || fail "the program was not replaced"
cmp -s "$work/new/readme.txt" "$work/installed/readme.txt" || fail "the data file was not replaced"

# A release changed after it was signed: refused, nothing touched.
printf 'program 1.0\n' >"$work/installed/kaleno-tool"
printf 'data 1.0\n' >"$work/installed/readme.txt"
release=$(find "$work/store/update" -name '*.release' | head -1)
[ -n "$release" ] || { fail "no stored release"; finish; }
sed -i '3s/A/B/' "$release"
expect_exit 1 check
grep -q 'odmítnuta' "$work/err" || fail "the tampered release was not refused: $(cat "$work/err")"
expect_eq "$(cat "$work/installed/kaleno-tool")" "program 1.0" "program after a tampered release"
expect_eq "$(cat "$work/installed/readme.txt")" "data 1.0" "data after a tampered release"

kill -TERM "$server_pid"
wait "$server_pid"
finish
