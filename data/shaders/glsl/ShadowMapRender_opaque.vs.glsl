#version 330 core
// The shadow map of one hemisphere of an omni light: positions in the light's space
// ("shadow.matrix.view"), the hemisphere's side turned to face +z, folded onto the
// paraboloid. The fold bends straight lines, so depth is not linear across a triangle: the
// pixel program finds each pixel's own distance from the light's-space position and the
// paraboloid point, both of which interpolate exactly.
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform mat4 shadow_matrix_view;
uniform mat4 u_model;
uniform vec4 shadow_render_boundandside;
out vec2 v_uv;
out vec4 v_color;
out vec3 v_light;
out vec2 v_para;
void main()
{
    v_uv = a_uv;
    v_color = a_color;
    vec3 p = (shadow_matrix_view * u_model * vec4(a_position, 1.0)).xyz;
    p.z *= shadow_render_boundandside.z;
    v_light = p;
    float dist = length(p);
    vec3 dir = p / max(dist, 0.0001);
    v_para = dir.xy / (1.0 + max(dir.z, -0.99));
    float depth = dist * shadow_render_boundandside.x + shadow_render_boundandside.y;
    gl_Position = vec4(v_para, depth * 2.0 - 1.0, 1.0);
}
