#version 330 core
// The shadow map's depth of alpha-tested geometry: holes of the texture cast no shadow.
in vec2 v_uv;
in vec4 v_color;
in float v_front;
uniform sampler2D u_texture0;
uniform float u_alphaRef;
out vec4 o_color;
void main()
{
    if (v_front < -0.05 || texture(u_texture0, v_uv).a * v_color.a <= max(u_alphaRef, 0.0)) discard;
    o_color = vec4(1.0);
}
