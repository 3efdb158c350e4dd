#!/usr/bin/env bash
# Replays the project's runs on another revision and on the working tree, and
# lists what differs: scripts/replay-against.sh REV
#
# REV (a commit, a tag, a branch) is checked out beside the working tree (a
# shared clone under build-replay/, kept for the next run) and built there by
# its own scripts/build.sh; the working tree is built as it stands; both with
# DEBUG_INFO=none and the compiler cache where one is installed. Then, on
# both builds, the same inputs run:
#   - every scenario script of tests/scenarios (the working tree's, and any
#     only REV has), run as tests/run_scenario.cmake runs it;
#   - the examples of examples/ (each script that is no customization file),
#     run as scripts/run-sample.sh runs them, from the working tree;
#   - REPLAY_SESSIONS (default 2000) seeded random typed sessions of the
#     session fuzzer. The typist makes each line from what the running
#     dialogs ask, so its lines depend on the build's answers: the working
#     tree's driver types them once (fixed seeds 1..REPLAY_JOBS), keeping each
#     session's text, and both builds' drivers replay those very lines
#     (fuzz_data session replay, which every revision since the release has),
#     each session followed by one line that lists every cable of the model
#     with its stored record and each member's volume.
# Every transcript line, record and volume that differs is printed, grouped
# by kind (crash, finding of the fuzzer's oracle, refusal, message wording,
# prompt, record, volume, other), each distinct change once with how often it
# came and where (scenario:line, session file:line); addresses, folders,
# process ids and timings are masked. The whole listing, every differing line
# with its place, is kept in build-replay/out/differences.txt, and both
# sides' transcripts under build-replay/out/{rev,tree}/.
#
# REPLAY_JOBS (default 4) processes run at once; REPLAY_BUILT=1 takes both
# builds as they stand (a second look at the same revision); REPLAY_SHOW=N
# prints N distinct changes of each kind (default 40). The comparison needs
# python3.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
self="$root/scripts/replay-against.sh"

# ------------------------------------------------------------ one unit
# (internal) --unit SIDE BUILD KIND ITEM OUT: runs one scenario, example or
# batch of sessions on one build, its transcript into OUT.
if [ "${1:-}" = "--unit" ]; then
  side="$2" build="$3" kind="$4" item="$5" out="$6"
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
  case "$kind" in
    scenario)
      # As tests/run_scenario.cmake: a settings store of its own, no
      # customization folders, the first line's arguments.
      unset MODELER_CORP_DIR MODELER_SITE_DIR MODELER_USER_DIR
      export MODELER_HOME="$work/home"
      args=()
      first="$(head -c 400 "$item" | head -1)"
      if [[ "$first" == "; modeler: "* ]]; then
        a="${first#; modeler: }"
        a="${a//\{test-modules\}/$build/test-modules}"
        a="${a//\{cable-test-modules\}/$build/cable-test-modules}"
        a="${a//\{modules\}/$build}"
        a="${a//\{root\}/$build}"
        read -r -a args <<< "$a"
      fi
      set +e
      (cd "$(dirname "$item")/../.." && timeout --signal=KILL 600 "$build/bin/modeler" --strict "${args[@]}" "$item") \
        > "$out" 2> "$work/err"
      status=$?
      set -e
      sed 's/^/stderr: /' "$work/err" >> "$out"
      echo "exit status $status" >> "$out"
      ;;
    example)
      export MODELER_HOME="$work/home"
      set +e
      (cd "$root" && timeout --signal=KILL 600 "$build/bin/modeler" --strict "$item") > "$out" 2> "$work/err"
      status=$?
      set -e
      sed 's/^/stderr: /' "$work/err" >> "$out"
      echo "exit status $status" >> "$out"
      ;;
    sessions)
      # A batch of kept sessions (ITEM lists their files), replayed in one
      # driver; a driver that ends (a crash, a hang) is said at the session
      # it ran, and the next driver goes on after it.
      mapfile -t files < "$item"
      : > "$out"
      i=0
      while [ "$i" -lt "${#files[@]}" ]; do
        set +e
        (cd "$work" && FUZZ_SURVEY="$work/survey" timeout --signal=KILL 900 \
          "$build/bin/fuzz_data" session replay "${files[@]:$i}" < /dev/null) > "$work/log" 2> "$work/err"
        status=$?
        set -e
        done_now="$(grep -c '^session: .* answered$' "$work/log" || true)"
        grep -v '^session survey\|^session longest\|^session: [0-9]* findings' "$work/log" >> "$out" || true
        i=$((i + done_now))
        if [ "$status" -ne 0 ] && [ "$i" -lt "${#files[@]}" ]; then
          grep -v 'the input is saved' "$work/err" | sed 's/^/stderr: /' >> "$out" || true
          echo "the driver ended with status $status" >> "$out"
          echo "session: ${files[$i]} answered" >> "$out"
          i=$((i + 1))
        fi
      done
      ;;
  esac
  exit 0
fi

scratch="$root/build-replay"
src="$scratch/src"
out="$scratch/out"
rev_build="$src/build"
tree_build="$root/build"

# ------------------------------------------------------------ the comparison
compare() {
python3 - "$out" "$rev_build" "$src" "$tree_build" "$root" "$1" <<'PY'
import difflib, os, re, sys
from collections import defaultdict, OrderedDict

out, rev_build, rev_src, tree_build, tree_src, rev = sys.argv[1:]

def mask_common(line):
    line = re.sub(r"fuzz-session-\d+", "fuzz-session-<pid>", line)
    line = re.sub(r"/tmp/tmp\.[A-Za-z0-9]+", "<tmp>", line)
    line = re.sub(r"0x[0-9a-fA-F]+", "0x<addr>", line)
    line = re.sub(r"#<([^<>]*?) [0-9a-fA-F]{6,}>", r"#<\1 <addr>>", line)
    line = re.sub(r"\b\d+(\.\d+)? ?(ms|us|µs|ns)\b", "<time>", line)
    line = re.sub(r"\b(in|took|after) \d+(\.\d+)? ?s\b", r"\1 <time>", line)
    line = re.sub(r"(executions|sessions) in \d+(\.\d+)? s", r"\1 in <time>", line)
    line = re.sub(r"\bpid \d+", "pid <pid>", line)
    line = re.sub(r"### ====*", "### ===", line)
    # A computed length or volume is compared to six decimals: its last
    # digits follow the order of the kernel's arithmetic.
    line = re.sub(r"(?<![\w.])(-?\d+\.\d{6})\d{4,}(e-?\d+)?", lambda m: f"{float(m.group(0)):.6f}".replace("-0.000000", "0.000000"), line)
    return line

def masker(build, src):
    names = '" "'.join(build.strip("/").split("/"))
    def mask(line):
        line = line.replace(f'(:ABSOLUTE "{names}"', "(:ABSOLUTE <root>")
        line = line.replace(build, "<root>").replace(src, "<src>")
        return mask_common(line)
    return mask

masks = {"rev": masker(rev_build, rev_src), "tree": masker(tree_build, tree_src)}

def units(side):
    """Transcript units of a side: name -> list of lines."""
    d = os.path.join(out, side)
    found = OrderedDict()
    for f in sorted(os.listdir(d)):
        path = os.path.join(d, f)
        lines = open(path, errors="replace").read().splitlines()
        if f.startswith("batch-"):
            # One unit per session: its lines up to "session: FILE answered".
            cur = []
            for l in lines:
                m = re.match(r"^session: (.*) answered$", l)
                if m:
                    found[os.path.relpath(m.group(1), os.path.join(out, "typed"))] = cur
                    cur = []
                else:
                    cur.append(masks[side](l))
            if cur:
                found[f + " (unfinished)"] = cur
        else:
            found[f[:-4]] = [masks[side](l) for l in lines]
    return found

def expand(lines):
    """The record and volume lines of the state line, one a line."""
    res = []
    for l in lines:
        m = re.match(r'^"(record .*)"$', l)
        if m:
            body = m.group(1).replace('\\"', '"').replace("\\\\", "\\")
            res.extend(body.split(" || "))
        else:
            res.append(l)
    return res

def kind_of(line):
    if line is None:
        return None
    if re.search(r"^(the driver ended|exit status|stderr: |fuzz_data: )|Segmentation fault|Exception in |"
                 r"Internal error in the dialog runtime", line):
        return "crash or ending"
    if line.startswith(("FINDING:", "KNOWN FINDING:")):
        return "finding of the fuzzer's oracle"
    if line.startswith("record "):
        return "record"
    if line.startswith("volume "):
        return "volume"
    if line.startswith("Error: "):
        return "refusal"
    if line.startswith(("Message: ", "Warning: ", "Status: ")):
        return "message wording"
    if line.startswith("Prompt: "):
        return "prompt"
    return "other transcript line"

ORDER = ["crash or ending", "finding of the fuzzer's oracle", "refusal", "message wording", "prompt",
         "record", "volume", "other transcript line"]

def shape(line, typed=""):
    """What a change is, for grouping: the words typed and the numbers masked."""
    if line is None:
        return "(none)"
    for word in sorted(typed[2:].split(), key=len, reverse=True):
        if len(word) > 1:
            line = line.replace(word, "<typed>")
    line = re.sub(r"not carried out: .*", "not carried out: <rest>", line)
    return re.sub(r"-?\d+(\.\d+)?(e-?\d+)?", "#", line)[:300]

def segments(lines):
    """The answers to each typed line ("> ..."): the same typed lines run on both sides."""
    segs = [("(start)", [])]
    for l in lines:
        if l.startswith("> "):
            segs.append((l, []))
        else:
            segs[-1][1].append(l)
    return segs

STATE = "> (let ((*print-pretty* nil)) (format nil"

def record_delta(old, new):
    """The words of a record that differ, each with a little of what stands before it."""
    a, b = old.split(" "), new.split(" ")
    parts = []
    for tag, i1, i2, j1, j2 in difflib.SequenceMatcher(None, a, b, autojunk=False).get_opcodes():
        if tag != "equal":
            parts.append(f"{' '.join(a[max(0, i1 - 2):i1])} [{' '.join(a[i1:i2])} -> {' '.join(b[j1:j2])}]")
    return " ... ".join(parts)

rev_units, tree_units = units("rev"), units("tree")
groups = defaultdict(lambda: OrderedDict())
listing = []
differing = 0
for name in list(OrderedDict.fromkeys(list(tree_units) + list(rev_units))):
    a_all = expand(rev_units.get(name, ["(no transcript)"]))
    b_all = expand(tree_units.get(name, ["(no transcript)"]))
    if a_all == b_all:
        continue
    differing += 1
    sa, sb = segments(a_all), segments(b_all)
    for n in range(max(len(sa), len(sb))):
        typed, olds = sa[n] if n < len(sa) else (sb[n][0], ["(not reached)"])
        typed_b, news = sb[n] if n < len(sb) else (typed, ["(not reached)"])
        if olds == news:
            continue
        shown_typed = "the model's cables at the session's end" if typed.startswith(STATE) else typed
        sm = difflib.SequenceMatcher(None, olds, news, autojunk=False)
        for tag, i1, i2, j1, j2 in sm.get_opcodes():
            if tag == "equal":
                continue
            o, w = olds[i1:i2], news[j1:j2]
            for k in range(max(len(o), len(w))):
                old = o[k] if k < len(o) else None
                new = w[k] if k < len(w) else None
                kind = kind_of(new) if new is not None else kind_of(old)
                if old is not None and kind_of(old) in ORDER[:2]:
                    kind = kind_of(old)
                where = f"{name} after typed line {n}"
                listing.append(f"[{kind}] {where}: {shown_typed}\n  - {old}\n  + {new}")
                if old is not None and new is not None and kind == "record" and kind_of(old) == "record":
                    delta = record_delta(old, new)
                    key = (old.split(" ")[0], shape(delta))
                    old, new = old.split(" (")[0] + " ...", delta
                else:
                    key = (shape(old, typed), shape(new, typed))
                g = groups[kind].setdefault(key, {"count": 0, "where": [], "old": old, "new": new,
                                                  "typed": shown_typed})
                g["count"] += 1
                if len(g["where"]) < 3:
                    g["where"].append(where)

with open(os.path.join(out, "differences.txt"), "w") as f:
    f.write("\n".join(listing) + "\n")
total_units = len(set(rev_units) | set(tree_units))
print(f"\n{differing} of {total_units} transcripts differ between {rev} (-) and the working tree (+); "
      f"{len(listing)} lines in all, every one in {os.path.join(out, 'differences.txt')}")
limit = int(os.environ.get("REPLAY_SHOW", "40"))
for kind in ORDER:
    if kind not in groups:
        continue
    g = groups[kind]
    items = sorted(g.values(), key=lambda x: -x["count"])
    print(f"\n=== {kind}: {sum(x['count'] for x in items)} lines, {len(items)} distinct changes")
    for x in items[:limit]:
        print(f"{x['count']:6d}x  at {', '.join(x['where'])}")
        print(f"         after {x['typed']}")
        print(f"         - {x['old'] if x['old'] is not None else '(nothing)'}")
        print(f"         + {x['new'] if x['new'] is not None else '(nothing)'}")
    if len(items) > limit:
        print(f"  ... and {len(items) - limit} more distinct changes of this kind (REPLAY_SHOW=N shows more)")
PY
}

# (internal) --compare REV: the comparison of the last run again.
if [ "${1:-}" = "--compare" ]; then
  compare "$2"
  exit
fi

rev="${1:?usage: scripts/replay-against.sh REV}"
sessions="${REPLAY_SESSIONS:-2000}"
jobs="${REPLAY_JOBS:-4}"
command -v python3 > /dev/null || { echo "replay-against: python3 is needed for the comparison" >&2; exit 2; }
sha="$(git -C "$root" rev-parse --verify "$rev^{commit}")"
start=$SECONDS
# The compiler cache finds one checkout's objects for the other where paths
# are taken relative to a folder that holds both.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"

# ------------------------------------------------------------ the builds
mkdir -p "$scratch"
if [ ! -d "$src/.git" ]; then
  rm -rf "$src"
  git clone --quiet --shared --no-checkout "$root" "$src"
fi
git -C "$src" checkout --quiet --force --detach "$sha"
git -C "$src" clean --quiet -fdx -e /build/
if [ -n "${REPLAY_BUILT:-}" ]; then
  echo "taking the builds as they stand (REPLAY_BUILT)"
else
  echo "building $rev ($(git -C "$src" log -1 --format='%h %s'))"
  (cd "$src" && DEBUG_INFO=none scripts/build.sh > /dev/null 2> "$scratch/build-rev.log") ||
    { tail -20 "$scratch/build-rev.log"; exit 1; }
  echo "building the working tree"
  (cd "$root" && DEBUG_INFO=none scripts/build.sh > /dev/null 2> "$scratch/build-tree.log") ||
    { tail -20 "$scratch/build-tree.log"; exit 1; }
  echo "built in $((SECONDS - start)) s"
fi

# ------------------------------------------------------------ the sessions
# Typed once by the working tree's driver, REPLAY_JOBS drivers at once, each
# with its own fixed seed and its share of the sessions.
rm -rf "$out"
mkdir -p "$out/typed" "$out/rev" "$out/tree" "$out/units"
t0=$SECONDS
for j in $(seq 1 "$jobs"); do
  n=$(((sessions + jobs - 1) / jobs))
  [ "$j" -eq "$jobs" ] && n=$((sessions - n * (jobs - 1)))
  mkdir -p "$out/typed/$j" "$out/typed/work-$j"
  (cd "$out/typed/work-$j" && FUZZ_SESSION_KEEP="$out/typed/$j" FUZZ_SESSION_COUNT="$n" \
    timeout --signal=KILL 3600 "$tree_build/bin/fuzz_data" session 3600 "$j" < /dev/null > "$out/typed/log-$j" 2>&1) &
done
wait
rm -rf "$out"/typed/work-*
# Each session ends with one line that lists the model's cables: each one's
# stored record and each member's kind and volume (written with the host's
# and the cable module's own functions, which every revision has).
state='(let ((*print-pretty* nil)) (format nil "~{~A~^ || ~}" (loop for c in (ignore-errors (kro::host-inq-obj-children (kro::host-pathname-to-obj "/"))) for name = (ignore-errors (kro::host-inq-obj-pathname c)) append (cons (format nil "record ~A ~S" name (ignore-errors (kro::get-kro-cable-attr c :xform nil))) (loop for m in (if (kro::host-inq-part-p c) (list c) (ignore-errors (kro::host-inq-obj-children c))) collect (format nil "volume ~A ~A ~,2F" (ignore-errors (kro::host-inq-obj-pathname m)) (ignore-errors (kro::kro-inq-comp-type-attr m)) (ignore-errors (kro::host-inq-part-volume m))))))))'
find "$out/typed" -name 'session-*.txt' | sort > "$out/typed/all"
while read -r f; do echo "$state" >> "$f"; done < "$out/typed/all"
split -l 25 -d -a 4 "$out/typed/all" "$out/typed/batch-"
echo "typed $(wc -l < "$out/typed/all") sessions in $((SECONDS - t0)) s"

# ------------------------------------------------------------ the runs
t0=$SECONDS
{
  for side in rev tree; do
    build="$rev_build"
    [ "$side" = tree ] && build="$tree_build"
    for b in "$out"/typed/batch-*; do echo "$side $build sessions $b $out/$side/${b##*/}.log"; done
    for s in "$root"/tests/scenarios/*.lsp "$src"/tests/scenarios/*.lsp; do
      name="${s##*/}"
      # A scenario only REV has runs from REV's folder, one both have from the working tree's.
      [ "$s" != "$root/tests/scenarios/$name" ] && [ -f "$root/tests/scenarios/$name" ] && continue
      echo "$side $build scenario $s $out/$side/scenario-${name%.lsp}.log"
    done
    for e in "$root"/examples/*.lsp; do
      grep -q '^(in-package' "$e" && continue  # a customization file, loaded by the examples
      echo "$side $build example $e $out/$side/example-$(basename "$e" .lsp).log"
    done
  done
} > "$out/units/list"
# The longest first: the session batches.
xargs -P "$jobs" -L 1 "$self" --unit < "$out/units/list"
echo "ran $(wc -l < "$out/units/list") units (both sides) in $((SECONDS - t0)) s"

compare "$rev"
echo "replay against $rev took $((SECONDS - start)) s"
