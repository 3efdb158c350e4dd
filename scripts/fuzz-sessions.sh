#!/usr/bin/env bash
# Runs typed sessions of the cable dialogs for a long time and lists what
# they find: scripts/fuzz-sessions.sh SECONDS [DIR] [SEED]
# Every kind of finding is counted and its first session kept in DIR
# (default fuzz-sessions/) as a file that replays it with its transcript:
#   build/bin/fuzz_data session replay DIR/finding-N.txt
# (FUZZ_SURVEY=DIR in the environment shows every finding of the replay, not
# only the first; FUZZ_SESSION_INCH=1 types every session in inches;
# FUZZ_SESSION_GC=1 collects garbage before and after every typed line;
# FUZZ_SESSION_WAYS=1 types each way on a message names in a copy of the
# session, and a step refused there, or one that changes in the cable what
# it does not name, is a finding).
# A crash or a hang of a session is a finding like the others; should the
# driver itself end, what it ran last is kept as DIR/ended-SEED.txt and the
# run goes on with the next seed.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:?usage: scripts/fuzz-sessions.sh SECONDS [DIR] [SEED]}"
out="$(realpath -m "${2:-fuzz-sessions}")"
seed="${3:-1}"
dir="${FUZZ_BUILD_DIR:-$root/build}"
[ -f "$dir/CMakeCache.txt" ] || cmake -S "$root" -B "$dir" > /dev/null
cmake --build "$dir" --target fuzz_data lumo_cables mirt_tools -j 4 > /dev/null || exit 1
mkdir -p "$out"
end=$((SECONDS + ${seconds%.*}))
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
while [ $SECONDS -lt $end ]; do
  left=$((end - SECONDS))
  (cd "$work" && FUZZ_SURVEY="$out/seed-$seed" timeout --signal=KILL $((left + 1800)) \
    "$dir/bin/fuzz_data" session "$left" "$seed" < /dev/null > "$out/report-$seed.txt" 2>&1)
  status=$?
  if [ $status -ne 0 ]; then
    echo "seed $seed ended with status $status: $(tail -2 "$out/report-$seed.txt" | head -1)"
    [ -f "$work/fuzz-failure-session.txt" ] && mv "$work/fuzz-failure-session.txt" "$out/ended-$seed.txt"
  fi
  seed=$((seed + 1))
done
# The findings of every seed, by kind, most frequent first (each kind's
# first session is named in the seed's report).
cat "$out"/report-*.txt 2>/dev/null | awk '/^ *[0-9]+  / {n = $1; sub(/^ *[0-9]+  /, ""); k[$0] += n}
  END {for (x in k) printf "%7d  %s\n", k[x], x}' | sort -rn
grep -h "^session survey" "$out"/report-*.txt 2>/dev/null |
  awk '{s += $3; c += $5} END {printf "%d sessions, %d without a finding\n", s, c}'
# The most sessions without a finding one after the other, per driver run
# (a driver that ended starts the next seed afresh).
for report in "$out"/report-*.txt; do
  [ -f "$report" ] || continue
  longest="$(sed -n 's/^session longest clean run: \([0-9]*\).*/\1/p' "$report")"
  echo "seed ${report##*/report-}: longest clean run ${longest:-unknown}" | sed 's/\.txt:/:/'
done
