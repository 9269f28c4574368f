#!/bin/bash
# Runs glslangValidator over every shader of a folder: *_vs.glsl as vertex,
# *_ps.glsl as fragment shaders. Fails on the first that does not compile or
# when the folder has none.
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
    n=$((n + 1))
done
[ "$n" -gt 0 ] || { echo "no shaders in $dir"; exit 1; }
echo "$n shaders checked"
exit $status
