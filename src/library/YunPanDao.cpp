/*
 * Turns pages of the community server's document list into book rows, steering each record's file
 * path clear of paths that other documents hold. fetchData sends the request for the current page,
 * parseRemoteYunListDict builds the rows, and handleReply puts them into dataArr and tells the
 * delegate. reloadData only resets the page and raises refresh_, so a caller follows it with
 * fetchData. Replies that come after the object's end are dropped through the lifetime_ token.
 */
#include "src/library/YunPanDao.h"

#include "src/data/BookModel.h"
#include "src/data/Document.h"
#include "src/data/RXDBManager.h"
#include "src/data/UserPinProvider.h"
#include "src/net/NetError.h"
#include "src/net/ZODOdevCommunityClient.h"
#include "src/store/StoreListItems.h"
#include "src/util/ObjectForKeyReturnNil.h"

#include "platform/core/Paths.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace {

constexpr char kEpubSuffix[] = ".epub";
constexpr char kPdfSuffix[] = ".pdf";
// A type that keeps no letter or digit.
constexpr char kDefaultType[] = "epub";
constexpr qsizetype kMaxTypeLength = 16;
// The longest file name most file systems take, in UTF-8 bytes.
constexpr qsizetype kMaxFileNameBytes = 255;
constexpr char16_t kReplacement = u'_';

// Where the lookup gives an invalid variant, Qt's conversions yield 0, an empty string or an empty
// list, so callers can convert the result without testing it first.
QVariant notNull(const QVariantMap& info, const char* key) {
    return ObjectForKeyReturnNil::objectForKeyNotNull(info, QString::fromLatin1(key));
}

QString textOf(const QVariantMap& info, const char* key) {
    return notNull(info, key).toString();
}

// The name without its first ".epub" or ".pdf" when it ends in one (in any case); the split
// itself is case-sensitive, so "Notes.EPUB" stays whole.
QString baseOf(const QString& name) {
    const QString lower = name.toLower();
    for (const char* suffix : {kEpubSuffix, kPdfSuffix}) {
        const QLatin1String ending(suffix);
        if (lower.endsWith(ending)) {
            // The first occurrence counts, so "a.epub.epub" gives "a", while "x.epub.pdf" loses
            // only its ".pdf" and gives "x.epub".
            const qsizetype at = name.indexOf(ending);
            return at < 0 ? name : name.left(at);
        }
    }
    return name;
}

// The type's ASCII letters and digits.
QString safeType(const QString& type) {
    QString kept;
    for (const QChar c : type) {
        // The ASCII test is needed since isLetterOrNumber also accepts letters and digits of other
        // scripts. Characters past the sixteenth are dropped, which keeps room for the base in
        // fileName; case is kept, so "PDF" stays "PDF".
        if (c.unicode() < 128 && c.isLetterOrNumber() && kept.size() < kMaxTypeLength) {
            kept.append(c);
        }
    }
    return kept.isEmpty() ? QString::fromLatin1(kDefaultType) : kept;
}

// `base` as one path component: separators and control characters become "_", and a base
// that is empty, "." or ".." becomes the server id.
QString safeBase(const QString& base, qint64 serverID) {
    QString kept;
    kept.reserve(base.size());
    for (const QChar c : base) {
        kept.append(c == u'/' || c == u'\\' || c.category() == QChar::Other_Control
                        ? QChar(kReplacement)
                        : c);
    }
    // A name of just ".epub" arrives here empty, because baseOf cuts it at 0; with server id 42
    // and type "epub" the file becomes "42.epub".
    if (kept.isEmpty() || kept == u"." || kept == u"..") {
        return QString::number(serverID);
    }
    return kept;
}

// "<base><suffix>.<type>" with the base cut (at a character boundary) so that the name fits.
QString fileName(QString base, const QString& suffix, const QString& type) {
    const QString tail = suffix + u'.' + type;
    // The limit counts UTF-8 bytes, not characters. With the tail " (42).epub", 10 bytes, 245
    // remain for the base, enough for 81 characters of three bytes each (243).
    const qsizetype room = kMaxFileNameBytes - tail.toUtf8().size();
    while (!base.isEmpty() && base.toUtf8().size() > room) {
        // A character outside the basic plane takes two QChars; chopping both keeps a lone
        // surrogate out of the name.
        base.chop(base.size() >= 2 && base.back().isLowSurrogate() ? 2 : 1);
    }
    return base + tail;
}

QString yunPath(const QString& name) {
    return QString::fromLatin1(YunPanDao::kYunFolder) + u'/' + name;
}

// Where the device keeps documents already: the digest of each stored path.
QMultiHash<QString, QString> storedPaths() {
    QMultiHash<QString, QString> paths;
    for (const auto& document : RXDBManager::sharedInstance().allDocumentsOrderByAddDt()) {
        paths.insert(document->filePath(), document->opfMD5());
    }
    return paths;
}

// The paths the rows of `books` take, with their digests.
QMultiHash<QString, QString> listedPaths(const YunPanDao::Books& books) {
    QMultiHash<QString, QString> paths;
    for (const auto& book : books) {
        if (const auto& document = book->doc()) {
            paths.insert(document->filePath(), document->opfMD5());
        }
    }
    return paths;
}

// Whether `path` belongs to a document other than the one with `sign`.
bool isTaken(const QString& path, const QString& sign, const QMultiHash<QString, QString>& stored,
             const QMultiHash<QString, QString>& listed) {
    for (const auto* paths : {&stored, &listed}) {
        // QMultiHash keeps a path's entries next to each other, so the walk stops at the first
        // other key. One entry with a different digest is enough to refuse the path; entries with
        // the same digest are the same content and may share it.
        for (auto it = paths->find(path); it != paths->end() && it.key() == path; ++it) {
            if (it.value() != sign) {
                return true;
            }
        }
    }
    // A file nobody registered under this digest.
    return !stored.contains(path, sign) &&
           QFileInfo::exists(QDir(platform::Paths::documents()).filePath(path));
}

} // namespace

YunPanDao::YunPanDao() = default;

YunPanDao::~YunPanDao() {
    if (request_) {
        platform::HttpClient::shared().cancel(request_);
    }
}

YunPanDao::Books YunPanDao::books() const {
    return storelist::itemsOf<BookModel>(dataArr());
}

void YunPanDao::reloadData() {
    setCurrentPage(1);
    refresh_ = true;
    // Zero stands for no call in flight, which the destructor relies on too.
    if (request_) {
        platform::HttpClient::shared().cancel(request_);
        request_ = 0;
    }
}

void YunPanDao::fetchData() {
    setLoadingData(true);
    // The closures hold the token weakly: once the object is destroyed lock() fails and `this` is
    // not touched.
    const std::weak_ptr<bool> alive = lifetime_;
    const QVariantMap parameters{{QStringLiteral("page"), currentPage()},
                                 {QStringLiteral("count"), pageSize()}};
    request_ = ZODOdevCommunityClient::defaultClient().GET(
        QString::fromLatin1(kListResource), parameters,
        [this, alive](const QVariant& reply) {
            if (alive.lock()) {
                request_ = 0;
                handleReply(reply.toMap());
            }
        },
        [this, alive](const NetError& error, const QVariant&) {
            if (alive.lock()) {
                request_ = 0;
                setLoadingData(false);
                reportFailure(
                    {{QString::fromLatin1(kCodeKey), error.code},
                     {QString::fromLatin1(kLocalizedDescriptionKey), error.localizedDescription}});
            }
        });
}

void YunPanDao::handleReply(const QVariantMap& reply) {
    setLoadingData(false);
    if (refresh_) {
        // Cleared before the parse, because parseRemoteYunListDict counts the rows still in
        // dataArr as holders of their paths; old rows left here would take part in the naming of
        // the new ones.
        dataArr().clear();
        refresh_ = false;
    }
    const qint64 total = notNull(reply, "total").toLongLong();
    // With 20 rows a page and a total of 45, page 2 gives 40 < 45 and more to fetch, page 3 gives
    // 60 and the end.
    setHasMore(currentPage() * pageSize() < total);
    for (const auto& book : parseRemoteYunListDict(reply)) {
        dataArr().append(QVariant::fromValue(book));
    }
    if (delegate()) {
        delegate()->didFinishDAO(*this, std::nullopt);
    }
}

void YunPanDao::reportFailure(const QVariantMap& userInfo) {
    if (delegate()) {
        delegate()->didFailDAO(*this, userInfo);
    }
}

// Builds a document from each record, then puts the local document in its place where the device
// has the same digest. Though const, it changes those local documents. Entries that are not
// objects are skipped, so the result can be shorter than the reply's list.
YunPanDao::Books YunPanDao::parseRemoteYunListDict(const QVariantMap& reply) const {
    RXDBManager& db = RXDBManager::sharedInstance();
    const QString pin = UserPinProvider::current();
    const QMultiHash<QString, QString> stored = storedPaths();
    QMultiHash<QString, QString> listed = listedPaths(books());
    Books result;
    for (const QVariant& entry : notNull(reply, "documents").toList()) {
        if (entry.typeId() != QMetaType::QVariantMap) {
            continue;
        }
        const QVariantMap record = entry.toMap();
        auto book = std::make_shared<BookModel>();
        auto document = std::make_shared<Document>();
        document->setServerID(notNull(record, "id").toLongLong());
        document->setBookID(notNull(record, "book_id").toLongLong());
        document->setUserPin(textOf(record, "user_pin"));
        document->setOpfMD5(textOf(record, "sign"));
        document->setYunFileSize(notNull(record, "size").toULongLong());
        document->setHidden(notNull(record, "hidden").toLongLong());
        const QString name = textOf(record, "name");
        document->setBookName(name);

        const QString base = safeBase(baseOf(name), document->serverID());
        const QString type = safeType(textOf(record, "type"));
        QString path = yunPath(fileName(base, QString(), type));
        // If "Yun/Notes.epub" is free at first, two records named "Notes.epub" with different
        // digests and ids 7 and 8 get "Yun/Notes.epub" and "Yun/Notes (8).epub". The second sees
        // the first through `listed`, which grows with each record.
        if (isTaken(path, document->opfMD5(), stored, listed)) {
            path = yunPath(fileName(base, QStringLiteral(" (%1)").arg(document->serverID()), type));
        }
        document->setFilePath(path);
        listed.insert(path, document->opfMD5());

        const QVariant needBind = notNull(record, "need_bind");
        // Only -1 means no match; an absent value or another number leaves the record's document
        // unbound, until a "book" object below marks it as bound.
        const qint32 bindState =
            needBind.isValid() && needBind.toLongLong() == -1 ? BindNoMatch : BindNone;
        document->setBind(bindState);
        book->setDoc(document);
        const QVariant bound = notNull(record, "book");
        if (bound.typeId() == QMetaType::QVariantMap) {
            const QVariantMap boundBook = bound.toMap();
            document->setBind(BindBound);
            document->setBookID(notNull(boundBook, "bookId").toLongLong());
            document->setBindBookTitle(textOf(boundBook, "title"));
            document->setBindBookAuthor(textOf(boundBook, "author"));
            document->setBindBookCoverURL(textOf(boundBook, "imgUrl"));
        }
        document->setUploadedToYun(true);

        // The device's copy of the same content stands for the record.
        const std::shared_ptr<Document> local =
            document->opfMD5().isEmpty() ? nullptr
                                         : db.documentWithMD5Sign(document->opfMD5(), pin);
        if (local) {
            local->setBind(bindState);
            local->setHidden(document->hidden());
            local->setYunFileSize(document->yunFileSize());
            book->setDoc(local);
        }
        result.append(book);
    }
    return result;
}
