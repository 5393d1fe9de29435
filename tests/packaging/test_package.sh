#!/usr/bin/env bash
# Builds the Debian package from a built tree, checks it with lintian, unpacks
# it with dpkg -x into a temporary root, and starts the unpacked program
# under a temporary HOME: it must reach its main window on a default database
# it created in that HOME, and write nothing beside itself.
#   test_package.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)

missing=()
for tool in cpack dpkg-deb dpkg-shlibdeps lintian desktop-file-validate appstreamcli sqlite3; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "missing: ${missing[*]} (scripts/setup.sh installs them)"
  [ "${CI:-}" = true ] && exit 1
  exit 77
fi

work=$(mktemp -d /tmp/qm-package.XXXXXX)
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

echo "== package"
(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) \
  || { cat "$work/cpack.log"; fail "cpack"; }
debs=("$work"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one .deb in $work/out"
deb=${debs[0]}
echo "$(basename "$deb"): $(du -h "$deb" | cut -f1)"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = qmrs26 ] || fail "package name: $(field Package)"
[ "$(field Version)" = "$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")" ] \
  || fail "version $(field Version) is not the product version"
depends=$(field Depends)
echo "Depends: $depends"
# Worked out from the executables, plus the plug-ins loaded at run time.
for dep in libqt6core6 libqt6widgets6 libsqlite3-0 libpq5 libqt6sql6-sqlite libqt6sql6-psql; do
  grep -q "\b$dep\b" <<<"$depends" || fail "Depends lacks $dep"
done
# Read whole first: grep -q stops at its match, and under pipefail the
# writer's broken pipe would fail the test at random.
description=$(field Description)
grep -q '澄岚人事档案管理系统' <<<"$description" || fail "no Chinese description"

echo "== lintian"
lintian --fail-on error,warning "$deb" || fail "lintian reports errors or warnings"

echo "== unpack"
root="$work/root"
dpkg -x "$deb" "$root"
share="$root/usr/share/qmrs26"
for f in usr/bin/qmrs26 usr/bin/qmdb usr/share/qmrs26/db/schema.sqlite.sql \
  usr/share/qmrs26/db/schema.pgsql.sql usr/share/qmrs26/db/seed.sql usr/share/qmrs26/help/index.html \
  usr/share/qmrs26/tips.txt usr/share/applications/qmrs26.desktop \
  usr/share/metainfo/qmrs26.metainfo.xml usr/share/icons/hicolor/scalable/apps/qmrs26.svg \
  usr/share/icons/hicolor/48x48/apps/qmrs26.png usr/share/doc/qmrs26/copyright; do
  [ -e "$root/$f" ] || fail "missing /$f"
done
# The whole db/ folder of the build, whatever it holds.
(cd "$build/bin/db" && find . -type f ! -name '*.partial' | sort) >"$work/built"
(cd "$share/db" && find . -type f | sort) >"$work/shipped"
diff "$work/built" "$work/shipped" || fail "db/ differs from the build's"
[ -z "$(find "$root" -name 'vuzoz26.db' -o -name cfg.ini)" ] || fail "the package carries user files"

desktop-file-validate "$root/usr/share/applications/qmrs26.desktop" || fail "desktop entry"
grep -qx 'Name\[zh_CN\]=澄岚人事档案管理系统' "$root/usr/share/applications/qmrs26.desktop" \
  || fail "desktop entry's Chinese name"
# The id is the desktop file's name, which menus and software centres match.
appstreamcli validate --no-net --override=cid-desktopapp-is-not-rdns=info \
  "$root/usr/share/metainfo/qmrs26.metainfo.xml" || fail "metainfo"

echo "== first start under a new HOME"
home="$work/home"
mkdir -p "$home"
chmod -R a-w "$root/usr"
shot="$work/main.png"
env -i PATH=/usr/bin:/bin HOME="$home" LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen \
  QT_QPA_FONTDIR=/usr/share/fonts "$root/usr/bin/qmrs26" --screenshot "$shot" \
  >"$work/run.log" 2>&1 || { cat "$work/run.log"; fail "the unpacked program did not start"; }
chmod -R u+w "$root/usr"
[ -s "$shot" ] || fail "no screenshot"
# The main window, at the size the screenshot gives it (PNG header: width, height).
size=$(od -An -tu1 -j16 -N8 "$shot" | awk '{print $3*256+$4 "x" $7*256+$8}')
[ "$size" = 1280x800 ] || fail "screenshot is $size, not the main window"
db="$home/.local/share/qmrs26/vuzoz26.db"
[ -f "$db" ] || fail "no default database in the user's data folder: $(find "$home" -type f)"
[ "$(sqlite3 "$db" "select count(*) from Operator where LoginId='sa'")" = 1 ] \
  || fail "the default database lacks its seed data"
[ -z "$(find "$root" -newer "$deb" -type f)" ] || fail "files written beside the program"
echo "ok: $(basename "$deb") installs and starts on $db"
