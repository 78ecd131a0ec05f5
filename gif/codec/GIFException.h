#pragma once

#include <stdexcept>
#include <string>

namespace lumaroll {

// The one error type of the GIF encoder. It carries a fixed English message.
class GIFException : public std::runtime_error {
public:
    explicit GIFException(const std::string& message) : std::runtime_error(message) {}
};

} // namespace lumaroll
