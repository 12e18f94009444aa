/*
 * Reduces the backslashes of a push body first and parses it after, since a JSON parser rejects
 * escapes such as "\-".
 */
#include "tools/store-server/NotesPushBody.h"

#include "platform/core/Json.h"

#include <QtCore/QVariantMap>

namespace storeserver {

std::optional<QVariantList> NotesPushBody::actions(const QString& text) {
    const auto object = platform::Json::parseObject(withJsonEscapesOnly(text).toUtf8());
    const QVariant notes = object.value.value(QStringLiteral("notes"));
    if (!object.ok() || notes.typeId() != QMetaType::QVariantList) {
        return std::nullopt;
    }
    QVariantList actions = notes.toList();
    // One entry that is not an object refuses the whole body; an empty list passes as an empty
    // batch.
    for (const QVariant& action : actions) {
        if (action.typeId() != QMetaType::QVariantMap) {
            return std::nullopt;
        }
    }
    return actions;
}

QString NotesPushBody::withJsonEscapesOnly(const QString& text) {
    static const QString jsonEscapes = QStringLiteral("\"\\/bfnrtu");
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\\' && i + 1 < text.size()) {
            // Taking both characters at once keeps pairs intact: in "\\-" the second backslash
            // does not start an escape of "-", whereas "\-" becomes "-".
            const QChar next = text[++i];
            if (jsonEscapes.contains(next)) {
                plain.append(c);
            }
            plain.append(next);
        } else {
            plain.append(c);
        }
    }
    return plain;
}

} // namespace storeserver
