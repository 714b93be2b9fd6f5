#!/usr/bin/env bash
# The wine that runs the Windows tests: a throwaway prefix, its server
# started once before the tests and stopped after them (CTest runs these two
# as the setup and the cleanup of every Windows test).
#
#   bash tools/wine.sh start PREFIX    # server up, prefix booted
#   bash tools/wine.sh stop PREFIX     # server and everything in it ended
#
# Everything started here is cut off from the caller's output: a server or a
# service of the prefix left holding CTest's pipe would keep CTest waiting.
set -euo pipefail
what=${1:?start or stop}
export WINEPREFIX=${2:?the prefix folder}
export WINEDEBUG=-all
case $what in
  start)
    mkdir -p "$WINEPREFIX"
    # A persistent server: it stays up between the test programs instead of
    # going and coming back for each (which now and then drops a client
    # with "recvmsg: Connection reset by peer").
    wineserver -p </dev/null >/dev/null 2>&1
    wine wineboot --init </dev/null >/dev/null 2>&1
    ;;
  stop)
    wineserver -k </dev/null >/dev/null 2>&1 || true
    wineserver -w </dev/null >/dev/null 2>&1 || true
    # The server's folder for this prefix (named after the prefix's device
    # and inode, in a temporary folder of its own) goes with it.
    if [ -d "$WINEPREFIX" ]; then
      server=$(printf 'server-%s-%x' "$(stat -c %D "$WINEPREFIX")" "$(stat -c %i "$WINEPREFIX")")
      for dir in /tmp/wine-*/"$server" /tmp/.wine-"$(id -u)"/"$server"; do
        [ -d "$dir" ] && [ -O "$dir" ] || continue
        rm -rf "$dir"
        rmdir "$(dirname "$dir")" 2>/dev/null || true
      done
    fi
    ;;
  *)
    echo "wine.sh: start or stop, not $what" >&2
    exit 2
    ;;
esac
