/*
 * Judges and splits file names as plain text, without touching the disk.
 */
#include "library/wifi/WifiFileName.h"

bool WifiFileName::isValid(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) {
        return false;
    }
    // Counted in UTF-8: 200 letters "é" are 400 bytes and too long.
    if (name.toUtf8().size() > kMaxBytes) {
        return false;
    }
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c == u'/' || c == u'\\' || c == QChar::ReplacementCharacter) {
            return false;
        }
        if (c.category() == QChar::Other_Control) {
            return false;
        }
        if (c.isHighSurrogate()) {
            if (i + 1 >= name.size() || !name.at(i + 1).isLowSurrogate()) {
                return false;
            }
            // Skips the low half, which the next round would take for a lone one.
            ++i;
        } else if (c.isLowSurrogate()) {
            return false;
        }
    }
    return true;
}

QString WifiFileName::extension(const QString& name) {
    // "a.tar.GZ" gives "gz", "a." gives an empty string.
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}
