#!/bin/bash
# Drives framework_client inside an X server: a hot key, a click on the check box, a resize,
# the settings dialog (vsync off, OK) and Escape. Usage: framework_client_session.sh CLIENT RECORD  (run under xvfb-run)
set -u
client=$1
record=$2
# shellcheck source=find_window.sh
source "$(dirname "$0")/find_window.sh"

"$client" -record:"$record" -noerrormsgboxes -quitaftertime:60 &
pid=$!
wid=$(find_window "Framework client" 30)
if [ -z "$wid" ]; then
    kill "$pid" 2>/dev/null
    echo "no window" >> "$record"
    exit 1
fi
xdotool windowfocus --sync "$wid"
sleep 1
xdotool key F3
sleep 1
# The panel sits at (640 - 170, 20); the check box at (25, 96) inside it, 200 x 22.
xdotool mousemove --window "$wid" 520 127 click 1
sleep 0.5
xdotool windowsize "$wid" 700 500
sleep 1
# The settings dialog is 440 x 330, centred: at (130, 85) in the 700 x 500 window.
xdotool key F2
sleep 0.5
xdotool mousemove --window "$wid" 154 239 click 1
sleep 0.5
xdotool mousemove --window "$wid" 402 383 click 1
sleep 1
xdotool windowfocus --sync "$wid"
xdotool key Escape
wait "$pid"
echo "exit $?" >> "$record"
