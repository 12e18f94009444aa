#pragma once
// The base of the store's page models, built from decoded gateway replies: the list builders
// that turn a reply array into models (`parse`) or into store books (`parseBooks`), and the
// picture address a model reads by the screen's scale. Every value is read as a missing one
// when its key is absent or holds JSON null. Main thread.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <memory>

class BookModel;

class BSBasicObject {
public:
    using Books = QList<std::shared_ptr<BookModel>>;

    virtual ~BSBasicObject() = default;

    // One T per dictionary of `array`, in order, made by T::initWithDic; entries it rejects
    // (nullptr) and entries that are no dictionary are left out. A missing or empty array
    // gives an empty list.
    template <typename T>
    static QList<std::shared_ptr<T>> parse(const QVariant& array);

    // One store book per dictionary of `array`, in order: name, author, selling and list
    // price, free flag, e-book id, e-book flag (set when the key is absent), printed book id,
    // cover addresses and the description as plain text. Entries that are no dictionary are
    // left out; a missing or empty array gives an empty list.
    static Books parseBooks(const QVariant& array);
    static std::shared_ptr<BookModel> parseBook(const QVariantMap& dic);

    // The picture of a tag, list header or banner for the main screen's scale:
    // "picAddressAll" at 1x (and any scale other than 2 and 3), "picAddress2All" at 2x,
    // "picAddress3All" at 3x.
    static QString pictureByScreenScale(const QVariantMap& dic);

    // Reading helpers over objectForKeyNotNull: absent numbers read 0, absent flags false,
    // absent texts null.
    static QVariant value(const QVariantMap& dic, const char* key);
    static QString text(const QVariantMap& dic, const char* key);
    static bool flag(const QVariantMap& dic, const char* key);
    static qint64 int64(const QVariantMap& dic, const char* key);
    static double number(const QVariantMap& dic, const char* key);
    static QVariantMap dictionary(const QVariantMap& dic, const char* key);
};

template <typename T>
QList<std::shared_ptr<T>> BSBasicObject::parse(const QVariant& array) {
    QList<std::shared_ptr<T>> parsed;
    const QVariantList entries = array.toList();
    for (const QVariant& entry : entries) {
        if (entry.typeId() != QMetaType::QVariantMap) {
            continue;
        }
        if (std::shared_ptr<T> object = T::initWithDic(entry.toMap())) {
            parsed.append(std::move(object));
        }
    }
    return parsed;
}
