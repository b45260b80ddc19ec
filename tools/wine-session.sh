# Wine session helpers, sourced by tools/wine-run and the root's test script.
#
# A session is one virtual X server and one persistent wineserver for the project's prefix,
# shared by every Windows process of a run. Each helper that starts a process remembers its
# pid; corvane_session_stop ends exactly those processes, by pid.

export WINEPREFIX=${WINEPREFIX:-/var/lib/corvane/wine}
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko installer dialogs, no desktop menu entries.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}

corvane_session_pids=()
corvane_session_wineserver=

corvane_wineserver() {
    local w
    for w in /usr/bin/wineserver /usr/lib/wine/wineserver64 /usr/lib/wine/wineserver; do
        [ -x "$w" ] && { printf '%s\n' "$w"; return 0; }
    done
    return 1
}

# Starts Xvfb on a display it picks itself (-displayfd) and exports DISPLAY.
corvane_start_xvfb() {
    local fd_file
    fd_file=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$fd_file" >/dev/null 2>&1 &
    corvane_session_pids+=($!)
    local i
    for i in $(seq 1 100); do
        [ -s "$fd_file" ] && break
        sleep 0.05
    done
    [ -s "$fd_file" ] || { echo "wine-session: Xvfb did not start" >&2; rm -f "$fd_file"; return 1; }
    export DISPLAY=:$(head -n 1 "$fd_file")
    rm -f "$fd_file"
}

# Starts one persistent wineserver in the foreground of a background job.
corvane_start_wineserver() {
    local w
    w=$(corvane_wineserver) || { echo "wine-session: no wineserver" >&2; return 1; }
    "$w" -f -p >/dev/null 2>&1 </dev/null &
    corvane_session_wineserver=$!
    corvane_session_pids+=($!)
    # Start the prefix's services and the desktop's window process now, detached from our
    # output: one started by a test would inherit the test's pipes and keep the test runner
    # waiting for their end, long after the test itself.
    # Neither gets the descriptor of wine-run's turn lock (9): a desktop process that outlives
    # its server would hold the lock, and every later wine-run of the build would wait on it.
    # The desktop process is ended with the session, after its server.
    wine wineboot >/dev/null 2>&1 </dev/null 9>&-
    wine explorer.exe /desktop >/dev/null 2>&1 </dev/null 9>&- &
    corvane_session_pids+=($!)
}

corvane_session_start() {
    if [ -z "${DISPLAY:-}" ]; then corvane_start_xvfb; fi
    corvane_start_wineserver
    export CORVANE_WINE_SESSION=1
}

# Ends the processes this shell started, newest first, and waits for them.
corvane_session_stop() {
    local i pid
    # The server we started ends its own Windows processes (services and all) first.
    if [ -n "$corvane_session_wineserver" ]; then
        "$(corvane_wineserver)" -k >/dev/null 2>&1 || true
        corvane_session_wineserver=
    fi
    for ((i = ${#corvane_session_pids[@]} - 1; i >= 0; i--)); do
        pid=${corvane_session_pids[i]}
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    corvane_session_pids=()
}
