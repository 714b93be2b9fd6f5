#!/usr/bin/env bash
# mendrix.exe under wine in a real terminal (a detached tmux session of
# 80 x 25 on a socket of its own): what reaches the console, read back from
# the screen, and when the program keeps its console open at the end.
#
#   bash tests/win/mendrix_console.sh path/to/mendrix.exe path/to/mksplit.exe path/to/peekrow.exe
#
# - A download named ÉTÉ.ZIP is built: the name shows as typed on a console
#   whose code page is the OEM one (437), not as the bytes of its UTF-8.
# - Wine gives a program started from a terminal a console of its own (it
#   alone is on it), as Explorer does: it ends with the prompt to close the
#   window and waits for a key, after success and after failure alike.
# - Started by cmd (which shares its console), or with its input
#   redirected, it ends at once; so does a program that shows nothing on its
#   console of its own (peekrow's lookup, which says how it went in its
#   status and RESULT.~~~ alone).
# Exit status 0 when every check passed, 1 otherwise, 77 (skipped) without
# tmux.
set -u
exe=$(readlink -f "${1:?the path of mendrix.exe}")
mksplit=$(readlink -f "${2:?the path of mksplit.exe}")
peekrow=$(readlink -f "${3:?the path of peekrow.exe}")
command -v tmux >/dev/null 2>&1 || { echo "tmux is not installed: skipped"; exit 77; }
: "${WINEPREFIX:?the wine prefix of the tests}"

scratch=$(mktemp -d /tmp/mcXXXXXX)
sock=$scratch/tmux.sock
cleanup() {
  tmux -S "$sock" kill-server 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT

failed=0
fail() { printf 'FAILED: %s\n' "$1"; failed=1; }
t() { tmux -S "$sock" "$@"; }
prompt="Press any key to close this window."

# The screen once it shows text (about 60 seconds at most); the last one
# seen otherwise.
wait_for() {
  local s
  for ((i = 0; i < 600; i++)); do
    s=$(t capture-pane -p -t "$1")
    [[ $s == *"$2"* ]] && break
    sleep 0.1
  done
  printf '%s\n' "$s"
}

# Runs a command line in a fresh session in folder $2 and gives the screen
# once the program's status shows, pressing a key at the prompt when $3 is
# "held" (and checking that the program waits for it).
run() {
  local session=$1 dir=$2 held=$3 line=$4 s
  t -f /dev/null new-session -d -s "$session" -x 80 -y 25 \
    "cd '$dir' && $line; echo \"[status \$?]\"; sleep 3600" \; set-option -g status off >/dev/null
  if [ "$held" = held ]; then
    s=$(wait_for "$session" "$prompt")
    [[ $s == *"$prompt"* ]] || { fail "$session: no prompt to close the window"; printf '%s\n' "$s"; return; }
    [[ $s == *"[status "* ]] && fail "$session: ended without waiting for a key"
    # Wine's console now and then misses a key typed before it reads.
    for ((k = 0; k < 20; k++)); do
      t send-keys -t "$session" x
      s=$(wait_for_briefly "$session" "[status ")
      [[ $s == *"[status "* ]] && break
    done
  fi
  wait_for "$session" "[status "
}
wait_for_briefly() {
  local s
  for ((j = 0; j < 30; j++)); do
    s=$(t capture-pane -p -t "$1")
    [[ $s == *"$2"* ]] && break
    sleep 0.1
  done
  printf '%s\n' "$s"
}

# ---- A download whose name is not ASCII, one part.
mkdir -p "$scratch/work" "$scratch/empty"
printf 'summer\r\n' > "$scratch/source"
(cd "$scratch/work" && wine "$mksplit" ../source 1 . 'ÉTÉ.ZIP' </dev/null >/dev/null 2>&1)
[ -f "$scratch/work/ÉTÉ.CTL" ] || { fail "mksplit made no ÉTÉ.CTL: $(ls "$scratch/work")"; exit 1; }

s=$(run own "$scratch/work" held "wine '$exe' -n")
[[ $s == *"Building ÉTÉ.ZIP (1 parts):"* ]] || fail "own console: the name as the console shows it: $s"
[[ $s == *"ÉTÉ.ZIP built successfully!"* ]] || fail "own console: not built: $s"
[[ $s == *"├"* ]] && fail "own console: UTF-8 bytes shown as code page 437: $s"
[[ $s == *$'Exiting Mendrix\n\n'"$prompt"$'\n[status 0]'* ]] || fail "own console: report, blank line, prompt, status 0: $s"
cmp -s "$scratch/source" "$scratch/work/ÉTÉ.ZIP" || fail "ÉTÉ.ZIP is not the source"

# A failure is held as well.
s=$(run failed "$scratch/empty" held "wine '$exe'")
[[ $s == *$'No control file found in this directory.\n\n'"$prompt"$'\n[status 1]'* ]] || fail "failure: $s"

# Input redirected: no prompt, no wait.
s=$(run redirected "$scratch/work" no "wine '$exe' -n </dev/null")
[[ $s == *"ÉTÉ.ZIP built successfully!"*"[status 0]"* ]] || fail "redirected input: $s"
[[ $s == *"$prompt"* ]] && fail "redirected input: prompted: $s"

# Started from cmd, which shares its console: no prompt, no wait.
cp "$exe" "$scratch/work/mendrix.exe"
s=$(run shared "$scratch/work" no "wine cmd /c mendrix.exe -n")
[[ $s == *"built successfully!"*"[status 0]"* ]] || fail "shared console: $s"
[[ $s == *"$prompt"* ]] && fail "shared console: prompted: $s"

# A program that shows nothing: peekrow's lookup of an index that is not
# there (status 2, "No matches" in RESULT.~~~ beside it).
mkdir "$scratch/lookup"
cp "$peekrow" "$scratch/lookup/peekrow.exe"
s=$(run silent "$scratch/lookup" no "wine peekrow.exe 'C:\\NO\\SUCH.IDX' DATA.ZIP")
[[ $s == *"[status 2]"* ]] || fail "silent run: $s"
[[ $s == *"$prompt"* ]] && fail "silent run: prompted: $s"
[ "$(cat "$scratch/lookup/RESULT.~~~" 2>/dev/null)" = $'No matches\r' ] || fail "silent run: no RESULT.~~~"

[ $failed = 0 ] && echo "mendrix.exe under wine: all checks passed"
exit $failed
