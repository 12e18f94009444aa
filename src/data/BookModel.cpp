/*
 * Builds book entities from server dictionaries, from keyed archives or from an imported document,
 * and answers questions about their identity, file path and display values. The factories write
 * the private fields directly through small typed readers over ServerValue, leaving most clean-up
 * to the getters. When doc_ is set, title, author, path and database id come from the document,
 * and the stored fields serve only the other books. Archiving and copying go through those
 * getters, so they save the derived values rather than the raw ones. Note count and unpacked state
 * lead to RXDBManager, the count only while it is still -1.
 */
#include "src/data/BookModel.h"

#include "src/data/Document.h"
#include "src/data/EBookReadProgress.h"
#include "src/data/QVFileManager.h"
#include "src/data/RXDBManager.h"
#include "src/data/ServerValue.h"

#include "platform/core/CodableRegistry.h"
#include "platform/core/DispatchOnce.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"
#include "platform/core/Paths.h"

#include <QtCore/QHash>

#include <algorithm>
#include <array>
#include <functional>

namespace {

// Archive keys.
constexpr char kKeyBookID[] = "bookID";
constexpr char kKeyTitle[] = "title";
constexpr char kKeyCoverURL[] = "coverURL";
// Also the key communityAuthor() looks up in server dictionaries, so changing it affects parsing
// as well as archives. Archives already written under the old key would lose their author on
// decoding.
constexpr char kKeyAuthor[] = "author";
constexpr char kKeyPublisher[] = "publisher";
constexpr char kKeyBookDescription[] = "bookDescription";

// Author texts that mean "no author" on a store book.
constexpr char kNullAuthor[] = "null";
constexpr char kPlaceholderAuthor[] = "1";

constexpr char kFormatEpub[] = "epub";
constexpr char kFormatPdf[] = "pdf";
constexpr char kStoreFileExtension[] = "QEB";
constexpr char kEpubFileExtension[] = "epub";

constexpr char kCurrencyWord[] = "元";
constexpr char kStoreCurrencyWord[] = "Kora币";

// The store ids under which the subscription reading cards themselves are sold.
constexpr std::array<const char*, 4> kZestReadCardIDs = {"30104683", "30104684", "30104685",
                                                         "30120439"};

QString text(const QVariantMap& dict, const char* key) {
    return ServerValue::toText(ServerValue::at(dict, QString::fromUtf8(key)));
}
qint64 int64(const QVariantMap& dict, const char* key) {
    return ServerValue::toInt64(ServerValue::at(dict, QString::fromUtf8(key)));
}
qint32 int32(const QVariantMap& dict, const char* key) {
    return ServerValue::toInt32(ServerValue::at(dict, QString::fromUtf8(key)));
}
float float32(const QVariantMap& dict, const char* key) {
    return ServerValue::toFloat(ServerValue::at(dict, QString::fromUtf8(key)));
}
double float64(const QVariantMap& dict, const char* key) {
    return ServerValue::toDouble(ServerValue::at(dict, QString::fromUtf8(key)));
}
bool flag(const QVariantMap& dict, const char* key) {
    return ServerValue::toBool(ServerValue::at(dict, QString::fromUtf8(key)));
}

// "epub" gives 2, "pdf" 1, anything else (other letter case too) 0.
qint32 formatFromText(const QString& format) {
    if (format == QLatin1String(kFormatEpub)) {
        return BookModel::FormatEPUB;
    }
    if (format == QLatin1String(kFormatPdf)) {
        return BookModel::FormatPDF;
    }
    return BookModel::FormatNotSet;
}

// The community shapes send "1" or nothing for an unknown author.
QString communityAuthor(const QVariantMap& dict) {
    // The variant is kept so that a missing value can be told from an empty text. An empty or
    // "null" author passes through here unchanged and is replaced only when author() is read.
    const QVariant value = ServerValue::at(dict, QString::fromUtf8(kKeyAuthor));
    const QString author = ServerValue::toText(value);
    if (!value.isValid() || author == QLatin1String(kPlaceholderAuthor)) {
        return QString::fromUtf8(BookModel::kAnonymousAuthor);
    }
    return author;
}

// The character a named HTML entity stands for; 0 when the name is not one the store sends.
char32_t namedEntity(const QString& name) {
    // Built once on first use. The lookup is case-sensitive, so "AMP" is not found; 0 can mean
    // "not found" because no entry maps to it.
    static const QHash<QString, char32_t> entities = {
        {QStringLiteral("amp"), U'&'},         {QStringLiteral("lt"), U'<'},
        {QStringLiteral("gt"), U'>'},          {QStringLiteral("quot"), U'"'},
        {QStringLiteral("apos"), U'\''},       {QStringLiteral("nbsp"), U'\u00a0'},
        {QStringLiteral("copy"), U'\u00a9'},   {QStringLiteral("reg"), U'\u00ae'},
        {QStringLiteral("middot"), U'\u00b7'}, {QStringLiteral("hellip"), U'\u2026'},
        {QStringLiteral("mdash"), U'\u2014'},  {QStringLiteral("ndash"), U'\u2013'},
        {QStringLiteral("lsquo"), U'\u2018'},  {QStringLiteral("rsquo"), U'\u2019'},
        {QStringLiteral("ldquo"), U'\u201c'},  {QStringLiteral("rdquo"), U'\u201d'},
        {QStringLiteral("yen"), U'\u00a5'},    {QStringLiteral("times"), U'\u00d7'},
    };
    return entities.value(name, 0);
}

// The text with its HTML character references ("&amp;", "&#38;", "&#x26;") decoded; a
// reference that does not decode stays as it is.
QString decodeHTMLCharacterReferences(const QString& source) {
    // Most texts hold no reference, so they return at once without a rebuild.
    if (!source.contains(u'&')) {
        return source;
    }
    QString out;
    out.reserve(source.size());
    qsizetype i = 0;
    // One pass from left to right that never rescans its output, so text escaped twice loses one
    // level only: "&amp;lt;" yields "&" for the first five characters, then "lt;" is copied,
    // giving "&lt;" and not "<".
    while (i < source.size()) {
        const qsizetype end = source.at(i) == u'&' ? source.indexOf(u';', i + 1) : -1;
        // Plain characters arrive here with end at -1, as does an ampersand with no semicolon
        // after it. The limit allows names of up to 11 characters, enough for "#x10FFFF", and
        // keeps a stray ampersand from taking a distant semicolon as its end.
        if (end < 0 || end - i > 12) {
            out += source.at(i++);
            continue;
        }
        const QString name = source.mid(i + 1, end - i - 1);
        char32_t code = 0;
        if (name.startsWith(u'#')) {
            bool ok = false;
            const bool hex = name.size() > 1 && (name.at(1) == u'x' || name.at(1) == u'X');
            // With no digits, as in "&#;" or "&#x;", the conversion fails and ok stays false.
            // "&#38;" and "&#x26;" both give 38, the ampersand.
            const uint value = hex ? name.mid(2).toUInt(&ok, 16) : name.mid(1).toUInt(&ok, 10);
            // Zero, surrogate halves and values above 0x10FFFF are not characters of their own, so
            // code stays 0 and the reference is kept as text.
            if (ok && value > 0 && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF)) {
                code = value;
            }
        } else {
            code = namedEntity(name);
        }
        if (code == 0) {
            // Only the ampersand is copied, not the whole span to the semicolon, because a real
            // reference may begin inside it: in "&foo &lt;" the first try sees the name "foo &lt"
            // and fails, yet the later "&lt;" is still decoded, giving "&foo <".
            out += source.at(i++);
            continue;
        }
        // A code above 0xFFFF becomes two UTF-16 units here, which a single QChar could not hold.
        out += QString::fromUcs4(&code, 1);
        i = end + 1;
    }
    return out;
}

} // namespace

BookModel::BookModel() = default;

// The note count starts at 0 instead of the usual -1, so noteCount() on an unarchived book answers
// 0 without asking the database.
BookModel::BookModel(const platform::KeyedUnarchiver& coder)
    : noteCount_(0) {
    bookID_ = coder.decodeInt64(QString::fromLatin1(kKeyBookID));
    title_ = coder.decodeString(QString::fromLatin1(kKeyTitle));
    coverURL_ = coder.decodeString(QString::fromLatin1(kKeyCoverURL));
    author_ = coder.decodeString(QString::fromLatin1(kKeyAuthor));
    publisher_ = coder.decodeString(QString::fromLatin1(kKeyPublisher));
    bookDescription_ = coder.decodeString(QString::fromLatin1(kKeyBookDescription));
}

void BookModel::registerForArchiving() {
    static platform::DispatchOnce once;
    once.run([] {
        // The name registered must be the one className() returns; both take it from
        // kArchiveClassName.
        platform::CodableRegistry::registerClass<BookModel>(QString::fromLatin1(kArchiveClassName));
    });
}

QString BookModel::className() const {
    return QString::fromLatin1(kArchiveClassName);
}

// The getters supply the values, so a blank store author is archived as the anonymous text, and an
// imported book under its document's title and author. Neither the document nor the source is
// written: such a book comes back as a plain entity with source 0.
void BookModel::encode(platform::KeyedArchiver& archiver) const {
    archiver.encodeInt64(QString::fromLatin1(kKeyBookID), bookID());
    archiver.encodeString(QString::fromLatin1(kKeyTitle), title());
    archiver.encodeString(QString::fromLatin1(kKeyCoverURL), coverURL());
    archiver.encodeString(QString::fromLatin1(kKeyAuthor), author());
    archiver.encodeString(QString::fromLatin1(kKeyPublisher), publisher());
    archiver.encodeString(QString::fromLatin1(kKeyBookDescription), bookDescription());
}

// A null document is accepted: the entity still has source 2 but otherwise behaves like a store
// book with empty fields.
std::shared_ptr<BookModel> BookModel::initWithDocument(std::shared_ptr<Document> document) {
    auto book = std::make_shared<BookModel>();
    book->bookSource_ = SourceDocument;
    if (document) {
        book->userPin_ = document->userPin();
        // For other file types the format stays unset, and bookFormat() works it out from the
        // document on each read.
        if (document->fileExt() == 1) {
            book->bookFormat_ = FormatPDF;
        }
    }
    // Moved last because the lines above still read through the pointer, which is null after the
    // move.
    book->doc_ = std::move(document);
    return book;
}

std::shared_ptr<BookModel> BookModel::initWithDic(const QVariantMap& dic) {
    auto book = std::make_shared<BookModel>();
    // A count of 0 keeps noteCount() from querying the database for a book that came from a server
    // reply; setNoteCount(-1) turns counting back on.
    book->noteCount_ = 0;
    book->author_ = text(dic, "author");
    book->bookID_ = int64(dic, "ebookId");
    // Read through a float, so the size keeps about seven significant digits: 16777217 becomes
    // 16777216.
    book->size_ = double(float32(dic, "fileSize"));
    book->bookFormat_ = formatFromText(text(dic, "format"));
    book->coverURL_ = text(dic, "imageUrl");
    // The description and the ad words are the two texts decoded from HTML references; the other
    // fields are stored as sent.
    book->bookDescription_ = decodeHTMLCharacterReferences(text(dic, "info"));
    book->isAlreadyBuy_ = flag(dic, "isAlreadyBuy");
    book->isStoreBorrow_ = flag(dic, "isBorrow");
    book->isEBook_ = flag(dic, "isEBook");
    book->isFluentRead_ = flag(dic, "isFluentRead");
    book->isFreeBook_ = flag(dic, "isFree");
    book->qvPrice_ = float32(dic, "qvPrice");
    book->largeCoverURL_ = text(dic, "largeImageUrl");
    book->title_ = text(dic, "name");
    book->paperBookId_ = int64(dic, "paperBookId");
    book->price_ = float32(dic, "price");
    book->orgQvPrice_ = float32(dic, "orgQvPrice");
    book->publisher_ = text(dic, "publisher");
    book->starLevel_ = int32(dic, "star");
    book->adWords_ = decodeHTMLCharacterReferences(text(dic, "adWords"));
    return book;
}

std::shared_ptr<BookModel> BookModel::initWithRXDic(const QVariantMap& dic) {
    auto book = std::make_shared<BookModel>();
    book->noteCount_ = 0;
    readListingFields(*book, dic);
    book->author_ = text(dic, "author");
    book->size_ = double(float32(dic, "size"));
    book->isEBook_ = flag(dic, "isEBook");
    book->price_ = float32(dic, "price");
    book->starLevel_ = int32(dic, "star");
    return book;
}

// Shared by initWithRXDic() and initAtTweetWithDict(). The reply read by initWithDic() names the
// same things differently ("ebookId", "imageUrl", "name"), so it cannot use this reader. Fields
// outside this list, the note count among them, are left to the caller.
void BookModel::readListingFields(BookModel& book, const QVariantMap& dict) {
    book.bookID_ = int64(dict, "bookId");
    book.coverURL_ = text(dict, "imgUrl");
    book.largeCoverURL_ = text(dict, "largeSizeImgUrl");
    book.title_ = text(dict, "title");
    book.bookFormat_ = formatFromText(text(dict, "formatMeaning"));
    book.isFreeBook_ = flag(dict, "isFree");
    book.isStoreBorrow_ = flag(dict, "isBorrow");
    book.isAlreadyBuy_ = flag(dict, "isAlreadyBuy");
}

std::shared_ptr<BookModel> BookModel::initAtTweetWithDict(const QVariantMap& dict) {
    auto book = std::make_shared<BookModel>();
    book->noteCount_ = 0;
    readListingFields(*book, dict);
    book->orderID_ = text(dict, "orderId");
    // The anonymous text is stored at once here, whereas initWithRXDic() stores the raw author and
    // leaves the replacement to author().
    book->author_ = communityAuthor(dict);
    book->publisher_ = text(dict, "publisher");
    book->size_ = float64(dict, "size");
    book->starLevel_ = int64(dict, "star");
    book->isTryRead_ = flag(dict, "isTryRead");
    book->isFluentRead_ = flag(dict, "isFluentRead");
    book->isUserCanFluentRead_ = flag(dict, "isUserCanFluentRead");
    book->isCanBuy_ = flag(dict, "isCanBuy");
    book->isAlreadyStoreBorrow_ = flag(dict, "isAlreadyBorrow");
    return book;
}

// No format or store flags are read from this shape, so the format stays 0 and the flags false.
std::shared_ptr<BookModel> BookModel::initWithSquareTweetDict(const QVariantMap& dict) {
    auto book = std::make_shared<BookModel>();
    book->noteCount_ = 0;
    book->bookID_ = int64(dict, "ebookId");
    book->coverURL_ = text(dict, "imageUrl");
    book->title_ = text(dict, "name");
    book->author_ = communityAuthor(dict);
    book->publisher_ = text(dict, "publisher");
    book->bookDescription_ = text(dict, "info");
    book->starLevel_ = int64(dict, "star");
    return book;
}

// Reading through the getters fixes derived values in the copy: an imported EPUB with stored
// format 0 is copied with format 2. The document is copied too, and since isEqual() compares
// document pointers, such a copy equals its source only if Document::copy() returns the same
// object.
std::shared_ptr<BookModel> BookModel::copy() const {
    auto copy = std::make_shared<BookModel>();
    copy->bookID_ = bookID();
    copy->orderID_ = orderID();
    copy->doc_ = doc_ ? doc_->copy() : nullptr;
    copy->title_ = title();
    copy->author_ = author();
    copy->size_ = size();
    copy->accessTime_ = accessTime();
    copy->bookURL_ = bookURL();
    copy->coverURL_ = coverURL();
    copy->largeCoverURL_ = largeCoverURL();
    copy->filePath_ = filePath();
    // The source goes in without forgetting the content address copied above.
    copy->bookSource_ = bookSource();
    copy->bookFormat_ = bookFormat();
    copy->giftMessage_ = giftMessage();
    copy->sentor_ = sentor();
    copy->syncVersion_ = syncVersion();
    copy->userPin_ = userPin();
    copy->readCardNo_ = readCardNo();
    copy->isFreeBook_ = isFreeBook();
    copy->needUpdate_ = needUpdate();
    copy->openErrorCode_ = openErrorCode();
    return copy;
}

bool BookModel::isEqual(const BookModel& other) const {
    if (doc_) {
        return doc_ == other.doc_;
    }
    return bookSource_ == other.bookSource_ && bookID_ == other.bookID_;
}

// Takes the same branch as isEqual(), so equal books hash alike. Shifting the source keeps one
// book id held in two ways apart: where std::hash returns the integer itself, id 5 with source 10
// gives 5 ^ 20 = 17. Do not change the id, source or document of a book while it sits in a hashed
// container, or lookups will miss it.
std::size_t BookModel::hash() const {
    if (doc_) {
        return std::hash<const Document*>()(doc_.get());
    }
    return std::hash<qint64>()(bookID_) ^ (std::hash<qint32>()(bookSource_) << 1);
}

qint64 BookModel::ebookIDForDB() const {
    // The sign keeps both kinds in one number range without collisions: document 7 becomes -7,
    // while store book 7 stays 7.
    return doc_ ? -doc_->documentID() : bookID_;
}

QString BookModel::stringBookID() const {
    return QString::number(bookID_);
}

bool BookModel::isZestReadCard() const {
    const QString id = stringBookID();
    return std::any_of(kZestReadCardIDs.begin(), kZestReadCardIDs.end(),
                       [&id](const char* card) { return id == QLatin1String(card); });
}

QString BookModel::fileFullPath() const {
    if (doc_) {
        return doc_->fileFullPath();
    }
    const QString id = stringBookID();
    const QString folder = platform::Paths::applicationSupportRoot() + u'/' +
                           QString::fromLatin1(QVFileManager::kBooksFolder) + u'/' + id;
    // The extension follows the source, not bookFormat_, so a store book whose format is EPUB
    // still ends in "QEB" unless its source is 1.
    const char* extension =
        bookSource_ == SourceEpubFile ? kEpubFileExtension : kStoreFileExtension;
    return folder + u'/' + id + u'.' + QString::fromLatin1(extension);
}

QString BookModel::userPin() const {
    return userPin_.isNull() ? QStringLiteral("") : userPin_;
}

// Set the source before the content address, since this call clears the address. Code that must
// keep it, such as copy(), writes bookSource_ directly.
void BookModel::setBookSource(qint32 source) {
    bookSource_ = source;
    bookURL_ = QString();
}

qint32 BookModel::bookFormat() const {
    if (doc_ && bookFormat_ == FormatNotSet) {
        return doc_->fileExt() != 0 ? FormatPDF : FormatEPUB;
    }
    return bookFormat_;
}

QString BookModel::title() const {
    return doc_ ? doc_->bookNameNotNil() : title_;
}

QString BookModel::author() const {
    if (doc_) {
        return doc_->authorName();
    }
    if (author_.isEmpty() || author_ == QLatin1String(kNullAuthor) ||
        author_ == QLatin1String(kPlaceholderAuthor)) {
        return QString::fromUtf8(kAnonymousAuthor);
    }
    return author_;
}

// Passing in the reference that promotion() returns changes nothing, so it leaves early; the
// stored text has already been rewritten. Otherwise a copy is edited, as replace() works in place:
// "5元" is stored as "5Kora币".
void BookModel::setPromotion(const QString& promotion) {
    if (&promotion == &promotion_) {
        return;
    }
    QString rewritten = promotion;
    promotion_ =
        rewritten.replace(QString::fromUtf8(kCurrencyWord), QString::fromUtf8(kStoreCurrencyWord));
}

// The first count is kept, which is why this getter is not const. Notes added or deleted later do
// not show until setNoteCount() stores a new number, or -1 to count again.
qint64 BookModel::noteCount() {
    if (noteCount_ == -1) {
        noteCount_ =
            RXDBManager::sharedInstance().allLocalNotesCountWithEbookID(ebookIDForDB(), QString());
    }
    return noteCount_;
}

bool BookModel::hasUnZipped() const {
    return RXDBManager::sharedInstance().isUnzipedWithBookModel(*this);
}
