#!/usr/bin/env bash
# Sets up, builds and runs every test (widgets offscreen).
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
# The Debian package; its test unpacks and runs it.
cmake --build build --target package >/dev/null
export QT_QPA_PLATFORM=offscreen
cleanup() { :; }
# A private PostgreSQL cluster lets the database tests run on the server engine too.
if [ -f scripts/pg-cluster.sh ]; then
  # shellcheck source=/dev/null
  source scripts/pg-cluster.sh
  pg_cluster_start || echo "PostgreSQL cluster not started: server-engine cases will be skipped"
  cleanup() { pg_cluster_stop || true; }
fi
trap cleanup EXIT
ctest --test-dir build --output-on-failure -j"$(nproc)"
