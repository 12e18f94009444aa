#include "src/util/TextCut.h"

QString TextCut::leadingUnits(const QString& text, qsizetype units) {
    if (units <= 0) {
        return QString();
    }
    if (units >= text.size()) {
        return text;
    }
    // A high surrogate as the last unit kept would leave half a character behind.
    const qsizetype end =
        text.at(units - 1).isHighSurrogate() && text.at(units).isLowSurrogate() ? units - 1 : units;
    return text.left(end);
}

QString TextCut::shortened(const QString& text, qsizetype limit, qsizetype kept,
                           const QString& tail) {
    if (text.size() <= limit) {
        return text;
    }
    return leadingUnits(text, kept) + tail;
}
