/*
 * Shortens text by UTF-16 units; cut() puts the ellipsis after what prefix() keeps, so a shortened
 * text can be one unit longer than `keep`.
 */
#include "src/share/ShareTextCut.h"

QString ShareTextCut::prefix(const QString& text, qsizetype units) {
    if (units <= 0) {
        return QString();
    }
    if (text.size() <= units) {
        return text;
    }
    qsizetype end = units;
    // "a😀" cut to 2 units would split the pair, so end drops to 1 and "a" is left. Reading at(end)
    // is in range because the text is longer than `units`.
    if (text.at(end - 1).isHighSurrogate() && text.at(end).isLowSurrogate()) {
        --end;
    }
    return text.left(end);
}

QString ShareTextCut::cut(const QString& text, qsizetype limit, qsizetype keep) {
    if (text.size() <= limit) {
        return text;
    }
    return prefix(text, keep) + QString::fromUtf8(kEllipsis);
}
