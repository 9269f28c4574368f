# Sourced by the race end-to-end scripts, from the game folder.
# start_round NAME SIMULATOR-ARGS...: starts the host simulator on a free
# loopback port (its output in $out/hostsim_NAME.{out,err}), then the game
# against it, and waits until the round's engine sound plays.
# Sets $sim and $game_pid; exits 1 when either does not come up.
start_round() {
    local name=$1
    shift
    ./kelvane-hostsim --listen 127.0.0.1:0 "$@" > "$out/hostsim_$name.out" 2> "$out/hostsim_$name.err" &
    sim=$!
    local port=""
    for _ in $(seq 50); do
        port=$(sed -n 's/^hostsim: listening 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$out/hostsim_$name.err")
        [ -n "$port" ] && break
        sleep 0.1
    done
    [ -n "$port" ] || { echo "no simulator port"; kill "$sim"; exit 1; }

    SDL_AUDIODRIVER=dummy ./kelvane ENET=127.0.0.1 PORT="$port" WIN &
    game_pid=$!
    for _ in $(seq 600); do
        grep -q "Playing loop from cache: motor.ogg" log.txt 2>/dev/null && return 0
        sleep 0.1
    done
    echo "the round did not start"
    kill "$game_pid" "$sim"
    exit 1
}
