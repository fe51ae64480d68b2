#!/usr/bin/env bash
# Finds the dealer's data folder, fills it on its first use and brings its
# databases up to date; prints the folder's path as the last line.
#
#   datafolder.sh OLD_DIR DATA_DIR
#
# The data folder is $LOTSCOPE_HOME when that is set, else
# ${XDG_DATA_HOME:-$HOME/.local/share}/lotscope/data. It lies outside the
# source and build trees, so a new build or a new clone keeps every
# estimate, picture and print file. Any folder name will do: no path is
# ever read as a pattern.
#
# The folder has its data when it holds a database and no "in progress"
# marker (.lotscope-move-in-progress); every data folder made so far is
# such a folder, and a start of one takes no lock and writes nothing
# outside it. Otherwise, when OLD_DIR (the folder beside the executable,
# where earlier versions kept the data) holds a database, the data set is
# moved over first: the databases (*.db, with a journal a killed run left),
# the pictures (ZQ*.Jpg, and a picture a save staged, .ZQ….Jpg.new-XXXXXX,
# which the program puts in place when a stored estimate names it),
# ZQData.vsg, TITL.DAT and hyou.vsg; not the lock, not temporary files. The
# move is whole or not at all:
# - one move at a time: it takes a lock of its own (flock on the folder
#   that holds the data folder) and looks again under it; a second run
#   waits, then finds the work done;
# - every copy is compared with its original and synced before it takes
#   its place, and the old files stay where they were;
# - into a missing or empty folder the set takes its place in one rename;
#   into a folder that holds other files, is a mount point or a link, the
#   marker is written first, the files are renamed in (the databases
#   last) and the marker is removed last, so a run stopped half way leaves
#   a folder that the next run finishes;
# - no file that exists is ever replaced (a database, a picture, a print
#   file): the one in the data folder stays;
# - the stage is removed on every path (a killed run's by the next move).
# While a running Lotscope holds OLD_DIR's lock (Lotscope.lock, locked as
# long as it runs) nothing is copied and the script fails, so that no empty
# data set takes the place of the old; a lock that cannot be tested refuses
# the move too.
#
# Then scripts/dbsetup.sh DATA_DIR <data folder> creates the missing
# databases and adds missing tables. The exit status is non-zero, with a
# message, when the folder cannot be made, the move failed or was refused,
# or dbsetup failed.
set -uo pipefail
shopt -s nullglob

if [ $# -ne 2 ]; then
  echo "usage: datafolder.sh OLD_DIR DATA_DIR" >&2
  exit 2
fi
old_dir="$1"
data_dir="$2"
case "$old_dir" in /*) ;; *) old_dir="$PWD/$old_dir" ;; esac
here="$(cd -- "$(dirname -- "${BASH_SOURCE[0]}")" && pwd)"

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
while [ "${#folder}" -gt 1 ] && [ "${folder%/}" != "$folder" ]; do folder="${folder%/}"; done

marker=".lotscope-move-in-progress"
settle_seconds=3

# Whether a folder holds a database. (Only the "*.db" is a pattern; the
# folder's own name is quoted.)
has_db() {
  local f
  for f in "$1"/*.db; do [ -f "$f" ] && return 0; done
  return 1
}

# Whether the data folder has its data: a database and no marker.
complete() {
  has_db "$1" && [ ! -e "$1/$marker" ] && [ ! -L "$1/$marker" ]
}

same_folder() {
  [ -d "$1" ] && [ -d "$2" ] && [ "$(cd -- "$1" && pwd -P)" = "$(cd -- "$2" && pwd -P)" ]
}

# Whether a running Lotscope holds OLD_DIR's lock, as the program itself
# tells it: a running copy holds an exclusive lock (flock) on the file for
# its whole life. 0: one runs; 1: none runs; 2: it cannot be told (the
# reason on standard error). A file that nothing holds is looked at again
# while it is empty or younger than a few seconds (a copy that is starting
# has created it and not yet locked it). What it says (a process number)
# counts for nothing.
copy_runs() {
  local lock="$1/Lotscope.lock" waited=0 rc now mtime size
  while :; do
    # Missing, a link that leads nowhere, a folder: no copy runs there.
    [ -f "$lock" ] || return 1
    flock --nonblock --conflict-exit-code 75 --shared -- "$lock" true 2>/dev/null
    rc=$?
    [ "$rc" -ne 75 ] || return 0
    if [ "$rc" -ne 0 ]; then
      echo "datafolder: cannot tell whether Lotscope runs on $1 (its lock $lock cannot be tested)" >&2
      return 2
    fi
    now="$(date +%s)"
    mtime="$(stat -c %Y -- "$lock" 2>/dev/null)" || return 1
    size="$(stat -c %s -- "$lock" 2>/dev/null)" || return 1
    if { [ "$size" -eq 0 ] || [ $((now - mtime)) -lt "$settle_seconds" ]; } &&
       [ "$waited" -lt $((2 * settle_seconds * 10)) ]; then
      sleep 0.1
      waited=$((waited + 1))
      continue
    fi
    return 1
  done
}

stage=""
cleanup() { [ -z "$stage" ] || rm -rf -- "$stage"; }
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# The old folder's data set, in the order it is placed: every other file
# first, then each database after its journal.
data_set() {
  local from="$1" f n
  local dbs=()
  for f in "$from"/ZQ*.Jpg "$from"/.ZQ*.Jpg.new-?????? "$from"/ZQData.vsg "$from"/TITL.DAT "$from"/hyou.vsg; do
    n="${f##*/}"
    case "$n" in
      .*) [[ "$n" =~ ^\.ZQ.*\.Jpg\.new-[A-Za-z0-9]{6}$ ]] || continue ;;
    esac
    [ -f "$f" ] && printf '%s\0' "$n"
  done
  for f in "$from"/*.db; do [ -f "$f" ] && dbs+=("${f##*/}"); done
  for n in "${dbs[@]+"${dbs[@]}"}"; do
    for f in "$from/$n-journal" "$from/$n-wal"; do [ -f "$f" ] && printf '%s\0' "${f##*/}"; done
    printf '%s\0' "$n"
  done
}

# Copies the file `name` from `from` into the stage, compared and synced.
stage_file() {
  local from="$1" name="$2"
  if ! cp -p -- "$from/$name" "$stage/$name" || ! cmp -s -- "$from/$name" "$stage/$name" ||
     ! sync -- "$stage/$name"; then
    echo "datafolder: $from/$name could not be copied to $stage" >&2
    return 1
  fi
}

# A file that takes no place: one of that name exists, or it is a journal
# whose database exists (it is that database's no longer).
in_the_way() {
  local to="$1" name="$2"
  [ -e "$to/$name" ] || [ -L "$to/$name" ] && return 0
  case "$name" in
    *.db-journal) [ -e "$to/${name%-journal}" ] ;;
    *.db-wal) [ -e "$to/${name%-wal}" ] ;;
    *) return 1 ;;
  esac
}

# Moves OLD_DIR's data set into the folder, as described above.
move_data() {
  local from="$1" to="$2" parent name n count=0 left
  local names=()
  while IFS= read -r -d '' n; do names+=("$n"); done < <(data_set "$from")
  parent="${to%/*}"
  [ -n "$parent" ] || parent="/"
  name="${to##*/}"
  # What a killed move left (the lock is held: no other move runs).
  for n in "$parent/.$name".moving-??????; do rm -rf -- "$n"; done
  if { [ ! -e "$to" ] && [ ! -L "$to" ]; } || rmdir -- "$to" 2>/dev/null; then
    # The whole set in one rename.
    stage="$(mktemp -d -- "$parent/.$name.moving-XXXXXX")" || return 1
    # A folder as mkdir would make it.
    chmod -- "$(printf '%o' $((0777 & ~0$(umask))))" "$stage" || return 1
    for n in "${names[@]+"${names[@]}"}"; do
      stage_file "$from" "$n" || return 1
      count=$((count + 1))
    done
    sync -- "$stage" || return 1
    mv -T -- "$stage" "$to" || return 1
    stage=""
    sync -- "$parent" 2>/dev/null
  else
    # Into a folder that holds other files, a mount point or a link: the
    # marker first, the files one by one, the marker last.
    if [ ! -d "$to" ]; then
      echo "datafolder: $to is not a folder" >&2
      return 1
    fi
    if [ ! -e "$to/$marker" ]; then
      if ! printf 'moving the data from %s\n' "$from" >"$to/$marker" || ! sync -- "$to/$marker" "$to"; then
        echo "datafolder: cannot write $to/$marker" >&2
        rm -f -- "$to/$marker"
        return 1
      fi
    fi
    for n in "$to"/.lotscope-stage-??????; do rm -rf -- "$n"; done
    stage="$(mktemp -d -- "$to/.lotscope-stage-XXXXXX")" || return 1
    left=()
    for n in "${names[@]+"${names[@]}"}"; do
      in_the_way "$to" "$n" && continue
      stage_file "$from" "$n" || return 1
      left+=("$n")
    done
    sync -- "$stage" || return 1
    for n in "${left[@]+"${left[@]}"}"; do
      # Never over a file that appeared meanwhile.
      mv -n -T -- "$stage/$n" "$to/$n" || return 1
      [ ! -e "$stage/$n" ] && count=$((count + 1))
    done
    sync -- "$to" || return 1
    rm -rf -- "$stage"
    stage=""
    rm -f -- "$to/$marker" || return 1
    sync -- "$to" || return 1
  fi
  echo "datafolder: copied $count files of the data from $from to $to;" \
       "the old files are left in $from (remove them once Lotscope works from $to)" >&2
}

# Whether the folder needs the old data set; 2 when it is half moved and
# the old set is gone.
needs_move() {
  complete "$folder" && return 1
  if ! has_db "$old_dir" || same_folder "$old_dir" "$folder"; then
    if [ -e "$folder/$marker" ]; then
      echo "datafolder: moving the data into $folder did not finish, and $old_dir holds no data to" \
           "finish it from; put the old data back there, or remove $folder/$marker to start" \
           "from what $folder holds" >&2
      return 2
    fi
    return 1
  fi
  return 0
}

needs_move
case $? in
  2) exit 1 ;;
  0)
    parent="${folder%/*}"
    [ -n "$parent" ] || parent="/"
    if ! mkdir -p -- "$parent"; then
      echo "datafolder: cannot create $parent" >&2
      exit 1
    fi
    # One move at a time: a second run waits here, then looks again.
    if ! exec {move_lock}<"$parent" || ! flock --exclusive "$move_lock"; then
      echo "datafolder: cannot lock $parent for the move of the data" >&2
      exit 1
    fi
    needs_move
    case $? in
      2) exit 1 ;;
      0)
        copy_runs "$old_dir"
        case $? in
          0)
            echo "datafolder: Lotscope is running on $old_dir; close it and start again," \
                 "and its data will be copied to $folder" >&2
            exit 1
            ;;
          2)
            echo "datafolder: the data was not copied" >&2
            exit 1
            ;;
        esac
        if ! move_data "$old_dir" "$folder"; then
          echo "datafolder: the data was not copied to $folder; start again to finish it" >&2
          exit 1
        fi
        ;;
    esac
    exec {move_lock}<&-
    ;;
esac
if ! mkdir -p -- "$folder"; then
  echo "datafolder: cannot create $folder" >&2
  exit 1
fi
bash "$here/dbsetup.sh" "$data_dir" "$folder" >&2 || exit 1
printf '%s\n' "$folder"
