#!/bin/bash
# The built game on Mesa's OpenGL with each water setting, one short round
# each against the host simulator: the shaders compile under Mesa (no
# compiler error in the log), the log names the water in use and a
# screenshot a few seconds into the round is kept for a look. Then the
# fallbacks: a water shader that does not compile and an OpenGL without
# shader programs both end in the simple water and still race, and so does
# the engine's software renderer on the best water setting. Run under xvfb-run (with -noreset: the programs come and go).
# usage: e2e_water.sh GAME_DIR OUT_DIR
set -u
game_src=$1; out=$2
mkdir -p "$out"
work=$(mktemp -d /tmp/kelvane-water-XXXXXX)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
cp -r "$game_src" "$work/game"
cd "$work/game" || exit 1
failed=0
fail() { echo "FAIL [$1]: $2"; failed=1; }

# NAME SHOT CFG-TEXT [VAR=VALUE...]: starts a round, takes a screenshot 4 s
# into it when SHOT is 1, then quits with Escape; the log is kept as
# log_NAME.txt. Returns 1 when the round did not start or the game failed.
race() {
    local name=$1 shot=$2 cfg=$3
    shift 3
    rm -f log.txt hostsim.err
    printf 'display = windowed\n%b' "$cfg" > game.cfg
    ./kelvane-hostsim --listen 127.0.0.1:0 --target high --rounds 1 --round-seconds 30 --pause-seconds 1 \
        > /dev/null 2> hostsim.err &
    local sim=$! port=""
    for _ in $(seq 50); do
        port=$(sed -n 's/^hostsim: listening 127\.0\.0\.1:\([0-9]*\)$/\1/p' hostsim.err)
        [ -n "$port" ] && break
        sleep 0.1
    done
    [ -n "$port" ] || { kill "$sim"; fail "$name" "no simulator port"; return 1; }
    env SDL_AUDIODRIVER=dummy "$@" ./kelvane ENET=127.0.0.1 PORT="$port" WIN > /dev/null 2>&1 &
    local game=$! started=0
    for _ in $(seq 600); do
        grep -q "Playing loop from cache: motor.ogg" log.txt 2>/dev/null && { started=1; break; }
        sleep 0.1
    done
    if [ $started = 1 ] && [ "$shot" = 1 ]; then sleep 4; import -window root "$out/water_$name.png"; fi
    xdotool search --name Kelvane windowfocus key Escape > /dev/null 2>&1
    for _ in $(seq 100); do kill -0 "$game" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$game" 2>/dev/null && { kill -9 "$game"; fail "$name" "did not quit"; }
    wait "$game"; local rc=$?
    kill "$sim" 2>/dev/null; wait "$sim" 2>/dev/null
    cp log.txt "$out/log_$name.txt"
    [ $started = 1 ] || { fail "$name" "the round did not start"; return 1; }
    [ $rc = 0 ] || { fail "$name" "game exit code $rc"; return 1; }
    return 0
}

no_compiler_errors() {
    if grep -q "GLSL shader failed\|GLSL shader program failed" log.txt; then fail "$1" "shader compiler error"; grep -A3 "GLSL" log.txt; fi
}

for water in noreflect reflectsome reflectall; do
    race "$water" 1 "render_system = opengl\nwater = $water\n" || continue
    no_compiler_errors "$water"
    grep -q "^Shader support: on." log.txt || fail "$water" "no shader support"
    grep -q "^Water: $water\.$" log.txt || fail "$water" "the shader water did not run"
done
if race simple 1 "render_system = opengl\nwater = simple\n"; then
    no_compiler_errors simple
    grep -q "^Water: " log.txt && fail simple "shader water on the simple setting"
fi

# A water shader that does not compile: the engine says why, the game says
# what it does instead, and the lit shaders still run.
cp shaders/water_ps.glsl "$work/water_ps.glsl"
printf '#version 120\nvoid main() { gl_FragColor = notDeclared; }\n' > shaders/water_ps.glsl
if race broken-shader 0 "render_system = opengl\nwater = reflectall\n"; then
    grep -q "GLSL shader failed to compile" log.txt || fail broken-shader "no compiler message"
    grep -q "^Water: the water shader is not available; simple water.$" log.txt || fail broken-shader "no fallback line"
fi
cp "$work/water_ps.glsl" shaders/water_ps.glsl

if race no-programs 0 "render_system = opengl\nwater = reflectall\n" MESA_EXTENSION_OVERRIDE=-GL_ARB_vertex_program; then
    grep -q "^Shader support: off." log.txt || fail no-programs "shader support without vertex programs"
    grep -q "^Water: " log.txt && fail no-programs "shader water without shaders"
fi

# The software renderer has no shaders: the simple water, and still a race.
if race software 1 "render_system = direct3d8\nwater = reflectall\n"; then
    grep -q "irr: Using renderer: OpenGL" log.txt && fail software "not the software renderer"
    grep -q "^Water: " log.txt && fail software "shader water on the software renderer"
    # The water below the boats is water, not a white sheet of particles.
    white=$(convert "$out/water_software.png" -crop 800x250+0+300 -colorspace gray -threshold 92% -format "%[fx:mean]" info:)
    awk -v w="$white" 'BEGIN { exit !(w < 0.1) }' || fail software "the lake is white (share $white)"
fi

rm -f "$out"/water_{broken-shader,no-programs}.png
# Every picture is a lit course, not a blank or black screen.
for shot in "$out"/water_*.png; do
    [ -e "$shot" ] || continue
    mean=$(convert "$shot" -crop 800x600+0+0 -colorspace gray -format "%[fx:mean]" info:)
    awk -v m="$mean" 'BEGIN { exit !(m > 0.1 && m < 0.9) }' || fail "$(basename "$shot")" "looks empty (mean $mean)"
done
[ $failed = 0 ] && echo PASS
exit $failed
