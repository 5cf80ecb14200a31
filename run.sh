#!/usr/bin/env bash
# Sets up, builds and starts the program; creates Data.mdb with sample data next to it
# when no database exists yet.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target quvela
if [ ! -f build/Data.mdb ]; then
  build/quvela --create-database build/Data.mdb --sample-data
fi
exec build/quvela "$@"
