#version 330 core
// The first texture times the vertex colour, with the alpha test; additive draws that ask
// for it weight their colour by alpha; the alpha the blend state lets through is the
// bloom mask.
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_texture0;
uniform float u_alphaRef;
uniform vec4 color_alphamodulate;
out vec4 o_color;
void main()
{
    vec4 c = texture(u_texture0, v_uv) * v_color;
    if (c.a <= u_alphaRef) discard;
    if (color_alphamodulate.x > 0.5) c.rgb *= c.a;
    o_color = c;
}
