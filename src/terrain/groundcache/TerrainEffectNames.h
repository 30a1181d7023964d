// The names the program sets Terrain.fx's textures by (the file's opening comment says what
// each is), shared by the terrain's frames and the export's bake of the ground.
#pragma once

constexpr const char* kBlendMapParameters[] = {"a", "a2", "a3"};
constexpr const char* kSplatParameters[] = {"t1", "t2", "t3", "t4", "t5", "t6", "t7", "t8", "t9"};
constexpr const char* kLightMapParameter = "l";
