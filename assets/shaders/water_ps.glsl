#version 120
// The ripples lean the surface normal; the leaning shifts where the
// reflection and refraction images are read, and the angle of view mixes
// them (the flatter the view, the more mirror). What lies under the surface
// is seen through murky lake water; the sun glitters on the wavelets.

uniform sampler2D g_texNormalMap;
uniform sampler2D g_texReflect;
uniform sampler2D g_texRefract;
uniform int g_enableReflect;
uniform int g_linearFog;
uniform vec4 g_waterColor;  // rgb the lake, a how murky it is

varying vec4 v_refractPos;
varying vec4 v_reflectPos;
varying vec2 v_ripple;
varying vec3 v_eyePos;

float visibility(float distance)
{
    float v = g_linearFog != 0 ? (gl_Fog.end - distance) * gl_Fog.scale : exp(-gl_Fog.density * distance);
    return clamp(v, 0.0, 1.0);
}

vec2 projected(vec4 clip)
{
    return clip.xy / clip.w * 0.5 + 0.5;
}

void main()
{
    // One read of the map: a second read costs Mesa's software rasteriser
    // more than everything else here together.
    // Far ripples are small on screen: they lean the surface less there,
    // which keeps the distance calm instead of glittering.
    float far = abs(v_eyePos.z);
    vec2 slope = (texture2D(g_texNormalMap, v_ripple).rg * 2.0 - 1.0) / (1.0 + 0.012 * far);
    vec3 n = normalize(gl_NormalMatrix * normalize(vec3(slope.x, 1.0, slope.y)));
    vec3 toEye = normalize(-v_eyePos);
    float facing = max(dot(n, toEye), 0.0);
    float mirror = 0.06 + 0.94 * pow(1.0 - facing, 4.0);

    vec2 shift = slope * 0.045;
    vec3 below = texture2D(g_texRefract, clamp(projected(v_refractPos) + shift, 0.002, 0.998)).rgb;
    below = mix(below, g_waterColor.rgb, g_waterColor.a);
    vec3 above;
    if (g_enableReflect != 0)
        above = texture2D(g_texReflect, clamp(projected(v_reflectPos) + shift, 0.002, 0.998)).rgb;
    else
        above = mix(g_waterColor.rgb, vec3(0.72, 0.80, 0.88), 0.55);
    vec3 colour = mix(below, above, mirror);

    vec4 sun = gl_LightSource[0].position;
    vec3 h = normalize(normalize(sun.xyz) + toEye);
    colour += vec3(1.0, 0.95, 0.85) * 0.7 * pow(max(dot(n, h), 0.0), 180.0);

    colour = mix(gl_Fog.color.rgb, colour, visibility(far));
    gl_FragColor = vec4(colour, 1.0);
}
