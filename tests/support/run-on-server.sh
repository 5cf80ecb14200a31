#!/bin/sh
# Runs a test program with its databases on the PostgreSQL test server (TestDb reads QUVELA_TEST_ENGINE).
# Exit code 77 (reported as skipped) when no test server runs for this build.
if [ -z "$QUVELA_TEST_PG" ]; then
  echo "SKIPPED on PostgreSQL: no test server (QUVELA_TEST_PG unset: ./test.sh starts one where the server binaries exist)"
  exit 77
fi
QUVELA_TEST_ENGINE=postgresql exec "$@"
