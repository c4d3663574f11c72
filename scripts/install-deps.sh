#!/bin/sh
# Installs what Orvella needs to build, run and test on Debian 12.
# Skips apt entirely when every package is already present.
set -eu

PACKAGES="
cmake g++ make pkg-config git
qt6-base-dev libgl-dev
libkissfft-dev libpulse-dev libx11-dev libxtst-dev libxi-dev libxext-dev libxfixes-dev qtkeychain-qt6-dev libssl-dev
libgtest-dev libgmock-dev libbenchmark-dev
xvfb xauth x11-utils x11-xkb-utils openbox xcompmgr dbus fonts-dejavu-core pulseaudio pulseaudio-utils
gnome-keyring libsecret-1-0
"

missing=""
for p in $PACKAGES; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    case "$status" in
        *"install ok installed"*) ;;
        *) missing="$missing $p" ;;
    esac
done

if [ -z "$missing" ]; then
    exit 0
fi

echo "Installing:$missing"
if [ "$(id -u)" -eq 0 ]; then
    SUDO=""
elif command -v sudo >/dev/null 2>&1; then
    SUDO="sudo"
else
    echo "Missing packages:$missing; run this script as root or install sudo." >&2
    exit 1
fi

$SUDO env DEBIAN_FRONTEND=noninteractive apt-get update
# shellcheck disable=SC2086
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
