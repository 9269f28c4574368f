#version 120
// The lake's surface: where each point lies in the frame (the refraction
// image is the frame's view under the surface) and in the mirror camera's
// view (the reflection image), and the drifting ripples.

uniform mat4 g_reflectWorldViewProj;
uniform float g_time;  // 1.0 per 100 s of game time

varying vec4 v_refractPos;
varying vec4 v_reflectPos;
varying vec2 v_ripple;
varying vec3 v_eyePos;

void main()
{
    vec4 eye = gl_ModelViewMatrix * gl_Vertex;
    gl_ClipVertex = eye;
    v_eyePos = eye.xyz;
    gl_Position = ftransform();
    v_refractPos = gl_Position;
    v_reflectPos = g_reflectWorldViewProj * gl_Vertex;
    v_ripple = gl_MultiTexCoord0.st + g_time * vec2(6.0, 3.5);
}
