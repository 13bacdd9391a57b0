# Shared by the project's scripts: package installation and stage timing.
# shellcheck shell=bash

QUILLON_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# A fresh clone in another folder still hits the compiler cache.
export CCACHE_BASEDIR="$QUILLON_ROOT"

# Packages needed to build the program and its tests. qt6-translations-l10n: Qt's own texts
# (standard buttons, file dialogs) in Chinese, like the program's. qt6-multimedia-dev: the WAV
# files of the login and end-of-transfer sounds.
QUILLON_BUILD_PACKAGES=(cmake ninja-build g++ clang libclang-rt-14-dev libgtest-dev libgmock-dev
    libbenchmark-dev ccache clang-format python3 curl qt6-base-dev qt6-translations-l10n
    qt6-multimedia-dev)

# Packages needed only to run the desktop program: a CJK font, so Chinese texts never show as boxes.
QUILLON_RUN_PACKAGES=(fonts-wqy-microhei)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs the named Debian packages that are missing; quiet when all are there.
ensure_packages() {
    local missing=() pkg
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 update -q >/dev/null
    as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -q \
        --no-install-recommends "${missing[@]}" >/dev/null
}

# Configures (once) and builds a build directory: configure_and_build DIR TARGET... -- CMAKE_ARGS...
configure_and_build() {
    local dir=$1; shift
    local targets=()
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do targets+=("$1"); shift; done
    [ "${1:-}" = "--" ] && shift
    cmake -S "$QUILLON_ROOT" -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir" --parallel "$(nproc)" ${targets:+--target "${targets[@]}"}
}

STAGE_NAME=""
STAGE_START=0
stage() {
    stage_end
    STAGE_NAME=$1
    STAGE_START=$(date +%s%N)
    echo "==> $STAGE_NAME"
}
stage_end() {
    [ -n "$STAGE_NAME" ] || return 0
    local ms=$(( ($(date +%s%N) - STAGE_START) / 1000000 ))
    printf '<== %s: %d.%01d s\n' "$STAGE_NAME" $((ms / 1000)) $(((ms % 1000) / 100))
    STAGE_NAME=""
}
