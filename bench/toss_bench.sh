#!/usr/bin/env bash
# The FILE run measured on the real programs of a Release build:
#   throughput  1,000 TICs of small files, 5 downlinks and 0 downlinks: TICs per second
#   scale       100 TICs with a file database of 100,000 files and 20,000 messages in
#               the netmail directory, against 100 TICs on an empty installation
#   large file  one 1 GiB file with 1 downlink, against cat FILE > /dev/null + cp FILE
#   memory      the peak resident size of every run
#
#   bench/toss_bench.sh BUILD_DIR [WORK_DIR]
# WORK_DIR (default: a temporary directory) must be on one filesystem; set
# ZK_BENCH_QUICK=1 for a smaller scale case (10,000 files, 2,000 messages).
set -euo pipefail

build=$(cd "${1:?usage: bench/toss_bench.sh BUILD_DIR [WORK_DIR]}" && pwd)
bin=$build/bin
here=$(cd "$(dirname "$0")" && pwd)
work=${2:-$(mktemp -d)}
mkdir -p "$work"
files=100000 messages=20000
if [ -n "${ZK_BENCH_QUICK:-}" ]; then files=10000 messages=2000; fi
peak_file=$(mktemp)
echo 0 >"$peak_file"

# install HOME DOWNLINKS: a sample installation, an uplink and DOWNLINKS downlinks.
install() {
  local home=$1 downlinks=$2 send=""
  rm -rf "$home"
  "$bin/zkadmin" init "$home" >/dev/null
  "$bin/zkadmin" node add "$home" --address 2:250/1 --ticpw BENCH >/dev/null
  for ((i = 1; i <= downlinks; i++)); do
    "$bin/zkadmin" node add "$home" --address "2:250/$((10 + i))" --ticpw "D$i" >/dev/null
    send+="${send:+,}$((i + 1))"
  done
  "$bin/zkadmin" area add "$home" --tag BENCH --wcarea 1 --recv 1 --send "$send" >/dev/null
}

# toss HOME: runs zelkor FILE and prints its seconds; keeps the peak memory.
toss() {
  local home=$1 out
  out=$(mktemp)
  /usr/bin/time -f "%e %M" -o "$out" "$home/zelkor" FILE >/dev/null
  read -r secs kb <"$out"
  rm -f "$out"
  if [ "$kb" -gt "$(cat "$peak_file")" ]; then echo "$kb" >"$peak_file"; fi
  [ -z "$(ls "$home/inbound")" ] || { echo "toss left files in $home/inbound" >&2; exit 1; }
  echo "$secs"
}

seconds_of() { /usr/bin/time -f "%e" "$@" 2>&1 >/dev/null | tail -1; }
ratio() { python3 -c "print('%.2f' % ($1 / $2))"; }

echo "== throughput: 1,000 TICs of 2 KiB files"
for downlinks in 5 0; do
  home=$work/throughput$downlinks
  install "$home" "$downlinks"
  python3 "$here/make_tics.py" "$home/inbound" 1000 2048 BENCH 2:250/1 BENCH
  secs=$(toss "$home")
  echo "  $downlinks downlinks: $secs s, $(python3 -c "print('%.0f' % (1000 / $secs))") TICs per second"
done

echo "== scale: 100 TICs, 5 downlinks; empty installation against $files files and $messages messages"
empty=$work/scale-empty
install "$empty" 5
python3 "$here/make_tics.py" "$empty/inbound" 100 2048 BENCH 2:250/1 BENCH
base=$(toss "$empty")
full=$work/scale-full
install "$full" 5
echo "  filling the file database ..."
"$build/bench-tools/make_filedb" "$full/wildcat/" "$full/wildcat/filedb/ALLFILES" 1 "$files"
python3 - "$full/netmail" "$messages" <<'PY'
import os, sys
d, n = sys.argv[1], int(sys.argv[2])
for i in range(1, n + 1):
    header = bytearray(190)
    subject = ("/bbs/queue/SENT%06d.ZIP" % i).encode()
    header[72:72 + len(subject)] = subject
    with open(os.path.join(d, "%d.msg" % i), "wb") as f:
        f.write(bytes(header) + b"\0")
PY
python3 "$here/make_tics.py" "$full/inbound" 100 2048 BENCH 2:250/1 BENCH N
loaded=$(toss "$full")
echo "  empty: $base s; loaded: $loaded s; ratio $(ratio "$loaded" "$base") (goal: at most 2)"

echo "== large file: 1 GiB, 1 downlink (best of 3; written data is synced between runs)"
best() { python3 -c "import sys; print(min(float(x) for x in sys.argv[1:]))" "$@"; }
head -c $((1 << 30)) /dev/urandom >"$work/BIG.ZIP"
crc=$("$bin/zkcrc32" "$work/BIG.ZIP" | sed -n 's/.* in HEX is: \([0-9A-F]*\).*/\1/p')
cats=() cps=() tosses=()
for round in 1 2 3; do
  sync
  cat "$work/BIG.ZIP" >/dev/null
  cats+=("$(seconds_of cat "$work/BIG.ZIP")")
  mkdir -p "$work/cpdest"
  cps+=("$(seconds_of cp "$work/BIG.ZIP" "$work/cpdest/")")
  rm -rf "$work/cpdest"
  large=$work/large
  install "$large" 1
  cp "$work/BIG.ZIP" "$large/inbound/BIG.ZIP"
  printf 'Area BENCH\r\nFile BIG.ZIP\r\nCrc %s\r\nFrom 2:250/1\r\nPw BENCH\r\n' "$crc" \
    >"$large/inbound/BIG.TIC"
  sync
  cat "$large/inbound/BIG.ZIP" >/dev/null
  tosses+=("$(toss "$large")")
done
cat_s=$(best "${cats[@]}") cp_s=$(best "${cps[@]}") big=$(best "${tosses[@]}")
echo "  cat: $cat_s s; cp: $cp_s s; toss: $big s;" \
  "ratio to cat + cp $(python3 -c "print('%.2f' % ($big / ($cat_s + $cp_s)))") (goal: at most 1.5)"
rm -f "$work/BIG.ZIP"

echo "== memory: peak resident size of all runs $(($(cat "$peak_file") / 1024)) MiB (goal: under 64 MiB)"
rm -f "$peak_file"
[ -n "${2:-}" ] || rm -rf "$work"
