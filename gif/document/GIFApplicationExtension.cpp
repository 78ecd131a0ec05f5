/*
 * Handles the fixed 11-byte header of application blocks: joins the identifier and authentication
 * code into one string for the class tables and splits such a string back. It writes or reads the
 * size byte 11 and both fields before handing the rest of the block to the subclass's payload
 * methods.
 */
#include "gif/document/GIFApplicationExtension.h"

#include "gif/codec/ByteIO.h"
#include "gif/codec/GIFException.h"

#include <algorithm>

namespace lumaroll {

std::string TGIFApplicationExtension::FullIdentifier() const {
    // Zero padding stays in the string: a set identifier "AB" gives 11 characters, 'A', 'B' and
    // nine zero bytes, which does not equal "AB".
    std::string id(AppIdentifier.begin(), AppIdentifier.end());
    id.append(AppAuthCode.begin(), AppAuthCode.end());
    return id;
}

void TGIFApplicationExtension::SetFullIdentifier(const std::string& id) {
    AppIdentifier.fill(0);
    AppAuthCode.fill(0);
    // The first 8 characters fill the identifier and the next 3 the code; longer input is cut,
    // shorter input leaves the zeros from the fills.
    for (std::size_t i = 0; i < id.size() && i < 11; ++i) {
        if (i < 8) {
            AppIdentifier[i] = static_cast<std::uint8_t>(id[i]);
        } else {
            AppAuthCode[i - 8] = static_cast<std::uint8_t>(id[i]);
        }
    }
}

void TGIFApplicationExtension::WriteBody(Stream& stream) {
    stream.writeByte(11);
    stream.write(AppIdentifier.data(), AppIdentifier.size());
    stream.write(AppAuthCode.data(), AppAuthCode.size());
    WritePayload(stream);
}

void TGIFApplicationExtension::ReadBody(Stream& stream) {
    // Any other size is rejected with GIFException after only the size byte is read.
    if (readU8(stream) != 11) {
        throw GIFException("Unsupported Application Extension block size");
    }
    stream.readExact(AppIdentifier.data(), AppIdentifier.size());
    stream.readExact(AppAuthCode.data(), AppAuthCode.size());
    ReadPayload(stream);
}

} // namespace lumaroll
