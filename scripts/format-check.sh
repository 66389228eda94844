#!/usr/bin/env bash
# Checks the tree's C and C++ sources against .clang-format: names every file
# clang-format would change and exits 1 when there is one.
#
#   scripts/format-check.sh           check
#   scripts/format-check.sh --apply   rewrite the files that differ in place
#
# The sources are the tracked *.h, *.cpp, *.cc and *.c files (every file of
# the tree when it is no git checkout), never build/ and never a generated
# file (listed below: regenerate those instead). Another clang-format than
# major version 14 lays some lines out otherwise, so it is refused; set
# CLANG_FORMAT to the program to use.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

apply=0
case "${1:-}" in
  "") ;;
  --apply) apply=1 ;;
  *)
    echo "usage: $0 [--apply]" >&2
    exit 2
    ;;
esac

# Files written by a tool, each with the command that makes it.
generated=(
  shell/search/RomSpellTable.cpp  # tools/pinyin/make_rom_spell_table.py
)

clang_format=${CLANG_FORMAT:-}
if [ -z "$clang_format" ]; then
  clang_format=clang-format
  command -v clang-format-14 >/dev/null 2>&1 && clang_format=clang-format-14
fi
if ! command -v "$clang_format" >/dev/null 2>&1; then
  echo "format-check: $clang_format is not installed (Debian: apt-get install clang-format)" >&2
  exit 2
fi
version=$("$clang_format" --version 2>&1) || version="(no version)"
if ! [[ $version =~ version\ 14\. ]]; then
  echo "format-check: $clang_format is not version 14 ($version); set CLANG_FORMAT to a clang-format 14" >&2
  exit 2
fi

list_sources() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -- '*.h' '*.cpp' '*.cc' '*.c'
  else
    find . -path ./build -prune -o -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.cc' -o -name '*.c' \) \
      -print | sed 's|^\./||' | sort
  fi
}

sources=()
while IFS= read -r file; do
  skip=0
  for g in "${generated[@]}"; do
    [ "$file" = "$g" ] && skip=1
  done
  case "$file" in build/*) skip=1 ;; esac
  [ "$skip" -eq 0 ] && [ -f "$file" ] && sources+=("$file")
done < <(list_sources)

jobs=$(nproc 2>/dev/null || echo 2)
if [ "$apply" -eq 1 ]; then
  printf '%s\0' "${sources[@]}" | xargs -0 -n 50 -P "$jobs" "$clang_format" -i --style=file
  echo "format-check: formatted ${#sources[@]} files"
  exit 0
fi

# --dry-run reports each place a file differs as "<file>:<line>:<col>:
# warning: ..." and still exits 0; any other exit is clang-format failing.
# Each batch writes its report to a file of its own, so that batches running
# at once do not interleave their lines.
reports=$(mktemp -d)
trap 'rm -rf "$reports"' EXIT
status=0
# shellcheck disable=SC2016 # the batch's shell expands them
printf '%s\0' "${sources[@]}" |
  CLANG_FORMAT=$clang_format xargs -0 -n 50 -P "$jobs" sh -c \
    'exec "$CLANG_FORMAT" --dry-run --style=file "$@" 2>"$(mktemp "$0/batch.XXXXXX")" >/dev/null' "$reports" ||
  status=$?
report=$(cat "$reports"/batch.* 2>/dev/null || true)
if [ "$status" -ne 0 ]; then
  printf '%s\n' "$report" | grep -v -E ': (warning|note): |^ |^\s*\^' >&2 || true
  echo "format-check: clang-format failed (status $status)" >&2
  exit 2
fi
changed=$(printf '%s\n' "$report" | grep -E ': warning: ' | cut -d : -f 1 | sort -u || true)
if [ -n "$changed" ]; then
  printf '%s\n' "$changed"
  echo "format-check: $(printf '%s\n' "$changed" | wc -l) of ${#sources[@]} files differ from .clang-format;" \
    "scripts/format-check.sh --apply rewrites them" >&2
  exit 1
fi
echo "format-check: ${#sources[@]} files as .clang-format lays them out"
