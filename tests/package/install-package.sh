#!/bin/sh
# The Debian package as a user gets it: its control data and files, the program run from a temporary root
# (dpkg -x) for --version, --help, a wrong option and --create-database, and the outside validators.
# Usage: install-package.sh PATH/quvela_VERSION_amd64.deb VERSION. Exit 77 (skipped) when the package is absent.
set -u
deb=$1
version=$2
if [ ! -f "$deb" ]; then
  echo "SKIP: $deb not built (cmake --build build --target package)"
  exit 77
fi
export LC_ALL=C.UTF-8
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Dependencies: the libraries dpkg-shlibdeps found, and what Qt loads at run time that no library names.
depends=$(dpkg-deb -f "$deb" Depends)
for need in libqt6widgets6 libqt6sql6 libsodium23 libsqlite3-0 libc6 \
            libqt6sql6-sqlite libqt6sql6-psql qt6-qpa-plugins fonts-wqy-microhei qt6-translations-l10n; do
  case ", $depends," in
    *", $need "*|*", $need,"*|*"| $need "*|*"| $need,"*) ;;
    *) fail "Depends lacks $need: $depends" ;;
  esac
done
[ "$(dpkg-deb -f "$deb" Package)" = quvela ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version $(dpkg-deb -f "$deb" Version)"
[ "$(dpkg-deb -f "$deb" Architecture)" = amd64 ] || fail "architecture"

dpkg -x "$deb" "$root" || { echo "FAIL: dpkg -x"; exit 1; }
for f in usr/bin/quvela usr/share/applications/org.quvela.Quvela.desktop \
         usr/share/metainfo/org.quvela.Quvela.metainfo.xml usr/share/icons/hicolor/scalable/apps/quvela.svg \
         usr/share/man/man1/quvela.1.gz usr/share/doc/quvela/copyright usr/share/doc/quvela/changelog.gz; do
  [ -s "$root/$f" ] || fail "missing $f"
done
[ -x "$root/usr/bin/quvela" ] || fail "usr/bin/quvela not executable"
# Each hicolor PNG is the size of its folder (width and height from the PNG header).
for size in 16 22 24 32 48 64 128 256; do
  png=$root/usr/share/icons/hicolor/${size}x${size}/apps/quvela.png
  dims=$(od -An -tu1 -j16 -N8 "$png" 2>/dev/null | awk '{print $3*256+$4 "x" $7*256+$8}')
  [ "$dims" = "${size}x${size}" ] || fail "$png is $dims"
done

# The program from the unpacked root, with a home of its own.
export HOME=$work/home
unset XDG_DATA_HOME DISPLAY WAYLAND_DISPLAY
mkdir -p "$HOME"
quvela=$root/usr/bin/quvela
out=$("$quvela" --version); rc=$?
[ $rc -eq 0 ] && [ "$out" = "Quvela售楼管理系统 $version" ] || fail "--version gave $rc: $out"
out=$("$quvela" --help); rc=$?
[ $rc -eq 0 ] || fail "--help gave $rc"
for option in --help --version --create-database --sample-data --copy-database --export --format --output \
              --backup --restore --import --update; do
  printf '%s\n' "$out" | grep -q -- "$option" || fail "--help does not show $option"
done
"$quvela" --no-such-option >"$work/out" 2>"$work/err"; rc=$?
[ $rc -eq 2 ] && grep -q '用法：quvela' "$work/err" && [ ! -s "$work/out" ] || fail "a wrong option gave $rc"
"$quvela" --create-database "$work/Data.mdb" >"$work/out" 2>&1 || fail "--create-database: $(cat "$work/out")"
users=$(sqlite3 "$work/Data.mdb" "select UserName || '|' || UserLevel from tblUser" 2>&1)
[ "$users" = "admin|1" ] || fail "the new database's users: $users"
[ ! -e "$HOME/.local/share/Quvela" ] || fail "a command-line mode made the user's data folder"

# The outside validators.
desktop-file-validate "$root/usr/share/applications/org.quvela.Quvela.desktop" || fail "desktop-file-validate"
appstreamcli validate-tree --no-net "$root" || fail "appstreamcli validate-tree"
warnings=$(MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$root/usr/share/man/man1/quvela.1.gz" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "manual page warnings: $warnings"
lintian --fail-on error "$deb" || fail "lintian reports errors"

if [ $failures -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "package checks passed"
