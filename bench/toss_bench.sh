#!/usr/bin/env bash
# Copyright 2027 The Zelkor developers. MIT licence: see the LICENSE file.

# The FILE run measured on the real programs of a Release build:
#   throughput  1,000 TICs of 10 KiB files with 0, 1 and 5 downlinks: TICs per second,
#               and the file-attach messages per downlink (two where the TIC and queue
#               paths under WORK_DIR do not fit one message subject)
#   prefix      1,000, 3,000 and 10,000 TICs whose names share their first characters
#               and arrive in order (F0000000, F0000001, ...), no downlinks: the cost
#               per TIC should stay flat (10,000 within 1.3 times 1,000)
#   scale       100 TICs, 5 downlinks, into a file database that already holds 100,000
#               names of the same prefix, with 20,000 messages in the netmail
#               directory, against 100 TICs on an empty installation (at most 2 times)
#   syscalls    system calls per TIC (strace -c over 1,000 TICs) with 0 and 5 downlinks
#   large file  one 1 GiB file with 1 downlink, against cat FILE > /dev/null + cp FILE
#   filelists   the no-downlink workload (1,000 TICs, 10 KiB zips with a FILE_ID.DIZ,
#               empty descriptions) with FILES.BBS and FILE_ID.DIZ on, against both
#               off (goal: at most 1.3 times); and one 1 GiB zip whose FILE_ID.DIZ is
#               read through the central directory
#   bso         1,000 TICs of 10 KiB files, 5 downlinks, sent through the file-attach
#               netmail and through the BinkleyTerm-style outbound: the BSO run's time
#               against the netmail run's (goal: at most 1.0), best of three each
#   floor       10,000 and 30,000 TICs of 2 KiB files, no downlinks: milliseconds per
#               TIC, and beside them bench-tools/min_toss (read the TIC, check the
#               CRC, one rename, one record appended, the TIC deleted) on the same
#               10,000: time and system calls per TIC of both (goal: at most 1.3
#               times the floor's time, at most 40 calls per TIC)
#   downlinks   200 TICs of 2 KiB files to 50 and to 100 downlinks, from an
#               installation whose path is over 40 characters (two file-attach
#               messages per forward): milliseconds per downlink and TIC, the
#               no-downlink toss of the same TICs taken off
#   htick       only with ZK_BENCH_HTICK=PATH_TO_HTICK (off by default, never in CI):
#               Zelkor beside htick, the Husky TIC processor, in one run, each round
#               running both in turn (medians of ZK_BENCH_ROUNDS rounds, default 5):
#               1,000 and 10,000 TICs of 2 KiB files without downlinks; 1,000 TICs
#               to 5 downlinks and 200 TICs to 50 and 100 from a long installation
#               path (Zelkor through file-attach netmail and through the
#               BinkleyTerm-style outbound, htick through its outbound):
#               milliseconds per downlink and TIC, the
#               no-downlink toss taken off; system calls per TIC (strace -f -c,
#               1,000 TICs, 0 and 5 downlinks). ZK_BENCH_HTICK_PRELOAD=LIB is put in
#               htick's LD_PRELOAD (for a shim that skips its outbound-name sleeps).
#   memory      the peak resident size of every run
#
#   bench/toss_bench.sh BUILD_DIR [WORK_DIR]
# WORK_DIR (default: a temporary directory) must be on one filesystem.
# ZK_BENCH_QUICK=1: a smaller scale case (10,000 files, 2,000 messages) and prefix
# runs of 1,000 and 3,000 only. ZK_BENCH_ONLY="throughput prefix ...": only those.
set -euo pipefail

build=$(cd "${1:?usage: bench/toss_bench.sh BUILD_DIR [WORK_DIR]}" && pwd)
bin=$build/bin
here=$(cd "$(dirname "$0")" && pwd)
work=${2:-$(mktemp -d)}
mkdir -p "$work"
files=100000 messages=20000 prefix_counts="1000 3000 10000"
if [ -n "${ZK_BENCH_QUICK:-}" ]; then files=10000 messages=2000 prefix_counts="1000 3000"; fi
only=${ZK_BENCH_ONLY:-throughput prefix scale syscalls large filelists bso floor downlinks${ZK_BENCH_HTICK:+ htick}}
floor_counts="10000 30000"
if [ -n "${ZK_BENCH_QUICK:-}" ]; then floor_counts="10000"; fi
peak_file=$(mktemp)
echo 0 >"$peak_file"

wanted() { [[ " $only " == *" $1 "* ]]; }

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

# tics HOME COUNT SIZE [PREFIX]: COUNT TICs from the uplink into HOME's inbound.
tics() { python3 "$here/make_tics.py" "$1/inbound" "$2" "$3" BENCH 2:250/1 BENCH "${4:-F}"; }

seconds_of() { /usr/bin/time -f "%e" "$@" 2>&1 >/dev/null | tail -1; }
best() { python3 -c "import sys; print(min(float(x) for x in sys.argv[1:]))" "$@"; }
ratio() { python3 -c "print('%.2f' % ($1 / $2))"; }
per_second() { python3 -c "print('%.0f' % ($1 / $2))"; }

if wanted throughput; then
  echo "== throughput: 1,000 TICs of 10 KiB files"
  for downlinks in 0 1 5; do
    home=$work/throughput$downlinks
    install "$home" "$downlinks"
    tics "$home" 1000 10240
    secs=$(toss "$home")
    line="  $downlinks downlinks: $secs s, $(per_second 1000 "$secs") TICs per second"
    if [ "$downlinks" -gt 0 ]; then
      # Two file-attach messages per downlink where the TIC and queue paths do not
      # fit one subject (a long WORK_DIR); one where they do.
      msgs=$(find "$home/netmail" -name '*.msg' | wc -l)
      line+=", $((msgs / (1000 * downlinks))) message(s) per downlink"
    fi
    echo "$line"
  done
fi

if wanted bso; then
  echo "== bso: 1,000 TICs of 10 KiB files, 5 downlinks, netmail attach against BSO"
  best() {  # best MODE: the best of three runs' seconds
    local mode=$1 b="" home secs
    for _ in 1 2 3; do
      home=$work/bso-$mode
      install "$home" 5
      if [ "$mode" = bso ]; then
        mkdir -p "$home/outbound"
        "$bin/zkadmin" config set "$home" SendMethod BSO >/dev/null
        "$bin/zkadmin" config set "$home" OutboundDir "$home/outbound" >/dev/null
      fi
      tics "$home" 1000 10240
      secs=$(toss "$home")
      if [ -z "$b" ] || python3 -c "import sys; sys.exit(0 if $secs < $b else 1)"; then b=$secs; fi
    done
    echo "$b"
  }
  netmail_secs=$(best netmail)
  bso_secs=$(best bso)
  flows=$(find "$work/bso-bso/outbound" -name '*.flo' | wc -l)
  lines=$(cat "$work/bso-bso/outbound"/*.flo | wc -l)
  echo "  netmail attach: $netmail_secs s; BSO: $bso_secs s ($flows flow files, $lines lines);" \
    "BSO / netmail $(ratio "$bso_secs" "$netmail_secs") (goal: at most 1.0)"
fi

if wanted prefix; then
  echo "== prefix: same-prefix names in order, 2 KiB files, no downlinks"
  first=""
  for count in $prefix_counts; do
    home=$work/prefix$count
    install "$home" 0
    tics "$home" "$count" 2048
    secs=$(toss "$home")
    per_tic=$(python3 -c "print('%.3f' % ($secs * 1000 / $count))")
    first=${first:-$per_tic}
    echo "  $count TICs: $secs s, $per_tic ms per TIC, $(ratio "$per_tic" "$first") times" \
      "the first (goal: at most 1.3)"
    rm -rf "$home"
  done
fi

if wanted scale; then
  echo "== scale: 100 TICs, 5 downlinks; empty installation against $files same-prefix" \
    "names and $messages messages"
  # The database holds F0000000, F0000001, ...; the TICs bring F00A0000, ...: the same
  # word bucket, each new name sorting after every name already indexed.
  empty=$work/scale-empty
  install "$empty" 5
  tics "$empty" 100 2048 F00A
  base=$(toss "$empty")
  full=$work/scale-full
  install "$full" 5
  echo "  filling the file database ..."
  "$build/bench-tools/make_filedb" "$full/wildcat/" "$full/wildcat/filedb/ALLFILES" 1 "$files" F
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
  tics "$full" 100 2048 F00A
  loaded=$(toss "$full")
  echo "  empty: $base s; loaded: $loaded s; ratio $(ratio "$loaded" "$base") (goal: at most 2)"
  rm -rf "$empty" "$full"
fi

if wanted syscalls; then
  echo "== syscalls: strace -f -c over 1,000 TICs of 2 KiB files (start-up included)"
  if command -v strace >/dev/null; then
    for downlinks in 0 5; do
      home=$work/syscalls$downlinks
      install "$home" "$downlinks"
      tics "$home" 1000 2048
      strace -f -c -o "$work/strace.txt" "$home/zelkor" FILE >/dev/null
      calls=$(awk '$NF == "total" { print $(NF-2) }' "$work/strace.txt")
      echo "  $downlinks downlinks: $calls calls, $(per_second "$calls" 1000) per TIC;" \
        "most: $(sort -k4 -n -r "$work/strace.txt" | awk '$NF != "total" && NF >= 5 \
          { printf "%s%s %d", sep, $NF, $4 / 1000; sep = ", " } NR == 6 { exit }')"
      rm -rf "$home"
    done
  else
    echo "  strace is not installed: skipped"
  fi
fi

if wanted large; then
  echo "== large file: 1 GiB, 1 downlink (best of 3; written data is synced between runs)"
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
  rm -rf "$work/BIG.ZIP" "$large"
fi

if wanted filelists; then
  echo "== filelists: 1,000 TICs of 10 KiB zips, no downlinks, FILES.BBS and FILE_ID.DIZ"
  declare -A best_of
  for flags in 16 $((16 | 256 | 512)); do
    runs=()
    for round in 1 2 3; do
      home=$work/lists$flags
      install "$home" 0
      "$bin/zkadmin" area set "$home" BENCH --flags "$flags" >/dev/null
      python3 "$here/make_tics.py" "$home/inbound" 1000 10240 BENCH 2:250/1 BENCH F zip
      runs+=("$(toss "$home")")
    done
    best_of[$flags]=$(best "${runs[@]}")
  done
  off=${best_of[16]} on=${best_of[$((16 | 256 | 512))]}
  lines=$(grep -c '^F' "$home/wildcat/files/1/FILES.BBS")
  echo "  off: $off s; on: $on s ($lines FILES.BBS entries); ratio $(ratio "$on" "$off") (goal: at most 1.3)"
  rm -rf "$work/lists16" "$home"
  # One 1 GiB zip: the DIZ is found through the central directory, the rest is
  # never read for it (the toss's own CRC check reads the file once, as for any
  # file), so the toss with the DIZ costs what the toss without it does.
  big=$work/bigzip
  mkdir -p "$work"
  python3 - "$work/BIG.ZIP" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_STORED, allowZip64=True) as z:
    z.writestr("FILE_ID.DIZ", "A big one\r\n")
    with z.open("DATA.BIN", "w", force_zip64=True) as f:
        chunk = b"\0" * (1 << 20)
        for _ in range(1024):
            f.write(chunk)
PY
  crc=$("$bin/zkcrc32" "$work/BIG.ZIP" | sed -n 's/.* in HEX is: \([0-9A-F]*\).*/\1/p')
  declare -A big_of
  for flags in 16 $((16 | 512)); do
    runs=()
    for round in 1 2 3; do
      install "$big" 0
      "$bin/zkadmin" area set "$big" BENCH --flags "$flags" >/dev/null
      cp "$work/BIG.ZIP" "$big/inbound/BIG.ZIP"
      printf 'Area BENCH\r\nFile BIG.ZIP\r\nCrc %s\r\nFrom 2:250/1\r\nPw BENCH\r\n' "$crc" \
        >"$big/inbound/BIG.TIC"
      sync
      runs+=("$(toss "$big")")
    done
    big_of[$flags]=$(best "${runs[@]}")
  done
  desc=$("$bin/zkadmin" dump files "$big" 1 | python3 -c "import json,sys; print(json.loads(sys.stdin.readline())['Description'])")
  echo "  1 GiB zip: ${big_of[16]} s without, ${big_of[$((16 | 512))]} s with FILE_ID.DIZ" \
    "(described as \"$desc\")"
  rm -f "$work/BIG.ZIP"
  rm -rf "$big"
fi

# calls_per_tic COUNT PROGRAM ARGS...: system calls per TIC of one run under strace.
calls_per_tic() {
  local count=$1
  shift
  strace -f -c -o "$work/strace.txt" "$@" >/dev/null
  python3 -c "print('%.1f' % ($(awk '$NF == "total" { print $(NF-2) }' "$work/strace.txt") / $count))"
}

if wanted floor; then
  echo "== floor: no downlinks, 2 KiB files; Zelkor against bench-tools/min_toss"
  for count in $floor_counts; do
    home=$work/floor$count
    install "$home" 0
    tics "$home" "$count" 2048
    secs=$(toss "$home")
    echo "  $count TICs: $secs s, $(python3 -c "print('%.3f' % ($secs * 1000 / $count))") ms per TIC"
    rm -rf "$home"
  done
  count=10000
  home=$work/floor
  install "$home" 0
  tics "$home" $count 2048
  mkdir -p "$work/floor-min/area" && cp -p "$home"/inbound/* "$work/floor-min/"
  rm -rf "$work/floor-min/area"/* "$work/floor-min/records"
  min_secs=$(seconds_of "$build/bench-tools/min_toss" "$work/floor-min" "$work/floor-min/area" \
    "$work/floor-min/records")
  secs=$(toss "$home")
  echo "  $count TICs: Zelkor $secs s, min_toss $min_secs s; ratio $(ratio "$secs" "$min_secs")" \
    "(goal: at most 1.3)"
  if command -v strace >/dev/null; then
    rm -rf "$home" "$work/floor-min"
    install "$home" 0
    tics "$home" $count 2048
    mkdir -p "$work/floor-min/area" && cp -p "$home"/inbound/* "$work/floor-min/"
    ours=$(calls_per_tic $count "$home/zelkor" FILE)
    theirs=$(calls_per_tic $count "$build/bench-tools/min_toss" "$work/floor-min" \
      "$work/floor-min/area" "$work/floor-min/records")
    echo "  system calls per TIC: Zelkor $ours, min_toss $theirs (goal: at most 40)"
  fi
  rm -rf "$home" "$work/floor-min"
fi

if wanted downlinks; then
  echo "== downlinks: 200 TICs to 50 and 100 downlinks, installation path over 40 characters"
  # Paths may have at most 50 characters: over 40 under the default WORK_DIR.
  long=$work/long-installation
  count=200
  home=$long/none
  install "$home" 0
  tics "$home" $count 2048
  none=$(toss "$home")
  rm -rf "$home"
  for downlinks in 50 100; do
    home=$long/d$downlinks
    install "$home" "$downlinks"
    tics "$home" $count 2048
    secs=$(toss "$home")
    msgs=$(find "$home/netmail" -name '*.msg' | wc -l)
    echo "  $downlinks downlinks: $secs s ($none s without), $(python3 -c \
      "print('%.3f' % (($secs - $none) * 1000 / ($count * $downlinks)))") ms per downlink" \
      "and TIC, $((msgs / (count * downlinks))) message(s) per forward"
    rm -rf "$home"
  done
fi

# htick_install HOME DOWNLINKS: the same node, uplink, downlinks and area for htick.
htick_install() {
  local home=$1 downlinks=$2 links="" i
  rm -rf "$home"
  mkdir -p "$home"/{inbound,protinbound,localinbound,tmpinbound,outbound,ticout,busy,pass,files/BENCH,log,tmpout}
  {
    printf 'Sysop Bench\nAddress 2:250/100\n'
    for key in Inbound:inbound ProtInbound:protinbound LocalInbound:localinbound \
      TempInbound:tmpinbound Outbound:outbound TempOutbound:tmpout TicOutbound:ticout \
      BusyFileDir:busy PassFileAreaDir:pass FileAreaBaseDir:files LogFileDir:log; do
      printf '%s %s/%s/\n' "${key%%:*}" "$home" "${key#*:}"
    done
    printf 'LogLevels 1-9A-Z\nScreenLogLevels 1\n'
    printf '\nLink uplink\nAka 2:250/1\nourAka 2:250/100\nticPwd BENCH\n'
    for ((i = 1; i <= downlinks; i++)); do
      printf '\nLink down%d\nAka 2:250/%d\nourAka 2:250/100\nticPwd D%d\n' "$i" $((10 + i)) "$i"
      links+=" 2:250/$((10 + i))"
    done
    printf '\nFileArea BENCH %s/files/BENCH/ 2:250/1%s\n' "$home" "$links"
  } >"$home/config"
}

# run_htick HOME [WRAPPER...]: htick toss on HOME (under WRAPPER, if given).
run_htick() {
  local home=$1
  shift
  FIDOCONFIG=$home/config LD_PRELOAD=${ZK_BENCH_HTICK_PRELOAD:-} "$@" "$ZK_BENCH_HTICK" toss >/dev/null
}

# htick_toss HOME: runs htick toss and prints its seconds; keeps the peak memory.
htick_toss() {
  local home=$1 out
  out=$(mktemp)
  run_htick "$home" /usr/bin/time -f "%e %M" -o "$out"
  read -r secs kb <"$out"
  rm -f "$out"
  if [ "$kb" -gt "$(cat "$peak_file")" ]; then echo "$kb" >"$peak_file"; fi
  [ -z "$(ls "$home/inbound")" ] || { echo "htick left files in $home/inbound" >&2; exit 1; }
  echo "$secs"
}

if wanted htick && [ -n "${ZK_BENCH_HTICK:-}" ]; then
  rounds=${ZK_BENCH_ROUNDS:-5}
  echo "== htick: Zelkor beside $ZK_BENCH_HTICK, medians of $rounds interleaved rounds"
  median() { python3 -c "import statistics, sys; print(statistics.median(float(x) for x in sys.argv[1:]))" "$@"; }
  # Each case is made once as a template (installation and TICs) and copied back to its
  # own path before every run, so that the rounds measure the toss only.
  long=$work/long-installation
  declare -A runs
  cases=()
  prepare() {  # prepare NAME PROGRAM DOWNLINKS COUNT [bso]
    local name=$1 program=$2 downlinks=$3 count=$4 home=$long/$1
    if [ "$program" = zelkor ]; then
      install "$home" "$downlinks"
      if [ "${5:-}" = bso ]; then
        mkdir -p "$home/outbound"
        "$bin/zkadmin" config set "$home" SendMethod BSO >/dev/null
        "$bin/zkadmin" config set "$home" OutboundDir "$home/outbound" >/dev/null
      fi
    else
      htick_install "$home" "$downlinks"
    fi
    tics "$home" "$count" 2048
    rm -rf "$home.template" && mv "$home" "$home.template"
    cases+=("$name:$program")
  }
  for count in 1000 10000; do
    prepare "z$count" zelkor 0 "$count"
    prepare "h$count" htick 0 "$count"
  done
  prepare z200 zelkor 0 200
  prepare h200 htick 0 200
  # 5 downlinks get 1,000 TICs, so that a run takes long enough for time's
  # hundredths of a second.
  forward_tics() { if [ "$1" -lt 50 ]; then echo 1000; else echo 200; fi; }
  for downlinks in 5 50 100; do
    n=$(forward_tics "$downlinks")
    prepare "zn$downlinks" zelkor "$downlinks" "$n"
    prepare "zb$downlinks" zelkor "$downlinks" "$n" bso
    prepare "hb$downlinks" htick "$downlinks" "$n"
  done
  for ((round = 1; round <= rounds; round++)); do
    for entry in "${cases[@]}"; do
      name=${entry%%:*} home=$long/${entry%%:*}
      rm -rf "$home" && cp -a "$home.template" "$home"
      sync
      if [ "${entry#*:}" = zelkor ]; then secs=$(toss "$home"); else secs=$(htick_toss "$home"); fi
      runs[$name]+=" $secs"
      rm -rf "$home"
    done
  done
  declare -A med
  for entry in "${cases[@]}"; do
    name=${entry%%:*}
    # shellcheck disable=SC2086
    med[$name]=$(median ${runs[$name]})
    rm -rf "$long/$name.template"
  done
  for count in 1000 10000; do
    echo "  $count TICs, no downlinks: Zelkor ${med[z$count]} s, htick ${med[h$count]} s;" \
      "Zelkor / htick $(ratio "${med[z$count]}" "${med[h$count]}")" \
      "(runs: Zelkor${runs[z$count]}; htick${runs[h$count]})"
  done
  per_link() { python3 -c "print('%.4f' % (($1 - $2) * 1000 / ($4 * $3)))"; }
  for downlinks in 5 50 100; do
    n=$(forward_tics "$downlinks")
    zn=$(per_link "${med[zn$downlinks]}" "${med[z$n]}" "$downlinks" "$n")
    zb=$(per_link "${med[zb$downlinks]}" "${med[z$n]}" "$downlinks" "$n")
    hb=$(per_link "${med[hb$downlinks]}" "${med[h$n]}" "$downlinks" "$n")
    echo "  $n TICs to $downlinks downlinks, ms per downlink and TIC: Zelkor netmail $zn," \
      "Zelkor BSO $zb, htick $hb; Zelkor netmail / htick $(ratio "$zn" "$hb")," \
      "Zelkor BSO / htick $(ratio "$zb" "$hb")" \
      "(medians ${med[zn$downlinks]} / ${med[zb$downlinks]} / ${med[hb$downlinks]} s;" \
      "no downlinks ${med[z$n]} / ${med[h$n]} s)"
  done
  if command -v strace >/dev/null; then
    for downlinks in 0 5; do
      home=$long/sz$downlinks
      install "$home" "$downlinks"
      tics "$home" 1000 2048
      ours=$(calls_per_tic 1000 "$home/zelkor" FILE)
      rm -rf "$home"
      home=$long/sh$downlinks
      htick_install "$home" "$downlinks"
      tics "$home" 1000 2048
      strace -f -c -o "$work/strace.txt" env FIDOCONFIG="$home/config" \
        LD_PRELOAD="${ZK_BENCH_HTICK_PRELOAD:-}" "$ZK_BENCH_HTICK" toss >/dev/null
      theirs=$(python3 -c "print('%.1f' % ($(awk '$NF == "total" { print $(NF-2) }' "$work/strace.txt") / 1000))")
      echo "  system calls per TIC, 1,000 TICs, $downlinks downlinks: Zelkor $ours, htick $theirs"
      rm -rf "$home"
    done
  fi
fi

echo "== memory: peak resident size of all runs $(($(cat "$peak_file") / 1024)) MiB (goal: under 64 MiB)"
rm -f "$peak_file"
[ -n "${2:-}" ] || rm -rf "$work"
