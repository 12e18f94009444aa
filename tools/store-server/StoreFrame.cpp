/*
 * Serves a store frame that is parsed from a resource file once and then shared by the lookups.
 * They walk plain QVariant maps, so a missing key yields an empty value rather than an error. What
 * they return still holds origin placeholders and picture objects; passing it through expand
 * rebuilds the tree with addresses for one origin.
 */
#include "tools/store-server/StoreFrame.h"

#include "platform/core/Json.h"

#include <QtCore/QFile>
#include <QtCore/QUrl>

namespace storeserver {

namespace {

constexpr char kFrameFile[] = ":/seed/store-frame.json";
constexpr char kPicturePath[] = "/store/picture";
constexpr char kPictureKey[] = "picture";
constexpr char kAdvResources[] = "advResourceList";
constexpr int kScales = 3;

QString key(const char* name) {
    return QString::fromLatin1(name);
}

QVariantMap readFrame() {
    QFile file(key(kFrameFile));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const auto frame = platform::Json::parseObject(file.readAll());
    return frame.ok() ? frame.value : QVariantMap();
}

QVariantMap pictureFields(const QVariantMap& picture, const QString& origin) {
    const QString kind = picture.value(QStringLiteral("kind")).toString();
    const QString text = picture.value(QStringLiteral("text")).toString();
    return {{QStringLiteral("picAddressAll"), StoreFrame::pictureAddress(origin, kind, text, 1)},
            {QStringLiteral("picAddress2All"), StoreFrame::pictureAddress(origin, kind, text, 2)},
            {QStringLiteral("picAddress3All"), StoreFrame::pictureAddress(origin, kind, text, 3)}};
}

// Walks the value depth first and returns a new tree, leaving the shared frame as it is.
// inResources comes from the key directly above: a list passes it on to its items, while a map
// works it out anew for each value. So an entry of advResourceList sees true, but a map nested
// under another key of that entry sees false.
QVariant expandIn(const QVariant& value, const QString& origin, bool inResources) {
    if (value.typeId() == QMetaType::QString) {
        QString text = value.toString();
        return text.replace(key(StoreFrame::kOrigin), origin);
    }
    if (value.typeId() == QMetaType::QVariantList) {
        QVariantList list;
        for (const QVariant& item : value.toList()) {
            list.append(expandIn(item, origin, inResources));
        }
        return list;
    }
    if (value.typeId() != QMetaType::QVariantMap) {
        return value;
    }
    QVariantMap map;
    const QVariantMap source = value.toMap();
    for (auto it = source.begin(); it != source.end(); ++it) {
        // A "picture" that is not an object falls through and is expanded like an ordinary value.
        if (it.key() == key(kPictureKey) && it.value().typeId() == QMetaType::QVariantMap) {
            const QVariantMap picture = it.value().toMap();
            if (inResources) {
                // A missing type reads as 0 and becomes 1; a type of 7 becomes 3.
                const int scale = qBound(1, source.value(QStringLiteral("type")).toInt(), kScales);
                map.insert(QStringLiteral("addressAll"),
                           StoreFrame::pictureAddress(
                               origin, picture.value(QStringLiteral("kind")).toString(),
                               picture.value(QStringLiteral("text")).toString(), scale));
            } else {
                map.insert(pictureFields(picture, origin));
            }
            continue;
        }
        map.insert(it.key(), expandIn(it.value(), origin, it.key() == key(kAdvResources)));
    }
    return map;
}

} // namespace

const QVariantMap& StoreFrame::seeded() {
    // Built on the first call and kept for the life of the process. A file that did not open or
    // parse is not tried again: the empty map stays.
    static const QVariantMap frame = readFrame();
    return frame;
}

QVariantList StoreFrame::topModules() {
    QVariantList themes;
    for (const QVariant& item : seeded().value(QStringLiteral("mainThemeList")).toList()) {
        QVariantMap theme = item.toMap();
        QVariantList modules;
        for (const QVariant& module : theme.value(QStringLiteral("modules")).toList()) {
            QVariantMap entry = module.toMap();
            // The entry is a copy, so module() still finds the content in the frame.
            entry.remove(QStringLiteral("content"));
            modules.append(entry);
        }
        theme.insert(QStringLiteral("modules"), modules);
        themes.append(theme);
    }
    return themes;
}

std::optional<QVariantMap> StoreFrame::module(qint64 moduleId) {
    for (const QVariant& theme : seeded().value(QStringLiteral("mainThemeList")).toList()) {
        for (const QVariant& item : theme.toMap().value(QStringLiteral("modules")).toList()) {
            const QVariantMap module = item.toMap();
            if (module.value(QStringLiteral("id")).toLongLong() == moduleId) {
                return module;
            }
        }
    }
    return std::nullopt;
}

qint64 StoreFrame::listOfModule(qint64 moduleId) {
    const auto found = module(moduleId);
    if (!found) {
        return 0;
    }
    // A missing step gives an empty map, so a module without a book set ends in 0, the same answer
    // as for an unknown module.
    return found->value(QStringLiteral("content"))
        .toMap()
        .value(QStringLiteral("moduleBookChild"))
        .toMap()
        .value(QStringLiteral("id"))
        .toLongLong();
}

QVariantMap StoreFrame::lists() {
    return seeded().value(QStringLiteral("lists")).toMap();
}

QVariant StoreFrame::expand(const QVariant& value, const QString& origin) {
    return expandIn(value, origin, false);
}

QString StoreFrame::pictureAddress(const QString& origin, const QString& kind, const QString& text,
                                   int scale) {
    // arg() applies to the last literal alone, so percent sequences in the encoded kind and text
    // are not taken for its markers. Encoding also keeps an "&" in the text from starting a new
    // query field.
    return origin + key(kPicturePath) + QStringLiteral("?kind=") +
           QString::fromLatin1(QUrl::toPercentEncoding(kind)) + QStringLiteral("&text=") +
           QString::fromLatin1(QUrl::toPercentEncoding(text)) +
           QStringLiteral("&scale=%1").arg(scale);
}

} // namespace storeserver
