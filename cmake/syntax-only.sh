#!/bin/sh
# syntax-only.sh <compiler> <arguments...>: runs a compile command for its
# diagnostics alone (clang -fsyntax-only: every check the front end makes,
# the thread-safety analysis among them, and no code), then leaves an empty
# file where the command names its object, so that the build tool sees the
# step done and runs it again only when a source or header changes. The fuzz
# tree's thread-safety checks (cmake/KivLibrary.cmake) compile through it.
set -e
out=
prev=
for arg in "$@"; do
  if [ "$prev" = -o ]; then
    out=$arg
  fi
  prev=$arg
done
"$@" -fsyntax-only
if [ -n "$out" ]; then
  : >"$out"
fi
