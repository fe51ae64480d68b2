#!/usr/bin/env bash
# Creates and updates the program's databases from the scripts in data/.
#
#   dbsetup.sh DATA_DIR DB_DIR
#
# For each DATA_DIR/NAME.sql, DB_DIR/NAME.db is
# - created when missing: the script runs, as one transaction, into a
#   temporary file in DB_DIR that is renamed into place only when the whole
#   script succeeded and no file of its name has appeared meanwhile; a
#   failing script leaves no database behind;
# - brought up to date when present: each table the script defines and the
#   database lacks is added with its indexes, triggers and default rows, all
#   in one transaction. Tables that exist, and their rows, are never touched;
#   a database that lacks nothing is not written at all. Whether it lacks a
#   table is first told cheaply from the names (the daily start's case),
#   and only then by building the script into a scratch database.
# A BEGIN or COMMIT of the script's own is dropped, so that the whole script
# is the one transaction. Each file is handled on its own; the exit status is
# non-zero when any of them failed.
set -uo pipefail

if [ $# -ne 2 ]; then
  echo "usage: dbsetup.sh DATA_DIR DB_DIR" >&2
  exit 2
fi
data_dir="$1"
db_dir="$2"
if ! command -v sqlite3 >/dev/null; then
  echo "dbsetup: sqlite3 not found" >&2
  exit 1
fi
mkdir -p "$db_dir" || exit 1

temps=()
cleanup() {
  local t
  for t in "${temps[@]+"${temps[@]}"}"; do rm -f -- "$t" "$t-journal"; done
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# A name for a file inside DB_DIR, removed when this script ends; in $temp.
temp=""
temp_in_db_dir() {
  temp="$(mktemp "$db_dir/.$1.XXXXXX")" || return 1
  temps+=("$temp")
}

# The script as one transaction.
as_one_transaction() {
  echo "BEGIN;"
  sed -E '/^[[:space:]]*(BEGIN([[:space:]]+(DEFERRED|IMMEDIATE|EXCLUSIVE))?([[:space:]]+TRANSACTION)?|COMMIT([[:space:]]+TRANSACTION)?|END[[:space:]]+TRANSACTION)[[:space:]]*;[[:space:]]*$/Id' "$1"
  echo
  echo "COMMIT;"
}

# Runs SQL (stdin) against a database, stopping at the first error.
run_sql() {
  sqlite3 -bail -batch "$1" >/dev/null
}

# A path as an SQL string literal.
sql_string() {
  printf "'%s'" "${1//\'/\'\'}"
}

# Builds a new database file from a script, as one transaction.
build_from() {  # sql file
  rm -f -- "$2"
  as_one_transaction "$1" | run_sql "$2"
}

create_db() {  # sql db
  local sql="$1" db="$2" tmp
  temp_in_db_dir "$(basename "$db")" || return 1
  tmp="$temp"
  if ! build_from "$sql" "$tmp"; then
    echo "dbsetup: $(basename "$sql") failed; $(basename "$db") was not created" >&2
    return 1
  fi
  sync -- "$tmp" 2>/dev/null || true
  # Never over a database that another run made meanwhile (its program may
  # have written it already): that one stays, this one is removed.
  mv -n -T -- "$tmp" "$db"
}

# Whether the database has every table the script creates, told cheaply
# from the script's text and the database's table names, without building
# anything. False when unsure (a CREATE TABLE of a form not read here, a
# database that cannot be read): the full comparison then decides.
has_every_table() {  # sql db
  local sql="$1" db="$2" creates names have
  # (A TEMP table is the script's own scratch: no database keeps it.)
  creates="$(grep -oiE 'CREATE[[:space:]]+TABLE' "$sql" | wc -l)"
  names="$(sed -nE 's/^[[:space:]]*CREATE[[:space:]]+TABLE[[:space:]]+"([^"]+)"[[:space:]]*\(.*$/\1/p' "$sql")"
  [ -n "$names" ] && [ "$(printf '%s\n' "$names" | wc -l)" -eq "$creates" ] || return 1
  have="$(sqlite3 -readonly -batch -noheader -list "$db" \
    "SELECT name FROM sqlite_master WHERE type = 'table'" 2>/dev/null)" || return 1
  [ -z "$(LC_ALL=C comm -23 <(printf '%s\n' "$names" | LC_ALL=C sort -u) \
                            <(printf '%s\n' "$have" | LC_ALL=C sort -u))" ]
}

update_db() {  # sql db
  local sql="$1" db="$2" fresh plan
  has_every_table "$sql" "$db" && return 0
  temp_in_db_dir "$(basename "$db").fresh" || return 1
  fresh="$temp"
  temp_in_db_dir "$(basename "$db").plan" || return 1
  plan="$temp"
  if ! build_from "$sql" "$fresh"; then
    echo "dbsetup: $(basename "$sql") failed; $(basename "$db") was left as it is" >&2
    return 1
  fi
  # What the database lacks: the missing tables, then their rows, then
  # their indexes and triggers.
  if ! sqlite3 -bail -batch -noheader -list "$db" >"$plan" <<SQL; then
ATTACH $(sql_string "$fresh") AS fresh;
CREATE TEMP TABLE missing AS
  SELECT name FROM fresh.sqlite_master
  WHERE type = 'table' AND name NOT LIKE 'sqlite\_%' ESCAPE '\\'
    AND name NOT IN (SELECT name FROM main.sqlite_master WHERE type = 'table');
SELECT sql || ';' FROM fresh.sqlite_master
  WHERE type = 'table' AND name IN (SELECT name FROM missing) ORDER BY rowid;
SELECT printf('INSERT INTO main."%w" SELECT * FROM fresh."%w";', name, name) FROM fresh.sqlite_master
  WHERE type = 'table' AND name IN (SELECT name FROM missing) ORDER BY rowid;
SELECT sql || ';' FROM fresh.sqlite_master
  WHERE type IN ('index', 'trigger') AND sql IS NOT NULL
    AND tbl_name IN (SELECT name FROM missing) ORDER BY rowid;
SQL
    echo "dbsetup: $(basename "$db") could not be read; left as it is" >&2
    return 1
  fi
  [ -s "$plan" ] || return 0
  echo "dbsetup: adding to $(basename "$db"):" \
    "$(sed -nE 's/^CREATE TABLE[[:space:]]+("[^"]*"|[^[:space:](]+).*/\1/p' "$plan" | tr '\n' ' ')"
  if ! {
    echo "ATTACH $(sql_string "$fresh") AS fresh;"
    echo "BEGIN IMMEDIATE;"
    cat "$plan"
    echo "COMMIT;"
  } | run_sql "$db"; then
    echo "dbsetup: updating $(basename "$db") failed; it was left as it is" >&2
    return 1
  fi
}

status=0
shopt -s nullglob
for sql in "$data_dir"/*.sql; do
  db="$db_dir/$(basename "${sql%.sql}").db"
  if [ -e "$db" ]; then
    update_db "$sql" "$db" || status=1
  else
    echo "dbsetup: creating $(basename "$db")"
    create_db "$sql" "$db" || status=1
  fi
done
exit "$status"
