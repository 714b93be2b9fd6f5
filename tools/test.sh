#!/usr/bin/env bash
# Builds everything and runs every test (debug build).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake --workflow --preset dev
