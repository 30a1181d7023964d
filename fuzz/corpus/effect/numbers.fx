float a = -1.5e3f;
float2 b = {1, 2};
float3 c = {.5, 1., 2};
