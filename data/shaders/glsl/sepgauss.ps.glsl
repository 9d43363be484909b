#version 330 core
// One direction of the separable blur: the texel size says which; eight weights and
// offsets, the first at the centre.
in vec2 v_uv;
uniform sampler2D u_texture0;
uniform vec4 texture0_texelsize;
uniform vec4 filter_weights0;
uniform vec4 filter_weights1;
uniform vec4 filter_uvofs0;
uniform vec4 filter_uvofs1;
out vec4 o_color;
void main()
{
    float w[8] = float[8](filter_weights0.x, filter_weights0.y, filter_weights0.z, filter_weights0.w,
                          filter_weights1.x, filter_weights1.y, filter_weights1.z, filter_weights1.w);
    float o[8] = float[8](filter_uvofs0.x, filter_uvofs0.y, filter_uvofs0.z, filter_uvofs0.w,
                          filter_uvofs1.x, filter_uvofs1.y, filter_uvofs1.z, filter_uvofs1.w);
    vec2 step = texture0_texelsize.xy;
    vec4 c = texture(u_texture0, v_uv) * w[0];
    for (int i = 1; i < 8; ++i)
        c += (texture(u_texture0, v_uv + step * o[i]) + texture(u_texture0, v_uv - step * o[i])) * w[i];
    o_color = vec4(c.rgb, 1.0);
}
