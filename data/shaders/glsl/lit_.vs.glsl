#version 330 core
// Lit geometry: the world position and normal (through the model matrix) go to the pixel
// program, which lights them.
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec3 a_normal;
uniform mat4 u_projection;
uniform mat4 u_view;
uniform mat4 u_model;
out vec2 v_uv;
out vec4 v_color;
out vec3 v_world;
out vec3 v_normal;
void main()
{
    v_uv = a_uv;
    v_color = a_color;
    vec4 world = u_model * vec4(a_position, 1.0);
    v_world = world.xyz;
    v_normal = mat3(u_model) * a_normal;
    gl_Position = u_projection * u_view * world;
    // The engine's projections give depth from 0 to 1; the device's runs from -1 to 1.
    gl_Position.z = gl_Position.z * 2.0 - gl_Position.w;
}
