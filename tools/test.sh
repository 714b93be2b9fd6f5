#!/usr/bin/env bash
# Builds everything and runs every test (debug build): the build's tools
# and the tests' (not the fuzzing and benchmark ones).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh test
cmake --workflow --preset dev
