#!/usr/bin/env bash
# Builds Quantrel and either starts the program (run) or runs every test (test).
# Installs the Debian packages it needs when they are missing.
set -euo pipefail

cd "$(dirname "$0")"
root=$(pwd)
build_dir=${QNTL_BUILD_DIR:-$root/build}

packages=(cmake g++ make ninja-build pkg-config qt6-base-dev libqt6opengl6-dev qt6-charts-dev libgl-dev
          libhidapi-dev libzint-dev zbar-tools poppler-utils libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-core)

install_missing_packages() {
    local missing=()
    for package in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

build() {
    cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$build_dir" --parallel "$(nproc)"
}

case "${1:-}" in
run)
    install_missing_packages
    build
    # The program works in its current directory: configuration, device list and DLLs/ live there.
    # A first run gets a configuration for the TCP/IP link to a simulated single-turn encoder on
    # loopback and a device folder with one type file per device: one press of the Online button
    # identifies the device, fills its pages and shows its cyclic values.
    run_dir="$build_dir/run"
    mkdir -p "$run_dir"
    ln -sfn ../DLLs "$run_dir/DLLs"
    [ -e "$run_dir/Bmp" ] || ln -s "$root/tests/fixtures/bmp" "$run_dir/Bmp"
    sim_port=${QNTL_SIM_PORT:-54520}
    device_dir="$root/tests/fixtures/rundevices/"
    if [ ! -e "$run_dir/Quantrel.ini" ]; then
        printf '[Program]\r\nLanguage=ENG\r\nComPort=127.0.0.1:%s\r\n[Libraries]\r\nDLL=QNTLDLL\r\nOption=ZQ TCP/IP\r\n[DeviceDir]\r\nDir=%s\r\n' \
            "$sim_port" "$device_dir" >"$run_dir/Quantrel.ini"
    else
        # A run folder of an earlier build listed the test fixtures, two type files of one device.
        sed -i "s|^Dir=$root/tests/fixtures/devices/\r\?$|Dir=$device_dir\r|" "$run_dir/Quantrel.ini"
    fi
    # The simulator runs while its standard input stays open; it ends with the program.
    coproc SIMULATOR { exec "$build_dir/qntlsim" "$root/tests/fixtures/devices/SingleTurn.ZQ" \
        --tcp "$sim_port" --gen 0x0103=counter --gen 0x0109=counter --gen 0x0205=ramp:0,100000,137 \
        --gen 0x0206=sine:2500,40 --gen 0x0207=ramp:0,4095,31 --gen 0x0208=sine:3000,60 \
        --gen 0x0300=toggle:-5,5 --gen 0x0301=sine:200,25,24000 --gen 0x0302=toggle:0,5 >/dev/null; }
    trap 'kill "$SIMULATOR_PID" 2>/dev/null' EXIT
    cd "$run_dir"
    "$build_dir/Quantrel" "${@:2}"
    ;;
test)
    install_missing_packages
    build
    # The device-link library's threads once more under the thread sanitizer.
    cmake -S "$root" -B "$build_dir-tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQNTL_TSAN=ON >/dev/null
    cmake --build "$build_dir-tsan" --parallel "$(nproc)" --target test_devlink
    TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" "$build_dir-tsan/test_devlink" --gtest_brief=1
    cd "$build_dir"
    ctest --output-on-failure --parallel "$(nproc)" --timeout 600
    ;;
*)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
