#pragma once

#include "gif/graphics/Graphic.h"

#include <memory>

namespace lumaroll {

// A container that holds one graphic (or none).
class TPicture {
public:
    TPicture() = default;
    explicit TPicture(std::shared_ptr<TGraphic> graphic) : Graphic(std::move(graphic)) {}

    std::shared_ptr<TGraphic> Graphic;
};

} // namespace lumaroll
