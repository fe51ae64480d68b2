#!/usr/bin/env bash
# Builds Lotscope (Release), creates or updates the databases beside the
# executable from data/*.sql (scripts/dbsetup.sh), and starts the program.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh"

build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DLOTSCOPE_TESTS=OFF -DLOTSCOPE_BENCH=OFF >/dev/null
cmake --build "$build" --target lotscope

# Missing databases are created, older ones gain the tables a newer
# data/*.sql defines; a failure stops the start.
bash "$root/scripts/dbsetup.sh" "$root/data" "$build"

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
exec "$build/lotscope" "$@"
