#version 120
// Lighting: the scene's ambient light and the first light (the sun) on the
// models; the ground has its light baked into its picture and takes the
// detail map's grain instead (its program, built with DETAIL_MAPPED, has
// nothing else; g_enableDetail chooses in the others).
// Below the water surface everything sinks into the lake's colour with
// depth; then the driver's distance fog, linear or exponential as the game
// says (both worked out per vertex).

uniform sampler2D tex;
uniform sampler2D detailmap;
uniform int g_enableDetail;
uniform int g_enableSpectral;
uniform vec3 fog_color;   // the lake's colour

varying vec3 v_eyePos;
varying vec3 v_eyeNormal;
varying float v_lakeDepth;
varying float v_visibility;

vec3 detailed(vec3 base)
{
    // Added signed, as the engine's own detail map does.
    vec3 grain = texture2D(detailmap, gl_TexCoord[1].st).rgb - 0.5;
    return clamp(base + grain, 0.0, 1.0);
}

vec3 lit(vec3 base)
{
    vec3 n = normalize(v_eyeNormal);
    vec4 sun = gl_LightSource[0].position;
    vec3 l = sun.w == 0.0 ? normalize(sun.xyz) : normalize(sun.xyz - v_eyePos);
    float diffuse = max(dot(n, l), 0.0);
    vec3 colour = base * (gl_LightModel.ambient.rgb + gl_LightSource[0].diffuse.rgb * diffuse);
    if (g_enableSpectral != 0 && diffuse > 0.0) {
        vec3 h = normalize(l - normalize(v_eyePos));
        colour += gl_LightSource[0].specular.rgb * 0.6 * pow(max(dot(n, h), 0.0), 40.0);
    }
    return colour;
}

void main()
{
    vec4 base = texture2D(tex, gl_TexCoord[0].st) * gl_Color;
#ifdef DETAIL_MAPPED
    vec3 colour = detailed(base.rgb);
#else
    vec3 colour = g_enableDetail != 0 ? detailed(base.rgb) : lit(base.rgb);
#endif
    colour = mix(colour, fog_color, 0.85 * clamp(v_lakeDepth, 0.0, 1.0));
    colour = mix(gl_Fog.color.rgb, colour, clamp(v_visibility, 0.0, 1.0));
    gl_FragColor = vec4(colour, base.a);
}
