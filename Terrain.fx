// The terrain's look: nine ground textures mixed by three blend maps, lit by the sun with the
// cast shadows of the light map and a sky term, and hazed with distance from the eye. The
// export's baked ground (GroundBakeTech) is this same look without the haze, so it is defined
// here alone. Which ground shows where is decided by the blend maps (docs/media.md), not here.
//
// The parameters keep the short names older copies of this file and the program set them by:
//   matWorld    world matrix; identity, as the patches' vertices are already in world space
//   matVP       the camera's view matrix times its projection
//   dirToLight  xyz: from the ground towards the sun (not normalised); w: 1
//   eyePos      xyz: the camera's eye in world space, for the haze
//   a, a2, a3   blend maps 1..3 (media/terrain/blendmap1..3.png): each one's red, green and blue
//               weigh three ground textures, a: t1..t3, a2: t4..t6, a3: t7..t9
//   l           the light map: 255 where the sun reaches, 128 in cast shadow, smoothed
//   t1 .. t9    ground textures 0..8 (media/terrain/splatting0..8.png); t2 is the grass shown
//               where no blend map gives any weight
//   groundTile, tileFromMap, tileFootprint
//               the ground cache's and the bake's: see below

float4x4 matWorld;
float4x4 matVP;
float4   dirToLight = {-0.577, 0.577, -0.577, 1};
float4   eyePos;

// The blend maps and the light map span the terrain once.
texture a  { Filter = Linear; Address = Clamp; }
texture a2 { Filter = Linear; Address = Clamp; }
texture a3 { Filter = Linear; Address = Clamp; }
texture l  { Filter = Linear; Address = Clamp; }

// The ground cache: a patch's ground, blended once into a tile of its own (GroundTileTech) and
// read back by CachedTerrainTech. A tile's texture coordinates are mapUV * xy + zw; every
// texel of a tile spans the same stretch of ground, 2^tileFootprint ground-texture widths.
// The export's bake draws the whole terrain into one such texture (GroundBakeTech).
texture groundTile { Filter = Linear; Address = Clamp; }
float4 tileFromMap;
float tileFootprint;

// Ground textures, repeated eight times across the terrain.
texture t1;
texture t2;
texture t3;
texture t4;
texture t5;
texture t6;
texture t7;
texture t8;
texture t9;

varyings {
    vec3 worldPos;
    vec3 normal;
    vec2 mapUV;
    vec2 groundUV;
}

vertex {
    vec4 TerrainVS()
    {
        vec4 world = vec4(POSITION, 1.0) * matWorld;
        worldPos = world.xyz;
        normal = (vec4(NORMAL, 0.0) * matWorld).xyz;
        mapUV = TEXCOORD0;
        groundUV = TEXCOORD1;
        return world * matVP;
    }

    // The patch laid flat over its tile (or the bake's texture): map space onto it, top row first.
    vec4 GroundTileVS()
    {
        worldPos = (vec4(POSITION, 1.0) * matWorld).xyz;
        normal = (vec4(NORMAL, 0.0) * matWorld).xyz;
        mapUV = TEXCOORD0;
        groundUV = TEXCOORD1;
        vec2 tile = TEXCOORD0 * tileFromMap.xy + tileFromMap.zw;
        return vec4(tile.x * 2.0 - 1.0, 1.0 - tile.y * 2.0, 0.5, 1.0);
    }
}

pixel {
    const vec3 kSunColour = vec3(1.00, 0.95, 0.85);
    const vec3 kSkyColour = vec3(0.50, 0.58, 0.72);
    const vec3 kBounceColour = vec3(0.32, 0.28, 0.22);
    // What lies behind the terrain: the frame is cleared to black, so distant ground sinks into
    // it instead of standing out as a pale band against it.
    const vec3 kHazeColour = vec3(0.0, 0.0, 0.0);

    // TEXCOORD0 is x / W for grid point x, the left edge of its texel; moving half a texel
    // samples the texel's own value at the grid point.
    vec2 TexelCentre(sampler2D map, vec2 uv)
    {
        return uv + 0.5 / vec2(max(textureSize(map, 0), ivec2(1)));
    }

    // One mip level per ground, the level nearest to the footprint of a pixel: a single level
    // costs the software rasterizer half of a blend of two, and next to the level it would
    // blend with the nearest one is neither blurrier nor sharper overall.
    float FootprintLog2()
    {
        vec2 dx = dFdx(groundUV), dy = dFdy(groundUV);
        return 0.5 * log2(max(dot(dx, dx), dot(dy, dy)));
    }

    vec3 Ground(sampler2D ground, float footprintLog2)
    {
        float level = max(round(footprintLog2 + log2(float(textureSize(ground, 0).x))), 0.0);
        return textureLod(ground, groundUV, level).rgb;
    }

    vec3 SplattedGround(float footprint)
    {
        // Each map at its own texel centres: the three need not have one size, and a missing
        // one has none.
        vec3 w1 = texture(a, TexelCentre(a, mapUV)).rgb;
        vec3 w2 = texture(a2, TexelCentre(a2, mapUV)).rgb;
        vec3 w3 = texture(a3, TexelCentre(a3, mapUV)).rgb;
        float total = dot(w1 + w2 + w3, vec3(1.0));
        vec3 grass = Ground(t2, footprint);
        // Without blend maps every weight is 0: show grass rather than a black terrain.
        if (total < 0.01)
            return grass;
        // Every ground is sampled: on the software rasterizer that is cheaper than skipping the
        // grounds without weight.
        w1 /= total;
        w2 /= total;
        w3 /= total;
        // The blend maps follow the height image, but the demo lowers it by its noise: snow
        // lying on ground that ended up low turns to rock, and cliff on ground that ended up
        // gentle turns to rock too.
        float meltedSnow = w3.b * (1.0 - smoothstep(9.0, 15.0, worldPos.y));
        float easedCliff = w3.g * smoothstep(0.75, 0.9, normalize(normal).y);
        w3 += vec3(meltedSnow + easedCliff, -easedCliff, -meltedSnow);
        return w1.r * Ground(t1, footprint) + w1.g * grass + w1.b * Ground(t3, footprint) +
               w2.r * Ground(t4, footprint) + w2.g * Ground(t5, footprint) + w2.b * Ground(t6, footprint) +
               w3.r * Ground(t7, footprint) + w3.g * Ground(t8, footprint) + w3.b * Ground(t9, footprint);
    }

    // The ground under the sun, the sky and the light map's shadows, as seen from anywhere.
    vec3 LitGround(vec3 ground)
    {
        vec3 n = normalize(normal);
        vec3 toLight = normalize(dirToLight.xyz);

        // The light map holds 255 where the sun reaches and 128 in cast shadow.
        float sunlit = clamp((texture(l, TexelCentre(l, mapUV)).r - 0.5) * 2.0, 0.0, 1.0);
        float lambert = max(dot(n, toLight), 0.0);
        vec3 sky = mix(kBounceColour, kSkyColour, n.y * 0.5 + 0.5);
        vec3 light = 0.5 * sky + 0.9 * kSunColour * lambert * mix(0.2, 1.0, sunlit);

        return ground * light * 1.15;
    }

    vec4 LitTerrain(vec3 ground)
    {
        vec3 colour = LitGround(ground);
        float eyeDistance = length(worldPos - eyePos.xyz);
        float haze = clamp(1.0 - exp(-max(eyeDistance - 30.0, 0.0) * 0.0035), 0.0, 0.55);
        return vec4(mix(colour, kHazeColour, haze), 1.0);
    }

    vec4 TerrainPS()
    {
        return LitTerrain(SplattedGround(FootprintLog2()));
    }

    // The footprint is the tile's own, the same in all of it: a level the software rasterizer
    // need not work out pixel by pixel.
    vec4 GroundTilePS()
    {
        return vec4(SplattedGround(tileFootprint), 1.0);
    }

    // What the export's terrain.glb shows: the haze belongs to the demo's camera, not the ground.
    vec4 BakedGroundPS()
    {
        return vec4(LitGround(SplattedGround(tileFootprint)), 1.0);
    }

    // The tile's levels are blended as the hardware chooses them: unlike the grounds' nearest
    // level, that costs the software rasterizer less than choosing a level in the shader.
    vec4 CachedTerrainPS()
    {
        return LitTerrain(texture(groundTile, mapUV * tileFromMap.xy + tileFromMap.zw).rgb);
    }
}

technique TerrainTech {
    pass P0 {
        VertexShader = TerrainVS;
        PixelShader  = TerrainPS;
        CullMode         = CCW;
        ZEnable          = True;
        ZWriteEnable     = True;
        AlphaBlendEnable = False;
    }
}

technique CachedTerrainTech {
    pass P0 {
        VertexShader = TerrainVS;
        PixelShader  = CachedTerrainPS;
        CullMode         = CCW;
        ZEnable          = True;
        ZWriteEnable     = True;
        AlphaBlendEnable = False;
    }
}

// Mirrored copies of a patch fill the border of a tile at the terrain's edge, so both windings
// are drawn; tiles have no depth.
technique GroundTileTech {
    pass P0 {
        VertexShader = GroundTileVS;
        PixelShader  = GroundTilePS;
        CullMode         = None;
        ZEnable          = False;
        ZWriteEnable     = False;
        AlphaBlendEnable = False;
    }
}

// The bake draws the terrain flat like a tile, mirrored copies past its far edges included.
technique GroundBakeTech {
    pass P0 {
        VertexShader = GroundTileVS;
        PixelShader  = BakedGroundPS;
        CullMode         = None;
        ZEnable          = False;
        ZWriteEnable     = False;
        AlphaBlendEnable = False;
    }
}
