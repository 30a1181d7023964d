# Sourced by the session scripts. find_window NAME SECONDS prints the id of the first visible
# window called NAME. The programs make and destroy small hidden probe windows while they start;
# a search that meets one as it goes away fails with BadWindow, so each failed search is retried
# until the time is up rather than taken as "no window".
find_window() {
    local name=$1 deadline=$((SECONDS + $2)) wid
    while [ "$SECONDS" -lt "$deadline" ]; do
        wid=$(xdotool search --onlyvisible --name "$name" 2>/dev/null | head -n 1)
        if [ -n "$wid" ]; then
            echo "$wid"
            return 0
        fi
        sleep 0.2
    done
    return 1
}
