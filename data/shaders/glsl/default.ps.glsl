#version 330 core
// The first texture times the vertex colour, with the alpha test.
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_texture0;
uniform float u_alphaRef;
out vec4 o_color;
void main()
{
    vec4 c = texture(u_texture0, v_uv) * v_color;
    if (c.a <= u_alphaRef) discard;
    o_color = c;
}
