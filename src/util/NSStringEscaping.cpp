/*
 * Hands the text to URICode with the four marks that stay as written.
 */
#include "src/util/NSStringEscaping.h"

#include "src/util/URICode.h"

namespace {
constexpr char kUnreserved[] = "-._~";
} // namespace

QString NSStringEscaping::stringWithPercentEscape(const QString& text) {
    return URICode::percentEscape(text, QByteArray(kUnreserved));
}
