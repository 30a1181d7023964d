// Tile sizes, the frame's plan and the memory budget's evictions, as plain numbers.
#include "terrain/groundcache/GroundTileBook.h"

#include <algorithm>
#include <cmath>

size_t TileBytes(int size)
{
    size_t bytes = 0;
    for (int side = size; side >= 1; side /= 2)
        bytes += static_cast<size_t>(side) * static_cast<size_t>(side) * 4;
    return bytes;
}

double TexelsNeeded(double patchWidth, double distance, double pixelsPerUnit, double fullDetailTexels)
{
    // Nearer than a unit the patch fills the view; the ground's own detail is the limit there.
    const double pixelsAcross = patchWidth * pixelsPerUnit / std::max(distance, 1.0);
    return std::min(pixelsAcross, fullDetailTexels);
}

GroundTileBook::GroundTileBook(size_t patchCount, size_t memoryBudget_, size_t texelsPerFrame_)
    : entries(patchCount), memoryBudget(memoryBudget_), texelsPerFrame(texelsPerFrame_)
{
}

int GroundTileBook::ReadySize(size_t patch) const
{
    return patch < entries.size() ? entries[patch].size : 0;
}

void GroundTileBook::MarkStale(size_t patch)
{
    if (patch < entries.size() && entries[patch].size > 0)
        entries[patch].stale = true;
}

void GroundTileBook::Constructing(const TileRequest& request)
{
    construction = request;
}

void GroundTileBook::Made(size_t patch, int size)
{
    if (construction && construction->patch == patch)
        construction.reset();
    if (patch >= entries.size())
        return;
    Entry& entry = entries[patch];
    if (entry.size > 0)
        bytesInUse -= TileBytes(entry.size);
    entry.size = size;
    entry.stale = false;
    bytesInUse += TileBytes(size);
}

void GroundTileBook::Released(size_t patch)
{
    if (patch >= entries.size() || entries[patch].size == 0)
        return;
    bytesInUse -= TileBytes(entries[patch].size);
    entries[patch] = Entry{0, false, entries[patch].lastSeen};
}

int GroundTileBook::NextSize(const Entry& entry, int wantedSize, bool overBudget) const
{
    // The first frame after a build shows tiles a size short of what the view wants rather than
    // starting the whole view from small ones; later, patches come into view a few at a time.
    if (entry.size == 0)
        return frame == 1 ? std::max(std::min(wantedSize, kFirstTileSize), wantedSize / 2)
                          : std::min(wantedSize, kFirstTileSize);
    if (wantedSize > entry.size)
        return std::min(wantedSize, entry.size * 2);
    if (entry.stale)
        return entry.size;
    // One size too fine is kept, so that a patch at the boundary between two sizes does not
    // have its tile made again every time the eye crosses it; two sizes too fine is waste.
    return wantedSize * 4 <= entry.size || (overBudget && wantedSize < entry.size) ? wantedSize : 0;
}

size_t GroundTileBook::Growth(const TileRequest& request) const
{
    const size_t bytes = TileBytes(request.wantedSize);
    const size_t replaced = TileBytes(entries[request.patch].size);
    return bytes > replaced ? bytes - replaced : 0;
}

bool GroundTileBook::MakeRoom(size_t bytes, Plan& plan)
{
    while (bytesInUse + bytes > memoryBudget) {
        size_t oldest = entries.size();
        for (size_t patch = 0; patch < entries.size(); ++patch) {
            const Entry& entry = entries[patch];
            if (entry.size > 0 && entry.lastSeen < frame &&
                (oldest == entries.size() || entry.lastSeen < entries[oldest].lastSeen))
                oldest = patch;
        }
        if (oldest == entries.size())
            return false;
        Released(oldest);
        plan.release.push_back(oldest);
    }
    return true;
}

GroundTileBook::Plan GroundTileBook::PlanFrame(const std::vector<TileRequest>& visible)
{
    ++frame;
    std::vector<TileRequest> wanted;
    for (const TileRequest& request : visible) {
        if (request.patch < entries.size()) {
            entries[request.patch].lastSeen = frame;
            wanted.push_back(request);
        }
    }

    size_t wantedBytes = 0;
    for (const TileRequest& request : wanted)
        wantedBytes += TileBytes(request.wantedSize);
    for (bool lowered = true; wantedBytes > memoryBudget && lowered;) {
        lowered = false;
        for (auto request = wanted.rbegin(); request != wanted.rend() && wantedBytes > memoryBudget; ++request) {
            if (request->wantedSize <= kMinTileSize)
                continue;
            wantedBytes -= TileBytes(request->wantedSize) - TileBytes(request->wantedSize / 2);
            request->wantedSize /= 2;
            lowered = true;
        }
    }

    const bool overBudget = bytesInUse > memoryBudget;
    std::vector<TileRequest> candidates;
    for (const TileRequest& request : wanted) {
        const int size = NextSize(entries[request.patch], request.wantedSize, overBudget);
        if (size > 0)
            candidates.push_back({request.patch, size});
    }
    std::stable_partition(candidates.begin(), candidates.end(), [this](const TileRequest& request) {
        const Entry& entry = entries[request.patch];
        return entry.size == 0 || entry.stale;
    });

    Plan plan;
    size_t texels = 0;
    size_t pendingBytes = 0;
    if (construction) {
        const auto same = std::find_if(candidates.begin(), candidates.end(), [this](const TileRequest& request) {
            return request.patch == construction->patch && request.wantedSize == construction->wantedSize;
        });
        if (same == candidates.end()) {
            plan.abandonConstruction = true;
            construction.reset();
        } else {
            pendingBytes = Growth(*same);
            plan.make.push_back(*same);
            candidates.erase(same);
        }
    }
    for (const TileRequest& request : candidates) {
        // A patch's first tile is small and all it can be drawn from, so it never waits.
        const bool first = entries[request.patch].size == 0;
        const size_t cost =
            first ? 0 : static_cast<size_t>(request.wantedSize) * static_cast<size_t>(request.wantedSize);
        if (texels > 0 && texels + cost > texelsPerFrame)
            continue;
        const size_t growth = Growth(request);
        if (!MakeRoom(pendingBytes + growth, plan))
            continue;
        pendingBytes += growth;
        texels += cost;
        plan.make.push_back(request);
    }
    return plan;
}
