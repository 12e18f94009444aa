/*
 * Runs the store server executable as a child process for a test and drives it through its test
 * hooks. The constructor picks or seeds a data folder, starts the process, waits for the one line
 * that announces its URLs, certificate path and key, and may then point the program's environment
 * at it. After that the hook methods build form fields and pass them through hookWithin(), which
 * sends a request to "/__test" on the plain HTTP URL and waits for the reply. Failures come back
 * as false, 0 or empty values. stop() or closeInput() ends the process, and the destructor stops
 * it and puts the environment back.
 */
#include "tests/support/StoreServer.h"

#include "tests/support/TestEnvironment.h"

#include "platform/core/Json.h"
#include "tools/store-server/ContentBytes.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QProcess>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <csignal>
#include <filesystem>
#include <system_error>

#ifndef ZOZURU_STORE_SERVER
#error "ZOZURU_STORE_SERVER names the built store-server"
#endif

namespace testsupport {

namespace {

constexpr char kServerVariable[] = "ZOZURU_SERVER";
constexpr char kCaCertVariable[] = "ZOZURU_CA_CERT";
constexpr char kCpaKeyVariable[] = "ZOZURU_CPA_PUBLIC_KEY";
// A first start makes three RSA keys and draws the seed covers.
constexpr int kStartTimeoutMs = 60000;
constexpr int kStopTimeoutMs = 10000;
constexpr int kHookTimeoutMs = 10000;
// Used by drawStorePictures() alone; the other hooks have to answer within kHookTimeoutMs.
constexpr int kDrawPicturesTimeoutMs = 120000;
constexpr char kFormType[] = "application/x-www-form-urlencoded";

// Keeps an unset variable (nullopt) apart from one set to an empty value, so that restoreValue()
// can unset the first and set the second again.
std::optional<QByteArray> currentValue(const char* name) {
    return qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name))
                                           : std::nullopt;
}

void restoreValue(const char* name, const std::optional<QByteArray>& value) {
    if (value) {
        qputenv(name, *value);
    } else {
        qunsetenv(name);
    }
}

// "http=… https=… ca=… cpa_key=…" into its values.
bool readAnnouncement(const QByteArray& line, QUrl& http, QUrl& https, QString& ca,
                      QString& cpaKey) {
    // Words are split at spaces, so a value cannot contain one. Only the first '=' of a word
    // separates key from value: "cpa_key=abc==" gives the key "cpa_key" and the value "abc==". A
    // word without '=' gets an empty key and is ignored, as unknown keys are.
    for (const QByteArray& part : line.trimmed().split(' ')) {
        const qsizetype equals = part.indexOf('=');
        const QByteArray key = part.left(equals);
        const QString value = QString::fromLocal8Bit(part.mid(equals + 1));
        if (key == "http") {
            http = QUrl(value);
        } else if (key == "https") {
            https = QUrl(value);
        } else if (key == "ca") {
            ca = value;
        } else if (key == "cpa_key") {
            cpaKey = value;
        }
    }
    // The key is not required: an announcement without cpa_key still counts as a start and leaves
    // cpaKey as it was. An empty line fails here, because a default QUrl is not valid.
    return http.isValid() && https.isValid() && !ca.isEmpty();
}

} // namespace

// A fresh data folder takes the server about a second to seed (three RSA keys, the covers, a
// tone, the dictionaries); every later server of this program starts from a copy of the first
// one's. Empty when that server did not start.
QString StoreServer::seededFolder() {
    // Initialised once per program, on the first call. A failure is remembered too: the pointer
    // stays null, later calls return an empty path, and each server then seeds its own folder. The
    // temporary folder is removed when the program's statics are destroyed.
    static const std::unique_ptr<QTemporaryDir> folder = [] {
        auto made = std::make_unique<QTemporaryDir>();
        Options options;
        // Naming a data folder keeps the nested constructor from calling seededFolder() again
        // while this static is still being initialised.
        options.dataFolder = made->path();
        // The seeding server is gone before anyone could use it, so it must not leave its URLs in
        // the environment.
        options.setEnvironment = false;
        StoreServer seeding(options);
        // The server has to have exited cleanly before the folder is copied, so that its files are
        // complete and nothing writes to them during a copy.
        if (!made->isValid() || !seeding.isRunning() || !seeding.stop()) {
            made.reset();
        }
        return made;
    }();
    return folder ? folder->path() : QString();
}

QString StoreServer::executablePath() {
    return QString::fromLocal8Bit(ZOZURU_STORE_SERVER);
}

StoreServer::StoreServer()
    : StoreServer(Options{}) {}

// Does not throw when the server fails to start: the reason is left in startError_, the process is
// stopped and the environment is not touched. Callers check isRunning() before they use the hooks.
StoreServer::StoreServer(const Options& options)
    : process_(std::make_unique<QProcess>()) {
    dataFolder_ = options.dataFolder;
    if (dataFolder_.isEmpty()) {
        // The shared seed was made without "--books", so a server with a books folder of its own
        // starts from an empty data folder instead of a copy.
        const QString seeded = options.booksFolder.isEmpty() ? seededFolder() : QString();
        temporary_ = std::make_unique<QTemporaryDir>();
        dataFolder_ = temporary_->path();
        if (!seeded.isEmpty()) {
            std::error_code error; // a failed copy only makes the server seed again
            // The target folder already exists, so a recursive copy puts the contents of the
            // seeded folder straight into it, not the folder itself.
            std::filesystem::copy(seeded.toStdString(), dataFolder_.toStdString(),
                                  std::filesystem::copy_options::recursive, error);
        }
    }
    // The plain port is passed as 0 and never assumed afterwards: the URLs in use are the ones the
    // server announces.
    QStringList arguments{QStringLiteral("--port"),      QStringLiteral("0"),
                          QStringLiteral("--tls-port"),  QString::number(options.tlsPort),
                          QStringLiteral("--data"),      dataFolder_,
                          QStringLiteral("--test-hooks")};
    if (!options.booksFolder.isEmpty()) {
        arguments << QStringLiteral("--books") << options.booksFolder;
    }
    process_->start(executablePath(), arguments);
    QByteArray output;
    const QDeadlineTimer deadline(kStartTimeoutMs);
    // Output can arrive in pieces, so it is collected until a whole line is there. Waiting in
    // slices of 100 ms lets the loop notice soon that the process has ended or that the deadline
    // has passed.
    while (!output.contains('\n') && process_->state() != QProcess::NotRunning &&
           !deadline.hasExpired()) {
        process_->waitForReadyRead(100);
        output += process_->readAllStandardOutput();
    }
    // Without a newline indexOf() gives -1 and left(-1) is empty, so a server that died or timed
    // out in the middle of its line fails the parse instead of yielding half a URL.
    if (!readAnnouncement(output.left(output.indexOf('\n')), httpUrl_, httpsUrl_, caPath_,
                          cpaKey_)) {
        // A short wait lets a server that is just exiting finish, so that its last error output
        // can be read.
        process_->waitForFinished(100);
        startError_ = QString::fromLocal8Bit(process_->readAllStandardError());
        if (startError_.isEmpty()) {
            startError_ = QStringLiteral("the store server did not announce its ports");
        }
        stop();
        return;
    }
    if (options.setEnvironment) {
        // The old values are saved before they are overwritten. With two such servers alive the
        // later one saves the earlier one's values, so they have to be destroyed in reverse order
        // of construction for the original environment to return.
        previousServer_ = currentValue(kServerVariable);
        previousCaCert_ = currentValue(kCaCertVariable);
        qputenv(kServerVariable, httpsUrl_.toString().toUtf8());
        qputenv(kCaCertVariable, caPath_.toLocal8Bit());
        previousCpaKey_ = currentValue(kCpaKeyVariable);
        qputenv(kCpaKeyVariable, cpaKey_.toLatin1());
        environmentSet_ = true;
    }
}

StoreServer::~StoreServer() {
    // Runs before the members are destroyed, so the process has ended by the time the temporary
    // data folder is deleted.
    stop();
    restoreEnvironment();
}

void StoreServer::restoreEnvironment() {
    // The flag makes a second call do nothing, so values set after the first restore are not
    // overwritten with the saved ones.
    if (environmentSet_) {
        restoreValue(kServerVariable, previousServer_);
        restoreValue(kCaCertVariable, previousCaCert_);
        restoreValue(kCpaKeyVariable, previousCpaKey_);
        environmentSet_ = false;
    }
}

bool StoreServer::isRunning() const {
    // QProcess learns of an exit through the event loop or one of its waitFor calls, so a server
    // that has just died still counts as running until then.
    return process_->state() == QProcess::Running;
}

qint64 StoreServer::processId() const {
    // 0 while no process is running.
    return process_->processId();
}

StoreServer::HookReply StoreServer::hook(const QByteArray& method, const QString& path,
                                         const Fields& fields, const QByteArray& content,
                                         const QByteArray& contentType) const {
    return hookWithin(kHookTimeoutMs, method, path, fields, content, contentType);
}

StoreServer::HookReply StoreServer::drawStorePictures() const {
    return hookWithin(kDrawPicturesTimeoutMs, "POST", QStringLiteral("/store/pictures"), {}, {},
                      {});
}

// Sends fields or content, not both. GET puts the fields in the query; other methods, DELETE
// included, send them as a form body; a call with non-empty content sends that under contentType
// and leaves the fields out.
StoreServer::HookReply StoreServer::hookWithin(int timeoutMs, const QByteArray& method,
                                               const QString& path, const Fields& fields,
                                               const QByteArray& content,
                                               const QByteArray& contentType) const {
    QByteArray form;
    for (const auto& [key, value] : fields) {
        // Key and value are encoded before they are joined, so separators inside them survive: the
        // title "A&B" becomes "title=A%26B".
        form += (form.isEmpty() ? "" : "&") + QUrl::toPercentEncoding(key) + '=' +
                QUrl::toPercentEncoding(value);
    }
    // Hooks use the plain HTTP URL, so they work without trusting the server's test certificate.
    QUrl url = httpUrl_;
    url.setPath(QStringLiteral("/__test") + path);
    const bool inQuery = method == "GET";
    if (inQuery && !form.isEmpty()) {
        url.setQuery(QString::fromLatin1(form));
    }
    QNetworkRequest request(url);
    const bool sendsForm = !inQuery && content.isEmpty();
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      sendsForm ? QByteArray(kFormType) : contentType);
    // Declared before the reply so that it is destroyed after it: the manager is the reply's
    // parent and would otherwise delete it first, and the unique_ptr would delete it again. A new
    // manager for each call also means that no cookies carry over from one hook to the next.
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(network.sendCustomRequest(request, method,
                                                                   inQuery     ? QByteArray()
                                                                   : sendsForm ? form
                                                                               : content));
    HookReply answer;
    // On a timeout the request is aborted and the answer goes back with nothing filled in.
    if (!waitUntil([&] { return reply->isFinished(); }, timeoutMs)) {
        reply->abort();
        return answer;
    }
    // A request that got no HTTP response, such as a refused connection, has no status attribute,
    // and toInt() makes that 0.
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.body = reply->readAll();
    answer.setCookie = reply->rawHeader("Set-Cookie");
    answer.json = platform::Json::parseObject(answer.body).value;
    return answer;
}

QByteArray StoreServer::signIn(const QString& userName) const {
    const HookReply reply =
        hook("POST", QStringLiteral("/sign-in"), {{QStringLiteral("user_name"), userName}});
    // Keeps only the name and value, ready to send as a Cookie header: "sid=abc; Path=/" becomes
    // "sid=abc". Empty when the sign-in failed.
    return reply.ok() ? reply.setCookie.left(reply.setCookie.indexOf(';')) : QByteArray();
}

bool StoreServer::queueFault(const Fields& fields) const {
    return hook("POST", QStringLiteral("/faults"), fields).ok();
}

int StoreServer::releaseHeld() const {
    // The status is not checked, so 0 can mean that nothing was held or that the hook failed.
    return hook("POST", QStringLiteral("/release")).json.value(QStringLiteral("released")).toInt();
}

bool StoreServer::setSwitch(const QString& name, int value) const {
    return hook("POST", QStringLiteral("/switch"),
                {{QStringLiteral("name"), name}, {QStringLiteral("value"), QString::number(value)}})
        .ok();
}

QVariantList StoreServer::requestLog() const {
    // A failed hook gives an empty list as well, so an empty log alone does not prove that no
    // request was made. The same holds for searchLogs() and feedback().
    return hook("GET", QStringLiteral("/requests")).json.value(QStringLiteral("requests")).toList();
}

bool StoreServer::clearRequestLog() const {
    return hook("DELETE", QStringLiteral("/requests")).ok();
}

qint64 StoreServer::addBook(const QByteArray& epub) const {
    const HookReply reply =
        hook("POST", QStringLiteral("/books"), {}, epub, "application/epub+zip");
    return reply.ok() ? reply.json.value(QStringLiteral("bookId")).toLongLong() : 0;
}

qint64 StoreServer::addOrder(const Order& order) const {
    Fields fields{{QStringLiteral("user_name"), order.userName},
                  {QStringLiteral("book_id"), QString::number(order.bookId)},
                  {QStringLiteral("days_ago"), QString::number(order.daysAgo)}};
    // Empty texts are left out of the form rather than sent as empty values, so this call cannot
    // ask for an order with a blank name, author or sender.
    for (const auto& [name, value] :
         {std::pair{"name", order.name}, std::pair{"author", order.author},
          std::pair{"sent_nick_name", order.sender}}) {
        if (!value.isEmpty()) {
            fields.append({QString::fromLatin1(name), value});
        }
    }
    const HookReply reply = hook("POST", QStringLiteral("/orders/book"), fields);
    return reply.ok() ? reply.json.value(QStringLiteral("order_id")).toLongLong() : 0;
}

bool StoreServer::setGiftMessage(const QString& userName, qint64 bookId,
                                 const std::optional<QString>& message,
                                 const std::optional<QString>& sender) const {
    Fields fields{{QStringLiteral("user_name"), userName},
                  {QStringLiteral("book_id"), QString::number(bookId)}};
    // Unlike in addOrder(), an empty text is sent here: nullopt leaves the field out, while an
    // empty QString arrives as "send_msg=".
    if (message) {
        fields.append({QStringLiteral("send_msg"), *message});
    }
    if (sender) {
        fields.append({QStringLiteral("send_nick_name"), *sender});
    }
    return hook("POST", QStringLiteral("/gifts/message"), fields).ok();
}

bool StoreServer::setBookFilesUpdated(const QList<qint64>& bookIds, bool needUpdate) const {
    // All ids travel in one field of one request: 3 and 7 are joined to "3,7".
    QStringList ids;
    for (const qint64 id : bookIds) {
        ids.append(QString::number(id));
    }
    return hook("POST", QStringLiteral("/book-files/updates"),
                {{QStringLiteral("book_ids"), ids.join(QLatin1Char(','))},
                 {QStringLiteral("need_update"),
                  needUpdate ? QStringLiteral("1") : QStringLiteral("0")}})
        .ok();
}

bool StoreServer::setSplashReply(const QString& clientPlatform,
                                 const std::optional<QByteArray>& screenPics) const {
    Fields fields{{QStringLiteral("client_platform"), clientPlatform}};
    if (screenPics) {
        // The bytes pass through a QString, so they reach the server unchanged only if they are
        // valid UTF-8; malformed JSON is fine, broken encoding is not.
        fields.append({QStringLiteral("screen_pics"), QString::fromUtf8(*screenPics)});
    }
    return hook("POST", QStringLiteral("/splash/reply"), fields).ok();
}

bool StoreServer::setStoreFrame(const std::optional<QByteArray>& reply) const {
    // nullopt removes the scripted reply, while an empty byte array is still posted as a reply.
    if (!reply) {
        return hook("DELETE", QStringLiteral("/store/frame")).ok();
    }
    return hook("POST", QStringLiteral("/store/frame"),
                {{QStringLiteral("reply"), QString::fromUtf8(*reply)}})
        .ok();
}

bool StoreServer::setStoreModuleReply(qint64 moduleId,
                                      const std::optional<QByteArray>& reply) const {
    // The id is needed by both branches: it says which module's reply to remove or to set.
    Fields fields{{QStringLiteral("id"), QString::number(moduleId)}};
    if (!reply) {
        return hook("DELETE", QStringLiteral("/store/module"), fields).ok();
    }
    fields.append({QStringLiteral("reply"), QString::fromUtf8(*reply)});
    return hook("POST", QStringLiteral("/store/module"), fields).ok();
}

qint64 StoreServer::addGeneratedBooks(int count, qint64 moduleId) const {
    Fields fields{{QStringLiteral("count"), QString::number(count)}};
    // Zero or a negative module id means no module, and the field is not sent.
    if (moduleId > 0) {
        fields.append({QStringLiteral("module_id"), QString::number(moduleId)});
    }
    const HookReply reply = hook("POST", QStringLiteral("/catalogue/books"), fields);
    // One id comes back whatever the count, or 0 when the hook failed.
    return reply.ok() ? reply.json.value(QStringLiteral("bookId")).toLongLong() : 0;
}

// Posts to the same path as the overload above, with a category in place of a module; an empty
// category is not sent.
qint64 StoreServer::addGeneratedBooks(int count, const QString& category) const {
    Fields fields{{QStringLiteral("count"), QString::number(count)}};
    if (!category.isEmpty()) {
        fields.append({QStringLiteral("category"), category});
    }
    const HookReply reply = hook("POST", QStringLiteral("/catalogue/books"), fields);
    return reply.ok() ? reply.json.value(QStringLiteral("bookId")).toLongLong() : 0;
}

StoreServer::PrintedBook StoreServer::addPrintedBook(const QString& title, const QString& author,
                                                     const QString& isbn,
                                                     const QString& publisher) const {
    Fields fields{{QStringLiteral("title"), title},
                  {QStringLiteral("author"), author},
                  {QStringLiteral("printed"), QStringLiteral("1")}};
    if (!isbn.isEmpty()) {
        fields.append({QStringLiteral("isbn"), isbn});
    }
    if (!publisher.isEmpty()) {
        fields.append({QStringLiteral("publisher"), publisher});
    }
    const HookReply reply = hook("POST", QStringLiteral("/catalogue/books"), fields);
    if (!reply.ok()) {
        return {};
    }
    // The ISBN is taken from the reply and not from the argument, since the argument may be empty
    // and then is not sent.
    return {reply.json.value(QStringLiteral("bookId")).toLongLong(),
            reply.json.value(QStringLiteral("paperBookId")).toLongLong(),
            reply.json.value(QStringLiteral("isbn")).toString()};
}

qint64 StoreServer::addCatalogueBook(const QString& title, const QString& author,
                                     const QString& publisher) const {
    Fields fields{{QStringLiteral("title"), title}, {QStringLiteral("author"), author}};
    if (!publisher.isEmpty()) {
        fields.append({QStringLiteral("publisher"), publisher});
    }
    const HookReply reply = hook("POST", QStringLiteral("/catalogue/books"), fields);
    return reply.ok() ? reply.json.value(QStringLiteral("bookId")).toLongLong() : 0;
}

bool StoreServer::setHotWords(const QString& type, const std::optional<QStringList>& words) const {
    // nullopt removes the words set for this type; an empty list is still posted as a list.
    if (!words) {
        return hook("DELETE", QStringLiteral("/hot-words"), {{QStringLiteral("type"), type}}).ok();
    }
    // The words go as one JSON array in a single form field, so a word may contain commas or
    // spaces. If serialising fails, nothing is sent and the result is false.
    const auto list = platform::Json::serialize(QVariant(*words).toList());
    return list.ok() && hook("POST", QStringLiteral("/hot-words"),
                             {{QStringLiteral("type"), type},
                              {QStringLiteral("words"), QString::fromUtf8(list.value)}})
                            .ok();
}

bool StoreServer::setCategoryReply(const QString& function, qint64 id,
                                   const std::optional<QByteArray>& reply) const {
    Fields fields{{QStringLiteral("function"), function}};
    // Only 0 counts as no id here; a negative id is sent, unlike the module id in
    // addGeneratedBooks().
    if (id != 0) {
        fields.append({QStringLiteral("id"), QString::number(id)});
    }
    if (!reply) {
        return hook("DELETE", QStringLiteral("/store/category"), fields).ok();
    }
    fields.append({QStringLiteral("reply"), QString::fromUtf8(*reply)});
    return hook("POST", QStringLiteral("/store/category"), fields).ok();
}

QVariantList StoreServer::searchLogs() const {
    return hook("GET", QStringLiteral("/search-logs")).json.value(QStringLiteral("logs")).toList();
}

bool StoreServer::clearSearchLogs() const {
    return hook("DELETE", QStringLiteral("/search-logs")).ok();
}

QVariantList StoreServer::feedback() const {
    return hook("GET", QStringLiteral("/feedback")).json.value(QStringLiteral("feedback")).toList();
}

bool StoreServer::clearFeedback() const {
    return hook("DELETE", QStringLiteral("/feedback")).ok();
}

bool StoreServer::setBookMark(const QString& userName, qint64 bookId, bool wish, int rating) const {
    // Wish and rating are both sent on every call, so a caller who wants to change one has to pass
    // the current value of the other.
    return hook("POST", QStringLiteral("/books/status"),
                {{QStringLiteral("user_name"), userName},
                 {QStringLiteral("book_id"), QString::number(bookId)},
                 {QStringLiteral("wish"), wish ? QStringLiteral("1") : QStringLiteral("0")},
                 {QStringLiteral("rating"), QString::number(rating)}})
        .ok();
}

namespace {

// Turns the reply of a content hook into the description a test compares downloads with. A failed
// hook gives a default ContentFile.
StoreServer::ContentFile contentFileOf(const StoreServer::HookReply& reply) {
    StoreServer::ContentFile file;
    if (!reply.ok()) {
        return file;
    }
    file.key = reply.json.value(QStringLiteral("content")).toString();
    file.size = reply.json.value(QStringLiteral("size")).toLongLong();
    // Read from its text as unsigned, because a quint64 seed can be larger than the
    // 9223372036854775807 a signed read holds.
    file.seed = reply.json.value(QStringLiteral("seed")).toString().toULongLong();
    file.etag = reply.json.value(QStringLiteral("etag")).toString().toLatin1();
    file.lastModified = reply.json.value(QStringLiteral("lastModified")).toString().toLatin1();
    return file;
}

StoreServer::Fields contentFields(const QString& idName, qint64 id, qint64 size,
                                  std::optional<quint64> seed) {
    StoreServer::Fields fields{{idName, QString::number(id)},
                               {QStringLiteral("size"), QString::number(size)}};
    // Without a seed the field is left out, and the caller learns the seed from the reply through
    // contentFileOf(). A seed of 0 is a real value and is sent.
    if (seed) {
        fields.append({QStringLiteral("seed"), QString::number(*seed)});
    }
    return fields;
}

} // namespace

QByteArray StoreServer::ContentFile::bytes() const {
    return bytes(0, size);
}

QByteArray StoreServer::ContentFile::bytes(qint64 offset, qint64 length) const {
    // The expected bytes are computed here from the seed with the server's own generator, without
    // a request, so a test can check one range without building the whole file. The range is
    // passed on as given and not checked against size.
    return storeserver::ContentBytes::bytes(seed, offset, length);
}

StoreServer::ContentFile StoreServer::setBookContent(qint64 bookId, qint64 size,
                                                     std::optional<quint64> seed) const {
    return contentFileOf(hook("POST", QStringLiteral("/content/file"),
                              contentFields(QStringLiteral("book_id"), bookId, size, seed)));
}

StoreServer::ContentFile StoreServer::setDocumentContent(qint64 documentId, qint64 size,
                                                         std::optional<quint64> seed) const {
    return contentFileOf(
        hook("POST", QStringLiteral("/content/file"),
             contentFields(QStringLiteral("document_id"), documentId, size, seed)));
}

// Takes the key of an earlier ContentFile. That object is not updated, so compare later downloads
// with the returned one.
StoreServer::ContentFile StoreServer::replaceContent(const QString& key) const {
    return contentFileOf(
        hook("POST", QStringLiteral("/content/replace"), {{QStringLiteral("content"), key}}));
}

// Only builds the address, such as "/content/books/42" on the HTTPS root; it sends no request and
// does not check that the book exists.
QUrl StoreServer::bookContentUrl(qint64 bookId) const {
    QUrl url = httpsUrl_;
    url.setPath(QStringLiteral("/content/books/%1").arg(bookId));
    return url;
}

bool StoreServer::queueContentFault(const ContentFault& fault) const {
    Fields fields{
        {QStringLiteral("kind"), fault.kind},
        {QStringLiteral("times"), QString::number(fault.times)},
        {QStringLiteral("probe"), fault.probe ? QStringLiteral("1") : QStringLiteral("0")},
        {QStringLiteral("bytes"), QString::number(fault.bytes)}};
    if (!fault.content.isEmpty()) {
        fields.append({QStringLiteral("content"), fault.content});
    }
    // 0 is a real offset and is sent; a negative value means that none was given.
    if (fault.from >= 0) {
        fields.append({QStringLiteral("from"), QString::number(fault.from)});
    }
    if (!fault.location.isEmpty()) {
        fields.append({QStringLiteral("location"), fault.location});
    }
    return hook("POST", QStringLiteral("/content/faults"), fields).ok();
}

bool StoreServer::clearContentFaults() const {
    return hook("DELETE", QStringLiteral("/content/faults")).ok();
}

bool StoreServer::addFontPackage(const QString& name, const QString& entry, bool broken) const {
    Fields fields{{QStringLiteral("name"), name}};
    if (!entry.isEmpty()) {
        fields.append({QStringLiteral("entry"), entry});
    }
    if (broken) {
        fields.append({QStringLiteral("broken"), QStringLiteral("1")});
    }
    return hook("POST", QStringLiteral("/font-packages"), fields).ok();
}

QUrl StoreServer::fontStorageUrl() const {
    QUrl url = httpsUrl_;
    url.setPath(QStringLiteral("/fontstore"));
    return url;
}

// True only when the server ended by itself with exit code 0. It may be called again: once the
// process has ended, it just reports how that went, which is what happens when the destructor
// follows an explicit stop().
bool StoreServer::stop() {
    if (process_->state() == QProcess::NotRunning) {
        return process_->exitStatus() == QProcess::NormalExit && process_->exitCode() == 0;
    }
    const qint64 pid = process_->processId();
    // kill() with a pid of 0 would signal the caller's whole process group, the test program
    // included.
    if (pid > 0) {
        ::kill(pid_t(pid), SIGTERM);
    }
    if (!process_->waitForFinished(kStopTimeoutMs)) {
        // The server ignored SIGTERM for ten seconds, so it is killed, and the result is false
        // even though it is gone afterwards.
        process_->kill();
        process_->waitForFinished(kStopTimeoutMs);
        return false;
    }
    return process_->exitStatus() == QProcess::NormalExit && process_->exitCode() == 0;
}

// Checks that the server exits on its own when its standard input closes, as it would when the
// program that started it goes away.
bool StoreServer::closeInput() {
    process_->closeWriteChannel();
    if (!process_->waitForFinished(kStopTimeoutMs)) {
        // stop() still has to run so that no process is left behind, but its result is discarded:
        // needing it means that closing the input was not enough.
        return stop() && false;
    }
    return process_->exitStatus() == QProcess::NormalExit && process_->exitCode() == 0;
}

} // namespace testsupport
