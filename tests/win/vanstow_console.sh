#!/usr/bin/env bash
# vanstow.exe under wine in a real terminal: a detached tmux session of
# 80 x 25 on a socket of its own, keys typed into it, the screen read back
# cell by cell (characters and colours), and the final text read after the
# program has ended.  A scratch board on a drive of its own: Q: is made a
# wine drive for the run (a link in the prefix's dosdevices, removed at the
# end) on a folder with PCB\ (PCBOARD.DAT, the conference file, DLPATH.LST,
# CMD.LST) and DOORS\ (the program and the product files); on Windows the
# board's DOS paths name the system's own drives.
#
#   bash tests/win/vanstow_console.sh path/to/vanstow.exe
#
# Wine gives a program started from a terminal a console of its own, as
# Explorer does: each run ends with the prompt to close the window, and a
# key ends the program.
#
# Wine's console sometimes takes no keys at all from the terminal for a
# whole run (its reads never return, whatever the program does); a run whose
# first key shows no effect within 30 seconds (a loaded machine slows wine
# down to several seconds a key) is started again, up to five times, and
# said so.
# Exit status 0 when every check passed, 1 otherwise, 77 (skipped) without
# tmux.
set -u
exe=$(readlink -f "${1:?the path of vanstow.exe}")
command -v tmux >/dev/null 2>&1 || { echo "tmux is not installed: skipped"; exit 77; }

scratch=$(mktemp -d /tmp/vcXXXXXX)
sock=$scratch/tmux.sock
drive=${WINEPREFIX:?the wine prefix of the tests}/dosdevices/q:
cleanup() {
  tmux -S "$sock" kill-server 2>/dev/null
  rm -f "$drive"
  rm -rf "$scratch"
}
trap cleanup EXIT

failed=0
check() {  # what expected actual
  if [ "$2" != "$3" ]; then
    printf 'FAILED: %s\n  expected: [%s]\n  actual:   [%s]\n' "$1" "$2" "$3"
    failed=1
  fi
}
repeat() { local s=""; for ((i = 0; i < $2; i++)); do s+=$1; done; printf '%s' "$s"; }

# ---- The board.
mkdir -p "$scratch/c/PCB" "$scratch/c/DOORS" "$scratch/work"
[ -e "$drive" ] && { echo "FAILED: drive Q: is taken in $WINEPREFIX"; exit 1; }
ln -s "$scratch/c" "$drive"
pcboard_dat() {  # line 31, line 232
  for ((n = 1; n <= 240; n++)); do
    case $n in 31) printf '%s\r\n' "$1" ;; 232) printf '%s\r\n' "$2" ;; *) printf 'filler line %d\r\n' "$n" ;; esac
  done
}
padded() {  # text, width: the text padded with NULs
  printf '%s' "$1"
  head -c $(($2 - ${#1})) /dev/zero
}
command_record() { padded "$1" 16; padded "$2" 48; }
pcboard_dat 'Q:\PCB\CNAME' 'Q:\PCB\CMD.LST' > "$scratch/c/PCB/PCBOARD.DAT"
{ repeat x 517; padded 'Q:\PCB\DLPATH.LST' 33; repeat x 50; } > "$scratch/c/PCB/CNAME.@@@"
dlpath_lst=$'Q:\\PCB\\UPLOAD\\\r\n%Q:\\PCB\\MORE.LST\r\n'
dlpath_new=$'Q:\\PCB\\UPLOAD\\\r\nQ:\\DOORS\\DOWNLOAD\\\r\n%Q:\\PCB\\MORE.LST\r\n'
printf '%s' "$dlpath_lst" > "$scratch/c/PCB/DLPATH.LST"
command_record OPEN 'Q:\PCB\OPEN.PPE' > "$scratch/c/PCB/CMD.LST"
for name in TAVRIN.EXE TAVRIN.PPE MENDRIX.EXE PEEKROW.EXE; do : > "$scratch/c/DOORS/$name"; done
cp "$exe" "$scratch/c/DOORS/vanstow.exe"
: > "$scratch/work/PKZIP.EXE"  # found in the folder the run starts from

# ---- The terminal.
t() { tmux -S "$sock" "$@"; }
screen() { t capture-pane -p -t "$1"; }
# The screen once it shows text (about 30 seconds at most); the last one
# seen otherwise.
wait_for() {
  local s
  for ((i = 0; i < 300; i++)); do
    s=$(screen "$1")
    [[ $s == *"$2"* ]] && break
    sleep 0.1
  done
  printf '%s\n' "$s"
}
row() { sed -n "$(($2 + 1))p" <<<"$1"; }  # row n (from 0) of a screen

# The command that starts the installer (variables may come first).
run_cmd="wine 'Q:\\DOORS\\vanstow.exe'"

# The first screen, row by row (from 0): the title, the shade, the frame
# with the prompt and the field's row, its shadow, two empty rows.
shade=$(repeat '░' 80)
inside="$(repeat '░' 6)│$(repeat ' ' 65)│$(repeat '░' 7)"
first_rows=("$(repeat ' ' 30)Tavrin Install 1.10" "$shade" "$shade" "$shade"
  "$(repeat '░' 6)┌$(repeat '─' 65)┐$(repeat '░' 7)"
  "$inside"
  "$(repeat '░' 6)│  Path/filename to a valid PCBOARD.DAT :$(repeat ' ' 25)│$(repeat '░' 7)"
  "$(repeat '░' 6)│   $(repeat _ 60)  │$(repeat '░' 7)")
for r in $(seq 8 18); do first_rows+=("$inside"); done
first_rows+=("$(repeat '░' 6)└$(repeat '─' 65)┘$(repeat '░' 7)" "$(repeat '░' 80)" "$shade" "$shade" "" "")

# The screen once the whole first screen is drawn, the field's row and the
# shadow included (about 30 seconds at most); the last one seen otherwise.
wait_for_first_screen() {
  local s r whole
  for ((i = 0; i < 300; i++)); do
    s=$(screen "$1")
    whole=1
    for r in "${!first_rows[@]}"; do
      [ "$(row "$s" "$r")" = "${first_rows[$r]}" ] || { whole=0; break; }
    done
    [ $whole = 1 ] && break
    sleep 0.1
  done
  printf '%s\n' "$s"
}

prompt="Press any key to close this window."
# Presses a key at the prompt to close the window until the program ends
# (wine's console now and then misses a key); the screen then is left in
# closed.
close_window() {
  local s k
  s=$(wait_for "$1" "$prompt")
  [[ $s == *"$prompt"* ]] || { echo "FAILED: no prompt to close the window"; failed=1; }
  [[ $s == *"[status "* ]] && { echo "FAILED: ended without waiting for a key"; failed=1; }
  for ((k = 0; k < 20; k++)); do
    t send-keys -t "$1" -l x
    for ((j = 0; j < 30; j++)); do
      s=$(screen "$1")
      [[ $s == *"[status "* ]] && break 2
      sleep 0.1
    done
  done
  closed=$s
}

# Starts the installer in session $1 and waits for its first prompt; then
# types key $2 and waits for $3 to show, starting again while wine's console
# takes no keys.
start_and_type() {
  local session=$1 key=$2 shows=$3 attempt
  for ((attempt = 1; attempt <= 5; attempt++)); do
    t -f /dev/null new-session -d -s "$session" -x 80 -y 25 \
      "cd '$scratch/work' && $run_cmd; echo \"[status \$?]\"; sleep 3600" \; \
      set-option -g status off >/dev/null
    first=$(wait_for_first_screen "$session")
    first_colours=$(t capture-pane -p -e -t "$session")
    t send-keys -t "$session" $key
    local s
    for ((i = 0; i < 300; i++)); do
      s=$(screen "$session")
      [[ $s == *"$shows"* ]] && return 0
      sleep 0.1
    done
    echo "note: wine's console took no keys in attempt $attempt; starting again"
    t kill-session -t "$session"
    sleep 1
  done
  echo "FAILED: wine's console took no keys in five runs"
  failed=1
  return 1
}

# The lines of the final text: from the banner to the status line that the
# shell prints after the program.
final_lines() {
  awk '/^Tavrin Install 1.10$/ { on = 1 } on { print } /^\[status / && on { exit }' <<<"$1"
}

# ---- A fresh install, typed.
if start_and_type fresh "-l q" "   q___"; then
  for r in "${!first_rows[@]}"; do check "row $((r + 1))" "${first_rows[$r]}" "$(row "$first" "$r")"; done
  # Colours: black on light grey for the title, light red on blue for the
  # shade, white for the frame, dark grey on black for its shadow.
  colours=$(row "$first_colours" 0)
  check "title colours" $'\e[30m\e[47m' "${colours:0:10}"
  colours=$(row "$first_colours" 1)
  check "shade colours" $'\e[91m\e[44m' "${colours:0:10}"
  colours=$(row "$first_colours" 4)
  [[ $colours == *$'\e[97m┌'* ]] || { echo "FAILED: the frame is not white: $colours"; failed=1; }
  colours=$(row "$first_colours" 5)
  [[ $colours == *$'│\e[90m\e[40m░'* ]] || { echo "FAILED: the shadow is not dark grey on black: $colours"; failed=1; }

  t send-keys -t fresh -l ':\pcb\pcboard.dat'
  t send-keys -t fresh Enter
  s=$(wait_for fresh "Do you want Vanstow to setup a command?")
  check "typed path" "$(repeat '░' 6)│   q:\\pcb\\pcboard.dat$(repeat ' ' 44)│$(repeat '░' 7)" "$(row "$s" 7)"
  [[ $(row "$s" 8) == *"│  Checking PCBOARD.DAT          OK"* ]] || { echo "FAILED: $(row "$s" 8)"; failed=1; }
  [[ $(row "$s" 11) == *"│  Checking CMD.LST              No command runs Tavrin!"* ]] || { echo "FAILED: $(row "$s" 11)"; failed=1; }
  t send-keys -t fresh Enter
  wait_for fresh "What command would you like to run Tavrin?" >/dev/null
  t send-keys -t fresh Enter
  s=$(wait_for fresh "Press <any key> to exit")
  check "row 24" "$(repeat ' ' 15)Installation successful!  Press <any key> to exit" "$(row "$s" 23)"
  t send-keys -t fresh -l x
  close_window fresh
  s=$closed
  expected=$'Tavrin Install 1.10\nInstallation complete\n\nVanstow made the following change(s) to your PCBoard setup:\n  Command SPLIT added to Q:\\PCB\\CMD.LST\n  Q:\\DOORS\\DOWNLOAD\\ added to Q:\\PCB\\DLPATH.LST\n\n'"$prompt"$'\n[status 0]'
  check "final text" "$expected" "$(final_lines "$s")"
  check "DLPATH.LST" "$dlpath_new." "$(cat "$scratch/c/PCB/DLPATH.LST"; printf .)"
  check "DLPATH.BAK" "$dlpath_lst." "$(cat "$scratch/c/PCB/DLPATH.BAK"; printf .)"
  check "CMD.LST" "$( (command_record OPEN 'Q:\PCB\OPEN.PPE'; command_record SPLIT 'Q:\DOORS\TAVRIN.PPE') | od -An -c)" \
    "$(od -An -c "$scratch/c/PCB/CMD.LST")"
  [ -d "$scratch/c/DOORS/DOWNLOAD" ] && [ -d "$scratch/c/DOORS/USERDATA" ] || { echo "FAILED: folders not made"; failed=1; }
fi

# ---- Escape at the first prompt: the abort text, nothing changed.
cp "$scratch/c/PCB/CMD.LST" "$scratch/cmd.before"
if start_and_type esc Escape "$prompt"; then
  close_window esc
  s=$closed
  check "abort text" $'Tavrin Install 1.10\nInstallation aborted\n\nNothing was changed.\n\n'"$prompt"$'\n[status 1]' "$(final_lines "$s")"
  cmp -s "$scratch/cmd.before" "$scratch/c/PCB/CMD.LST" || { echo "FAILED: CMD.LST changed on Escape"; failed=1; }
fi

# ---- A board in an emulator's drive C, which is the Windows folder
# Q:\RETRO\BBS; the board's files name C:\.  What vanstow writes is C:\...
# only, never a Windows path.
bbs=$scratch/c/RETRO/BBS
mkdir -p "$bbs/PCB" "$bbs/DOORS/TAVRIN"
pcboard_dat 'C:\PCB\CNAME' 'C:\PCB\CMD.LST' > "$bbs/PCB/PCBOARD.DAT"
{ repeat x 517; padded 'C:\PCB\DLPATH.LST' 33; repeat x 50; } > "$bbs/PCB/CNAME.@@@"
printf 'C:\\PCB\\UPLOAD\\\r\n' > "$bbs/PCB/DLPATH.LST"
command_record OPEN 'C:\PCB\OPEN.PPE' > "$bbs/PCB/CMD.LST"
for name in TAVRIN.EXE TAVRIN.PPE MENDRIX.EXE PEEKROW.EXE; do : > "$bbs/DOORS/TAVRIN/$name"; done
cp "$exe" "$bbs/DOORS/TAVRIN/vanstow.exe"
cp "$bbs/PCB/CMD.LST" "$scratch/bbs-cmd.before"
cp "$bbs/PCB/DLPATH.LST" "$scratch/bbs-dlpath.before"
# The words of a text, whatever the lines it was broken into.
words() { tr -s ' \r\n' '   ' <<<"$1" | sed 's/^ //; s/ $//'; }

# Without DOSDRIVES, PCBOARD.DAT named where it lies: its C:\ is not the
# system's C:\, so the run is refused before any change, with the line that
# maps it in the command prompt's and PowerShell's forms.
run_cmd="PCBDAT='Q:\\RETRO\\BBS\\PCB\\PCBOARD.DAT' wine 'Q:\\RETRO\\BBS\\DOORS\\TAVRIN\\vanstow.exe'"
if start_and_type wrong "Enter" "$prompt"; then
  close_window wrong
  s=$closed
  expected='Error! Q:\RETRO\BBS\PCB\PCBOARD.DAT names C:\PCB\CNAME.@@@, but drive C: is C:\ here, not the folder that holds this board (Q:\RETRO\BBS): vanstow would not change this board'"'"'s files. Map drive C: to the board'"'"'s folder: set DOSDRIVES=C=Q:\RETRO\BBS (PowerShell: $env:DOSDRIVES='"'"'C=Q:\RETRO\BBS'"'"') Nothing was changed. '"$prompt"' [status 1]'
  check "wrong board refused" "$expected" "$(words "$(final_lines "$s" | tail -n +2)")"
  cmp -s "$scratch/bbs-cmd.before" "$bbs/PCB/CMD.LST" || { echo "FAILED: CMD.LST changed on a refused run"; failed=1; }
  [ -e "$bbs/DOORS/TAVRIN/USERDATA" ] && { echo "FAILED: USERDATA made by a refused run"; failed=1; }
fi

# With DOSDRIVES in the command prompt's form, the drive a Windows folder:
# the board found on C:, and only C:\ paths written.
run_cmd="DOSDRIVES='C=Q:\\RETRO\\BBS' wine 'Q:\\RETRO\\BBS\\DOORS\\TAVRIN\\vanstow.exe'"
if start_and_type mapped "Enter" "Do you want Vanstow to setup a command?"; then
  check "found on the board's drive" "$(repeat '░' 6)│   C:\\PCB\\PCBOARD.DAT$(repeat ' ' 44)│$(repeat '░' 7)" "$(row "$(screen mapped)" 7)"
  t send-keys -t mapped Enter
  wait_for mapped "What command would you like to run Tavrin?" >/dev/null
  t send-keys -t mapped Enter
  wait_for mapped "Press <any key> to exit" >/dev/null
  t send-keys -t mapped -l x
  close_window mapped
  s=$closed
  expected=$'Tavrin Install 1.10\nInstallation complete\n\nVanstow made the following change(s) to your PCBoard setup:\n  Command SPLIT added to C:\\PCB\\CMD.LST\n  C:\\DOORS\\TAVRIN\\DOWNLOAD\\ added to C:\\PCB\\DLPATH.LST\n\n'"$prompt"$'\n[status 0]'
  check "final text, drive mapped" "$expected" "$(final_lines "$s")"
  check "DLPATH.LST, drive mapped" $'C:\\PCB\\UPLOAD\\\r\nC:\\DOORS\\TAVRIN\\DOWNLOAD\\\r\n.' "$(cat "$bbs/PCB/DLPATH.LST"; printf .)"
  check "CMD.LST, drive mapped" "$( (command_record OPEN 'C:\PCB\OPEN.PPE'; command_record SPLIT 'C:\DOORS\TAVRIN\TAVRIN.PPE') | od -An -c)" \
    "$(od -An -c "$bbs/PCB/CMD.LST")"
  [ -d "$bbs/DOORS/TAVRIN/DOWNLOAD" ] || { echo "FAILED: DOWNLOAD not made on the mapped drive"; failed=1; }
fi

# The same board through DOSDRIVES with '/' in lower case, and with the
# folder's POSIX path (the program started by its POSIX path too): the
# board's C: is found and seen installed, nothing changes.
cp "$bbs/PCB/CMD.LST" "$scratch/bbs-cmd.installed"
cp "$bbs/PCB/DLPATH.LST" "$scratch/bbs-dlpath.installed"
n=0
for cmd in "DOSDRIVES='C=q:/retro/bbs' wine 'Q:\\RETRO\\BBS\\DOORS\\TAVRIN\\vanstow.exe'" \
           "DOSDRIVES='C=$bbs' wine '$bbs/DOORS/TAVRIN/vanstow.exe'"; do
  n=$((n + 1))
  run_cmd=$cmd
  if start_and_type "again$n" "Enter" "Press <any key> to exit"; then
    t send-keys -t "again$n" -l x
    close_window "again$n"
    s=$closed
    check "installed board, form $n" $'Tavrin Install 1.10\nInstallation complete\n\n'"$prompt"$'\n[status 0]' "$(final_lines "$s")"
  fi
  cmp -s "$scratch/bbs-cmd.installed" "$bbs/PCB/CMD.LST" || { echo "FAILED: CMD.LST changed, form $n"; failed=1; }
  cmp -s "$scratch/bbs-dlpath.installed" "$bbs/PCB/DLPATH.LST" || { echo "FAILED: DLPATH.LST changed, form $n"; failed=1; }
done

[ $failed = 0 ] && echo "vanstow.exe under wine: all checks passed"
exit $failed
