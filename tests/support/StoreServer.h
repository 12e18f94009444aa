#pragma once
// Runs the built store server (tools/store-server) for a test: a fresh data folder, the test
// hooks on, both ports chosen free. While it runs, ZOZURU_SERVER names its HTTPS root and
// ZOZURU_CA_CERT its test CA; both are restored and the process is stopped (SIGTERM to its
// process id) when the object goes away.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <memory>
#include <optional>
#include <utility>

class QProcess;
class QTemporaryDir;

namespace testsupport {

class StoreServer {
public:
    struct Options {
        QString booksFolder; // passed as --books when not empty
        QString dataFolder;  // a folder to reuse; empty: a fresh temporary one
        bool setEnvironment = true;
        int tlsPort = 0; // the HTTPS port to listen on; 0: one chosen free
    };

    StoreServer();
    explicit StoreServer(const Options& options);
    ~StoreServer();

    StoreServer(const StoreServer&) = delete;
    StoreServer& operator=(const StoreServer&) = delete;

    // The path of the built server.
    static QString executablePath();

    bool isRunning() const;
    // Why it did not start (its standard error), when it did not.
    const QString& startError() const { return startError_; }

    QUrl httpUrl() const { return httpUrl_; }
    QUrl httpsUrl() const { return httpsUrl_; }
    QString caCertificatePath() const { return caPath_; }
    // The install registration's public key text; while the server runs it is also the
    // environment's ZOZURU_CPA_PUBLIC_KEY, the app's setting.
    QString cpaPublicKey() const { return cpaKey_; }
    QString dataFolder() const { return dataFolder_; }
    qint64 processId() const;

    using Fields = QList<QPair<QString, QString>>;

    struct HookReply {
        int status = 0; // 0: no reply
        QByteArray body;
        QVariantMap json;     // the reply object; empty when it is not JSON
        QByteArray setCookie; // the "Set-Cookie" header, when there is one
        bool ok() const {
            return status == 200 && json.value(QStringLiteral("code")).toString() == u"0";
        }
    };

    // Calls a test hook (path below /__test) over plain HTTP, the fields as a form (POST and
    // DELETE) or query (GET), or `content` as the body when given; waits at most 10 s of real
    // time, processing events meanwhile.
    HookReply hook(const QByteArray& method, const QString& path, const Fields& fields = {},
                   const QByteArray& content = {},
                   const QByteArray& contentType = "application/octet-stream") const;
    // Has the server draw ahead every picture the store frame names and every cover
    // ("/__test/store/pictures"); that takes seconds, more on a loaded machine, so this waits
    // up to two minutes.
    HookReply drawStorePictures() const;

    // The test hooks by name (see tools/store-server/README.md).
    // A session for that user, made when new: the cookie as "zozuru_session=…", or empty.
    QByteArray signIn(const QString& userName) const;
    // "function" or "path", "kind", and "status", "code" or "times" as the kind needs.
    bool queueFault(const Fields& fields) const;
    int releaseHeld() const;
    bool setSwitch(const QString& name, int value) const;
    QVariantList requestLog() const;
    bool clearRequestLog() const;
    // Adds an EPUB to the catalogue; answers its book id, or 0.
    qint64 addBook(const QByteArray& epub) const;

    // An order of a book by a reader, `daysAgo` days ago ("todayBuyedEbookOrderList" lists
    // today's); `name` and `author` name a product the catalogue lacks, `sender` makes it a
    // gift from that reader.
    struct Order {
        QString userName;
        qint64 bookId = 0;
        QString name;
        QString author;
        QString sender;
        int daysAgo = 0;
    };
    // Answers the order id, or 0.
    qint64 addOrder(const Order& order) const;
    // What "getReceiveInfo" answers for that reader's book; a field without a value is left
    // out of the reply.
    bool setGiftMessage(const QString& userName, qint64 bookId,
                        const std::optional<QString>& message,
                        const std::optional<QString>& sender) const;

    // "ebookFileUpdate" answers that these books have a newer file (none, with `needUpdate`
    // false).
    bool setBookFilesUpdated(const QList<qint64>& bookIds, bool needUpdate = true) const;
    // What "startScreenV2" answers that platform ("2" phone, "3" tablet): `screenPics` as
    // that JSON array, or a reply without "screenPics" for nothing.
    bool setSplashReply(const QString& clientPlatform,
                        const std::optional<QByteArray>& screenPics) const;

    // The store's replies (tools/store-server/README.md, "Store"): what "getMainThemeInfo"
    // answers from now on (a JSON object; "{origin}" in its texts becomes the server's
    // address; its "code" and "message" become the reply's), or the seeded frame again.
    bool setStoreFrame(const std::optional<QByteArray>& reply) const;
    // What "getModuleChildInfo" answers for that module id, or its seeded content again.
    bool setStoreModuleReply(qint64 moduleId, const std::optional<QByteArray>& reply) const;
    // Adds `count` generated books to the catalogue and, when `moduleId` is above 0, to the
    // end of that book-set module's list; answers the first new book id, or 0.
    qint64 addGeneratedBooks(int count, qint64 moduleId = 0) const;

    // The same in a category of the catalogue (made when new), e.g. the category tree's
    // "新书" (tools/store-server/README.md, "Categories"); empty: "新书".
    qint64 addGeneratedBooks(int count, const QString& category) const;

    // A printed book without an e-book ("/__test/catalogue/books" with "printed"): searches
    // and the printed-book rankings answer it with "isEBook" false and "ebookId" 0.
    struct PrintedBook {
        qint64 bookId = 0; // its catalogue row (the cover's id); 0 when the hook failed
        qint64 paperBookId = 0;
        QString isbn;
    };
    // `isbn` empty: one made from its printed id.
    PrintedBook addPrintedBook(const QString& title, const QString& author,
                               const QString& isbn = {}, const QString& publisher = {}) const;
    // Adds an e-book without a file, with a publisher when given; answers its id, or 0.
    qint64 addCatalogueBook(const QString& title, const QString& author,
                            const QString& publisher = {}) const;
    // The words "keywordByRand" draws from for the store ("store") or the community
    // ("communityHotword"): these (a list of no more than the asked total comes whole and in
    // order), or the seeded ones again.
    bool setHotWords(const QString& type, const std::optional<QStringList>& words) const;
    // What a category request answers from now on, or its own answer again: `function`
    // "CategoryList" (`id` the platform, 2 or 3), "categoryImageList" (`id` 0) or
    // "categoryBookListV2" (`id` the category); the reply as for setStoreModuleReply.
    bool setCategoryReply(const QString& function, qint64 id,
                          const std::optional<QByteArray>& reply) const;
    // The search logs received ("kind" "keyword" or "book", "keyword" decoded, "sent" as
    // sent, "bookId", "type", "user", "device"), oldest first; `clear` forgets them.
    QVariantList searchLogs() const;
    bool clearSearchLogs() const;
    // The feedback messages received ("partner", "qtype" as decimal text, "memo", "mobile",
    // "qq", "user", "device"), oldest first; `clear` forgets them.
    QVariantList feedback() const;
    bool clearFeedback() const;
    // How a reader marked a book for "/books/status": on the wish list, and a rating 0–5.
    bool setBookMark(const QString& userName, qint64 bookId, bool wish, int rating) const;

    // A generated book or document file of the file routes (tools/store-server/README.md,
    // "File routes"): its key ("book/7"), size, seed and validators.
    struct ContentFile {
        QString key; // empty when the hook failed
        qint64 size = 0;
        quint64 seed = 0;
        QByteArray etag;
        QByteArray lastModified;

        bool ok() const { return !key.isEmpty(); }
        // The bytes the server sends, all or `length` of them from `offset` on.
        QByteArray bytes() const;
        QByteArray bytes(qint64 offset, qint64 length) const;
    };
    // Makes the file of a book (served at /content/books/<id>, named by getContent) or of a
    // cloud document (/community/user_document_files/download): `size` generated bytes,
    // from `seed` (default the id).
    ContentFile setBookContent(qint64 bookId, qint64 size,
                               std::optional<quint64> seed = std::nullopt) const;
    ContentFile setDocumentContent(qint64 documentId, qint64 size,
                                   std::optional<quint64> seed = std::nullopt) const;
    // Replaces the file of `key` ("book/7") by one of the same size with other bytes and
    // validators.
    ContentFile replaceContent(const QString& key) const;
    // The address of a book's file on the HTTPS root.
    QUrl bookContentUrl(qint64 bookId) const;

    // A fault of the next file requests: `kind` as the README names it ("wrong_range",
    // "unknown_total", "no_content_range", "ignore_range", "drop", "stall", "not_found",
    // "server_error", "redirect"); `content` a file key (empty: any file); `from` only ranges
    // starting there or later (-1: any); `probe` only "bytes=0-0"; `bytes` for drop and
    // stall; `location` for redirect.
    struct ContentFault {
        explicit ContentFault(QString faultKind)
            : kind(std::move(faultKind)) {}
        ContentFault& forContent(QString key) {
            content = std::move(key);
            return *this;
        }
        ContentFault& repeated(int count) {
            times = count;
            return *this;
        }
        ContentFault& startingAt(qint64 offset) {
            from = offset;
            return *this;
        }
        ContentFault& probeOnly() {
            probe = true;
            return *this;
        }
        ContentFault& after(qint64 byteCount) {
            bytes = byteCount;
            return *this;
        }
        ContentFault& to(QString address) {
            location = std::move(address);
            return *this;
        }

        QString kind;
        QString content;
        int times = 1;
        qint64 from = -1;
        bool probe = false;
        qint64 bytes = 0;
        QString location;
    };
    bool queueContentFault(const ContentFault& fault) const;
    bool clearContentFaults() const;
    // Serves /fontstore/font/<name>.jps: a zip holding the file `entry` (default
    // "<name>.ttf"), or a file that is no zip when `broken`.
    bool addFontPackage(const QString& name, const QString& entry = {}, bool broken = false) const;
    // The font storage root on the HTTPS root (ServerAddresses::fontStorage() under the
    // server's environment).
    QUrl fontStorageUrl() const;

    // Stops the process now (SIGTERM, then SIGKILL after 10 s); true when it exited cleanly.
    bool stop();
    // Closes the server's standard input, which also ends it; true when it exited cleanly.
    bool closeInput();

private:
    HookReply hookWithin(int timeoutMs, const QByteArray& method, const QString& path,
                         const Fields& fields, const QByteArray& content,
                         const QByteArray& contentType) const;
    // A data folder seeded once in this program, copied for each fresh server.
    static QString seededFolder();
    void restoreEnvironment();

    std::unique_ptr<QTemporaryDir> temporary_;
    std::unique_ptr<QProcess> process_;
    QString dataFolder_;
    QUrl httpUrl_;
    QUrl httpsUrl_;
    QString caPath_;
    QString startError_;
    bool environmentSet_ = false;
    std::optional<QByteArray> previousServer_;
    std::optional<QByteArray> previousCaCert_;
    QString cpaKey_;
    std::optional<QByteArray> previousCpaKey_;
};

} // namespace testsupport
