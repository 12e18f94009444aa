/*
 * Maps a type number to a new object of the matching class, for both directions of the protocol.
 * The encoder asks for a field, fills it from the request state and appends it; the decoder asks
 * for one, lets it read the reply and copies its values into the record. No state is kept between
 * calls, so each object starts with its default values and belongs to the caller.
 */
#include "src/login-protocol/UQLoginTLVFactory.h"

#include "src/login-protocol/UQLoginTLV0x10.h"
#include "src/login-protocol/UQLoginTLV0x11.h"
#include "src/login-protocol/UQLoginTLV0x12.h"
#include "src/login-protocol/UQLoginTLV0x13.h"
#include "src/login-protocol/UQLoginTLV0x14.h"
#include "src/login-protocol/UQLoginTLV0x15.h"
#include "src/login-protocol/UQLoginTLV0x16.h"
#include "src/login-protocol/UQLoginTLV0x17.h"
#include "src/login-protocol/UQLoginTLV0x18.h"
#include "src/login-protocol/UQLoginTLV0x19.h"
#include "src/login-protocol/UQLoginTLV0x1a.h"
#include "src/login-protocol/UQLoginTLV0x1b.h"
#include "src/login-protocol/UQLoginTLV0x1c.h"
#include "src/login-protocol/UQLoginTLV0x1d.h"
#include "src/login-protocol/UQLoginTLV0x1e.h"
#include "src/login-protocol/UQLoginTLV0x2.h"
#include "src/login-protocol/UQLoginTLV0x20.h"
#include "src/login-protocol/UQLoginTLV0x21.h"
#include "src/login-protocol/UQLoginTLV0x22.h"
#include "src/login-protocol/UQLoginTLV0x24.h"
#include "src/login-protocol/UQLoginTLV0x26.h"
#include "src/login-protocol/UQLoginTLV0x3.h"
#include "src/login-protocol/UQLoginTLV0x32.h"
#include "src/login-protocol/UQLoginTLV0x4.h"
#include "src/login-protocol/UQLoginTLV0x8.h"
#include "src/login-protocol/UQLoginTLV0xa.h"
#include "src/login-protocol/UQLoginTLV0xe.h"
#include "src/login-protocol/UQLoginTLV0xf.h"
#include "src/login-protocol/UQLoginTLVHeader.h"

// The header has its own method because it carries no type word and so cannot be found by number.
std::unique_ptr<UQLoginTLVHeader> UQLoginTLVFactory::tlvHeader() {
    return std::make_unique<UQLoginTLVHeader>();
}

// Request and reply types share this one table, so a result does not mean that the type may appear
// in a reply; the decoder checks acceptsType first. A new field class needs its include and a case
// here, and also an entry in the decoder's list if replies carry it.
std::unique_ptr<UQLoginTLVBase> UQLoginTLVFactory::tlvWithType(qint16 type) {
    // The labels are the classes' own kType constants, so two classes with the same number would
    // stop the build instead of hiding one another.
    switch (type) {
    case UQLoginTLV0x2::kType:
        return std::make_unique<UQLoginTLV0x2>(type);
    case UQLoginTLV0x3::kType:
        return std::make_unique<UQLoginTLV0x3>(type);
    case UQLoginTLV0x4::kType:
        return std::make_unique<UQLoginTLV0x4>(type);
    case UQLoginTLV0x8::kType:
        return std::make_unique<UQLoginTLV0x8>(type);
    case UQLoginTLV0xa::kType:
        return std::make_unique<UQLoginTLV0xa>(type);
    case UQLoginTLV0xe::kType:
        return std::make_unique<UQLoginTLV0xe>(type);
    case UQLoginTLV0xf::kType:
        return std::make_unique<UQLoginTLV0xf>(type);
    case UQLoginTLV0x10::kType:
        return std::make_unique<UQLoginTLV0x10>(type);
    case UQLoginTLV0x11::kType:
        return std::make_unique<UQLoginTLV0x11>(type);
    case UQLoginTLV0x12::kType:
        return std::make_unique<UQLoginTLV0x12>(type);
    case UQLoginTLV0x13::kType:
        return std::make_unique<UQLoginTLV0x13>(type);
    case UQLoginTLV0x14::kType:
        return std::make_unique<UQLoginTLV0x14>(type);
    case UQLoginTLV0x15::kType:
        return std::make_unique<UQLoginTLV0x15>(type);
    case UQLoginTLV0x16::kType:
        return std::make_unique<UQLoginTLV0x16>(type);
    case UQLoginTLV0x17::kType:
        return std::make_unique<UQLoginTLV0x17>(type);
    case UQLoginTLV0x18::kType:
        return std::make_unique<UQLoginTLV0x18>(type);
    case UQLoginTLV0x19::kType:
        return std::make_unique<UQLoginTLV0x19>(type);
    case UQLoginTLV0x1a::kType:
        return std::make_unique<UQLoginTLV0x1a>(type);
    case UQLoginTLV0x1b::kType:
        return std::make_unique<UQLoginTLV0x1b>(type);
    case UQLoginTLV0x1c::kType:
        return std::make_unique<UQLoginTLV0x1c>(type);
    case UQLoginTLV0x1d::kType:
        return std::make_unique<UQLoginTLV0x1d>(type);
    case UQLoginTLV0x1e::kType:
        return std::make_unique<UQLoginTLV0x1e>(type);
    case UQLoginTLV0x20::kType:
        return std::make_unique<UQLoginTLV0x20>(type);
    case UQLoginTLV0x21::kType:
        return std::make_unique<UQLoginTLV0x21>(type);
    case UQLoginTLV0x22::kType:
        return std::make_unique<UQLoginTLV0x22>(type);
    case UQLoginTLV0x24::kType:
        return std::make_unique<UQLoginTLV0x24>(type);
    case UQLoginTLV0x26::kType:
        return std::make_unique<UQLoginTLV0x26>(type);
    case UQLoginTLV0x32::kType:
        return std::make_unique<UQLoginTLV0x32>(type);
    default:
        // Callers must test for null, and they treat it differently: the encoder skips the field
        // and reports kDone, while the decoder gives up on the reply.
        return nullptr;
    }
}
