#!/bin/sh
# Formats C++ sources with the project's .clang-format (clang-format 14).
#   scripts/format.sh          formats the files changed since the last commit
#   scripts/format.sh --all    formats every source file
#   scripts/format.sh --check  lists every source file that is not formatted
#                              and exits 1 if there is one; changes nothing
set -eu
cd "$(dirname "$0")/.."

mode=changed
case "${1:-}" in
    --all) mode=all ;;
    --check) mode=check ;;
    "") ;;
    *) echo "usage: $0 [--all | --check]" >&2; exit 2 ;;
esac

tool=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$tool" ]; then
    status=$(dpkg-query -W -f='${Status}' clang-format-14 2>/dev/null || true)
    case "$status" in
        *"install ok installed"*) ;;
        *)
            if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
            $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update
            $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends clang-format-14
            ;;
    esac
    tool=$(command -v clang-format-14)
fi

sources() {
    if [ "$mode" = changed ]; then
        { git diff --name-only HEAD; git ls-files --others --exclude-standard; } | sort -u
    else
        git ls-files
    fi | grep -E '^(src|tests|bench|tools)/.*\.(cpp|h)$' | while read -r f; do
        [ -f "$f" ] && echo "$f"
    done
}

if [ "$mode" = check ]; then
    bad=0
    for f in $(sources); do
        if ! "$tool" --dry-run --Werror "$f" >/dev/null 2>&1; then
            echo "$f"
            bad=1
        fi
    done
    exit $bad
fi
sources | xargs -r "$tool" -i
