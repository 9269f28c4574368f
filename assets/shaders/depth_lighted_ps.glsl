#version 120
// Lighting: the scene's ambient light and the first light (the sun) on the
// models; the ground has its light baked into its picture and takes the
// detail map's grain instead. Below the water surface everything sinks into
// the lake's colour with depth; then the driver's distance fog, linear or
// exponential as the game says.

uniform sampler2D tex;
uniform sampler2D detailmap;
uniform int g_enableDetail;
uniform int g_enableSpectral;
uniform int g_linearFog;
uniform float fog_start;  // height at which the lake's colour begins (the surface)
uniform float fog_dist;   // depth below it at which the lake's colour is whole
uniform vec3 fog_color;   // the lake's colour

varying vec3 v_worldPos;
varying vec3 v_eyePos;
varying vec3 v_eyeNormal;

float visibility(float distance)
{
    float v = g_linearFog != 0 ? (gl_Fog.end - distance) * gl_Fog.scale : exp(-gl_Fog.density * distance);
    return clamp(v, 0.0, 1.0);
}

void main()
{
    vec4 base = texture2D(tex, gl_TexCoord[0].st) * gl_Color;
    vec3 colour;
    if (g_enableDetail != 0) {
        // Added signed, as the engine's own detail map does.
        vec3 grain = texture2D(detailmap, gl_TexCoord[1].st).rgb - 0.5;
        colour = clamp(base.rgb + grain, 0.0, 1.0);
    } else {
        vec3 n = normalize(v_eyeNormal);
        vec4 sun = gl_LightSource[0].position;
        vec3 l = sun.w == 0.0 ? normalize(sun.xyz) : normalize(sun.xyz - v_eyePos);
        float diffuse = max(dot(n, l), 0.0);
        colour = base.rgb * (gl_LightModel.ambient.rgb + gl_LightSource[0].diffuse.rgb * diffuse);
        if (g_enableSpectral != 0 && diffuse > 0.0) {
            vec3 h = normalize(l - normalize(v_eyePos));
            colour += gl_LightSource[0].specular.rgb * 0.6 * pow(max(dot(n, h), 0.0), 40.0);
        }
    }
    float depth = clamp((fog_start - v_worldPos.y) / fog_dist, 0.0, 1.0);
    colour = mix(colour, fog_color, 0.85 * depth);
    colour = mix(gl_Fog.color.rgb, colour, visibility(abs(v_eyePos.z)));
    gl_FragColor = vec4(colour, base.a);
}
