#version 120
// The leaf picture tinted by the vertex colour, in the driver's distance fog.

uniform sampler2D tex;
uniform int g_linearFog;

varying vec3 v_eyePos;

void main()
{
    vec4 c = texture2D(tex, gl_TexCoord[0].st) * gl_Color;
    float d = abs(v_eyePos.z);
    float v = clamp(g_linearFog != 0 ? (gl_Fog.end - d) * gl_Fog.scale : exp(-gl_Fog.density * d), 0.0, 1.0);
    gl_FragColor = vec4(mix(gl_Fog.color.rgb, c.rgb, v), c.a);
}
