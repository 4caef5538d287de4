#!/usr/bin/env bash
# Fails when a C++ file of the project is not laid out as .clang-format says; prints the files.
set -euo pipefail
cd "$(dirname "$0")/.."
bad=()
while IFS= read -r -d '' f; do
  clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || bad+=("$f")
done < <(find src tests bench tools \( -name '*.cpp' -o -name '*.h' \) -print0)
if [ ${#bad[@]} -ne 0 ]; then
  echo "Not formatted with clang-format (run: clang-format -i FILE):" >&2
  printf '  %s\n' "${bad[@]}" >&2
  exit 1
fi
