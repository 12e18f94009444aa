/*
 * Reads values from gateway dictionaries under one rule for gaps, and builds store books with
 * those readers. The typed readers go through value, whose invalid result for a missing key turns
 * into zero, false, a null text or an empty map instead of an error. parseBooks filters the array
 * and hands each dictionary to parseBook.
 */
#include "src/store/BSBasicObject.h"

#include "src/data/BookModel.h"
#include "src/util/HTMLPlainText.h"
#include "src/util/ObjectForKeyReturnNil.h"

#include "platform/core/DeviceProfile.h"

namespace {

constexpr char kScalePicture1x[] = "picAddressAll";
constexpr char kScalePicture2x[] = "picAddress2All";
constexpr char kScalePicture3x[] = "picAddress3All";

} // namespace

QVariant BSBasicObject::value(const QVariantMap& dic, const char* key) {
    return ObjectForKeyReturnNil::objectForKeyNotNull(dic, QString::fromLatin1(key));
}

QString BSBasicObject::text(const QVariantMap& dic, const char* key) {
    const QVariant found = value(dic, key);
    return found.isValid() ? found.toString() : QString();
}

// Texts count too: an empty text, "0" and "false" read as false, any other text as true.
bool BSBasicObject::flag(const QVariantMap& dic, const char* key) {
    return value(dic, key).toBool();
}

qint64 BSBasicObject::int64(const QVariantMap& dic, const char* key) {
    const QVariant found = value(dic, key);
    // Whole numbers may come as doubles from the JSON decoder; texts of digits are read too.
    bool ok = false;
    const qint64 whole = found.toLongLong(&ok);
    return ok ? whole : qint64(found.toDouble());
}

double BSBasicObject::number(const QVariantMap& dic, const char* key) {
    return value(dic, key).toDouble();
}

QVariantMap BSBasicObject::dictionary(const QVariantMap& dic, const char* key) {
    return value(dic, key).toMap();
}

BSBasicObject::Books BSBasicObject::parseBooks(const QVariant& array) {
    Books books;
    const QVariantList entries = array.toList();
    for (const QVariant& entry : entries) {
        if (entry.typeId() == QMetaType::QVariantMap) {
            books.append(parseBook(entry.toMap()));
        }
    }
    return books;
}

// Never returns null: an empty dictionary still gives a book, with id 0 and the e-book flag set.
std::shared_ptr<BookModel> BSBasicObject::parseBook(const QVariantMap& dic) {
    auto book = std::make_shared<BookModel>();
    book->setTitle(text(dic, "name"));
    book->setAuthor(text(dic, "author"));
    book->setQvPrice(float(number(dic, "qvPrice")));
    book->setPrice(float(number(dic, "price")));
    book->setIsFreeBook(flag(dic, "isFree"));
    book->setBookID(int64(dic, "ebookId"));
    // Lists that predate printed editions send no flag: their books are e-books.
    const QVariant isEBook = value(dic, "isEBook");
    book->setIsEBook(isEBook.isValid() ? isEBook.toBool() : true);
    book->setPaperBookId(int64(dic, "paperBookId"));
    book->setCoverURL(text(dic, "imageUrl"));
    book->setLargeCoverURL(text(dic, "largeImageUrl"));
    book->setBookDescription(HTMLPlainText::plainTextFromHTML(text(dic, "info")));
    return book;
}

QString BSBasicObject::pictureByScreenScale(const QVariantMap& dic) {
    const qreal scale = platform::DeviceProfile::current().scale();
    // The scale is compared exactly, so 2.5 takes the 1x picture. If the chosen key is missing the
    // result is null, with no fallback to another size.
    if (scale == 2) {
        return text(dic, kScalePicture2x);
    }
    if (scale == 3) {
        return text(dic, kScalePicture3x);
    }
    return text(dic, kScalePicture1x);
}
