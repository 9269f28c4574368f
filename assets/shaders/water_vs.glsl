#version 120
// The lake's surface: where each point lies in the frame (the refraction
// image is the frame's view under the surface) and in the mirror camera's
// view (the reflection image), and two drifting layers of ripples.

uniform mat4 g_reflectWorldViewProj;
uniform float g_time;  // 1.0 per 100 s of game time

varying vec4 v_refractPos;
varying vec4 v_reflectPos;
varying vec2 v_ripple0;
varying vec2 v_ripple1;
varying vec3 v_eyePos;

void main()
{
    vec4 eye = gl_ModelViewMatrix * gl_Vertex;
    gl_ClipVertex = eye;
    v_eyePos = eye.xyz;
    gl_Position = ftransform();
    v_refractPos = gl_Position;
    v_reflectPos = g_reflectWorldViewProj * gl_Vertex;
    vec2 uv = gl_MultiTexCoord0.st;
    v_ripple0 = uv + g_time * vec2(6.0, 3.5);
    v_ripple1 = uv * 0.43 + g_time * vec2(-2.5, 4.0);
}
