#!/bin/bash
# Drives the demo in an X server as a person would. Run under xvfb-run, in the demo's working
# folder. Usage: demo_session.sh TAVRUNE SEND_CLOSE "DEMO OPTIONS" STEP...
# Steps: ready (wait for the main loop), key:NAME[,NAME...] (presses one after another, 0.1 s
# apart; ctrl+o for a chord), type:TEXT (typed as characters), keydown:NAME and keyup:NAME (hold a key, let it go), click:X,Y (window pixels; the
# pointer rests a moment before the click, as a hand does), drag:X1,Y1,X2,Y2 (press at the first
# point, move to the second in small steps over about a second, let go), resize:W,H (the window's
# size, as a window manager sets it), builds:N (wait for N scene builds in
# the log), log:WORD (wait for a log line holding WORD), logs:N,WORD (for N of them), sleep:S, close (the close box). The demo's exit code goes to exit.txt.
set -u
tavrune=$1
send_close=$2
options=$3
shift 3
# shellcheck source=find_window.sh
source "$(dirname "$0")/find_window.sh"

wait_for_log() {  # message count
    for _ in $(seq 1 600); do
        [ "$(grep -c -- "$1" tavrune.log 2>/dev/null)" -ge "$2" ] && return 0
        sleep 0.2
    done
    echo "timed out waiting for '$1' x $2" >&2
    return 1
}

# shellcheck disable=SC2086
"$tavrune" $options -noerrormsgboxes -quitaftertime:200 &
pid=$!
wid=$(find_window "Tavrune Demo" 60)
if [ -z "$wid" ]; then
    # Whether the demo was still running tells a hang or an offscreen start from a crash.
    if kill "$pid" 2>/dev/null; then state="still running"; else state="ended"; fi
    echo "no window (the demo: $state; its log's last line: $(tail -n 1 tavrune.log 2>/dev/null))" >&2
    exit 1
fi

for step in "$@"; do
    case "$step" in
        ready) wait_for_log "Entering DXUTMainLoop" 1 && sleep 1 ;;
        builds:*) wait_for_log "Terrain constructor Called." "${step#builds:}" && sleep 1 ;;
        key:*) xdotool windowfocus --sync "$wid"; IFS=, read -r -a keys <<< "${step#key:}"; xdotool key --delay 100 "${keys[@]}" ;;
        keydown:*) xdotool windowfocus --sync "$wid"; xdotool keydown "${step#keydown:}" ;;
        keyup:*) xdotool keyup "${step#keyup:}" ;;
        type:*) xdotool windowfocus --sync "$wid"; xdotool type --delay 60 "${step#type:}" ;;
        click:*) xy=${step#click:}; xdotool mousemove --window "$wid" "${xy%,*}" "${xy#*,}"; sleep 1; xdotool click 1 ;;
        drag:*)
            IFS=, read -r x1 y1 x2 y2 <<< "${step#drag:}"
            xdotool mousemove --window "$wid" "$x1" "$y1"; sleep 1; xdotool mousedown 1
            for k in $(seq 1 20); do
                xdotool mousemove --window "$wid" $((x1 + (x2 - x1) * k / 20)) $((y1 + (y2 - y1) * k / 20)); sleep 0.05
            done
            xdotool mouseup 1 ;;
        resize:*) xy=${step#resize:}; xdotool windowsize "$wid" "${xy%,*}" "${xy#*,}" ;;
        log:*) wait_for_log "${step#log:}" 1 ;;
        logs:*) counted=${step#logs:}; wait_for_log "${counted#*,}" "${counted%%,*}" ;;
        sleep:*) sleep "${step#sleep:}" ;;
        close) "$send_close" "Tavrune Demo" ;;
        *) echo "unknown step $step" >&2 ;;
    esac
done

wait "$pid"
echo $? > exit.txt
