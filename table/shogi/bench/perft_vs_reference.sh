#!/bin/bash
# Perft from the start position with this engine's generator and with the reference engine
# (Debian's fairy-stockfish, installed when missing), one after the other in one run, printing
# the leaves and leaves per CPU second of each (the machine may be loaded) and their ratio.
# Usage: table/shogi/bench/perft_vs_reference.sh [build dir, default build] [depth, default 5]
set -euo pipefail
build=${1:-build}
depth=${2:-5}
ours_bin="$build/bench/table_shogi_engine_bench"
[ -x "$ours_bin" ] || { echo "build $ours_bin first (ninja -C $build bench/table_shogi_engine_bench)" >&2; exit 1; }
ref_bin=$(command -v fairy-stockfish || echo /usr/games/fairy-stockfish)
if [ ! -x "$ref_bin" ]; then
  apt-get install -y fairy-stockfish >/dev/null
  ref_bin=/usr/games/fairy-stockfish
fi

# Ours: the benchmark's perft counters (leaves and leaves per CPU second of one pass).
ours_json=$("$ours_bin" --benchmark_filter="BM_PerftFromStart/$depth/" --benchmark_format=json 2>/dev/null)
ours_leaves=$(echo "$ours_json" | awk -F': ' '/"leaves":/ {gsub(",", "", $2); printf "%.0f", $2}')
ours_rate=$(echo "$ours_json" | awk -F': ' '/"leaves\/s":/ {gsub(",", "", $2); printf "%.0f", $2}')

# Reference: its own perft command, its CPU time taken by the shell.
TIMEFORMAT='%U %S'
cpu_file=$(mktemp)
trap 'rm -f "$cpu_file"' EXIT
{ time ref_out=$(printf 'uci\nsetoption name UCI_Variant value shogi\nposition startpos\ngo perft %s\n' "$depth" |
  "$ref_bin" 2>/dev/null | sed -n '/Nodes searched/{p;q}'); } 2>"$cpu_file"
ref_leaves=$(echo "$ref_out" | awk '{print $NF}')
ref_rate=$(awk -v n="$ref_leaves" '{printf "%.0f", n / ($1 + $2)}' "$cpu_file")

printf 'perft %d  ours: %s leaves, %s leaves/s\n' "$depth" "$ours_leaves" "$ours_rate"
printf 'perft %d  fairy-stockfish: %s leaves, %s leaves/s\n' "$depth" "$ref_leaves" "$ref_rate"
awk -v a="$ours_rate" -v b="$ref_rate" 'BEGIN {printf "ours / reference: %.2f\n", a / b}'
