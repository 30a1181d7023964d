float4x4 matWorldViewProj;
float4 tint = {1, 0.5, 0.25, 1};
texture image { Filter = Point; Address = Clamp; }
varyings { vec2 uv; }
vertex { vec4 VS() { uv = TEXCOORD0; return vec4(POSITION, 1.0) * matWorldViewProj; } }
pixel { vec4 PS() { return texture(image, uv) * tint; } }
technique T { pass P { VertexShader = VS; PixelShader = PS; CullMode = None; } }
