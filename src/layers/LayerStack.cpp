/*
 * Keeps hand work as an ordered list of layers, index 0 at the bottom, and lays it over heights
 * and blend maps. ApplyHeights and ApplyPaint both walk the list upward, so a later layer works on
 * what the lower ones left. TopSculpt and TopPaint find or add the layer that takes new work,
 * while Apply carries out a single LayerEdit and reports whether the stack changed. Indexes and
 * references into the list hold only until layers are added, removed or moved.
 */
#include "layers/LayerStack.h"

#include <algorithm>
#include <cstddef>
#include <utility>

bool LayerStack::HasPaint() const
{
    for (const Layer& layer : layers)
        if (std::holds_alternative<PaintLayer>(layer.content))
            return true;
    return false;
}

bool LayerStack::ApplyHeights(float* heights, int width, int height, float maxHeight) const
{
    bool applied = false;
    for (const Layer& layer : layers) {
        const SculptLayer* sculpt = std::get_if<SculptLayer>(&layer.content);
        // A hidden, zero-strength or unwritten layer is skipped, so the result stays false when no
        // layer had work to lay down.
        if (!sculpt || !layer.Counts() || sculpt->Delta().Empty())
            continue;
        sculpt->Apply(heights, width, height, maxHeight, layer.strength);
        applied = true;
    }
    return applied;
}

void LayerStack::ApplyPaint(const BlendMapBytes& maps) const
{
    for (const Layer& layer : layers)
        if (const PaintLayer* paint = std::get_if<PaintLayer>(&layer.content); paint && layer.Counts())
            paint->Apply(maps, layer.strength);
}

bool LayerStack::Apply(const LayerEdit& edit)
{
    if (edit.layer >= layers.size())
        return false;
    Layer& layer = layers[edit.layer];
    switch (edit.kind) {
    case LayerEdit::Kind::Show:
    case LayerEdit::Kind::Hide: {
        const bool visible = edit.kind == LayerEdit::Kind::Show;
        if (layer.visible == visible)
            return false;
        layer.visible = visible;
        return true;
    }
    case LayerEdit::Kind::Strength: {
        // Clamping comes before the comparison: asking 1.4 of a layer already at 1.0 counts as no
        // change.
        const float strength = std::clamp(edit.strength, 0.0f, 1.0f);
        if (layer.strength == strength)
            return false;
        layer.strength = strength;
        return true;
    }
    case LayerEdit::Kind::Raise:
        if (edit.layer + 1 >= layers.size())
            return false;
        std::swap(layers[edit.layer], layers[edit.layer + 1]);
        return true;
    case LayerEdit::Kind::Lower:
        if (edit.layer == 0)
            return false;
        std::swap(layers[edit.layer], layers[edit.layer - 1]);
        return true;
    case LayerEdit::Kind::Remove:
        layers.erase(layers.begin() + static_cast<std::ptrdiff_t>(edit.layer));
        return true;
    case LayerEdit::Kind::Duplicate: {
        // The copy is made before the insert, which may move the whole vector and leave the
        // reference dangling.
        Layer copy = layer;
        copy.name += " copy";
        layers.insert(layers.begin() + static_cast<std::ptrdiff_t>(edit.layer) + 1, std::move(copy));
        return true;
    }
    }
    return false;
}

std::string LayerStack::Names() const
{
    std::string names;
    for (const Layer& layer : layers)
        names += (names.empty() ? "" : ", ") + layer.name;
    return names;
}

std::string LayerStack::NextName(const std::string& kind) const
{
    int count = 0;
    // Counts names starting with the kind and a space: with "Sculpt 1", "Sculpt 1 copy" and "Paint
    // 1", the next sculpt layer is "Sculpt 3".
    for (const Layer& layer : layers)
        count += layer.name.rfind(kind + " ", 0) == 0;
    return kind + " " + std::to_string(count + 1);
}

namespace {

template <typename Kind>
Kind* TopOfKind(std::vector<Layer>& layers, int width, int height)
{
    // Walks from the top down. Hidden layers match too, but one of another size does not.
    for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer)
        if (Kind* kind = std::get_if<Kind>(&layer->content); kind && kind->Width() == width && kind->Height() == height)
            return kind;
    return nullptr;
}

}  // namespace

SculptLayer& LayerStack::TopSculpt(int width, int height)
{
    if (SculptLayer* top = TopOfKind<SculptLayer>(layers, width, height))
        return *top;
    layers.push_back({NextName("Sculpt"), true, 1.0f, SculptLayer(width, height)});
    return std::get<SculptLayer>(layers.back().content);
}

PaintLayer& LayerStack::TopPaint(int width, int height)
{
    if (PaintLayer* top = TopOfKind<PaintLayer>(layers, width, height))
        return *top;
    layers.push_back({NextName("Paint"), true, 1.0f, PaintLayer(width, height)});
    return std::get<PaintLayer>(layers.back().content);
}
