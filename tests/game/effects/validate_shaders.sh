#!/bin/bash
# Runs glslangValidator over every shader of a folder: *_vs.glsl as vertex,
# *_ps.glsl as fragment shaders, and once more with each name the file tests
# with #ifdef defined (the variants the game builds from one file). Fails when
# one does not compile or when the folder has none.
# usage: validate_shaders.sh SHADER_FOLDER
set -u
dir=$1
n=0
status=0
for f in "$dir"/*.glsl; do
    [ -e "$f" ] || continue
    case "$f" in
        *_vs.glsl) stage=vert ;;
        *_ps.glsl) stage=frag ;;
        *) echo "neither vertex nor pixel shader: $f"; status=1; continue ;;
    esac
    glslangValidator -S "$stage" "$f" || { echo "FAIL: $f"; status=1; }
    for name in $(sed -n 's/^#ifdef \([A-Z_]*\).*/\1/p' "$f" | sort -u); do
        glslangValidator -l -D"$name" -S "$stage" "$f" || { echo "FAIL: $f with $name"; status=1; }
    done
    n=$((n + 1))
done
[ "$n" -gt 0 ] || { echo "no shaders in $dir"; exit 1; }
echo "$n shaders checked"
exit $status
