#!/usr/bin/env bash
# Installs what is missing, builds the game (with the archives, sounds and action map it reads) and starts it;
# the tools and benchmarks are built with the tests (tools/test.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEL_TESTS=OFF -DQUORVEL_BENCH=OFF
cmake --build build --parallel "$(nproc)" --target quorvel
exec build/app/quorvel "$@"
