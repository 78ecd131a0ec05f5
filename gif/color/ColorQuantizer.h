#pragma once

#include "gif/graphics/DIBReader.h"
#include "gif/graphics/Palette.h"

#include <array>
#include <cstdint>
#include <memory>

namespace lumaroll {

// A node of the octree: a leaf stands for the colours summed in it.
struct TOctreeNode {
    bool Leaf = false;
    // 64-bit sums: a picture of more than 8 million pixels of one bright
    // colour would overflow 32 bits.
    std::int64_t PixelCount = 0;
    std::int64_t RedSum = 0;
    std::int64_t GreenSum = 0;
    std::int64_t BlueSum = 0;
    TOctreeNode* Next = nullptr; // next node in its level's reducible list
    std::array<std::unique_ptr<TOctreeNode>, 8> Children;
};

// Octree colour quantizer: colours are inserted down to the colour-bits
// level, and the deepest node created last is merged whenever there are more
// leaves than colours wanted.
class TColorQuantizer {
public:
    TColorQuantizer(int maxColors, int colorBits);

    void AddImage(const TDIBReader& reader);
    void AddColor(int red, int green, int blue);
    // Fills entries depth first, children in index order; returns the count.
    int ReadPalette(std::array<PaletteEntry, 256>& entries) const;
    int LeafCount() const { return leafCount_; }

private:
    std::unique_ptr<TOctreeNode> createNode(int level);
    void insertColor(std::unique_ptr<TOctreeNode>& node, int red, int green, int blue, int level);
    // False when no node is left to merge.
    bool MergeDeepestNode();
    void readNode(const TOctreeNode& node, std::array<PaletteEntry, 256>& entries,
                  int& count) const;

    std::unique_ptr<TOctreeNode> root_;
    int leafCount_ = 0;
    std::array<TOctreeNode*, 8> reducible_{};
    int maxColors_;
    int colorBits_;
};

} // namespace lumaroll
