#version 330 core
// Lit geometry: the ambient colour, four general lights (directional where w is 0, else
// points) and four omni lights, whose shadows come from the atlas on unit 6 (two
// hemispheres side by side, one light a row). Four lights' positions and bounds arrive as
// rows of x, y, z and w when more than one is on. Geometry without normals takes its face's.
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
uniform float light_general0_enabled, light_general1_enabled, light_general2_enabled, light_general3_enabled;
uniform vec4 light_omni0_color, light_omni1_color, light_omni2_color, light_omni3_color;
uniform vec4 light_omni0_position, light_omni1_position, light_omni2_position, light_omni3_position;
uniform vec4 light_omni0_bounds, light_omni1_bounds, light_omni2_bounds, light_omni3_bounds;
uniform float light_omni0_enabled, light_omni1_enabled, light_omni2_enabled, light_omni3_enabled;
uniform float shadows_enabled;
out vec4 o_color;

// Light k of four packed as rows when more than one is on, else light 0 as it stands.
vec4 Packed(vec4 r0, vec4 r1, vec4 r2, vec4 r3, int k, int count)
{
    if (count <= 1) return r0;
    return vec4(r0[k], r1[k], r2[k], r3[k]);
}

// 1 where the point is lit by omni light k at l (bounds: 1/range, bias, the row's middle v).
float Shadow(vec3 l, vec4 bounds)
{
    if (shadows_enabled < 0.5 || bounds.x <= 0.0) return 1.0;
    vec3 d = v_world - l;
    float dist = length(d);
    vec3 dir = d / max(dist, 0.0001);
    float side = dir.z >= 0.0 ? 1.0 : -1.0;
    vec2 para = dir.xy / (1.0 + dir.z * side);
    vec2 uv = vec2(((side > 0.0 ? 0.0 : 1.0) + para.x * 0.5 + 0.5) * 0.5, 1.0 - bounds.z + para.y * 0.125);
    float depth = dist * bounds.x;
    vec2 texel = 1.0 / vec2(textureSize(u_texture6, 0));
    float lit = 0.0;
    for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j)
            lit += depth - max(bounds.y, 0.01) * 2.0 <= texture(u_texture6, uv + vec2(i, j) * texel).r ? 1.0 : 0.0;
    return lit / 9.0;
}

vec3 Point(vec3 n, vec3 l, float inverseA, vec3 colour)
{
    vec3 d = l - v_world;
    float dist2 = max(dot(d, d), 1.0);
    return colour * max(dot(n, d * inversesqrt(dist2)), 0.0) * min(inverseA / dist2, 1.0);
}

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
        float general[4] = float[4](light_general0_enabled, light_general1_enabled, light_general2_enabled,
                                    light_general3_enabled);
        vec4 generalColour[4] = vec4[4](light_general0_color, light_general1_color, light_general2_color,
                                        light_general3_color);
        int count = 0;
        for (int k = 0; k < 4; ++k)
            count += general[k] > 0.5 ? 1 : 0;
        for (int k = 0; k < 4; ++k)
        {
            if (general[k] < 0.5) continue;
            vec4 p = Packed(light_general0_position, light_general1_position, light_general2_position,
                            light_general3_position, k, count);
            if (p.w == 0.0)
                light += generalColour[k].rgb * max(dot(n, normalize(p.xyz)), 0.0);
            else
                light += Point(n, p.xyz, p.w, generalColour[k].rgb);
        }
        float omni[4] = float[4](light_omni0_enabled, light_omni1_enabled, light_omni2_enabled, light_omni3_enabled);
        vec4 omniColour[4] = vec4[4](light_omni0_color, light_omni1_color, light_omni2_color, light_omni3_color);
        count = 0;
        for (int k = 0; k < 4; ++k)
            count += omni[k] > 0.5 ? 1 : 0;
        for (int k = 0; k < 4; ++k)
        {
            if (omni[k] < 0.5) continue;
            vec4 p = Packed(light_omni0_position, light_omni1_position, light_omni2_position, light_omni3_position,
                            k, count);
            vec4 b = Packed(light_omni0_bounds, light_omni1_bounds, light_omni2_bounds, light_omni3_bounds, k, count);
            light += Point(n, p.xyz, p.w, omniColour[k].rgb) * Shadow(p.xyz, b);
        }
        c.rgb *= light;
    }
    if (color_alphamodulate.x > 0.5) c.rgb *= c.a;
    o_color = c;
}
