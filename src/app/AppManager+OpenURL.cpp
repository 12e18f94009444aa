// Links of the app's own scheme that other apps and pages open: parsing a link into the link
// context, and acting on a "communication" link (switch a tab, take over a partner's books,
// open a book's detail page).

#include "src/app/AppManager.h"

#include "src/app/MainTabBarVCForiPhone.h"
#include "src/data/BookModel.h"
#include "src/net/ServerReply.h"
#include "src/util/ObjectForKeyReturnNil.h"

#include "platform/core/NotificationCenter.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonParseError>

namespace {

// Links longer or shorter than these are refused before parsing.
constexpr int kMinLinkLength = 20;
constexpr int kMaxLinkLength = 1000;

constexpr char kCommunicationFunction[] = "communication";
constexpr char kTypeKey[] = "type";
constexpr char kBookListKey[] = "bookList";
constexpr int kOpenStoreType = 21;
constexpr int kOpenMineType = 26;
constexpr int kOpenShelfType = 28;
constexpr int kPartnerBooksType = 32;
constexpr int kBookDetailType = 100;

// A partner's book entry.
constexpr char kBookIdKey[] = "bookId";
constexpr char kBookNameKey[] = "bookName";
constexpr char kAuthorKey[] = "author";
constexpr char kPicUrlKey[] = "picUrl";
constexpr char kBigPicUrlKey[] = "bigPicUrl";
constexpr char kUserNameKey[] = "userName";
constexpr char kOrderIdKey[] = "orderId";
constexpr char kFormatKey[] = "format";
constexpr char kDlTypeKey[] = "dlType";
constexpr char kPdfFormat[] = "pdf";
constexpr char kEpubFormat[] = "epub";
constexpr int kFormatPdf = 1;
constexpr int kFormatEpub = 2;
constexpr int kDlTypeBought = 1;
constexpr int kDlTypeSubscription = 2;
constexpr int kDlTypeStoreBorrow = 3;
constexpr int kDlTypeTrial = 4;

// The push payload that opens a book's detail page from the store tab.
constexpr char kApsKey[] = "aps";
constexpr char kAlertKey[] = "alert";
constexpr char kBookDetailAlert[] = "bookid";
constexpr char kLxKey[] = "lx";
constexpr char kAreaKey[] = "area";
constexpr char kSourceKey[] = "source";

QString text(const char* latin1) {
    return QString::fromLatin1(latin1);
}

QVariant valueOf(const QVariantMap& map, const char* key) {
    return ObjectForKeyReturnNil::objectForKeyNotNull(map, text(key));
}

// The link's one parameter value as JSON text: "+" for spaces, percent escapes in UTF-8, single
// quotes for double quotes.
QString parameterJson(const QString& value) {
    // Plus signs are turned into spaces before percent decoding, so an escaped plus survives:
    // a+b%2Bc becomes "a b%2Bc" and then "a b+c". The quotes are swapped after decoding, so that
    // %27 is covered as well as a bare single quote.
    QString spaced = value;
    spaced.replace(QLatin1Char('+'), QLatin1Char(' '));
    QString decoded = QUrl::fromPercentEncoding(spaced.toUtf8());
    decoded.replace(QLatin1Char('\''), QLatin1Char('"'));
    return decoded;
}

void post(const char* name) {
    platform::NotificationCenter::defaultCenter().post(text(name));
}

// Fills a new book from one entry of a partner's list. A field that is absent or cannot be
// converted becomes QVariant's default, 0 for the id and an empty text for the others.
std::shared_ptr<BookModel> bookFromPartnerEntry(const QVariantMap& entry) {
    auto book = std::make_shared<BookModel>();
    book->setBookID(valueOf(entry, kBookIdKey).toLongLong());
    book->setTitle(valueOf(entry, kBookNameKey).toString());
    book->setAuthor(valueOf(entry, kAuthorKey).toString());
    book->setCoverURL(valueOf(entry, kPicUrlKey).toString());
    book->setLargeCoverURL(valueOf(entry, kBigPicUrlKey).toString());
    book->setUserPin(valueOf(entry, kUserNameKey).toString());
    book->setOrderID(valueOf(entry, kOrderIdKey).toString());
    const QVariant format = valueOf(entry, kFormatKey);
    // Only a non-empty text sets the format; otherwise the model keeps its own default. The
    // comparison is case-sensitive, so "pdf" gives 1, "epub" gives 2 and "PDF" gives 0.
    if (format.typeId() == QMetaType::QString && !format.toString().isEmpty()) {
        const QString name = format.toString();
        book->setBookFormat(name == QLatin1String(kPdfFormat)    ? kFormatPdf
                            : name == QLatin1String(kEpubFormat) ? kFormatEpub
                                                                 : 0);
    }
    const QString bookIdText = QString::number(book->bookID());
    // Must run after the order id was taken from the entry, since two of the cases replace it. A
    // missing or unknown dlType ends in the default case and leaves the source as the model had
    // it.
    switch (valueOf(entry, kDlTypeKey).toInt()) {
    case kDlTypeBought:
        book->setIsAlreadyBuy(true);
        book->setBookSource(BookModel::SourceBought);
        break;
    case kDlTypeSubscription:
        // The book id stands in for the order id here: a book 123 gets the order id "123",
        // whatever orderId the entry carried.
        book->setOrderID(bookIdText);
        book->setBookSource(BookModel::SourceSubscription);
        break;
    case kDlTypeStoreBorrow:
        book->setIsAlreadyStoreBorrow(true);
        book->setOrderID(bookIdText);
        book->setBookSource(BookModel::SourceStoreBorrow);
        break;
    case kDlTypeTrial:
        book->setBookSource(BookModel::SourceTrial);
        break;
    default:
        break;
    }
    return book;
}

} // namespace

// True means that a function name was found, not that the parameter could be read: a link with
// broken JSON still returns true, with the function name as the only entry in the context.
bool AppManager::handleOpenURL(const QUrl& url) {
    handleOpenURLContext_.clear();
    if (url.isEmpty()) {
        return false;
    }
    // The encoded form is what the length limits measure, so a space counts as the three
    // characters %20. It also keeps escaped delimiters apart from the real ones for the splits
    // below.
    const QString link = url.toString(QUrl::FullyEncoded);
    if (link.size() < kMinLinkLength || link.size() > kMaxLinkLength) {
        return false;
    }
    // The function name follows the first scheme marker.
    const QLatin1String prefix(kAppLinkPrefix);
    const qsizetype marker = link.indexOf(prefix);
    if (marker < 0) {
        return false;
    }
    // For a tail such as communication?p=%7B'type':21%7D the pieces are "communication" and the
    // parameter text. Splitting that at "=" and decoding its second part gives {"type":21}.
    const QStringList pieces = link.mid(marker + prefix.size()).split(QLatin1Char('?'));
    handleOpenURLContext_.insert(text(kFunctionIDKey), pieces.front());
    if (pieces.size() < 2) {
        return true;
    }
    // The parameter's name is not checked, only what stands between the first and the second "="
    // is used. An "=" inside the JSON therefore has to arrive as %3D.
    const QStringList parameter = pieces.at(1).split(QLatin1Char('='));
    if (parameter.size() < 2) {
        return true;
    }
    QJsonParseError error{};
    const QJsonDocument json =
        QJsonDocument::fromJson(parameterJson(parameter.at(1)).toUtf8(), &error);
    if (error.error == QJsonParseError::NoError && json.isObject()) {
        const QVariantMap entries = json.object().toVariantMap();
        // The top-level JSON entries go into the same map as the function name, which is where
        // handleLaunching looks up the type and the book list.
        for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
            handleOpenURLContext_.insert(it.key(), it.value());
        }
    }
    return true;
}

// Needs a context filled by handleOpenURL; after a refused link the context is empty and this
// returns at once. The context is left in place, so a second call acts on the same link again.
void AppManager::handleLaunching() {
    const QVariant function = valueOf(handleOpenURLContext_, kFunctionIDKey);
    if (function.toString() != QLatin1String(kCommunicationFunction)) {
        return;
    }
    const QVariant bookList = valueOf(handleOpenURLContext_, kBookListKey);
    switch (valueOf(handleOpenURLContext_, kTypeKey).toInt()) {
    case kOpenStoreType:
        post(RXWillOpenBookStoreNotification);
        break;
    case kOpenMineType:
        post(RXWillOpenMineNotification);
        break;
    case kOpenShelfType:
        post(RXWillOpenBookShelfNotification);
        break;
    case kPartnerBooksType: {
        std::vector<std::shared_ptr<BookModel>> books = booksFromPartnerList(bookList);
        if (books.empty()) {
            break;
        }
        // The last book's user decides for the whole list, and back() relies on the empty check
        // above. The comparison has to come before the list is moved away.
        const bool otherUser = books.back()->userPin() != services_->currentUserPin();
        setPartnerNeedDownloadBooks({});
        setPartnerNeedDownloadBooks(std::move(books));
        // The books are stored before either notification goes out, so an observer can already
        // read them from partnerNeedDownloadBooks().
        if (otherUser) {
            post(QVMsgUserNeedLogin);
        }
        post(RXWillOpenBookShelfNotification);
        break;
    }
    case kBookDetailType: {
        const std::vector<std::shared_ptr<BookModel>> books = booksFromPartnerList(bookList);
        if (books.empty()) {
            break;
        }
        // Builds the same kind of payload a push would bring, so that the push router does the
        // opening. With several books in the list only the last one is opened, its id passed as
        // text.
        dealWithRemoteMessageWithInfo(
            {{text(kApsKey), QVariantMap{{text(kAlertKey), text(kBookDetailAlert)}}},
             {text(kLxKey), 0},
             {text(kAreaKey), 0},
             {text(kSourceKey), QString::number(books.back()->bookID())}});
        break;
    }
    default:
        break;
    }
}

// Keeps the order and number of the entries: an entry that is not a map is read as an empty one
// and yields a book with id 0.
std::vector<std::shared_ptr<BookModel>> AppManager::booksFromPartnerList(const QVariant& list) {
    std::vector<std::shared_ptr<BookModel>> books;
    if (list.typeId() != QMetaType::QVariantList) {
        return books;
    }
    for (const QVariant& entry : list.toList()) {
        books.push_back(bookFromPartnerEntry(entry.toMap()));
    }
    return books;
}

void AppManager::dealWithRemoteMessageWithInfo(const QVariantMap& info) {
    services_->dealWithRemoteMessageWithInfo(info);
}
