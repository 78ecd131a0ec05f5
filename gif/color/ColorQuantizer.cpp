/*
 * Builds an octree of colours: each colour descends one channel bit per level to a leaf at the
 * colour-bits depth that sums it, and each inner node is pushed on its level's reducible list.
 * Whenever leaves outnumber the colours wanted, the newest node of the deepest list is merged into
 * a leaf, and ReadPalette averages the leaves.
 */
#include "gif/color/ColorQuantizer.h"

namespace lumaroll {

TColorQuantizer::TColorQuantizer(int maxColors, int colorBits)
    : maxColors_(maxColors), colorBits_(colorBits) {}

std::unique_ptr<TOctreeNode> TColorQuantizer::createNode(int level) {
    auto node = std::make_unique<TOctreeNode>();
    node->Leaf = level == colorBits_;
    if (node->Leaf) {
        ++leafCount_;
    } else {
        node->Next = reducible_[static_cast<std::size_t>(level)];
        reducible_[static_cast<std::size_t>(level)] = node.get();
    }
    return node;
}

void TColorQuantizer::insertColor(std::unique_ptr<TOctreeNode>& node, int red, int green, int blue,
                                  int level) {
    if (!node) {
        node = createNode(level);
    }
    // A merged node is a leaf too, so later colours on its path add to its sums.
    if (node->Leaf) {
        ++node->PixelCount;
        node->RedSum += red;
        node->GreenSum += green;
        node->BlueSum += blue;
        return;
    }
    const int shift = 7 - level;
    // Bit 7 - level of red, green and blue picks the child: red 200, green 100, blue 50 at level 0
    // give bits 1, 0, 0, so child 4.
    const int child =
        (((red >> shift) & 1) << 2) | (((green >> shift) & 1) << 1) | ((blue >> shift) & 1);
    insertColor(node->Children[static_cast<std::size_t>(child)], red, green, blue, level + 1);
}

bool TColorQuantizer::MergeDeepestNode() {
    int level = colorBits_ - 1;
    while (level > 0 && reducible_[static_cast<std::size_t>(level)] == nullptr) {
        --level;
    }
    TOctreeNode* node = reducible_[static_cast<std::size_t>(level)];
    if (node == nullptr) {
        return false;
    }
    reducible_[static_cast<std::size_t>(level)] = node->Next;
    int children = 0;
    std::int64_t red = 0, green = 0, blue = 0;
    for (auto& child : node->Children) {
        // Every deeper list is empty, so each child is already a leaf and its sums are complete.
        if (child) {
            node->PixelCount += child->PixelCount;
            red += child->RedSum;
            green += child->GreenSum;
            blue += child->BlueSum;
            child.reset();
            ++children;
        }
    }
    node->Leaf = true;
    node->RedSum = red;
    node->GreenSum = green;
    node->BlueSum = blue;
    // The children's leaves become one leaf; a single child leaves the count unchanged, and
    // AddColor then merges again.
    leafCount_ -= children - 1;
    return true;
}

void TColorQuantizer::AddColor(int red, int green, int blue) {
    insertColor(root_, red, green, blue, 0);
    while (leafCount_ > maxColors_ && MergeDeepestNode()) {
    }
}

void TColorQuantizer::AddImage(const TDIBReader& reader) {
    for (int y = 0; y < reader.Height(); ++y) {
        const std::uint8_t* row = reader.ScanLine(y);
        for (int x = 0; x < reader.Width(); ++x) {
            // Scan lines hold blue, green, red per pixel, so red is at offset 2.
            AddColor(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
        }
    }
}

void TColorQuantizer::readNode(const TOctreeNode& node, std::array<PaletteEntry, 256>& entries,
                               int& count) const {
    if (node.Leaf) {
        if (count < 256) {
            PaletteEntry& e = entries[static_cast<std::size_t>(count)];
            // Integer division truncates: sums of 301 over 2 pixels give 150.
            e = node.PixelCount == 0
                    ? PaletteEntry{}
                    : PaletteEntry{static_cast<std::uint8_t>(node.RedSum / node.PixelCount),
                                   static_cast<std::uint8_t>(node.GreenSum / node.PixelCount),
                                   static_cast<std::uint8_t>(node.BlueSum / node.PixelCount), 0};
        }
        ++count;
        return;
    }
    for (const auto& child : node.Children) {
        if (child) {
            readNode(*child, entries, count);
        }
    }
}

int TColorQuantizer::ReadPalette(std::array<PaletteEntry, 256>& entries) const {
    int count = 0;
    if (root_) {
        readNode(*root_, entries, count);
    }
    return std::min(count, 256);
}

} // namespace lumaroll
