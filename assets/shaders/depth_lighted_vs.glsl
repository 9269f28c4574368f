#version 120
// Lit, fogged models (buoys, ramps, boats) and the detail-mapped ground.
// One source, three materials: the manager's constants switch the specular
// term and the detail map on.

uniform mat4 g_world;

varying vec3 v_worldPos;
varying vec3 v_eyePos;
varying vec3 v_eyeNormal;

void main()
{
    vec4 eye = gl_ModelViewMatrix * gl_Vertex;
    // The water's passes clip with the driver's user planes, which work in eye space.
    gl_ClipVertex = eye;
    v_eyePos = eye.xyz;
    v_eyeNormal = gl_NormalMatrix * gl_Normal;
    v_worldPos = (g_world * gl_Vertex).xyz;
    gl_TexCoord[0] = gl_TextureMatrix[0] * gl_MultiTexCoord0;
    // The detail map tiles the base coordinates by its own layer's matrix.
    gl_TexCoord[1] = gl_TextureMatrix[3] * gl_MultiTexCoord0;
    gl_FrontColor = gl_Color;
    gl_Position = ftransform();
}
