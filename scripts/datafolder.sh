#!/usr/bin/env bash
# Finds the dealer's data folder, fills it on its first use and brings its
# databases up to date; prints the folder's path as the last line.
#
#   datafolder.sh OLD_DIR DATA_DIR
#
# The data folder is $LOTSCOPE_HOME when that is set, else
# ${XDG_DATA_HOME:-$HOME/.local/share}/lotscope/data. It lies outside the
# source and build trees, so a new build or a new clone keeps every
# estimate, picture and print file.
#
# When the data folder holds no database yet and OLD_DIR (the folder beside
# the executable, where earlier versions kept the data) holds some, the data
# set is copied over first: the databases (*.db, with a journal a killed run
# left), the pictures (ZQ*.Jpg), ZQData.vsg, TITL.DAT and hyou.vsg; not the
# lock, not temporary files. Every copy is compared with its original before
# the set takes its place in one step, and the old files stay where they
# were. While a running Lotscope holds OLD_DIR's lock nothing is copied and
# the script fails, so that no empty data set takes the place of the old.
#
# Then scripts/dbsetup.sh DATA_DIR <data folder> creates the missing
# databases and adds missing tables. The exit status is non-zero when the
# folder cannot be made, the copy failed or was refused, or dbsetup failed.
set -uo pipefail

if [ $# -ne 2 ]; then
  echo "usage: datafolder.sh OLD_DIR DATA_DIR" >&2
  exit 2
fi
old_dir="$1"
data_dir="$2"
case "$old_dir" in /*) ;; *) old_dir="$PWD/$old_dir" ;; esac
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# The folder, absolute.
if [ -n "${LOTSCOPE_HOME:-}" ]; then
  folder="$LOTSCOPE_HOME"
else
  base="${XDG_DATA_HOME:-}"
  # A relative XDG_DATA_HOME is to be ignored.
  case "$base" in /*) ;; *) base="${HOME:?HOME is not set}/.local/share" ;; esac
  folder="$base/lotscope/data"
fi
case "$folder" in /*) ;; *) folder="$PWD/$folder" ;; esac
folder="${folder%/}"
[ -n "$folder" ] || folder="/"

# Whether a folder holds a data set (any database).
has_data() {
  compgen -G "$1/*.db" >/dev/null
}

# Whether a running Lotscope holds the folder's lock: the running copy keeps
# an exclusive lock on the file, and its first line names its process. A
# file that nothing holds and that names no live process on this machine
# (empty, garbled, a killed copy's) holds nothing.
lock_held() {
  local lock="$1/Lotscope.lock" pid host
  [ -f "$lock" ] || return 1
  if command -v flock >/dev/null; then
    flock --nonblock --conflict-exit-code 75 --exclusive "$lock" true 2>/dev/null
    [ $? -ne 75 ] || return 0
  fi
  { read -r pid && read -r _ && read -r host; } <"$lock" 2>/dev/null
  [[ "${pid:-}" =~ ^[0-9]+$ ]] || return 1
  [ -z "${host:-}" ] || [ "$host" = "$(hostname 2>/dev/null)" ] || return 1
  [ -d "/proc/$pid" ]
}

stage=""
cleanup() { [ -z "$stage" ] || rm -rf -- "$stage"; }
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# Copies OLD_DIR's data set into the folder, as described above.
move_data() {
  local from="$1" to="$2" parent name f n=0
  local files=()
  shopt -s nullglob
  for f in "$from"/*.db "$from"/*.db-journal "$from"/*.db-wal "$from"/ZQ*.Jpg \
           "$from"/ZQData.vsg "$from"/TITL.DAT "$from"/hyou.vsg; do
    [ -f "$f" ] && files+=("$f")
  done
  shopt -u nullglob
  parent="$(dirname "$to")"
  name="$(basename "$to")"
  mkdir -p -- "$parent" || return 1
  # What a copy that was killed left.
  rm -rf -- "$parent/.$name".moving-??????
  stage="$(mktemp -d "$parent/.$name.moving-XXXXXX")" || return 1
  # A folder as mkdir would make it.
  chmod -- "$(printf '%o' $((0777 & ~0$(umask))))" "$stage" || return 1
  for f in "${files[@]}"; do
    if ! cp -p -- "$f" "$stage/" || ! cmp -s -- "$f" "$stage/$(basename "$f")"; then
      echo "datafolder: $f could not be copied to $stage; nothing was moved" >&2
      return 1
    fi
    n=$((n + 1))
  done
  sync -f "$stage" 2>/dev/null || sync
  if [ ! -e "$to" ] || rmdir -- "$to" 2>/dev/null; then
    # The whole set in one step.
    mv -T -- "$stage" "$to" || return 1
  else
    # A folder with other files: the databases go last, so that a set is
    # never taken for complete before it is.
    for f in "$stage"/*; do
      case "$f" in *.db) ;; *) mv -f -- "$f" "$to/" || return 1 ;; esac
    done
    for f in "$stage"/*; do mv -f -- "$f" "$to/" || return 1; done
    rmdir -- "$stage"
  fi
  stage=""
  echo "datafolder: copied $n files of the data from $from to $to;" \
       "the old files are left in $from (remove them once Lotscope works from $to)" >&2
}

same_folder() {
  [ -d "$1" ] && [ -d "$2" ] && [ "$(cd "$1" && pwd -P)" = "$(cd "$2" && pwd -P)" ]
}

if ! has_data "$folder" && has_data "$old_dir" && ! same_folder "$old_dir" "$folder"; then
  if lock_held "$old_dir"; then
    echo "datafolder: Lotscope is running on $old_dir; close it and start again," \
         "and its data will be copied to $folder" >&2
    exit 1
  fi
  move_data "$old_dir" "$folder" || { echo "datafolder: the data was not copied" >&2; exit 1; }
fi
if ! mkdir -p -- "$folder"; then
  echo "datafolder: cannot create $folder" >&2
  exit 1
fi
bash "$here/dbsetup.sh" "$data_dir" "$folder" >&2 || exit 1
printf '%s\n' "$folder"
