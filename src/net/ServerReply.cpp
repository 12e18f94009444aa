/*
 * Interprets loosely typed reply values and raises the login event. A code may come as a number or
 * a text, so intValue() reads it leniently while isDecimalInteger() checks its form strictly.
 */
#include "src/net/ServerReply.h"

#include "platform/core/NotificationCenter.h"

namespace {

// Index of the first character after leading blanks.
qsizetype skipBlanks(const QString& text) {
    qsizetype at = 0;
    while (at < text.size() && text.at(at).isSpace()) {
        ++at;
    }
    return at;
}

} // namespace

// Reads as far as the digits go: " 12ab" gives 12, "-3" gives -3 and "abc" gives 0. A caller
// cannot tell an unreadable code from a real 0.
qint64 ServerReply::intValue(const QVariant& code) {
    switch (code.typeId()) {
    case QMetaType::QString: {
        const QString text = code.toString();
        qsizetype end = skipBlanks(text);
        const qsizetype start = end;
        if (end < text.size() && (text.at(end) == u'-' || text.at(end) == u'+')) {
            ++end;
        }
        while (end < text.size() && text.at(end).isDigit()) {
            ++end;
        }
        // A lone sign, or a number too large for 64 bits, fails to convert and also gives 0.
        return text.mid(start, end - start).toLongLong();
    }
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Bool:
        return code.toLongLong();
    default:
        return 0;
    }
}

// Stricter than intValue(): "12ab" fails here. Int and LongLong values pass, a Double does not,
// and the size of a text number is not checked.
bool ServerReply::isDecimalInteger(const QVariant& code) {
    if (code.typeId() != QMetaType::QString) {
        return code.typeId() == QMetaType::LongLong || code.typeId() == QMetaType::Int;
    }
    const QString text = code.toString();
    qsizetype at = skipBlanks(text);
    if (at < text.size() && (text.at(at) == u'-' || text.at(at) == u'+')) {
        ++at;
    }
    // Rejects empty text, blanks and a lone sign, which would otherwise pass because the loop
    // below has nothing to test.
    if (at == text.size()) {
        return false;
    }
    for (; at < text.size(); ++at) {
        if (text.at(at) < u'0' || text.at(at) > u'9') {
            return false;
        }
    }
    return true;
}

bool ServerReply::isNonEmptyText(const QVariant& value) {
    return value.typeId() == QMetaType::QString && !value.toString().isEmpty();
}

QString ServerReply::messageOr(const QVariantMap& reply, const QString& fallback) {
    const QVariant message = reply.value(QString::fromLatin1(kMessageKey));
    return isNonEmptyText(message) ? message.toString() : fallback;
}

void ServerReply::postNeedLogin(const QVariant& reply) {
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(QVMsgUserNeedLogin), platform::NotificationObject::fromValue(reply));
}
