#!/usr/bin/env bash
# Builds the libFuzzer targets (CMake preset fuzz: clang, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs them, each over its corpus in fuzz/corpus/TARGET with
# its dictionary and options (fuzz/TARGET.options), then for SECONDS more of fuzzing.
#   scripts/fuzz.sh [--keep] [TARGET|all] [SECONDS]
#     TARGET    one target (fuzz/TARGET.cpp, e.g. vcard_reader), or all of them (default)
#     SECONDS   fuzzing time per target after its corpus (default 10: the regression run);
#               0 runs the corpus once and nothing more
#     --keep    merge the new inputs that reach new code into fuzz/corpus/TARGET; without it
#               they stay in build/fuzz/corpus/TARGET
# A crash or a failed property leaves its input in build/fuzz/findings/TARGET/ and makes the
# script fail once every target has run; each target's output is in build/fuzz/logs/.
set -euo pipefail
cd "$(dirname "$0")/.."

keep=no
if [ "${1:-}" = --keep ]; then
  keep=yes
  shift
fi
which=${1:-all}
seconds=${2:-10}
case "$seconds" in
  '' | *[!0-9]*)
    echo "fuzz.sh: SECONDS must be a whole number, not '$seconds'" >&2
    exit 2
    ;;
esac

targets=()
if [ "$which" = all ]; then
  for source in fuzz/*.cpp; do
    targets+=("$(basename "$source" .cpp)")
  done
elif [ -f "fuzz/$which.cpp" ]; then
  targets=("$which")
else
  echo "fuzz.sh: no target '$which'; the targets are:" $(basename -s .cpp fuzz/*.cpp) >&2
  exit 2
fi

scripts/install-deps.sh
cmake --preset fuzz >/dev/null
if [ "$which" = all ]; then
  cmake --build --preset fuzz -j "$(nproc)"
else
  cmake --build --preset fuzz -j "$(nproc)" --target "fuzz_$which"
fi

out=build/fuzz
mkdir -p "$out/logs"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Stack traces name functions and lines.
if [ -z "${ASAN_SYMBOLIZER_PATH:-}" ] && [ -x /usr/lib/llvm-14/bin/llvm-symbolizer ]; then
  export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer
fi

# The options file's [libfuzzer] entries become flags, its [asan] entries ASAN_OPTIONS.
options_of() {
  local file=$1 section=$2
  [ -f "$file" ] || return 0
  awk -v want="[$section]" '
    /^[ \t]*(#|$)/ { next }
    /^\[/ { inside = ($0 == want); next }
    inside { gsub(/[ \t]*=[ \t]*/, "="); print }
  ' "$file"
}

failed=()
printf '%-20s %12s  %s\n' TARGET EXECUTIONS RESULT
for target in "${targets[@]}"; do
  binary="$out/fuzz/fuzz_$target"
  corpus=fuzz/corpus/$target
  scratch=$out/corpus/$target
  findings=$out/findings/$target
  log=$out/logs/$target.log
  mkdir -p "$corpus" "$scratch" "$findings"

  flags=()
  asan=detect_leaks=1
  while IFS= read -r entry; do
    case "$entry" in
      dict=*) flags+=("-dict=fuzz/dict/${entry#dict=}") ;;
      *) flags+=("-$entry") ;;
    esac
  done < <(options_of "fuzz/$target.options" libfuzzer)
  while IFS= read -r entry; do
    asan="$asan:$entry"
  done < <(options_of "fuzz/$target.options" asan)
  if [ "$seconds" = 0 ]; then
    flags+=(-runs=0)
  else
    flags+=("-max_total_time=$seconds")
  fi

  # New inputs go into the first folder, the scratch one; the repository's corpus is read.
  touch "$out/logs/$target.start"
  status=0
  ASAN_OPTIONS=$asan "$binary" "${flags[@]}" -timeout=10 -print_final_stats=1 \
    "-artifact_prefix=$findings/" "$scratch" "$corpus" >"$log" 2>&1 || status=$?

  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  [ -n "$runs" ] || runs=$(sed -n 's/^Done \([0-9]*\) runs.*/\1/p' "$log" | tail -n 1)
  [ -n "$runs" ] || runs=$(sed -n 's/^#\([0-9]*\)[^0-9].*/\1/p' "$log" | tail -n 1)
  if [ $status -eq 0 ]; then
    printf '%-20s %12s  %s\n' "$target" "${runs:-?}" ok
  else
    printf '%-20s %12s  %s\n' "$target" "${runs:-?}" "FAILED (status $status, see $log)"
    grep -E '^(==[0-9]+==ERROR|SUMMARY|.*property failed|.*runtime error)' "$log" | head -n 5 || true
    find "$findings" -type f -newer "$out/logs/$target.start" | sed 's|^|  input: |'
    failed+=("$target")
  fi

  if [ $keep = yes ] && [ $status -eq 0 ]; then
    ASAN_OPTIONS=$asan "$binary" -merge=1 "$corpus" "$scratch" >>"$log" 2>&1 ||
      echo "  the merge into $corpus failed, see $log" >&2
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz.sh: ${#failed[@]} target(s) failed: ${failed[*]}" >&2
  exit 1
fi
