#!/usr/bin/env bash
# The demo behind `make demo`: lays out a sample installation with zkadmin init
# and runs Zelkor on it the way a sysop's batch file does.
#
#   scripts/demo.sh BIN_DIR DEMO_DIR
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 BIN_DIR DEMO_DIR" >&2
  exit 2
fi
bin=$(cd "$1" && pwd)
demo=$2

step() { printf '\n\033[1m== %s\033[0m\n' "$*"; }

# Runs the demo's zelkor link and shows its error level.
zelkor() {
  printf '\n$ %s/zelkor %s\n' "$demo" "$*"
  local level=0
  "$demo/zelkor" "$@" || level=$?
  printf '\n(error level %d)\n' "$level"
}

step "A fresh installation in $demo"
rm -rf "$demo"
"$bin/zkadmin" init "$demo"
ls -F "$demo"

step "No arguments: Zelkor shows its command line help"
zelkor

step "A switch alone: start-up, Wildcat! registration, log block, normal end"
zelkor -NoCrc

step "A FILE run over two TIC files waiting in the secure inbound"
printf 'Area DEMOFILES\r\nFile DEMO1.ZIP\r\n' >"$demo/secure/DEMO1.TIC"
printf 'Area DEMOFILES\r\nFile DEMO2.ZIP\r\n' >"$demo/secure/demo2.tic"
zelkor FILE -NoCrc

step "NOTIFY for two downlinks"
zelkor NOTIFY 2:250/200 2:250/201.0

step "The activity log $demo/ZELKOR.LOG"
tr -d '\r' <"$demo/ZELKOR.LOG"
