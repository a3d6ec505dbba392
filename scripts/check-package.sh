#!/usr/bin/env bash
# Builds the Debian package and checks it: the files it must carry, its
# dependencies, and that the unpacked kaleno-cli runs on the bundled content.
# With --install it also installs the package on this machine (root), runs the
# installed kaleno-cli and removes the package again.
set -euo pipefail
cd "$(dirname "$0")/.."

install=0
[ "${1:-}" = "--install" ] && install=1

make package >/dev/null
deb=$(ls -t build/kaleno_*.deb | head -1)
echo "package: $deb ($(du -h "$deb" | cut -f1))"

listing=$(dpkg-deb -c "$deb" | awk '{print $6}')
expected=(
  ./usr/bin/kaleno
  ./usr/bin/kaleno-cli
  ./usr/share/applications/kaleno.desktop
  ./usr/share/mime/packages/kaleno.xml
  ./usr/share/man/man1/kaleno-cli.1.gz
  ./usr/share/icons/hicolor/16x16/apps/kaleno.png
  ./usr/share/icons/hicolor/48x48/apps/kaleno.png
  ./usr/share/icons/hicolor/256x256/apps/kaleno.png
  ./usr/share/icons/hicolor/scalable/apps/kaleno.svg
  ./usr/share/icons/hicolor/48x48/mimetypes/application-x-kaleno.png
  ./usr/share/kaleno/data/Library.xml
  ./usr/share/kaleno/data/manual/manual.xml
)
missing=0
for f in "${expected[@]}"; do
  grep -qxF "$f" <<<"$listing" || { echo "missing in the package: $f"; missing=1; }
done
# Every screenshot a manual page names travels with the manual.
for pic in $(grep -o '\[obrázek: [^]]*\]' data/manual/manual.xml | sed 's/^\[obrázek: *//; s/ *\]$//' | sort -u); do
  grep -qxF "./usr/share/kaleno/data/manual/$pic" <<<"$listing" || { echo "missing in the package: data/manual/$pic"; missing=1; }
done
for d in Template Navazujici Vzory Images Web; do
  grep -q "^./usr/share/kaleno/data/$d/" <<<"$listing" || { echo "missing in the package: data/$d"; missing=1; }
done
if grep -q "^./usr/share/kaleno/data/desktop" <<<"$listing"; then
  echo "the desktop files belong in /usr/share/applications, not in the bundled content"; missing=1
fi
[ $missing -eq 0 ] || exit 1

depends=$(dpkg-deb -f "$deb" Depends)
echo "depends: $depends"
for lib in libqt6core6 libqt6widgets6 libcurl4 libturbojpeg0 qt6-qpa-plugins ghostscript opencv-data libopencv-photo; do
  grep -q "$lib" <<<"$depends" || { echo "the package does not depend on $lib"; exit 1; }
done

sample=Vzory
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work/root"
if ldd "$work/root/usr/bin/kaleno-cli" "$work/root/usr/bin/kaleno" | grep -q "not found"; then
  echo "the programs need libraries this machine lacks:"; ldd "$work/root/usr/bin/kaleno" | grep "not found"; exit 1
fi
notice=$(find "$work/root/usr/share/kaleno/data/$sample" -name '*.kaleno' | head -1)
"$work/root/usr/bin/kaleno-cli" info "$notice" >"$work/info.json"
grep -q '"' "$work/info.json"
echo "unpacked kaleno-cli info: ok ($(basename "$notice"))"

if [ $install -eq 1 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get install -y -qq "./$deb" >/dev/null
  trap 'apt-get remove -y -qq kaleno >/dev/null; rm -rf "$work"' EXIT
  /usr/bin/kaleno-cli info "/usr/share/kaleno/data/$sample/$(basename "$notice")" >/dev/null
  echo "installed kaleno-cli info: ok"
  [ -f /usr/share/man/man1/kaleno-cli.1.gz ] && echo "man page: ok"
fi
echo "check-package: ok"
