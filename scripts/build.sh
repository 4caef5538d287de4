#!/usr/bin/env bash
# Configures and builds everything into build/ (the program lands in build/bin). Extra arguments go
# to CMake's configure step (the test command passes -DQUILLMARK_WERROR=ON).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build build -j"$(nproc)"
