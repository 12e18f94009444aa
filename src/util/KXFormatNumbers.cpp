/*
 * Counts in whole tenths of a unit, so the one decimal shown is cut, not rounded up.
 */
#include "src/util/KXFormatNumbers.h"

#include "src/util/PrintfFormat.h"

#include <array>

namespace {
constexpr std::array<const char*, 5> kUnitFormats{"%1.0f Bytes", "%1.1f KB", "%1.1f MB", "%1.1f GB",
                                                  "%1.1f TB"};
} // namespace

QString KXFormatNumbers::stringByFormattingBytes(qint64 bytes) {
    // 1536 bytes are 15360 tenths, too many for bytes; divided by 1024 they make 15, shown as "1.5
    // KB". 1000 bytes already give "0.9 KB".
    qint64 tenths = bytes * 10;
    for (size_t unit = 0; unit < kUnitFormats.size(); ++unit) {
        if (unit >= 1) {
            tenths /= 1024;
        }
        if (tenths < 10000) {
            return PrintfFormat::format(kUnitFormats[unit], {double(tenths) / 10.0});
        }
    }
    return PrintfFormat::format(kUnitFormats.back(), {double(tenths) / 10.0});
}
