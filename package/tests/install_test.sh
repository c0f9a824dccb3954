#!/usr/bin/env bash
# Installs the build into a temporary prefix and uses it as a host outside
# the tree would: checks what was installed (and that no test-only module
# was), builds a small C host through pkg-config and through find_package and
# runs both against the installed dvrsim, and runs the installed dvrview,
# which finds its libraries and dvrsim from where it lies.
#   install_test.sh BUILD_DIR TEST_SOURCE_DIR
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
sim_pid=
cleanup() {
  if [[ -n $sim_pid ]]; then kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
prefix=$work/prefix
fail() { echo "install test: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" > "$work/install.log"
libdir=$(cd "$prefix" && ls -d lib*/ | head -1)
libdir=${libdir%/}
[[ -d $prefix/$libdir/x86_64-linux-gnu ]] && libdir=$libdir/x86_64-linux-gnu

# What is installed, and nothing else of ours.
for program in dvrview dvrsim ledgerly-db; do [[ -x $prefix/bin/$program ]] || fail "bin/$program is missing"; done
programs=$(cd "$prefix/bin" && ls | sort | tr '\n' ' ' | sed 's/ $//')
[[ $programs == "dvrsim dvrview ledgerly-db" ]] || fail "programs installed: '$programs'"
expected="libCapturo.so libLedgerly.so libOnwatch.so libRewindor.so libdvrengine.so libdvrplatform.so"
found=$(cd "$prefix/$libdir" && ls *.so | sort | tr '\n' ' ' | sed 's/ $//')
[[ $found == "$expected" ]] || fail "libraries installed: '$found', expected '$expected'"
for header in onwatch rewindor ledgerly platform engine capturo recording_media types; do
  [[ -f $prefix/include/dvr/$header.h ]] || fail "include/dvr/$header.h is missing"
done
for pc in dvrplatform onwatch rewindor ledgerly dvrengine capturo; do
  [[ -f $prefix/$libdir/pkgconfig/$pc.pc ]] || fail "$pc.pc is missing"
done
[[ -f $prefix/$libdir/cmake/dvrviewer/dvrviewerConfig.cmake ]] || fail "the CMake package is missing"
# Installed libraries find each other beside themselves.
readelf -d "$prefix/$libdir/libOnwatch.so" | grep -q 'R.*PATH.*\$ORIGIN' || fail "libOnwatch.so has no \$ORIGIN search path"

# The installed simulator, its accounts made up by itself.
"$prefix/bin/dvrsim" --port 0 --type 39 --size 176x144 > "$work/sim.out" &
sim_pid=$!
for _ in $(seq 100); do [[ $(wc -l < "$work/sim.out") -ge 3 ]] && break; sleep 0.1; done
port=$(sed -n 's/^listening on 127.0.0.1:\([0-9]*\)$/\1/p' "$work/sim.out")
password=$(sed -n 's/^user admin password //p' "$work/sim.out")
[[ -n $port && -n $password ]] || fail "the installed dvrsim did not start: $(cat "$work/sim.out")"

# A C host through pkg-config.
export PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig
flags=$(pkg-config --cflags --libs onwatch rewindor ledgerly capturo dvrengine)
[[ $(pkg-config --modversion onwatch) == 0.1.0 ]] || fail "onwatch.pc has the wrong version"
cc -std=c11 -Wall -Werror -o "$work/host_pkgconfig" "$source/viewer_host.c" $flags -Wl,-rpath,"$prefix/$libdir"
VIEWER_PASSWORD=$password "$work/host_pkgconfig" 127.0.0.1 "$port" admin || fail "the pkg-config host failed"

# The same host through find_package.
cmake -S "$source/consumer" -B "$work/consumer" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
  -DVIEWER_HOST_SOURCE="$source/viewer_host.c" > "$work/consumer.log" || { cat "$work/consumer.log"; fail "find_package failed"; }
cmake --build "$work/consumer" > "$work/consumer-build.log" || { cat "$work/consumer-build.log"; fail "the find_package host did not build"; }
VIEWER_PASSWORD=$password "$work/consumer/viewer_host" 127.0.0.1 "$port" admin || fail "the find_package host failed"

# The installed dvrview: its libraries from the installed lib folder, then
# the demo, which starts the dvrsim and ledgerly-db installed beside it.
DVRVIEW_PASSWORD=$password "$prefix/bin/dvrview" live "127.0.0.1:$port" --seconds 1 > "$work/live.out" ||
  { cat "$work/live.out"; fail "the installed dvrview live failed"; }
grep -q "^session 1, channel 1: [1-9][0-9]* pictures" "$work/live.out" || { cat "$work/live.out"; fail "no pictures"; }
"$prefix/bin/dvrview" demo --folder "$work/demo" --seconds 1 --record-seconds 1 > "$work/demo.out" 2>&1 ||
  { cat "$work/demo.out"; fail "the installed dvrview demo failed"; }
grep -q "libraries .* from $prefix/$libdir" "$work/demo.out" || { cat "$work/demo.out"; fail "the demo used other libraries"; }
echo "install test: installed into $prefix and used it through pkg-config, find_package and dvrview"
