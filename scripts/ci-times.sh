#!/usr/bin/env bash
# Where CI's time goes, run by hand: scripts/ci-times.sh [REVISION] [CPUS]
# Runs .ci/run on a fresh clone of REVISION (default HEAD) with no compiler
# cache, restricted to the processors CPUS names (taskset's list, e.g. 0,1),
# then prints the processor time (user + system, seconds) of each phase and
# of the ten costliest test programs, plain and under the sanitizers, and
# the wall time. Needs a machine with nothing else running to be fair.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
rev="${1:-HEAD}"
cpus="${2:-}"
work=$(mktemp -d /tmp/ci-times.XXXXXX)
# Kept: the clone, its builds, the log and the raw figures (phases, cpulog).
git clone -q "$root" "$work/src"
git -C "$work/src" checkout -q "$(git -C "$root" rev-parse "$rev")"
# Each process's own processor time and its children's, by program, with its
# pid and its parent's, appended at its exit (a forked child that leaves by
# _exit is counted in its parent's alone; one that exits is counted once, in
# its parent's, when the two are added up below).
cat > "$work/cpulog.c" <<'C'
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>
static double s(struct timeval t) { return t.tv_sec + t.tv_usec / 1e6; }
__attribute__((destructor)) static void cpulog(void) {
  const char* path = getenv("CI_CPULOG");
  char exe[512], line[700];
  struct rusage self, kids;
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (!path || n < 0) return;
  exe[n] = 0;
  getrusage(RUSAGE_SELF, &self);
  getrusage(RUSAGE_CHILDREN, &kids);
  int len = snprintf(line, sizeof line, "%s %.3f %.3f %d %d\n", exe, s(self.ru_utime) + s(self.ru_stime),
                     s(kids.ru_utime) + s(kids.ru_stime), (int)getpid(), (int)getppid());
  int fd = open(path, O_WRONLY | O_APPEND | O_CREAT, 0644);
  if (fd >= 0) {
    if (write(fd, line, len) < 0) {}
    close(fd);
  }
}
C
cc -O2 -shared -fPIC -o "$work/cpulog.so" "$work/cpulog.c"
export CI_TIMES="$work/phases" CI_CPULOG="$work/cpulog" CCACHE_DISABLE=1
run=(bash -c 'bash .ci/run > ../ci.log 2>&1; rc=$?; times > ../total; exit $rc')
[ -n "$cpus" ] && run=(taskset -c "$cpus" "${run[@]}")
start=$(date +%s)
rc=0
(cd "$work/src" && LD_PRELOAD="$work/cpulog.so" "${run[@]}") || rc=$?
wall=$(( $(date +%s) - start ))
total=$(awk 'NR == 2 { gsub(/[ms]/, " "); printf "%.0f", $1 * 60 + $2 + $3 * 60 + $4 }' "$work/total")
echo "CI: exit $rc, wall ${wall} s, processor ${total} s ($(( total / 60 )) min); log: $work/ci.log"
touch "$work/phases" "$work/cpulog"
awk -v total="$total" '{ sum += $NF; cpu = $NF; $NF = ""; printf "%-24s %6d\n", $0, cpu }
  END { printf "%-24s %6d\n", "fuzz and the rest", total - sum }' "$work/phases"
for kind in build build-asan; do
  echo "Costliest test programs ($kind), processor seconds:"
  # A process forked from a test program that logged too is in that one's
  # children's time.
  awk -v dir="/$kind/bin/" 'NR == FNR { program[$4] = $1; next }
       index($1, dir) && $1 ~ /_test$/ && program[$5] != $1 { n = split($1, part, "/"); c[part[n]] += $2 + $3 }
       END { for (name in c) printf "%6.0f %s\n", c[name], name }' "$work/cpulog" "$work/cpulog" | sort -g -r | head -10
done
exit $rc
