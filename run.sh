#!/usr/bin/env bash
# ./run.sh demo | test [asan|arm|fuzz] | fuzz [SECONDS [RUNS]] | bench [instructions [--million]] | build [asan] | deps
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(cmake make g++ pkg-config libtinyxml2-dev rapidjson-dev libcurl4-openssl-dev libstb-dev
          libgtest-dev libbenchmark-dev libssl-dev libfontconfig1-dev fonts-wqy-microhei fonts-dejavu-core openssl
          clang valgrind libkissfft-dev)
# pipa play's window and its test: an X server, a synthetic mouse, a screen grabber
# (without their recommends, which are most of their size).
WINDOW_PACKAGES=(xvfb xdotool imagemagick)
# The listening tests and benchmarks only: real sampled plucked instruments
# rendered from MIDI, noise and reverb, and aubio's note tracker as the anchor
# (run as a program, never linked).
LISTEN_PACKAGES=(fluidsynth fluid-soundfont-gm sox aubio-tools)

# The JDK whose AWT can open a window (the headless one cannot).
jdk_has_awt() {
    local javac
    javac=$(command -v javac 2>/dev/null) || return 1
    [ -e "$(dirname "$(dirname "$(readlink -f "$javac")")")/lib/libawt_xawt.so" ]
}

# A package of this machine's architecture is installed (with the ARM
# libraries beside it, a plain name can be ambiguous).
installed() {
    dpkg -s "$1" >/dev/null 2>&1 || dpkg -s "$1:$(dpkg --print-architecture)" >/dev/null 2>&1
}

install_deps() {
    local missing=() lean=()
    for p in "${PACKAGES[@]}"; do
        installed "$p" || missing+=("$p")
    done
    for p in "${WINDOW_PACKAGES[@]}" "${LISTEN_PACKAGES[@]}"; do
        installed "$p" || lean+=("$p")
    done
    jdk_has_awt || lean+=(openjdk-17-jdk)
    if [ ${#missing[@]} -gt 0 ] || [ ${#lean[@]} -gt 0 ]; then
        echo "run.sh: installing ${missing[*]} ${lean[*]}"
        local sudo=""
        [ "$(id -u)" -eq 0 ] || sudo="sudo"
        $sudo apt-get update -qq
        [ ${#missing[@]} -eq 0 ] ||
            DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
        [ ${#lean[@]} -eq 0 ] ||
            DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
                "${lean[@]}" >/dev/null
    fi
}

# The phones' processors: Debian's cross compilers, the target's libraries from
# its multiarch packages, and qemu-user to run the tests.
ARM_TARGETS=(arm64:aarch64-linux-gnu armhf:arm-linux-gnueabihf)
ARM_TOOLS=(g++-aarch64-linux-gnu g++-arm-linux-gnueabihf qemu-user)
ARM_LIBRARIES=(libtinyxml2-dev libcurl4-openssl-dev libgtest-dev libstb-dev libfontconfig1-dev pkgconf
               libkissfft-dev)

install_arm_deps() {
    local sudo="" missing=() target arch p
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    for p in "${ARM_TOOLS[@]}"; do
        dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
    done
    for target in "${ARM_TARGETS[@]}"; do
        arch=${target%%:*}
        dpkg --print-foreign-architectures | grep -qx "$arch" || $sudo dpkg --add-architecture "$arch"
        for p in "${ARM_LIBRARIES[@]}"; do
            dpkg -s "$p:$arch" >/dev/null 2>&1 || missing+=("$p:$arch")
        done
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "run.sh: installing ${missing[*]}"
        $sudo apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
    fi
}

jobs() { nproc 2>/dev/null || echo 2; }

# libpipacore and the tests that need no JVM, built for each ARM target in
# build-<arch> and run under the emulator.
test_arm() {
    local target arch triple args
    for target in "${ARM_TARGETS[@]}"; do
        arch=${target%%:*} triple=${target#*:}
        args=(-DCMAKE_TOOLCHAIN_FILE="cmake/toolchains/$triple.cmake" -DCMAKE_BUILD_TYPE=RelWithDebInfo)
        [ -n "${PIPA_WERROR:-}" ] && args+=(-DPIPA_WERROR=ON)
        cmake -S . -B "build-$arch" "${args[@]}" >/dev/null
        cmake --build "build-$arch" -j "$(jobs)"
        ctest --test-dir "build-$arch" -j "$(jobs)" --output-on-failure --timeout 600
    done
}

# The libFuzzer targets, built with clang and the sanitizers in build-fuzz.
build_fuzz() {
    local args=(-DCMAKE_BUILD_TYPE=Debug -DPIPA_SANITIZE=ON -DPIPA_FUZZ=ON -DPIPA_BUILD_BENCH=OFF)
    [ -n "${PIPA_WERROR:-}" ] && args+=(-DPIPA_WERROR=ON)
    CC=clang CXX=clang++ cmake -S . -B build-fuzz "${args[@]}" >/dev/null
    cmake --build build-fuzz -j "$(jobs)" --target fuzz_targets
}

build() {
    local flavour="${1:-}"
    local dir=build args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
    if [ "$flavour" = asan ]; then
        dir=build-asan
        args=(-DCMAKE_BUILD_TYPE=Debug -DPIPA_SANITIZE=ON -DPIPA_WERROR=ON -DPIPA_BUILD_BENCH=OFF)
    fi
    [ -n "${PIPA_WERROR:-}" ] && args+=(-DPIPA_WERROR=ON)
    cmake -S . -B "$dir" "${args[@]}" >/dev/null
    cmake --build "$dir" -j "$(jobs)"
    BUILD_DIR="$dir"
}

cmd="${1:-}"
shift || true
case "$cmd" in
    deps) install_deps ;;
    build) install_deps; build "${1:-}" ;;
    test)
        install_deps
        if [ "${1:-}" = arm ]; then
            install_arm_deps
            test_arm
        elif [ "${1:-}" = fuzz ]; then
            build_fuzz
            ctest --test-dir build-fuzz -L fuzz -j "$(jobs)" --output-on-failure --timeout 600
        else
            build "${1:-}"
            ctest --test-dir "$BUILD_DIR" -j "$(jobs)" --output-on-failure --timeout 600
        fi
        ;;
    demo)
        install_deps
        build
        "$BUILD_DIR/bin/pipa" demo --out "$BUILD_DIR/demo-out" "$@"
        ;;
    fuzz)
        install_deps
        build_fuzz
        tests/fuzz/campaign.sh build-fuzz "$@"
        ;;
    bench)
        install_deps
        build
        if [ "${1:-}" = instructions ]; then
            shift
            BUILD_DIR="$BUILD_DIR" bench/instruction_ratios.sh "$@"
        else
            "$BUILD_DIR/bin/pipa_bench" "$@"
        fi
        ;;
    *)
        echo "usage: ./run.sh demo | test [asan|arm|fuzz] | fuzz [SECONDS [RUNS]] | bench [instructions [--million]] | build [asan] | deps" >&2
        exit 2
        ;;
esac
