#version 330 core
// The shadow map's depth of alpha-tested geometry: holes of the texture cast no shadow.
// Depth as the opaque program finds it: along the pixel's own direction to the caster's plane.
in vec2 v_uv;
in vec4 v_color;
in vec3 v_light;
in vec2 v_para;
uniform sampler2D u_texture0;
uniform float u_alphaRef;
uniform vec4 shadow_render_boundandside;
out vec4 o_color;
void main()
{
    float s = dot(v_para, v_para);
    vec3 dir = vec3(2.0 * v_para, 1.0 - s) / (1.0 + s);
    vec3 n = cross(dFdx(v_light), dFdy(v_light));
    if (dir.z < -0.05 || texture(u_texture0, v_uv).a * v_color.a <= max(u_alphaRef, 0.0)) discard;
    float facing = dot(n, dir);
    float dist = length(v_light);
    if (abs(facing) > 1e-4 * length(n) && dot(n, v_light) / facing > 0.0) dist = dot(n, v_light) / facing;
    gl_FragDepth = clamp(dist * shadow_render_boundandside.x + shadow_render_boundandside.y, 0.0, 1.0);
    o_color = vec4(1.0);
}
