#version 330 core
// Lit geometry: the ambient colour, four general lights (directional where w is 0, else
// points) and four omni lights, whose shadows come from the atlas on unit 6 (two
// hemispheres side by side, one light a row). Four lights' positions and bounds arrive as
// rows of x, y, z and w when more than one is on. Geometry without normals takes its face's.
// Each light is written out on its own (no arrays, no indexing by a variable), and what a
// variant's name turns off (VARIANT_W0 0: no shadows; VARIANT_D<i> or VARIANT_P<i> 0: no
// such light) is left out when it compiles: a software rasteriser runs such code many
// times faster.
in vec2 v_uv;
in vec4 v_color;
in vec3 v_world;
in vec3 v_normal;
uniform sampler2D u_texture0;
uniform sampler2D u_texture6;
uniform float u_alphaRef;
uniform float u_lit;
uniform vec4 color_alphamodulate;
uniform vec4 camera_position;
uniform vec4 light_ambientcolor;
uniform vec4 light_general0_color, light_general1_color, light_general2_color, light_general3_color;
uniform vec4 light_general0_position, light_general1_position, light_general2_position, light_general3_position;
uniform vec4 light_general0_attenuation, light_general1_attenuation, light_general2_attenuation,
    light_general3_attenuation;
uniform float light_general0_enabled, light_general1_enabled, light_general2_enabled, light_general3_enabled;
uniform vec4 light_omni0_color, light_omni1_color, light_omni2_color, light_omni3_color;
uniform vec4 light_omni0_position, light_omni1_position, light_omni2_position, light_omni3_position;
uniform vec4 light_omni0_bounds, light_omni1_bounds, light_omni2_bounds, light_omni3_bounds;
uniform vec4 light_omni0_attenuation, light_omni1_attenuation, light_omni2_attenuation, light_omni3_attenuation;
uniform float light_omni0_enabled, light_omni1_enabled, light_omni2_enabled, light_omni3_enabled;
uniform float shadows_enabled;
out vec4 o_color;

// A switch the variant leaves open is read from its constant.
#ifndef VARIANT_W0
#define VARIANT_W0 2
#endif
#ifndef VARIANT_D0
#define VARIANT_D0 2
#endif
#ifndef VARIANT_D1
#define VARIANT_D1 2
#endif
#ifndef VARIANT_D2
#define VARIANT_D2 2
#endif
#ifndef VARIANT_D3
#define VARIANT_D3 2
#endif
#ifndef VARIANT_P0
#define VARIANT_P0 2
#endif
#ifndef VARIANT_P1
#define VARIANT_P1 2
#endif
#ifndef VARIANT_P2
#define VARIANT_P2 2
#endif
#ifndef VARIANT_P3
#define VARIANT_P3 2
#endif
#define ON(variant, flag) ((variant) != 0 && (flag) > 0.5)

// 1 where the point is lit by omni light k at l (bounds: 1/range, bias, the row's middle v).
float Shadow(vec3 l, vec4 bounds)
{
#if VARIANT_W0 == 0
    return 1.0;
#else
    if (shadows_enabled < 0.5 || bounds.x <= 0.0) return 1.0;
    vec3 d = v_world - l;
    float dist = length(d);
    vec3 dir = d / max(dist, 0.0001);
    float side = dir.z >= 0.0 ? 1.0 : -1.0;
    vec2 para = dir.xy / (1.0 + dir.z * side);
    vec2 uv = vec2(((side > 0.0 ? 0.0 : 1.0) + para.x * 0.5 + 0.5) * 0.5, 1.0 - bounds.z + para.y * 0.125);
    float depth = dist * bounds.x - max(bounds.y, 0.01) * 2.0;
    vec2 texel = 1.0 / vec2(textureSize(u_texture6, 0));
    float lit = 0.0;
    for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j)
            lit += depth <= texture(u_texture6, uv + vec2(i, j) * texel).r ? 1.0 : 0.0;
    return lit / 9.0;
#endif
}

// A point light at l falls off as 1 / (constant + linear d + quadratic d^2) with the terms k
// (all 0: the quadratic alone, 1 / inverseQuadratic); it never gives more than its colour,
// so that a light beside a surface does not burn it to white.
vec3 Point(vec3 n, vec3 l, float inverseQuadratic, vec3 k, vec3 colour)
{
    vec3 d = l - v_world;
    float dist2 = max(dot(d, d), 1.0);
    float dist = sqrt(dist2);
    if (k == vec3(0.0)) k = vec3(0.0, 0.0, 1.0 / max(inverseQuadratic, 1e-20));
    float fall = k.x + k.y * dist + k.z * dist2;
    return colour * max(dot(n, d / dist), 0.0) / max(fall, 1.0);
}

vec3 General(vec3 n, vec4 p, vec4 k, vec3 colour)
{
    if (p.w == 0.0) return colour * max(dot(n, normalize(p.xyz)), 0.0);
    return Point(n, p.xyz, p.w, k.xyz, colour);
}

// Light k's row: four lights packed as rows of x, y, z and w, or one light as it stands.
#define ROW(name, part, k, many) \
    ((many) ? vec4(name##0_##part[k], name##1_##part[k], name##2_##part[k], name##3_##part[k]) : name##0_##part)

void main()
{
    vec4 c = texture(u_texture0, v_uv) * v_color;
    if (c.a <= u_alphaRef) discard;
    if (u_lit > 0.5)
    {
        vec3 n = v_normal;
        if (dot(n, n) < 0.0001) n = cross(dFdx(v_world), dFdy(v_world));
        n = normalize(n);
        if (dot(n, camera_position.xyz - v_world) < 0.0) n = -n;
        vec3 light = light_ambientcolor.rgb;
        bool g0 = ON(VARIANT_D0, light_general0_enabled), g1 = ON(VARIANT_D1, light_general1_enabled);
        bool g2 = ON(VARIANT_D2, light_general2_enabled), g3 = ON(VARIANT_D3, light_general3_enabled);
        bool many = int(g0) + int(g1) + int(g2) + int(g3) > 1;
        if (g0)
            light += General(n, ROW(light_general, position, 0, many), light_general0_attenuation,
                             light_general0_color.rgb);
        if (g1)
            light += General(n, ROW(light_general, position, 1, many), light_general1_attenuation,
                             light_general1_color.rgb);
        if (g2)
            light += General(n, ROW(light_general, position, 2, many), light_general2_attenuation,
                             light_general2_color.rgb);
        if (g3)
            light += General(n, ROW(light_general, position, 3, many), light_general3_attenuation,
                             light_general3_color.rgb);
        bool o0 = ON(VARIANT_P0, light_omni0_enabled), o1 = ON(VARIANT_P1, light_omni1_enabled);
        bool o2 = ON(VARIANT_P2, light_omni2_enabled), o3 = ON(VARIANT_P3, light_omni3_enabled);
        many = int(o0) + int(o1) + int(o2) + int(o3) > 1;
        if (o0)
        {
            vec4 p = ROW(light_omni, position, 0, many);
            light += Point(n, p.xyz, p.w, light_omni0_attenuation.xyz, light_omni0_color.rgb) *
                     Shadow(p.xyz, ROW(light_omni, bounds, 0, many));
        }
        if (o1)
        {
            vec4 p = ROW(light_omni, position, 1, many);
            light += Point(n, p.xyz, p.w, light_omni1_attenuation.xyz, light_omni1_color.rgb) *
                     Shadow(p.xyz, ROW(light_omni, bounds, 1, many));
        }
        if (o2)
        {
            vec4 p = ROW(light_omni, position, 2, many);
            light += Point(n, p.xyz, p.w, light_omni2_attenuation.xyz, light_omni2_color.rgb) *
                     Shadow(p.xyz, ROW(light_omni, bounds, 2, many));
        }
        if (o3)
        {
            vec4 p = ROW(light_omni, position, 3, many);
            light += Point(n, p.xyz, p.w, light_omni3_attenuation.xyz, light_omni3_color.rgb) *
                     Shadow(p.xyz, ROW(light_omni, bounds, 3, many));
        }
        c.rgb *= light;
    }
    if (color_alphamodulate.x > 0.5) c.rgb *= c.a;
    o_color = c;
}
