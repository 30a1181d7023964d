// One reader per format, over the file's bytes already read; each fills the grid and its range
// or says why not (without the file's name, which the caller adds).
#pragma once

#include <string>
#include <vector>

#include "heightsource/HeightSource.h"

using Bytes = std::vector<unsigned char>;

// `path` finds the terrain.json beside the file.
bool ReadR32(const std::string& path, const Bytes& bytes, HeightSource& source, std::string& reason);
bool ReadRaw16(const Bytes& bytes, HeightSource& source, std::string& reason);
bool ReadHgt(const Bytes& bytes, HeightSource& source, std::string& reason);
bool ReadPng16(const Bytes& bytes, HeightSource& source, std::string& reason);
// Whether PNG bytes hold 16-bit grey (with or without alpha).
bool IsPng16(const Bytes& bytes);

// The side of a square of `count` samples, or 0 when `count` is not the square of a side from 2
// to kMaxSourceSide.
int SquareSide(std::size_t count);
// The lowest and highest of the grid's values (all finite).
void MeasureRange(const HeightGrid& grid, float& low, float& high);
