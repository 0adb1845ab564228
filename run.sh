#!/usr/bin/env bash
# ./run.sh demo | test [asan] | bench | build [asan] | deps
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(cmake g++ pkg-config libtinyxml2-dev rapidjson-dev libcurl4-openssl-dev libstb-dev
          libgtest-dev libbenchmark-dev libssl-dev libfontconfig1-dev fonts-wqy-microhei fonts-dejavu-core openssl
          clang)

install_deps() {
    local missing=()
    for p in "${PACKAGES[@]}"; do
        dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
    done
    if ! command -v javac >/dev/null 2>&1; then missing+=(openjdk-17-jdk-headless); fi
    if [ ${#missing[@]} -gt 0 ]; then
        echo "run.sh: installing ${missing[*]}"
        local sudo=""
        [ "$(id -u)" -eq 0 ] || sudo="sudo"
        $sudo apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
    fi
}

jobs() { nproc 2>/dev/null || echo 2; }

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
        build "${1:-}"
        ctest --test-dir "$BUILD_DIR" -j "$(jobs)" --output-on-failure --timeout 600
        ;;
    demo)
        install_deps
        build
        "$BUILD_DIR/bin/pipa" demo --out "$BUILD_DIR/demo-out" "$@"
        ;;
    bench)
        install_deps
        build
        "$BUILD_DIR/bin/pipa_bench" "$@"
        ;;
    *)
        echo "usage: ./run.sh demo | test [asan] | bench | build [asan] | deps" >&2
        exit 2
        ;;
esac
