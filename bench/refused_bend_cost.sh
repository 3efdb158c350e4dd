#!/usr/bin/env bash
# What a refused bend beside a curve costs, side by side with another build:
# a point typed on along the path while the bend beside a spline is refused
# (its preview names the largest radius that builds), and a refused Build of
# that cable. Each
# is the processor time (user + system) of a modeler session with N of them
# less that of the same session without, over N.
# With COUNT=instructions, each is the instructions the session executes
# (valgrind's callgrind), which a busy machine does not change.
#   bench/refused_bend_cost.sh BUILD_DIR [OTHER_BUILD_DIR] [N]
# e.g. bench/refused_bend_cost.sh build ../curvelimit-930/build 10
#      COUNT=instructions bench/refused_bend_cost.sh build ../curvelimit-930/build 4
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
n="${3:-10}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
setup() {
  cat <<LSP
(progn (load "$root/examples/customize.lsp" :verbose nil) :loaded)
(in-package "LUMO-CABLES")
(kro-set-check-design-rules nil :user t)
(progn (init-cable-vars) (set-cable-var :bend_rad 8)
  (update-table-with-points-rad-list
    (list (list (make-gpnt3d :x 0 :y 0 :z 0) 8 :line) (list (make-gpnt3d :x 100 :y 0 :z 0) 8 :line)
          (list (list (make-gpnt3d :x 113.61932 :y 1.540227 :z 0) (make-gpnt3d :x 124.669359 :y 9.535878 :z 0)
                      (make-gpnt3d :x 134.105607 :y 19.100057 :z 0)) 8 :spline-arc)
          (list (make-gpnt3d :x 189.080791 :y 158.662693 :z 0) 8 :line)))
  (kro-update-cable-feedback)
  (kro-build-rigid-cable "/spline1" :shape-params (list :uid "Round" :angle 0 :bend-rad 8
    :params (host-read-logical-table-row "Round" :row 1 :units :internal))))
rigid_cable :cable_part "/spline1" :check_rules :off
:bend_rad 500
LSP
}
cpu() {  # seconds of processor time (or instructions) the modeler of build dir $1 takes for script $2
  if [ "${COUNT:-}" = instructions ]; then
    valgrind --tool=callgrind --callgrind-out-file="$work/callgrind" "$1/bin/modeler" "$2" > "$work/out" 2>&1
    awk '/^(summary|totals):/ { print $2; exit }' "$work/callgrind"
    return
  fi
  /usr/bin/time -o "$work/time" -f "%U %S" "$1/bin/modeler" "$2" > "$work/out" 2>&1
  awk '{ print $1 + $2 }' "$work/time"
}
measure() {
  local dir="$1"
  setup > "$work/base.lsp"
  { setup; for i in $(seq 1 "$n"); do
    # On along the last segment: no new corner, the bend beside the spline still refused.
    awk -v k="$i" 'BEGIN { printf "%.6f,%.6f,0\n", 189.080791 + 54.975184 * k, 158.662693 + 139.562636 * k }'
  done; } > "$work/points.lsp"
  { setup; for i in $(seq 1 "$n"); do echo ":build_cbl"; done; } > "$work/builds.lsp"
  local base points builds
  base=$(cpu "$dir" "$work/base.lsp")
  points=$(cpu "$dir" "$work/points.lsp")
  builds=$(cpu "$dir" "$work/builds.lsp")
  if [ "${COUNT:-}" = instructions ]; then
    awk -v d="$dir" -v b="$base" -v p="$points" -v r="$builds" -v n="$n" \
      'BEGIN { printf "%s: a point typed %.1f M, a refused Build %.1f M (instructions each)\n", d, (p - b) / n / 1e6, (r - b) / n / 1e6 }'
    return
  fi
  awk -v d="$dir" -v b="$base" -v p="$points" -v r="$builds" -v n="$n" \
    'BEGIN { printf "%s: a point typed %.1f ms, a refused Build %.1f ms (of CPU each)\n", d, 1000 * (p - b) / n, 1000 * (r - b) / n }'
}
measure "$1"
if [ -n "${2:-}" ]; then measure "$2"; fi
