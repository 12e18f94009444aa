// The microblog the app shares to, played by this server: an OAuth 2 authorisation page with
// seeded microblog users (log in, allow or deny; the answer goes to the app's redirect address
// with a single-use "code"), the exchange of that code for an access token (the app key, its
// secret and the redirect checked), the three status calls ("/2/statuses/update.json",
// "/2/statuses/upload.json" with a multipart picture of at most 5 MB that must decode, and
// "/2/statuses/upload_url_text.json" with a picture address), and the statuses kept per uid and
// listed on the microblog's home page "/microblog/". An unknown or expired token gets the
// microblog's error object. The store's mobile site pages that shares link to ("/m/edm.html",
// "/m/ebook_ebookNoteDetail.action?noteId=") are here too.
//
// The upload runs beside the other handlers (it reads its body as it arrives), so the
// microblog's state is kept in memory under a lock of its own and never in the store.

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/HtmlPage.h"
#include "tools/store-server/RequestLog.h"
#include "tools/store-server/ServerContext.h"

#include "platform/core/Json.h"

#include <httplib.h>

#include <QtCore/QDateTime>
#include <QtCore/QRandomGenerator>
#include <QtCore/QUrl>
#include <QtCore/QUrlQuery>
#include <QtGui/QImage>

#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace storeserver {

namespace microblogapi {

constexpr char kAuthorizePath[] = "/oauth2/authorize";
constexpr char kAccessTokenPath[] = "/oauth2/access_token";
constexpr char kUpdatePath[] = "/2/statuses/update.json";
constexpr char kUploadPath[] = "/2/statuses/upload.json";
constexpr char kUploadUrlTextPath[] = "/2/statuses/upload_url_text.json";
constexpr char kHomePath[] = "/microblog/";
constexpr char kEdmPath[] = "/m/edm.html";
constexpr char kNoteDetailPath[] = "/m/ebook_ebookNoteDetail.action";
constexpr char kJsonType[] = "application/json; charset=utf-8";

// The app's registration with this microblog (the client's default settings).
constexpr char kAppKey[] = "3187465920";
constexpr char kAppSecret[] = "5f8ca5b5d53110d3d69096f78f58c798";

// A token lives five years, as the microblog's do.
constexpr qint64 kTokenSeconds = 157679999;
// The largest picture taken.
constexpr qsizetype kMaxPictureBytes = 5 * 1024 * 1024;
// Plain fields of an upload beyond this many bytes end it.
constexpr qsizetype kMaxFieldBytes = 64 * 1024;
// Compared with QString::size(), which counts UTF-16 units: 2000 units pass and 2001 are refused,
// and a character outside the basic plane, such as most emoji, counts as two.
constexpr qsizetype kMaxStatusLength = 2000;
// Bounds both the redirect address of an authorisation and the picture address of a status.
constexpr qsizetype kMaxUrlLength = 2048;

// The microblog's error codes.
constexpr int kErrorMissingParameter = 10016;
constexpr int kErrorInvalidClient = 21301;
constexpr int kErrorRedirectMismatch = 21322;
constexpr int kErrorInvalidGrant = 21325;
constexpr int kErrorExpiredToken = 21327;
constexpr int kErrorInvalidToken = 21332;
// Goes out in the query of the redirect after a denial, as text, and not in a JSON error object.
constexpr int kErrorAccessDenied = 21330;
constexpr int kErrorTextTooLong = 20012;
constexpr int kErrorPictureTooLarge = 20006;
constexpr int kErrorPictureUnreadable = 20007;

constexpr char kPageTitle[] = "微博授权";
constexpr char kHomeTitle[] = "微博";
constexpr char kAllow[] = "授权";
constexpr char kDeny[] = "取消";
constexpr char kWrongPassword[] = "用户名或密码错误";
constexpr char kUnknownApp[] = "应用未注册";
constexpr char kNoStatuses[] = "还没有微博";
constexpr char kEdmTitle[] = "书城";
constexpr char kEdmText[] = "在书城发现好书";
constexpr char kNoteTitle[] = "笔记";

// The constants above hold UTF-8, some of it Chinese, so they must be converted here and not as
// Latin-1.
QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

struct MicroblogUser {
    const char* uid;
    const char* name;
    const char* password;
};

// The seeded users of the microblog.
constexpr MicroblogUser kUsers[] = {
    {"5830271146", "weibo_reader", "weibo123"},
    {"5830271147", "book_lover", "lover456"},
};

// What a code stands for until it is exchanged. The redirect is kept so that the exchange can
// demand the same one.
struct Grant {
    QString uid;
    QString redirect;
};

// An expired token stays in the map, which lets checkToken tell "expired" from "unknown".
struct Token {
    QString uid;
    QDateTime expires;
};

// The id and creation time are filled in by addStatus. The picture is described either by its
// address or by its size, never by both, and the uploaded bytes themselves are not kept.
struct Status {
    qint64 id = 0;
    QString uid;
    QString path;
    QString text;
    QString picUrl;
    int picWidth = 0;
    int picHeight = 0;
    QDateTime created;
};

// The microblog's state for this run.
class Microblog {
public:
    // A function-local static, so its construction is thread-safe and every handler sees the same
    // object. Codes, tokens and statuses are all gone when the process ends.
    static Microblog& shared() {
        static Microblog microblog;
        return microblog;
    }

    // Guards every member below. The helpers that take a Microblog& do not lock it themselves, and
    // the mutex is not recursive, so the handler locks once and holds on until it has finished
    // with the state.
    std::mutex mutex;
    std::map<QString, Grant> codes;
    std::map<QString, Token> tokens;
    // In order of creation, because addStatus only appends; the home page walks it backwards to
    // show the newest first.
    std::vector<Status> statuses;
    // Below 2^53 (9007199254740992), so a client that reads JSON numbers as doubles still gets the
    // exact id.
    qint64 nextStatusId = 4000000000000001;
};

// Two 64-bit values from the system's random generator in hexadecimal. Leading zeros are not
// written, so the length varies up to 32 digits: a half equal to 255 gives just "ff". Nothing may
// rely on a fixed length.
QString randomToken() {
    return QString::number(QRandomGenerator::system()->generate64(), 16) +
           QString::number(QRandomGenerator::system()->generate64(), 16);
}

// Users may log in with either their name or their uid. The pointer refers to the static table, so
// it stays valid; null means no such user.
const MicroblogUser* userNamed(const QString& name) {
    for (const MicroblogUser& user : kUsers) {
        if (name == text(user.name) || name == text(user.uid)) {
            return &user;
        }
    }
    return nullptr;
}

QString nameOf(const QString& uid) {
    for (const MicroblogUser& user : kUsers) {
        if (uid == text(user.uid)) {
            return text(user.name);
        }
    }
    return uid;
}

QByteArray toJson(const QVariant& value) {
    return platform::Json::serialize(value).value;
}

// The shape shared by all JSON errors here; "request" names the path that was called.
QVariantMap errorObject(int code, const QString& error, const QString& path) {
    return {{QStringLiteral("error"), error},
            {QStringLiteral("error_code"), code},
            {QStringLiteral("request"), path}};
}

ApiReply jsonReply(const QVariant& value, int status = 200) {
    return ApiReply::raw(toJson(value), kJsonType, status);
}

// The default of 400 suits bad parameters; a wrong client and a refused token are answered with
// 401 instead.
ApiReply errorReply(int code, const QString& error, const QString& path, int status = 400) {
    return jsonReply(errorObject(code, error, path), status);
}

// The user of a token, or the microblog's error for it.
struct TokenCheck {
    // Empty when `error` is set, so callers must look at `error` first.
    QString uid;
    std::optional<QVariantMap> error;
};

// The caller must hold the microblog's mutex, since this reads the token map.
TokenCheck checkToken(Microblog& microblog, const QString& token, const QString& path) {
    const auto found = microblog.tokens.find(token);
    if (token.isEmpty() || found == microblog.tokens.end()) {
        return {{}, errorObject(kErrorInvalidToken, QStringLiteral("invalid_access_token"), path)};
    }
    // The limit itself counts as expired: a token is good only while its expiry is strictly in the
    // future.
    if (found->second.expires <= QDateTime::currentDateTimeUtc()) {
        return {{}, errorObject(kErrorExpiredToken, QStringLiteral("expired_token"), path)};
    }
    return {found->second.uid, std::nullopt};
}

// One form for the replies to status calls and for the test hook, so tests see exactly what the
// client was sent.
QVariantMap statusObject(const Status& status) {
    QVariantMap object{
        {QStringLiteral("id"), status.id},
        {QStringLiteral("idstr"), QString::number(status.id)},
        {QStringLiteral("text"), status.text},
        {QStringLiteral("created_at"), status.created.toString(Qt::ISODate)},
        {QStringLiteral("source_path"), status.path},
        {QStringLiteral("user"), QVariantMap{{QStringLiteral("idstr"), status.uid},
                                             {QStringLiteral("screen_name"), nameOf(status.uid)}}},
    };
    // The picture keys are left out altogether when they do not apply, so a text-only status has
    // none of them.
    if (!status.picUrl.isEmpty()) {
        object.insert(QStringLiteral("pic_url"), status.picUrl);
    }
    if (status.picWidth > 0) {
        object.insert(QStringLiteral("pic_width"), status.picWidth);
        object.insert(QStringLiteral("pic_height"), status.picHeight);
    }
    return object;
}

// Keeps a status of `uid`; answers its object.
QVariantMap addStatus(Microblog& microblog, Status status) {
    // Needs the mutex held by the caller: the id is taken and the status appended as one step. The
    // parameter is a copy, so the caller's own object gets neither id nor time; they come back in
    // the returned map.
    status.id = microblog.nextStatusId++;
    status.created = QDateTime::currentDateTimeUtc();
    microblog.statuses.push_back(status);
    return statusObject(status);
}

// An address the answer may go to: http or https with a host.
bool isWebAddress(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == u"https" || url.scheme() == u"http");
}

QString answerAddress(const QString& redirect, const QList<QPair<QString, QString>>& items) {
    QUrl url(redirect);
    QUrlQuery query(url);
    for (const auto& [name, value] : items) {
        // QUrlQuery takes its values as already percent-encoded. Encoding first keeps a state of
        // "a&b" as one value, "a%26b", and stops a literal "%41" from being read as "A".
        query.addQueryItem(name, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    }
    url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url.toString(QUrl::FullyEncoded);
}

void logCall(ServerContext& context, const QString& path, const QVariantMap& details) {
    // The request log exists only in a test run; otherwise nothing is recorded.
    if (!context.test) {
        return;
    }
    // Works on a copy of the details. Method and path are inserted last, so they would replace
    // details of the same name.
    QVariantMap entry = details;
    entry.insert(QStringLiteral("method"), QStringLiteral("POST"));
    entry.insert(QStringLiteral("path"), path);
    context.test->log.add(entry);
}

// ---- The authorisation page ----

ApiReply authorizeForm(const ApiRequest& request, const QString& error) {
    const QString clientId = request.fields.value(QStringLiteral("client_id")).toString();
    const QString redirect = request.fields.value(QStringLiteral("redirect_uri")).toString();
    const QString state = request.fields.value(QStringLiteral("state")).toString();
    QString users;
    for (const MicroblogUser& user : kUsers) {
        users += QStringLiteral("<li>%1 / %2</li>")
                     .arg(HtmlPage::escape(text(user.name)), HtmlPage::escape(text(user.password)));
    }
    QString body = QStringLiteral("<form id=\"authorize\" method=\"post\" action=\"%1\">")
                       .arg(text(kAuthorizePath));
    // Carries the client's parameters through the form, so the POST can check them again and
    // answer to the same redirect with the same state. This also holds for a form shown again
    // after a wrong password.
    body += HtmlPage::hidden(QStringLiteral("client_id"), clientId) +
            HtmlPage::hidden(QStringLiteral("redirect_uri"), redirect) +
            HtmlPage::hidden(QStringLiteral("state"), state);
    if (!error.isEmpty()) {
        body += QStringLiteral("<p class=\"error\">%1</p>").arg(HtmlPage::escape(error));
    }
    body +=
        QStringLiteral(
            "<p><input id=\"userId\" name=\"userId\" placeholder=\"用户名\"></p>"
            "<p><input id=\"passwd\" name=\"passwd\" type=\"password\" placeholder=\"密码\"></p>"
            "<p><button id=\"allow\" name=\"action\" value=\"allow\">%1</button> "
            "<button id=\"deny\" name=\"action\" value=\"deny\">%2</button></p></form>"
            "<p class=\"note\">测试账号：</p><ul class=\"note\">%3</ul>")
            .arg(text(kAllow), text(kDeny), users);
    // A form shown again because of an error is answered with 401, a fresh one with 200.
    return HtmlPage::page(text(kPageTitle), body, error.isEmpty() ? 200 : 401);
}

// Whether the request names this microblog's app and a web redirect; else the page's error.
std::optional<ApiReply> checkClient(const ApiRequest& request) {
    const QString clientId = request.fields.value(QStringLiteral("client_id")).toString();
    const QString redirect = request.fields.value(QStringLiteral("redirect_uri")).toString();
    // The failure is shown as a page of this server and never sent to the redirect, because the
    // redirect may be the very thing that is wrong.
    if (clientId != text(kAppKey) || !isWebAddress(redirect) || redirect.size() > kMaxUrlLength) {
        return HtmlPage::message(text(kPageTitle), text(kUnknownApp), 400);
    }
    return std::nullopt;
}

// GET /oauth2/authorize?client_id&redirect_uri&response_type=code&state: the login form.
ApiReply showAuthorize(const ApiRequest& request, ServerContext&) {
    if (auto refused = checkClient(request)) {
        return *refused;
    }
    return authorizeForm(request, {});
}

// POST /oauth2/authorize: "deny" goes back with "access_denied"; "allow" with the right
// password goes back with a single-use code; a wrong password shows the form again.
ApiReply answerAuthorize(const ApiRequest& request, ServerContext&) {
    // Checked again although the GET did so: the hidden fields come back from the browser and may
    // differ from what was shown.
    if (auto refused = checkClient(request)) {
        return *refused;
    }
    const QString redirect = request.fields.value(QStringLiteral("redirect_uri")).toString();
    const QString state = request.fields.value(QStringLiteral("state")).toString();
    // Anything but "allow" is a denial, a missing action included. No login is needed to deny, so
    // this comes before the password check.
    if (request.fields.value(QStringLiteral("action")).toString() != u"allow") {
        return HtmlPage::redirect(answerAddress(
            redirect, {{QStringLiteral("error"), QStringLiteral("access_denied")},
                       {QStringLiteral("error_code"), QString::number(kErrorAccessDenied)},
                       {QStringLiteral("error_description"), QStringLiteral("用户拒绝授权")},
                       {QStringLiteral("state"), state}}));
    }
    const MicroblogUser* user =
        userNamed(request.fields.value(QStringLiteral("userId")).toString());
    // An unknown user and a wrong password give the same message.
    if (!user ||
        request.fields.value(QStringLiteral("passwd")).toString() != text(user->password)) {
        return authorizeForm(request, text(kWrongPassword));
    }
    const QString code = randomToken();
    Microblog& microblog = Microblog::shared();
    {
        const std::lock_guard lock(microblog.mutex);
        // Stored before the redirect is answered, so the code is already known when the app comes
        // to exchange it. It is bound to this exact redirect text.
        microblog.codes[code] = {text(user->uid), redirect};
    }
    return HtmlPage::redirect(answerAddress(
        redirect, {{QStringLiteral("code"), code}, {QStringLiteral("state"), state}}));
}

// POST /oauth2/access_token: the code (once) for {"access_token", "expires_in", "remind_in",
// "uid"}; the app key, secret and redirect must be the code's.
ApiReply exchangeCode(const ApiRequest& request, ServerContext& context) {
    const QString path = text(kAccessTokenPath);
    const QVariantMap& fields = request.fields;
    const QString clientId = fields.value(QStringLiteral("client_id")).toString();
    const QString secret = fields.value(QStringLiteral("client_secret")).toString();
    const QString code = fields.value(QStringLiteral("code")).toString();
    const QString redirect = fields.value(QStringLiteral("redirect_uri")).toString();
    // The secret is checked, never logged.
    logCall(context, path, {{QStringLiteral("client_id"), clientId}});
    // Checked before the code is looked up, so a call with a wrong key or secret does not spend
    // the code.
    if (clientId != text(kAppKey) || secret != text(kAppSecret)) {
        return errorReply(kErrorInvalidClient, QStringLiteral("invalid_client"), path, 401);
    }
    if (fields.value(QStringLiteral("grant_type")).toString() != u"authorization_code" ||
        code.isEmpty()) {
        return errorReply(kErrorMissingParameter, QStringLiteral("invalid_request"), path);
    }
    Microblog& microblog = Microblog::shared();
    // Held from the lookup to the storing of the token, so of two exchanges of the same code just
    // one finds it.
    const std::lock_guard lock(microblog.mutex);
    const auto found = microblog.codes.find(code);
    if (found == microblog.codes.end()) {
        return errorReply(kErrorInvalidGrant, QStringLiteral("invalid_grant"), path);
    }
    // Copied, because erasing the entry below would leave a reference dangling.
    const Grant grant = found->second;
    // Single use: a wrong redirect spends the code too.
    microblog.codes.erase(found);
    // Compared as text, character for character: a trailing slash or a different encoding of the
    // same address is a mismatch.
    if (grant.redirect != redirect) {
        return errorReply(kErrorRedirectMismatch, QStringLiteral("redirect_uri_mismatch"), path);
    }
    const QString token = QStringLiteral("2.00") + randomToken();
    microblog.tokens[token] = {grant.uid, QDateTime::currentDateTimeUtc().addSecs(kTokenSeconds)};
    // The lifetime is sent twice, as a number in "expires_in" and as a string in "remind_in".
    return jsonReply(QVariantMap{{QStringLiteral("access_token"), token},
                                 {QStringLiteral("expires_in"), kTokenSeconds},
                                 {QStringLiteral("remind_in"), QString::number(kTokenSeconds)},
                                 {QStringLiteral("uid"), grant.uid}});
}

// ---- Statuses ----

std::optional<ApiReply> checkStatusText(const QString& status, const QString& path) {
    // Shared by the three status calls, which run it after the token check; a bad token is
    // therefore reported before a bad text.
    if (status.isEmpty()) {
        return errorReply(kErrorMissingParameter,
                          QStringLiteral("miss required parameter (status)"), path);
    }
    if (status.size() > kMaxStatusLength) {
        return errorReply(kErrorTextTooLong, QStringLiteral("text too long"), path);
    }
    return std::nullopt;
}

// POST /2/statuses/update.json (access_token, status) and /2/statuses/upload_url_text.json
// (also "url", a web picture address): the status object.
ApiReply postStatus(const ApiRequest& request, ServerContext& context, const QString& path) {
    const QString token = request.fields.value(QStringLiteral("access_token")).toString();
    const QString status = request.fields.value(QStringLiteral("status")).toString();
    const QString picUrl = request.fields.value(QStringLiteral("url")).toString();
    // The path decides which of the two calls this is. A "url" sent to the plain update is logged
    // but neither checked nor kept.
    const bool byAddress = path == text(kUploadUrlTextPath);
    // Logged before any check, so tests see refused calls too. The access token is left out of the
    // entry.
    logCall(context, path, {{QStringLiteral("status"), status}, {QStringLiteral("url"), picUrl}});
    Microblog& microblog = Microblog::shared();
    // Stays locked to the return, since both checkToken and addStatus work on the shared state.
    const std::lock_guard lock(microblog.mutex);
    const TokenCheck check = checkToken(microblog, token, path);
    if (check.error) {
        return jsonReply(*check.error, 401);
    }
    if (auto refused = checkStatusText(status, path)) {
        return *refused;
    }
    // Only the form of the address is checked; the picture is not fetched.
    if (byAddress && (!isWebAddress(picUrl) || picUrl.size() > kMaxUrlLength)) {
        return errorReply(kErrorPictureUnreadable, QStringLiteral("invalid picture url"), path);
    }
    Status kept;
    kept.uid = check.uid;
    kept.path = path;
    kept.text = status;
    kept.picUrl = byAddress ? picUrl : QString();
    return jsonReply(addStatus(microblog, kept));
}

ApiReply updateStatus(const ApiRequest& request, ServerContext& context) {
    return postStatus(request, context, text(kUpdatePath));
}

ApiReply uploadUrlText(const ApiRequest& request, ServerContext& context) {
    return postStatus(request, context, text(kUploadUrlTextPath));
}

// The parts of an upload as they arrive: plain fields kept (up to a bound), the "pic" part
// kept up to 5 MB.
struct UploadReading {
    std::map<QString, QByteArray> fields;
    // Name of the part being read. The reader reports a part's header first and then its data in
    // pieces, so onData relies on what onHeader last set.
    QString currentName;
    bool currentIsFile = false;
    QByteArray picture;
    bool hasPicture = false;
    // Set once the picture goes over the limit; the upload is then read to its end and refused
    // afterwards.
    bool tooLarge = false;
    bool fieldsTooLarge = false;
    // Total over all plain fields, not per field: two fields of 40,000 bytes together pass the
    // limit of 65,536 and end the upload.
    qsizetype fieldBytes = 0;

    bool onHeader(const httplib::MultipartFormData& header) {
        currentName = QString::fromStdString(header.name);
        // A part named "pic" counts as a file even without a file name, so picture bytes are never
        // measured against the small limit for plain fields.
        currentIsFile = !header.filename.empty() || currentName == u"pic";
        if (currentIsFile && currentName == u"pic") {
            // Set by the header alone, so an empty "pic" part is reported later as unreadable and
            // not as missing.
            hasPicture = true;
        }
        return true;
    }
    bool onData(const char* data, size_t length) {
        if (currentIsFile) {
            // Files under other names are read and dropped; they do not fail the upload.
            if (currentName != u"pic") {
                return true;
            }
            // Tested before appending, so the buffer never holds more than 5,242,880 bytes; a
            // picture of exactly that size is accepted.
            if (picture.size() + qsizetype(length) > kMaxPictureBytes) {
                // Read on to the end without keeping it, so the answer can say why.
                tooLarge = true;
                return true;
            }
            picture.append(data, qsizetype(length));
            return true;
        }
        fieldBytes += qsizetype(length);
        if (fieldBytes > kMaxFieldBytes) {
            fieldsTooLarge = true;
            // Returning false makes the reader stop, so the rest of the body is not read.
            return false;
        }
        // Appends because one field may arrive in several pieces. Parts that share a name are
        // joined for the same reason.
        fields[currentName].append(data, qsizetype(length));
        return true;
    }
    // A missing field and an empty one both give an empty string. Conversion to text waits until
    // here, when all pieces have been joined, so a UTF-8 character split between two pieces is not
    // damaged.
    QString field(const char* name) const {
        const auto found = fields.find(text(name));
        return found == fields.end() ? QString() : QString::fromUtf8(found->second);
    }
};

// Upload handlers fill the HTTP response themselves instead of returning a reply. Only the raw
// content is copied, so the reply must be one built by jsonReply or errorReply.
void writeReply(httplib::Response& response, const ApiReply& reply) {
    response.status = reply.httpStatus;
    response.set_content(reply.rawContent.toStdString(), reply.rawContentType.toStdString());
}

// POST /2/statuses/upload.json (multipart: access_token, status, pic): the picture must be at
// most 5 MB and decode; the status object with the picture's size.
void uploadStatus(const httplib::Request& request, httplib::Response& response,
                  const httplib::ContentReader& reader, ServerContext& context, const QString&) {
    const QString path = text(kUploadPath);
    UploadReading upload;
    // Stays false for a body that is not multipart, which is then answered like a broken one.
    bool read = false;
    if (request.is_multipart_form_data()) {
        // The whole body is read before anything is checked, since the parts may come in any order
        // and the token may follow the picture.
        read = reader(
            [&](const httplib::MultipartFormData& header) { return upload.onHeader(header); },
            [&](const char* data, size_t length) { return upload.onData(data, length); });
    }
    const QString status = upload.field("status");
    QImage picture;
    // Decoded before the lock is taken, so a large picture does not hold up the other microblog
    // handlers. One over the limit is not decoded at all.
    if (upload.hasPicture && !upload.tooLarge) {
        picture = QImage::fromData(upload.picture);
    }
    // "picBytes" is the number of bytes kept, not the number sent; with "picTooLarge" set the two
    // differ.
    logCall(context, path,
            {{QStringLiteral("status"), status},
             {QStringLiteral("picBytes"), upload.picture.size()},
             {QStringLiteral("picTooLarge"), upload.tooLarge}});
    Microblog& microblog = Microblog::shared();
    const std::lock_guard lock(microblog.mutex);
    // The order of the checks decides which error a client sees when several apply: body, token,
    // text, missing picture, size, then decoding.
    if (!read || upload.fieldsTooLarge) {
        writeReply(response,
                   errorReply(kErrorMissingParameter, QStringLiteral("bad multipart body"), path));
        return;
    }
    const TokenCheck check = checkToken(microblog, upload.field("access_token"), path);
    if (check.error) {
        writeReply(response, jsonReply(*check.error, 401));
        return;
    }
    if (auto refused = checkStatusText(status, path)) {
        writeReply(response, *refused);
        return;
    }
    if (!upload.hasPicture) {
        writeReply(response, errorReply(kErrorMissingParameter,
                                        QStringLiteral("miss required parameter (pic)"), path));
        return;
    }
    // Must come before the null check: an oversized picture was never decoded and would otherwise
    // be reported as unreadable.
    if (upload.tooLarge) {
        writeReply(response,
                   errorReply(kErrorPictureTooLarge, QStringLiteral("image size too large"), path));
        return;
    }
    if (picture.isNull()) {
        writeReply(response,
                   errorReply(kErrorPictureUnreadable, QStringLiteral("image unreadable"), path));
        return;
    }
    Status kept;
    kept.uid = check.uid;
    kept.path = path;
    kept.text = status;
    // Taken from the decoded image, not from anything the client states. A width above zero is
    // also what makes statusObject and the home page show the size.
    kept.picWidth = picture.width();
    kept.picHeight = picture.height();
    writeReply(response, jsonReply(addStatus(microblog, kept)));
}

// GET /microblog/ (optionally "?uid="): the statuses, newest first.
ApiReply homePage(const ApiRequest& request, ServerContext&) {
    const QString uid = request.fields.value(QStringLiteral("uid")).toString();
    Microblog& microblog = Microblog::shared();
    const std::lock_guard lock(microblog.mutex);
    QString items;
    // Runs from the last status added to the first, which gives the newest first without sorting.
    for (auto it = microblog.statuses.rbegin(); it != microblog.statuses.rend(); ++it) {
        if (!uid.isEmpty() && it->uid != uid) {
            continue;
        }
        QString picture;
        // An address, when there is one, is shown as text and not loaded as an image; an uploaded
        // picture is shown by its size, such as "[640×480]".
        if (!it->picUrl.isEmpty()) {
            picture = QStringLiteral(" <span class=\"note\">[%1]</span>")
                          .arg(HtmlPage::escape(it->picUrl));
        } else if (it->picWidth > 0) {
            picture = QStringLiteral(" <span class=\"note\">[%1×%2]</span>")
                          .arg(it->picWidth)
                          .arg(it->picHeight);
        }
        // Name and text are escaped because the text comes from the client. `picture` is already
        // markup and must not be escaped again.
        items += QStringLiteral("<li class=\"status\"><b>%1</b>：%2%3</li>")
                     .arg(HtmlPage::escape(nameOf(it->uid)), HtmlPage::escape(it->text), picture);
    }
    // Also reached when statuses exist but none belongs to the uid asked for.
    if (items.isEmpty()) {
        return HtmlPage::message(text(kHomeTitle), text(kNoStatuses));
    }
    return HtmlPage::page(text(kHomeTitle),
                          QStringLiteral("<ul>") + items + QStringLiteral("</ul>"));
}

// ---- The store's mobile site pages that shares link to ----

ApiReply edmPage(const ApiRequest&, ServerContext&) {
    return HtmlPage::message(text(kEdmTitle), text(kEdmText));
}

ApiReply noteDetailPage(const ApiRequest& request, ServerContext&) {
    bool ok = false;
    const qint64 noteId = request.fields.value(QStringLiteral("noteId")).toString().toLongLong(&ok);
    // Refuses a missing id, text that is not a number, zero and negative ids. No note is looked
    // up: any positive id gets a page, so "12" answers "笔记 12".
    if (!ok || noteId <= 0) {
        return HtmlPage::message(text(kNoteTitle), QStringLiteral("没有这条笔记"), 404);
    }
    return HtmlPage::message(text(kNoteTitle), QStringLiteral("笔记 %1").arg(noteId));
}

// ---- Test hooks ----

// GET /__test/microblog/statuses (optionally "uid"): {"code", "statuses": [status objects]},
// oldest first.
ApiReply statusesHook(const ApiRequest& request, ServerContext&) {
    const QString uid = request.fields.value(QStringLiteral("uid")).toString();
    Microblog& microblog = Microblog::shared();
    const std::lock_guard lock(microblog.mutex);
    QVariantList list;
    for (const Status& status : microblog.statuses) {
        // An unknown uid gives an empty list, not an error.
        if (uid.isEmpty() || status.uid == uid) {
            list.append(statusObject(status));
        }
    }
    return ApiReply::ok({{QStringLiteral("statuses"), list}});
}

// POST /__test/microblog/expire (optionally "uid"): every token (of that user) expires now.
ApiReply expireHook(const ApiRequest& request, ServerContext&) {
    const QString uid = request.fields.value(QStringLiteral("uid")).toString();
    Microblog& microblog = Microblog::shared();
    const std::lock_guard lock(microblog.mutex);
    int expired = 0;
    for (auto& [token, grant] : microblog.tokens) {
        // Here `grant` is a Token, the value of the map entry, not a Grant. Codes that are not yet
        // exchanged are left alone.
        if (uid.isEmpty() || grant.uid == uid) {
            // One second in the past, so the very next checkToken finds it expired. The entry
            // stays, which is why the client gets "expired_token" and not "invalid_access_token".
            grant.expires = QDateTime::currentDateTimeUtc().addSecs(-1);
            // Counts every matching token, including those that had expired already, so a second
            // call reports the same number.
            ++expired;
        }
    }
    return ApiReply::ok({{QStringLiteral("expired"), expired}});
}

} // namespace microblogapi

void registerMicroblogApi(ApiRegistry& registry) {
    namespace mb = microblogapi;
    const QString get = QStringLiteral("GET");
    const QString post = QStringLiteral("POST");
    // The form and its answer share one path and differ by method; authorizeForm posts back to
    // this same path.
    registry.addPage(get, mb::text(mb::kAuthorizePath), mb::showAuthorize);
    registry.addPage(post, mb::text(mb::kAuthorizePath), mb::answerAuthorize);
    registry.addPage(post, mb::text(mb::kAccessTokenPath), mb::exchangeCode);
    registry.addPage(post, mb::text(mb::kUpdatePath), mb::updateStatus);
    registry.addPage(post, mb::text(mb::kUploadUrlTextPath), mb::uploadUrlText);
    // An upload route and not a page, because uploadStatus needs the content reader to take the
    // body piece by piece and enforce its limits as it arrives.
    registry.addUploadRoute(mb::text(mb::kUploadPath), mb::uploadStatus);
    registry.addPage(get, mb::text(mb::kHomePath), mb::homePage);
    registry.addPage(get, mb::text(mb::kEdmPath), mb::edmPage);
    registry.addPage(get, mb::text(mb::kNoteDetailPath), mb::noteDetailPage);
    // Hook paths are given without the "/__test" prefix under which they are called.
    registry.addTestHook(get, QStringLiteral("/microblog/statuses"), mb::statusesHook);
    registry.addTestHook(post, QStringLiteral("/microblog/expire"), mb::expireHook);
}

} // namespace storeserver
