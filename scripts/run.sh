#!/usr/bin/env bash
# Builds Lotscope (Release) and starts it on the dealer's data folder
# (--dealer-folder: the program finds the folder, fills it from
# build/release on its first use and creates or updates its databases).
# The packages are checked, and CMake configures the build, only when
# scripts/setup.sh or the CMake files changed since the last start; the
# build itself is always checked.
#
#   run.sh [ARGUMENTS...]   starts Lotscope, ARGUMENTS going to the program
#   run.sh --prepare        does everything but open a window and prints the
#                           data folder as its last line (no display needed)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/release"

# A stamp of some files' content (and of any text given on stdin).
stamp_of() {
  { cat; cat -- "$@"; } | md5sum | cut -d' ' -f1
}
# Whether the stamp `name` in the build folder holds `value`.
stamp_is() {
  [ "$(cat -- "$build/.lotscope-$1.stamp" 2>/dev/null)" = "$2" ]
}
write_stamp() {
  mkdir -p -- "$build" && printf '%s\n' "$2" >"$build/.lotscope-$1.stamp"
}

setup_stamp="$(stamp_of "$root/scripts/setup.sh" </dev/null)"
if ! stamp_is setup "$setup_stamp"; then
  bash "$root/scripts/setup.sh"
  write_stamp setup "$setup_stamp"
fi

configure=(cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
           -DLOTSCOPE_TESTS=OFF -DLOTSCOPE_BENCH=OFF)
cmake_stamp="$(printf '%s\n' "${configure[@]}" | stamp_of "$root/CMakeLists.txt" "$root"/cmake/*.cmake)"
if [ ! -f "$build/build.ninja" ] || ! stamp_is cmake "$cmake_stamp"; then
  "${configure[@]}" >/dev/null
  write_stamp cmake "$cmake_stamp"
fi
cmake --build "$build" --target lotscope

if [ "${1:-}" = "--prepare" ]; then
  exec "$build/lotscope" --dealer-folder --prepare
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run: no display found; start it under a display server, for example: xvfb-run scripts/run.sh" >&2
  exit 1
fi
# Chromium's sandbox cannot run as root (as in a container): the browser
# runs without it then, and only then.
if [ "$(id -u)" -eq 0 ]; then
  case " ${QTWEBENGINE_CHROMIUM_FLAGS:-} " in
    *" --no-sandbox "*) ;;
    *) export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:+$QTWEBENGINE_CHROMIUM_FLAGS }--no-sandbox" ;;
  esac
fi
exec "$build/lotscope" --dealer-folder "$@"
