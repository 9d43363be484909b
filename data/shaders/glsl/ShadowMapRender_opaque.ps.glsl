#version 330 core
// The shadow map keeps depth only: the distance from the light along the pixel's own
// direction to the caster's plane ("shadow.render.boundandside": 1/(range - near),
// -near/(range - near)); what lies behind the hemisphere is left out.
in vec3 v_light;
in vec2 v_para;
uniform vec4 shadow_render_boundandside;
out vec4 o_color;
void main()
{
    // The direction whose fold is this pixel, and the plane the interpolated position lies in.
    float s = dot(v_para, v_para);
    vec3 dir = vec3(2.0 * v_para, 1.0 - s) / (1.0 + s);
    vec3 n = cross(dFdx(v_light), dFdy(v_light));
    if (dir.z < -0.05) discard;
    float facing = dot(n, dir);
    float dist = length(v_light);
    if (abs(facing) > 1e-4 * length(n) && dot(n, v_light) / facing > 0.0) dist = dot(n, v_light) / facing;
    gl_FragDepth = clamp(dist * shadow_render_boundandside.x + shadow_render_boundandside.y, 0.0, 1.0);
    o_color = vec4(1.0);
}
