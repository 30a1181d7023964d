// What lies over the base a build makes, bottom to top: the hand work kept when the base
// changes (new noise, the lab's settings). Each layer has a name, can be hidden, and weighs in
// with a strength from 0 to 1; with no layer the build is the base alone, bit for bit.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "layers/HandWorkLayers.h"

// A change the user asks of one layer (its index, bottom first).
struct LayerEdit {
    // Duplicate puts a copy right above the layer, named for it.
    enum class Kind { Show, Hide, Strength, Raise, Lower, Remove, Duplicate };
    Kind kind = Kind::Show;
    size_t layer = 0;
    float strength = 1.0f;  // for Strength
};

struct Layer {
    std::string name;
    bool visible = true;
    float strength = 1.0f;
    std::variant<SculptLayer, PaintLayer> content;

    bool Counts() const { return visible && strength > 0.0f; }
};

class LayerStack {
public:
    bool Empty() const { return layers.empty(); }
    bool HasPaint() const;
    // The layers' names, bottom to top, with ", " between them.
    std::string Names() const;
    // Every visible sculpt layer over the heights, bottom to top; the heights stay within
    // 0 .. maxHeight after each. False when no layer changed anything.
    bool ApplyHeights(float* heights, int width, int height, float maxHeight) const;
    // Every visible paint layer over the blend maps, bottom to top.
    void ApplyPaint(const BlendMapBytes& maps) const;
    // The topmost layer of its kind and size, added on top (named "Sculpt 1", "Paint 1", ...)
    // when there is none.
    SculptLayer& TopSculpt(int width, int height);
    PaintLayer& TopPaint(int width, int height);
    // False, the stack untouched, when the edit names no layer or changes nothing.
    bool Apply(const LayerEdit& edit);

    std::vector<Layer> layers;

private:
    std::string NextName(const std::string& kind) const;
};
