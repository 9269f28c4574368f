#version 120
// Lit, fogged models (buoys, ramps, boats) and the detail-mapped ground.
// One source, three materials: the manager's constants switch the specular
// term on, and the ground's program is built with DETAIL_MAPPED.
// The lake's tint and the distance fog are worked out here per vertex: both
// are straight lines in the position (the exponential fog nearly so over one
// triangle), and per pixel they were a good part of the ground's cost.

uniform mat4 g_world;
uniform int g_linearFog;
uniform float fog_start;  // height at which the lake's colour begins (the surface)
uniform float fog_dist;   // depth below it at which the lake's colour is whole

varying vec3 v_eyePos;
varying vec3 v_eyeNormal;
varying float v_lakeDepth;   // 0 at the surface, 1 where the lake's colour is whole; unclamped
varying float v_visibility;  // 1 clear, 0 all fog; unclamped

void main()
{
    vec4 eye = gl_ModelViewMatrix * gl_Vertex;
    // The water's passes clip with the driver's user planes, which work in eye space.
    gl_ClipVertex = eye;
    v_eyePos = eye.xyz;
    v_eyeNormal = gl_NormalMatrix * gl_Normal;
    v_lakeDepth = (fog_start - (g_world * gl_Vertex).y) / fog_dist;
    // The distance along the view: -z keeps it a straight line even for a
    // corner behind the camera that the clipper interpolates from.
    float distance = -eye.z;
    v_visibility = g_linearFog != 0 ? (gl_Fog.end - distance) * gl_Fog.scale : exp(-gl_Fog.density * distance);
    gl_TexCoord[0] = gl_TextureMatrix[0] * gl_MultiTexCoord0;
    // The detail map tiles the base coordinates by its own layer's matrix.
    gl_TexCoord[1] = gl_TextureMatrix[3] * gl_MultiTexCoord0;
    gl_FrontColor = gl_Color;
    gl_Position = ftransform();
}
