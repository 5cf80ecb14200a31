#!/usr/bin/env bash
# Installs what the build, the tests and the program need. Safe to run again: it only
# calls apt-get when a package is missing.
set -euo pipefail
pkgs=(build-essential cmake pkg-config ccache qt6-base-dev libqt6sql6-sqlite libqt6sql6-psql
      libsodium-dev libsqlite3-dev fonts-wqy-microhei sqlite3 xvfb xauth postgresql postgresql-client
      poppler-utils libzip-dev python3-openpyxl libxlsxwriter-dev qt6-charts-dev libqt6opengl6-dev
      lintian desktop-file-utils appstream)
# Qt's own dialogs and menus in Chinese.
pkgs+=(qt6-translations-l10n)
missing=()
pkgs+=(libpq-dev)
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq >/dev/null
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
