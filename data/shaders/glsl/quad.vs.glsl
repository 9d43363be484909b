#version 330 core
// A full-screen quad: the engine's texture rows run from the top, the device's from the bottom.
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
out vec2 v_uv;
void main()
{
    v_uv = vec2(a_uv.x, 1.0 - a_uv.y);
    gl_Position = vec4(a_position.xy, 0.0, 1.0);
}
