#pragma once
// The seeded store frame (seed/store-frame.json): the top modules with their modules, each
// module's content (banners, tags or a book set naming its list), and the store lists by seed
// key. Addresses in it are written "{origin}/…" and pictures as {"kind", "text"}; `expand`
// turns them into addresses on the server the client reached.

#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <optional>

namespace storeserver {

class StoreFrame {
public:
    // The placeholder of the origin in the frame's texts.
    static constexpr char kOrigin[] = "{origin}";

    // The whole file; empty when it does not read.
    static const QVariantMap& seeded();
    // "mainThemeList": the top modules, each module without its content.
    static QVariantList topModules();
    // A module of the frame with its "content", or nothing.
    static std::optional<QVariantMap> module(qint64 moduleId);
    // The id of the book list a book-set module shows; 0 for another module.
    static qint64 listOfModule(qint64 moduleId);
    // "lists": list id (as text) to the seed keys of its books ("paper:" + key for a printed
    // edition).
    static QVariantMap lists();

    // `value` with "{origin}" replaced in every text and every "picture" object (kind, text)
    // replaced by "picAddressAll", "picAddress2All", "picAddress3All"; inside
    // "advResourceList" a picture becomes "addressAll" at the scale of the entry's "type".
    static QVariant expand(const QVariant& value, const QString& origin);
    // The address of a drawn picture of that kind and text at a scale (1 to 3).
    static QString pictureAddress(const QString& origin, const QString& kind, const QString& text,
                                  int scale);
};

} // namespace storeserver
