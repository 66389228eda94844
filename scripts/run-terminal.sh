#!/usr/bin/env bash
# Runs the terminal RYKIVDesk against the stand-in on this machine's display:
#   1. makes a run folder, build/run-terminal/, with a settings folder of its
#      own (the login settings are kept there, not in your ~/.config), and
#      takes the run folder's lock (run-terminal.lock), held until the
#      terminal it starts holds its single instance: a second run command
#      started meanwhile waits there. When a terminal already runs in that
#      folder, it is brought forward and the script ends with status 0,
#      building nothing and changing nothing that terminal uses (with
#      --open CODE it asks that terminal to open the stock instead, and
#      builds only when kivdesk_settings is not built yet);
#   2. installs the Debian packages the build and the display need (sudo
#      when not root), builds RYKIVDesk, kivstandin and kivdesk_settings in
#      build/release (with KIV_RUN_TERMINAL_BIN set: neither, see below);
#   3. starts kivstandin on loopback on free ports and writes kivdesk.ini's
#      [Servers] for it;
#   4. on the run folder's first run (no login saved there yet) pre-fills
#      the login as ry0001 / 123456 with the password remembered (--auto
#      also ticks automatic login: the login goes by itself after three
#      seconds); later runs keep the login as the dialog saved it, a
#      changed password included (scripts/run-terminal-login.sh);
#   5. runs RYKIVDesk in the run folder on the display, and stops kivstandin
#      when it ends.
# The stand-in's accounts are printed before the terminal starts.
# KIV_BUILD_JOBS sets the build's parallel jobs (default: every core).
# KIV_RUN_TERMINAL_BIN=DIR runs the programs already built in DIR (laid out
# as build/release) instead of build/release: nothing is installed or built
# then, and a program missing there ends the script, saying which.
# For tests: KIV_RUN_TERMINAL_FOLDER=DIR is the run folder, and
# KIV_RUN_TERMINAL_PROGRAM=PATH the terminal.
# The stand-in ends with this script, however the script ends (killed too),
# and only one stand-in at a time uses the run folder's account store.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
# shellcheck source=scripts/debian-packages.sh
. scripts/debian-packages.sh
# shellcheck source=scripts/run-terminal-login.sh
. scripts/run-terminal-login.sh

auto_login=0
standin_now=()
open_code=""
open_asked=0
while [ $# -gt 0 ]; do
  case "$1" in
    --auto) auto_login=1 ;;
    --now|--fixed-now)
      [ $# -ge 2 ] || { echo "run-terminal: $1 needs a time" >&2; exit 2; }
      standin_now=("$1" "$2")
      shift ;;
    --open)
      [ $# -ge 2 ] || { echo "run-terminal: $1 needs a stock code" >&2; exit 2; }
      open_code=$2
      open_asked=1
      shift ;;
    -h|--help)
      echo "usage: bash scripts/run-terminal.sh [--auto] [--now | --fixed-now 'YYYY-MM-DD HH:MM:SS']"
      echo "       bash scripts/run-terminal.sh --open CODE"
      echo "  --auto  on the first run, tick automatic login as well: the login dialog logs ry0001 in by itself"
      echo "  --now   where the stand-in's market clock starts (Beijing time), e.g. '2026-03-19 14:05:00',"
      echo "          a trading day's afternoon; it runs from there as on a trading day; default: the wall clock."
      echo "          Only the stand-in's market moves: the status bar's clock and the reports' dates stay the machine's"
      echo "  --fixed-now  the same, but the market clock stands still there"
      echo "  --open  asks the terminal already running here to open a stock (600000, or a sector such"
      echo "          as 880001) through its single-instance channel, as another program would; while a"
      echo "          dialog is open there it opens nothing, brings the dialog forward and ends with status 5"
      exit 0 ;;
    *) echo "run-terminal: unknown option $1 (try --help)" >&2; exit 2 ;;
  esac
  shift
done

packages=(
  build-essential cmake ninja-build ccache pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libboost-dev libboost-system-dev libboost-thread-dev
  zlib1g-dev nlohmann-json3-dev libcurl4-openssl-dev
  libcairo2-dev libpango1.0-dev libsdl2-dev libpng-dev libxext-dev
  fonts-wqy-zenhei fonts-arphic-uming
)

install_packages() {
  install_debian_packages run-terminal "${packages[@]}"
}

if [ "$open_asked" -eq 1 ] && [ -z "$open_code" ]; then
  echo "run-terminal: --open needs a stock code (600000, or a sector such as 880001); it was empty" >&2
  exit 2
fi

if [ "$open_asked" -eq 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run-terminal: no display (DISPLAY and WAYLAND_DISPLAY are unset); the terminal needs one" >&2
  exit 1
fi

bin=${KIV_RUN_TERMINAL_BIN:-$root/build/release}
run=${KIV_RUN_TERMINAL_FOLDER:-$root/build/run-terminal}
settings_tool=$bin/desk/kivdesk_settings
terminal=${KIV_RUN_TERMINAL_PROGRAM:-$bin/desk/RYKIVDesk}

build_programs() {
  if [ -n "${KIV_RUN_TERMINAL_BIN:-}" ]; then
    local program
    for program in "$settings_tool" "$terminal" "$bin/tools/standin/kivstandin"; do
      if [ ! -x "$program" ]; then
        echo "run-terminal: $program is missing; KIV_RUN_TERMINAL_BIN=$KIV_RUN_TERMINAL_BIN names programs already built, and nothing is built here" >&2
        exit 1
      fi
    done
    return 0
  fi
  install_packages
  echo "== building RYKIVDesk, kivstandin and kivdesk_settings"
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build/release --target RYKIVDesk kivstandin kivdesk_settings -j "${KIV_BUILD_JOBS:-$(nproc 2>/dev/null || echo 2)}"
}

mkdir -p "$run/settings" "$run/runtime"
chmod 700 "$run/runtime"

# The login settings and the single-instance lock live in the run folder.
export XDG_CONFIG_HOME=$run/settings
export XDG_RUNTIME_DIR=$run/runtime

# The run folder's lock: held from here until the terminal started below
# holds its single instance (or has ended), so that a second run command
# neither builds over this one's build nor starts a stand-in and a terminal
# of its own, nor rewrites kivdesk.ini; it waits, then finds the terminal
# running. The stand-in and the terminal do not inherit it.
exec 9>>"$run/run-terminal.lock"
if ! flock -n 9; then
  echo "== another run command is starting a terminal in $run: waiting for it"
  flock 9
fi

# --open: the terminal already running here is asked; with kivdesk_settings
# built, nothing is installed or built first.
if [ "$open_asked" -eq 1 ]; then
  [ -x "$settings_tool" ] || build_programs
  opened=0
  "$settings_tool" --open "$open_code" || opened=$?
  # kivdesk_settings has said why it did not open: a dialog open there (5),
  # its login or its stock table (1), an unknown code (4).
  case "$opened" in
    3) echo "run-terminal: no terminal runs in $run to open $open_code: start one first" >&2 ;;
  esac
  exit "$opened"
fi

# A terminal already running here keeps its saved login, its kivdesk.ini,
# its stand-in and its programs: it is only brought forward.
bring_forward() {
  local running=0
  "$settings_tool" --raise || running=$?
  case "$running" in
    0) echo "== RYKIVDesk already runs in $run: brought it forward, changed nothing"
       exit 0 ;;
    3) ;;
    *) echo "run-terminal: could not tell whether RYKIVDesk runs in $run" >&2
       exit 1 ;;
  esac
}
if [ -x "$settings_tool" ]; then bring_forward; fi
build_programs
bring_forward

# The accounts' watch lists and passwords are kept in the run folder, so
# that what a user changes is there at the next run. One stand-in at a time
# uses them (it locks the store): the stand-in of a run command killed a
# moment ago may still be ending.
store=$run/kivstandin-accounts.json
if ! flock -n "$store.lock" true 2>/dev/null; then
  echo "== the stand-in of an earlier run still holds $store: waiting for it to end"
  if ! flock -w 20 "$store.lock" true 2>/dev/null; then
    echo "run-terminal: another kivstandin keeps using $store; stop it first" >&2
    exit 1
  fi
fi

# The stand-in, on loopback and free ports: its first line names them. It
# ends with this script (--parent), killed or not.
standin_out=$run/kivstandin.out
: > "$standin_out"
"$bin/tools/standin/kivstandin" --market-port 0 --block-port 0 --list-port 0 --http-port 0 \
  --account-store "$store" --parent $$ "${standin_now[@]}" > "$standin_out" 2>&1 9>&- &
standin_pid=$!
stop_standin() {
  if kill -0 "$standin_pid" 2>/dev/null; then
    kill -TERM "$standin_pid" 2>/dev/null || true
    wait "$standin_pid" 2>/dev/null || true
  fi
}
trap stop_standin EXIT

ports=""
for _ in $(seq 1 100); do
  ports=$(head -n 1 "$standin_out" 2>/dev/null || true)
  case "$ports" in ports\ *) break ;; esac
  if ! kill -0 "$standin_pid" 2>/dev/null; then
    echo "run-terminal: kivstandin ended at start:" >&2
    cat "$standin_out" >&2
    exit 1
  fi
  sleep 0.1
done
case "$ports" in
  ports\ *) ;;
  *) echo "run-terminal: kivstandin named no ports" >&2; exit 1 ;;
esac
port_of() { echo "$ports" | tr ' ' '\n' | sed -n "s/^$1=//p"; }
market=$(port_of market)
block=$(port_of block)
list=$(port_of list)
http=$(port_of http)

cat > "$run/kivdesk.ini" <<INI
[Servers]
MarketPort=$market
BlockPort=$block
ListHost=127.0.0.1
ListPort=$list
HttpPort=$http
WebHost=127.0.0.1
AccountWebHost=127.0.0.1
AccountApiHost=127.0.0.1
AccountRootHost=127.0.0.1
MakerWebHost=127.0.0.1
INI

prefill_login "$settings_tool" "$auto_login"

cat <<TEXT
== kivstandin is serving on 127.0.0.1: $ports
   accounts (name / password):
     ry0001 / 123456   a normal account (filled in on the first run; a password
                       changed with 修改密码 is kept, in the login and the stand-in alike)
     ry0002 / 123456   must read and accept the risk disclosure at its first login
     ry0003 / 123456   has no phone bound: the binding reminder shows
     ry0004 / 123456   always refused
== running RYKIVDesk in $run (kivstandin's log: $standin_out)
TEXT

# The run folder's lock stays with a watcher until the terminal holds its
# single instance; the terminal itself runs in the foreground (Ctrl+C
# reaches it) and does not inherit the lock.
(
  until "$settings_tool" --running >/dev/null; do
    kill -0 $$ 2>/dev/null || exit 0
    sleep 0.1
  done
) &
watcher_pid=$!
exec 9>&-
status=0
(cd "$run" && "$terminal") || status=$?
kill "$watcher_pid" 2>/dev/null || true
echo "== RYKIVDesk ended with status $status; stopping kivstandin"
exit "$status"
