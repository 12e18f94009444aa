/*
 * Builds sort keys one UTF-16 unit at a time.
 */
#include "src/util/ChineseSort.h"

#include "src/util/PinyinInitial.h"

QString ChineseSort::pinyinKey(const QString& name) {
    if (name.isEmpty()) {
        return QStringLiteral("");
    }
    QString key;
    key.reserve(name.size());
    for (const QChar unit : name) {
        // Without the unsigned step, a signed char holding 0xE9 would widen to 0xFFE9 instead of
        // U+00E9.
        const auto initial = static_cast<unsigned char>(pinyinInitialOfCharacter(unit.unicode()));
        key += QString(QChar(char16_t(initial))).toUpper();
    }
    return key;
}
