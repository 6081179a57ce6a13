#!/bin/sh
# The tests' temporary folders: each test process has one of its own under BASE, named by the
# process number of the run that made it, so that two ctest runs on one build tree never share
# or remove each other's files.
#   test-tmpdir.sh run BASE PROGRAM ARGS...  runs the program in BASE/<number>, its TMPDIR as
#                                            well, made empty first and removed when the program
#                                            ends: what a test writes to its current folder
#                                            goes with it
#   test-tmpdir.sh display BASE PROGRAM ARGS...  the same under a virtual display of its own, of
#                                            HARNIX_TEST_SCREEN (1280x1024x24 unless set);
#                                            xvfb-run keeps its files in the system's temporary
#                                            folder (it cannot take a path with a space)
#   test-tmpdir.sh clean BASE                makes BASE, and removes the folders whose run has
#                                            ended (a program killed at its time limit, say)
set -u
mode="$1"
base="$2"
shift 2
case "$mode" in
run | display)
  folder="$base/$$"
  rm -rf "$folder" && mkdir -p "$folder" && cd "$folder" || exit 1
  if [ "$mode" = display ]; then
    env -u TMPDIR xvfb-run -a -s "-noreset -screen 0 ${HARNIX_TEST_SCREEN:-1280x1024x24}" \
      env TMPDIR="$folder" "$@"
  else
    TMPDIR="$folder" "$@"
  fi
  status=$?
  rm -rf "$folder"
  exit $status
  ;;
clean)
  mkdir -p "$base" || exit 1
  for folder in "$base"/* "$base"/.[!.]*; do
    [ -e "$folder" ] || continue
    number="${folder##*/}"
    case "$number" in
    *[!0-9]*) rm -rf "$folder" ;;
    *) [ -d "/proc/$number" ] || rm -rf "$folder" ;;
    esac
  done
  ;;
*)
  echo "usage: test-tmpdir.sh run|display BASE PROGRAM [ARGS...] | clean BASE" >&2
  exit 2
  ;;
esac
