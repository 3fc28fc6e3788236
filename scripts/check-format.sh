#!/usr/bin/env bash
# Fails, naming the files, when a C++ source is not in the style of the tree's
# .clang-format: every source of the tree, or only the files given.
# `scripts/check-format.sh --fix [file...]` formats them instead.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
fix=0
if [[ "${1:-}" == --fix ]]; then
  fix=1
  shift
fi
if [[ $# -gt 0 ]]; then
  files=("$@")
else
  cd "$root"
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
fi
style="--style=file:$root/.clang-format"
if [[ $fix -eq 1 ]]; then
  clang-format "$style" -i "${files[@]}"
  exit 0
fi
mapfile -t bad < <(printf '%s\0' "${files[@]}" | xargs -0 -n 64 -P "$(nproc)" clang-format "$style" --dry-run --Werror 2>&1 |
  sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error:.*/\1/p' | sort -u)
if [[ ${#bad[@]} -gt 0 ]]; then
  echo "check-format: not in the tree's style (run scripts/check-format.sh --fix):"
  printf '  %s\n' "${bad[@]}"
  exit 1
fi
echo "check-format: ${#files[@]} files in style"
