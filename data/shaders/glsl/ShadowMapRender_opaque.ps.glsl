#version 330 core
// The shadow map keeps depth only: what lies behind the hemisphere is left out.
in float v_front;
out vec4 o_color;
void main()
{
    if (v_front < -0.05) discard;
    o_color = vec4(1.0);
}
