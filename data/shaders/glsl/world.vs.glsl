#version 330 core
// World geometry: position through the model matrix, the view and the projection, texture
// coordinates and colour.
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform mat4 u_projection;
uniform mat4 u_view;
uniform mat4 u_model;
out vec2 v_uv;
out vec4 v_color;
void main()
{
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = u_projection * u_view * u_model * vec4(a_position, 1.0);
    // The engine's projections give depth from 0 to 1; the device's runs from -1 to 1.
    gl_Position.z = gl_Position.z * 2.0 - gl_Position.w;
}
