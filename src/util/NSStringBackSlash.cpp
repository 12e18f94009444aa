/*
 * Escapes a text by successive replacements over the whole string, so their order matters: "a+b"
 * becomes "a\+b".
 */
#include "src/util/NSStringBackSlash.h"

#include <string_view>

namespace {
constexpr char16_t kQueryOperators[] = u"+-&!(){}[]^~*?:\"/";
} // namespace

QString NSStringBackSlash::stringWithSlashEscapes(const QString& text) {
    QString escaped = text;
    // Backslashes must be doubled first; done later, this would also double the ones that the
    // other steps add.
    escaped.replace(u'\\', QStringLiteral("\\\\"));
    escaped.replace(u'\n', QStringLiteral("\\n"));
    for (const char16_t c : std::u16string_view(kQueryOperators)) {
        escaped.replace(QChar(c), QStringLiteral("\\") + QChar(c));
    }
    escaped.replace(u'\b', QStringLiteral("\\b"));
    escaped.replace(u'\f', QStringLiteral("\\f"));
    escaped.replace(u'\r', QStringLiteral("\\r"));
    escaped.replace(u'\t', QStringLiteral("\\t"));
    return escaped;
}
