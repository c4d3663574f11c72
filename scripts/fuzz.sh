#!/bin/bash
# Builds the libFuzzer targets (the fuzz preset: clang-14 with AddressSanitizer
# and UndefinedBehaviorSanitizer) and runs them.
#
#   scripts/fuzz.sh [TARGET|all] [SECONDS]   fuzz one target or all (default: all, 60 s each)
#   scripts/fuzz.sh coverage [TARGET|all]    function, line and region coverage of the parsing
#                                            functions, from a clang coverage build
#                                            of the replay test run over each corpus
#   scripts/fuzz.sh list                     the targets
#
# The seeds in tests/fuzz/corpus/<target> are only read; what a run adds goes
# to build/fuzz/corpus/<target>, crashes and broken invariants to
# build/fuzz/findings/<target>. Copy a finding into tests/fuzz/corpus/<target>
# together with its fix, so the replay test keeps it from coming back.
# ORVELLA_FUZZ_JOBS (default 4) targets run side by side.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

FUZZ_PACKAGES="clang-14 libclang-rt-14-dev llvm-14"

install_fuzz_packages() {
    ./scripts/install-deps.sh
    local missing="" p status
    for p in $FUZZ_PACKAGES; do
        status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
        case "$status" in
            *"install ok installed"*) ;;
            *) missing="$missing $p" ;;
        esac
    done
    [ -z "$missing" ] && return 0
    echo "Installing:$missing"
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null 2>&1; then
            echo "Missing packages:$missing; run this script as root or install sudo." >&2
            exit 1
        fi
        sudo="sudo"
    fi
    # Named one by one: clang-14 only recommends the fuzzer runtime.
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get update
    # shellcheck disable=SC2086
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
}

all_targets() {
    local f
    for f in tests/fuzz/targets/*.cpp; do basename "$f" .cpp; done
}

pick_targets() {
    local wanted=${1:-all} t
    if [ "$wanted" = all ]; then
        all_targets
        return
    fi
    for t in $(all_targets); do
        if [ "$t" = "$wanted" ]; then
            echo "$t"
            return
        fi
    done
    echo "No fuzz target '$wanted'; the targets are: $(all_targets | tr '\n' ' ')" >&2
    exit 2
}

jobs=${ORVELLA_FUZZ_JOBS:-4}

# The service's settings writes sync to disk; a RAM folder keeps runs fast.
scratch_root() {
    if [ -d /dev/shm ] && [ -w /dev/shm ]; then echo /dev/shm; else echo "${TMPDIR:-/tmp}"; fi
}

fuzz_one() {
    local target=$1 seconds=$2
    local out=build/fuzz/corpus/$target findings=build/fuzz/findings/$target log=build/fuzz/logs/$target.log
    mkdir -p "$out" "$findings" build/fuzz/logs
    local scratch
    scratch=$(mktemp -d "$(scratch_root)/orvella-fuzz-$target.XXXXXX")
    local status=0
    TMPDIR=$scratch QT_QPA_PLATFORM=offscreen "build/fuzz/tests/fuzz/fuzz_$target" \
        -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
        -artifact_prefix="$findings/" "$out" "tests/fuzz/corpus/$target" >"$log" 2>&1 || status=$?
    rm -rf "$scratch"
    local runs cov speed
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
    cov=$(grep -Eo 'cov: [0-9]+' "$log" | tail -1 | cut -d' ' -f2)
    local found
    found=$(find "$findings" -type f | wc -l)
    printf '%-20s exit %-3s executions %-10s exec/s %-7s edges %-6s corpus %-6s findings %s\n' \
        "$target" "$status" "${runs:-?}" "${speed:-?}" "${cov:-?}" "$(find "$out" -type f | wc -l)" "$found"
    return "$status"
}

run_fuzzers() {
    local seconds=${2:-60}
    local targets
    targets=$(pick_targets "${1:-all}")
    install_fuzz_packages
    cmake --preset fuzz >/dev/null
    cmake --build --preset fuzz -j "$jobs" --target orvella_fuzzers
    local t failed=0 running=0
    local -a pids=()
    for t in $targets; do
        fuzz_one "$t" "$seconds" &
        pids+=($!)
        running=$((running + 1))
        if [ "$running" -ge "$jobs" ]; then
            wait -n || failed=1
            running=$((running - 1))
        fi
    done
    while [ "$running" -gt 0 ]; do
        wait -n || failed=1
        running=$((running - 1))
    done
    if [ "$failed" -ne 0 ]; then
        echo "A target failed; see build/fuzz/logs and build/fuzz/findings." >&2
        exit 1
    fi
}

# The parsing functions each target is measured on: source files, and a
# pattern over the demangled function names ('.' for every function).
# Every alternative of a pattern has to match a function, and every file has
# to exist, or the coverage step stops: a move or a rename shows up there.
coverage_scope() {
    case $1 in
        lrc) echo "src/online/LrcParser.cpp src/online/LyricText.cpp|." ;;
        ttml) echo "src/online/AppleMusicLyricsService.cpp src/online/LyricText.cpp|TTMLParserDelegate|parseTTML|parseTime|floatingPoint|attribute|LyricText::" ;;
        lyrics_reply) echo "src/online/LyricsService.cpp src/online/LrcParser.cpp src/online/LyricText.cpp|parseAPIResponse|parseSyncedLyrics|LrcParser::|LyricText::" ;;
        artwork_search) echo "src/nowplaying/ArtworkLookup.cpp|artworkAddress|pickResult" ;;
        settings_file) echo "src/platform/UserDefaults.cpp|load|decodeFile|code\\(|sameValue|Value\\(|::(integer|string|data|array|dictionary|contains)\\(|valueLocked|writeFile" ;;
        listening_stats) echo "src/library/ListeningStats.cpp src/library/JsonArray.h|^(?!.*decodeArray<PlayedTrack)" ;;
        recently_played) echo "src/library/RecentlyPlayedManager.cpp src/library/JsonArray.h|^(?!.*DailyRecord).*code|Reference|RecentlyPlayedManager\\(\\)|record|setTracks|save|decodeArray<PlayedTrack" ;;
        poll_answer) echo "src/nowplaying/NowPlayingService.cpp src/nowplaying/PlayerReadings.cpp src/nowplaying/TrackTimeText.cpp src/platform/OutsideText.cpp|readNumber|pollFields|readPoll|refreshAppleMusic|refreshSpotify|refreshPlayer|timeRemainingText|TrackTimeText::|seekTo|OutsideText::" ;;
        upnext_answer) echo "src/nowplaying/NowPlayingService.cpp src/platform/OutsideText.cpp|upNextTracks|currentTrackReaction|OutsideText::" ;;
        mpris_metadata) echo "src/platform/mpris/MprisPlayerState.cpp src/platform/mpris/MprisNotificationCenter.cpp|(text|names|integer|real|flag|objectPath|map)Of\\(|unwrapped|argumentOf|fromMetadata|fromProperties|userInfo" ;;
        player_notification) echo "src/nowplaying/NowPlayingService.cpp src/nowplaying/PlayerReadings.cpp src/platform/OutsideText.cpp|textValue|outsideText|numberValue|Notification|OutsideText::" ;;
        *) echo "src/|." ;;
    esac
}

run_coverage() {
    local targets
    targets=$(pick_targets "${1:-all}")
    install_fuzz_packages
    local build=build/fuzz-coverage
    # No ccache here: its base-dir rewriting leaves relative paths in the
    # coverage mapping, which llvm-cov cannot match to the sources.
    export CCACHE_DISABLE=1
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_CXX_COMPILER_LAUNCHER= \
        -DCMAKE_CXX_FLAGS="-fprofile-instr-generate -fcoverage-mapping" \
        -DCMAKE_EXE_LINKER_FLAGS="-fprofile-instr-generate" \
        -DORVELLA_WERROR=OFF -DORVELLA_BENCH=OFF -DORVELLA_TESTS=ON >/dev/null
    cmake --build "$build" -j "$jobs" --target test_fuzz_replay
    local t files pattern corpus
    for t in $targets; do
        # The seeds and whatever the fuzzer has grown, side by side.
        corpus=$build/corpus/$t
        rm -rf "$build/corpus" && mkdir -p "$corpus"
        cp -r "tests/fuzz/corpus/$t/." "$corpus/"
        [ -d "build/fuzz/corpus/$t" ] && find "build/fuzz/corpus/$t" -type f -exec cp -t "$corpus" {} +
        rm -f "$build/$t".profraw
        ORVELLA_FUZZ_CORPUS="$root/$build/corpus" LLVM_PROFILE_FILE="$root/$build/$t.profraw" \
            QT_QPA_PLATFORM=offscreen "$build/tests/fuzz/test_fuzz_replay" --gtest_filter="*/$t" >"$build/$t.log" 2>&1 ||
            { echo "The replay of $t failed; see $build/$t.log" >&2; exit 1; }
        llvm-profdata-14 merge -sparse "$build/$t.profraw" -o "$build/$t.profdata"
        files=$(coverage_scope "$t" | cut -d'|' -f1 | sed "s|src/|$root/src/|g")
        pattern=$(coverage_scope "$t" | cut -d'|' -f2-)
        local f
        for f in $files; do
            [ -f "$f" ] || { echo "Coverage of $t names $f, which does not exist" >&2; exit 1; }
        done
        # shellcheck disable=SC2086
        llvm-cov-14 report -show-functions -Xdemangler=llvm-cxxfilt-14 -instr-profile="$build/$t.profdata" \
            "$build/tests/fuzz/test_fuzz_replay" $files |
            python3 -c '
import re, sys
target, source, files = sys.argv[1], sys.argv[2], sys.argv[3]
pattern = re.compile(source)
regions = missed_regions = lines = missed_lines = 0
rows = []
names = []
columns = 0
for line in sys.stdin:
    fields = line.split()
    if fields[:1] == ["Name"]:
        columns = len(fields) - 1  # Regions Miss Cover Lines Miss Cover [Branches Miss Cover]
        continue
    if not columns or len(fields) <= columns or fields[0] == "TOTAL" or not fields[-1].endswith("%"):
        continue
    name = " ".join(fields[:-columns])
    names.append(name)
    if not pattern.search(name):
        continue
    r, mr, _, l, ml = fields[-columns:][:5]
    regions += int(r); missed_regions += int(mr); lines += int(l); missed_lines += int(ml)
    rows.append((name, int(l), int(ml), int(mr) < int(r)))
def pct(total, missed):
    return "%.1f%%" % (100.0 * (total - missed) / total) if total else "-"
run = sum(1 for row in rows if row[3])
print("%-20s functions %s (%d/%d)  lines %s (%d/%d)  regions %s (%d/%d)" % (
    target, pct(len(rows), len(rows) - run), run, len(rows),
    pct(lines, missed_lines), lines - missed_lines, lines,
    pct(regions, missed_regions), regions - missed_regions, regions))
for name, l, ml, _ in rows:
    if ml:
        print("    %-72s %d of %d lines not run" % (name[:72], ml, l))
# Each alternative of the pattern must still name a function, so a renamed
# or moved function fails here instead of dropping out of the figures.
def alternatives(text):
    parts, depth, part, i = [], 0, "", 0
    while i < len(text):
        c = text[i]
        if c == "\\":
            part += text[i:i + 2]
            i += 2
            continue
        depth += (c == "(") - (c == ")")
        if c == "|" and depth == 0:
            parts.append(part)
            part = ""
        else:
            part += c
        i += 1
    return parts + [part]
stale = [a for a in alternatives(source) if not any(re.search(a, n) for n in names)]
for a in stale:
    print("%s: %r matches no function of %s" % (target, a, files), file=sys.stderr)
sys.exit(1 if stale else 0)
' "$t" "$pattern" "$files"
    done
}

case ${1:-all} in
    list) all_targets ;;
    coverage) run_coverage "${2:-all}" ;;
    *) run_fuzzers "${1:-all}" "${2:-60}" ;;
esac
