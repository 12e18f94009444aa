/*
 * Maps the four regional types onto three platform conversions and runs the chosen one on the
 * caller's string through the converter's shared instance.
 */
#include "src/util/ChineseConverter.h"

#include "platform/components/ChineseTextConverter.h"

namespace {

platform::ChineseTextConverter::Conversion conversionFor(ChineseConverter::Type type) {
    using Conversion = platform::ChineseTextConverter::Conversion;
    switch (type) {
    case ChineseConverter::Type::TW:
        return Conversion::SimplifiedToTaiwan;
    case ChineseConverter::Type::HK:
        return Conversion::SimplifiedToHongKong;
    case ChineseConverter::Type::SG:
    case ChineseConverter::Type::CN:
        break;
    }
    // SG and CN share this one conversion; a value outside the enum would end here too.
    return Conversion::TraditionalToSimplified;
}

} // namespace

void ChineseConverter::convert(QString& text, Type type) {
    if (text.isEmpty()) {
        return;
    }
    platform::ChineseTextConverter::sharedInstance().convertInPlace(text, conversionFor(type));
}
