#!/usr/bin/env bash
# Installs what is needed, builds, and starts Quillmark on its embedded database.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
exec build/bin/quillmark "$@"
