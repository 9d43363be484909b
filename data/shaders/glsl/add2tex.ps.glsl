#version 330 core
// The final picture: the scene plus its blurred glow, the overlay over them, a light edge
// smoothing across strong luminance steps, then the gamma. Below graphics quality 1 there
// is no overlay target (unit 2 is off): the picture is then the plain sum, without the
// edge smoothing, whose four more reads of the scene a pixel are the pass's main cost.
in vec2 v_uv;
uniform sampler2D u_texture0; // blur
uniform sampler2D u_texture1; // scene
uniform sampler2D u_texture2; // overlay
uniform float u_texture2_on;
uniform vec4 texture0_texelsize;
uniform vec4 fxaa_params;
uniform vec4 gamma;
out vec4 o_color;
float Luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main()
{
    vec3 scene = texture(u_texture1, v_uv).rgb;
    bool full = u_texture2_on > 0.5;
    if (full)
    {
        vec2 d = texture0_texelsize.xy;
        vec3 n = texture(u_texture1, v_uv + vec2(0.0, d.y)).rgb;
        vec3 s = texture(u_texture1, v_uv - vec2(0.0, d.y)).rgb;
        vec3 e = texture(u_texture1, v_uv + vec2(d.x, 0.0)).rgb;
        vec3 w = texture(u_texture1, v_uv - vec2(d.x, 0.0)).rgb;
        float ln = Luma(n), ls = Luma(s), le = Luma(e), lw = Luma(w);
        float low = min(min(ln, ls), min(le, lw));
        float high = max(max(ln, ls), max(le, lw));
        if (high - low > max(fxaa_params.w, high * fxaa_params.z))
            scene = mix(scene, (n + s + e + w) * 0.25, fxaa_params.x);
    }
    vec3 c = scene + texture(u_texture0, v_uv).rgb;
    if (full)
    {
        vec4 overlay = texture(u_texture2, v_uv);
        c = mix(c, overlay.rgb, overlay.a);
    }
    // The gamma constant is 1/2.4 at the middle setting, where the picture is unchanged (and
    // the power is not taken).
    c = clamp(c, 0.0, 1.0);
    float power = gamma.x * 2.4;
    if (abs(power - 1.0) > 0.0001) c = pow(c, vec3(power));
    o_color = vec4(c, 1.0);
}
