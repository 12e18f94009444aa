/*
 * Makes a new BookModel from one entry of the card service's book list, field by field. A missing
 * value becomes an empty text, 0 or false through QVariant's conversions; only the author and the
 * format are treated apart.
 */
#include "src/subscription/BookModel+PersonZestReadDAO.h"

#include "src/data/BookModel.h"
#include "src/util/ObjectForKeyReturnNil.h"

namespace {

// An author the card service gives as "1" is an unknown one.
constexpr char kZestUnknownAuthor[] = "1";
// Text, scanned and audio entries: no format the reader opens.
constexpr qint32 kZestFirstOtherFormat = 3;
constexpr qint32 kZestLastOtherFormat = 5;

QVariant zestValue(const QVariantMap& info, const char* key) {
    return ObjectForKeyReturnNil::objectForKeyNotNull(info, QString::fromLatin1(key));
}

} // namespace

namespace PersonZestReadBook {

std::shared_ptr<BookModel> initWithZestReadInfo(const QVariantMap& info) {
    auto book = std::make_shared<BookModel>();
    const QVariant item = zestValue(info, "itemId");
    // One value serves as both ids: "30001" gives the number 30001 and the order id "30001". A
    // text that is no number gives book id 0, while the order id keeps the text.
    book->setBookID(item.toLongLong());
    book->setOrderID(item.toString());
    book->setTitle(zestValue(info, "ebookName").toString());
    const QVariant author = zestValue(info, "author");
    book->setAuthor(!author.isValid() || author.toString() == QLatin1String(kZestUnknownAuthor)
                        ? QString::fromUtf8(BookModel::kAnonymousAuthor)
                        : author.toString());
    book->setCoverURL(zestValue(info, "imgUrl").toString());
    book->setLargeCoverURL(zestValue(info, "largeSizeImgUrl").toString());
    book->setSize(zestValue(info, "size").toDouble());
    // A missing format, or one outside the cases below such as 9, leaves the new model's own
    // default in place. A 4 falls in the range 3 to 5 and is set to FormatNotSet.
    const QVariant format = zestValue(info, "format");
    if (format.isValid()) {
        const qint32 value = format.toInt();
        if (value == BookModel::FormatPDF || value == BookModel::FormatEPUB) {
            book->setBookFormat(value);
        } else if (value >= kZestFirstOtherFormat && value <= kZestLastOtherFormat) {
            book->setBookFormat(BookModel::FormatNotSet);
        }
    }
    // For a text value, toBool takes an empty string, "0" and "false" as false and other texts as
    // true.
    book->setPass(zestValue(info, "pass").toBool());
    book->setIsFluentRead(zestValue(info, "supportCardRead").toBool());
    book->setBookSource(BookModel::SourceSubscription);
    return book;
}

} // namespace PersonZestReadBook
