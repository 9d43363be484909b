#version 330 core
// The scene's glowing part at a quarter: four taps of the colour weighted by the bloom mask
// the scene keeps in its alpha.
in vec2 v_uv;
uniform sampler2D u_texture0;
uniform vec4 texture0_texelsize;
out vec4 o_color;
void main()
{
    vec2 d = texture0_texelsize.xy;
    vec4 sum = vec4(0.0);
    sum += texture(u_texture0, v_uv + vec2(-d.x, -d.y));
    sum += texture(u_texture0, v_uv + vec2(d.x, -d.y));
    sum += texture(u_texture0, v_uv + vec2(-d.x, d.y));
    sum += texture(u_texture0, v_uv + vec2(d.x, d.y));
    vec4 c = sum * 0.25;
    o_color = vec4(c.rgb * c.a, 1.0);
}
