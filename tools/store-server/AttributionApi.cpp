// The install-attribution service: the app's attribution client reports its install here in
// two calls, a ticket ("newCpaTalk") and the report ("newCpa"), at three addresses (the
// production gateway, the test gateway and the beta service, each with its own form of
// address). Every envelope is checked as the service would: the kit's agent and content type,
// the sixteen form fields in name order, the signature recomputed from "sv", a single-use
// ticket bound to the device, the head and device information deciphered with the cipher the
// app links too, the declared length and the 72 keys. One install is kept per device.
// Test hooks queue the replies of the client's error table and read back what arrived.

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Areas.h"
#include "tools/store-server/Store.h"

#include "src/stats/attribution/QVCPACryptManager.h"
#include "src/stats/attribution/QVCPAInfoKeys.h"
#include "src/stats/attribution/QVCPAScheme.h"
#include "src/stats/attribution/QVSignService.h"

#include "platform/core/Json.h"

#include <QtCore/QDateTime>
#include <QtCore/QRandomGenerator>
#include <QtCore/QRegularExpression>
#include <QtCore/QUrlQuery>

#include <deque>
#include <mutex>

namespace storeserver {

namespace attributionapi {

constexpr char kTicketFunction[] = "newCpaTalk";
constexpr char kReportFunction[] = "newCpa";
// The agent and the form type are compared whole in envelope, so another kit version or a missing
// charset part is refused with 1001.
constexpr char kAgent[] = "iOS QVCPASDK 1.5.0";
constexpr char kFormType[] = "application/x-www-form-urlencoded; charset=utf-8";
constexpr char kJsonType[] = "application/json; charset=utf-8";
// Bounds the rows one read of the hook returns, for installs and envelopes separately. It does not
// limit what the tables store: with 10,001 envelopes, the oldest 10,000 are returned.
constexpr qint64 kMaxKept = 10'000;

// The refusals, each with a code of its own.
constexpr char kWrongClient[] = "1001";   // agent or content type
constexpr char kWrongFields[] = "1002";   // missing, extra or misordered fields
constexpr char kWrongSign[] = "1003";     // "sv", "st" or "sign"
constexpr char kWrongFunction[] = "1004"; // an unknown function or a wrong beta token
constexpr char kWrongBody[] = "1005";     // a body, head or information that does not read
constexpr char kWrongLength[] = "1006";   // "contentLength" is not the information's length
constexpr char kWrongKeys[] = "1007";     // not the 72 keys
constexpr char kWrongTicket[] = "1008";   // unknown, used or another device's ticket

QString key(const char* name) {
    return QString::fromLatin1(name);
}

// The sixteen fields of every envelope, in the order they travel.
const QStringList& wireOrder() {
    // Kept in ascending name order, and envelope compares it as a whole list, so a new field must
    // be inserted at its sorted place. "openudid" precedes "osVersion", for example, because p
    // sorts before s.
    static const QStringList names{"adid",          "body",      "build",   "client",
                                   "clientVersion", "d_brand",   "d_model", "networkType",
                                   "openudid",      "osVersion", "partner", "screen",
                                   "sign",          "st",        "sv",      "uuid"};
    return names;
}

RawReply json(const QVariantMap& object, int status = 200) {
    RawReply reply;
    reply.httpStatus = status;
    reply.content = platform::Json::serialize(object).value;
    reply.contentType = kJsonType;
    return reply;
}

// A refusal still travels as HTTP 200; the client learns of it from "code" in the body. The same
// code goes to the reply's log under "refused".
RawReply refuse(const char* code, const QString& message) {
    RawReply reply = json({{key("code"), key(code)}, {key("message"), message}});
    reply.log = {{key("refused"), key(code)}};
    return reply;
}

// A reply the tests queued for the next call of a function: its status and body as given, or
// the call handled and then its connection closed.
struct QueuedReply {
    int status = 200;
    QByteArray body;
    // When set, takes precedence over status and body: serve ignores both and returns the real
    // handling's reply with its connection dropped.
    bool dropAfterHandling = false;
};

// Held in memory and shared by all three services: a reply queued for a function is taken by
// whichever address calls it next. Hold the mutex for every access to the map, since the hooks
// write it while calls read it.
struct QueuedReplies {
    std::mutex mutex;
    std::map<QString, std::deque<QueuedReply>> byFunction;
};

// The function-local static is built once, on first use, even when several threads arrive
// together.
QueuedReplies& queuedReplies() {
    static QueuedReplies replies;
    return replies;
}

// Takes the oldest queued reply, so replies come out in the order they were queued. It returns a
// copy, and the lock is released before the call is handled.
std::optional<QueuedReply> takeQueued(const QString& function) {
    QueuedReplies& replies = queuedReplies();
    const std::lock_guard lock(replies.mutex);
    // The subscript creates an empty queue on a function's first call; serve lets in only the two
    // known names, so the map cannot grow with arbitrary ones.
    auto& queue = replies.byFunction[function];
    if (queue.empty()) {
        return std::nullopt;
    }
    QueuedReply next = queue.front();
    queue.pop_front();
    return next;
}

// The form as it came: names and values percent-decoded, in their order.
QList<QPair<QString, QString>> readForm(const QByteArray& content) {
    QList<QPair<QString, QString>> fields;
    // Splitting an empty array yields one empty element, which would otherwise become a field
    // without a name.
    if (content.isEmpty()) {
        return fields;
    }
    for (const QByteArray& field : content.split('&')) {
        // Only the first equals sign separates: "body=a=b" reads as the name "body" with the value
        // "a=b". A field without one becomes a name with an empty value.
        const qsizetype equals = field.indexOf('=');
        const QByteArray name = equals < 0 ? field : field.left(equals);
        const QByteArray value = equals < 0 ? QByteArray() : field.mid(equals + 1);
        // Decoding comes after the split, so that an encoded %26 or %3D inside a value is not
        // taken for a separator. A plus sign stays a plus sign, as percent-decoding does not turn
        // it into a space.
        fields.append({QString::fromUtf8(QByteArray::fromPercentEncoding(name)),
                       QString::fromUtf8(QByteArray::fromPercentEncoding(value))});
    }
    return fields;
}

QString newTicket() {
    QByteArray bytes(16, '\0');
    // Four 32-bit words fill the 16 bytes exactly, which gives a ticket of 32 hex digits. Changing
    // the size of the array means changing the count with it.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), 4);
    return QString::fromLatin1(bytes.toHex());
}

// Which of the three services an address belongs to.
enum class Service { Production, Test, Beta };

// These names are stored in the "service" column of all three tables and come back through the
// read hook, so tests depend on their spelling.
QString serviceName(Service service) {
    switch (service) {
    case Service::Test:
        return QStringLiteral("test");
    case Service::Beta:
        return QStringLiteral("beta");
    case Service::Production:
        break;
    }
    return QStringLiteral("production");
}

RawReply ticketCall(const QVariantMap& form, Service service, ServerContext& context) {
    // The text itself is compared, not parsed: "{ }" with a space inside is refused.
    if (form.value(key("body")).toString() != u"{}") {
        return refuse(kWrongBody, QStringLiteral("the ticket call's body is {}"));
    }
    const QString ticket = newTicket();
    // The ticket is stored with the caller's openudid, which reportCall later compares with the
    // one on the report's form. It must be stored before it is handed out, or the report that
    // brings it back would be refused.
    const bool kept =
        context.store
            .run(QStringLiteral("INSERT INTO cpa_tickets (ticket, openudid, service, used)"
                                " VALUES (?, ?, ?, 0)"),
                 {ticket, form.value(key("openudid")).toString(), serviceName(service)})
            .has_value();
    if (!kept) {
        return json({{key("code"), QStringLiteral("500")}}, 500);
    }
    return json({{key("code"), QStringLiteral("0")}, {key("ticket"), ticket}});
}

// Works inwards: the head is deciphered first because it carries the partion and cryptId needed
// for the information, and the information carries the ticket. Each step refuses with its own
// code, and nothing is written to the ticket or install tables until all checks have passed.
RawReply reportCall(const QVariantMap& form, Service service, ServerContext& context) {
    const auto body = platform::Json::parseObject(form.value(key("body")).toString().toUtf8());
    const QString headCipher = body.value.value(key("head")).toString();
    const QString infoCipher = body.value.value(key("info")).toString();
    // A missing "head" or "info" reads as an empty string, so absent and empty members are refused
    // alike.
    if (!body.ok() || headCipher.isEmpty() || infoCipher.isEmpty()) {
        return refuse(kWrongBody, QStringLiteral("the report's body holds head and info"));
    }
    // The head is always deciphered with partion 0 and cryptId 0, since the values for the
    // information are not known until it has been read.
    const QString headText = QVCPACryptManager::cryptWithPartion(0, 0, headCipher, false);
    const auto head = platform::Json::parseObject(headText.toUtf8());
    // toLongLong returns 0 when a text is not a number, so these flags are what tells a bad or
    // missing value from a real 0.
    bool partionOk = false;
    bool cryptIdOk = false;
    bool lengthOk = false;
    const qint64 partion = head.value.value(key("partion")).toString().toLongLong(&partionOk);
    const qint64 cryptId = head.value.value(key("cryptId")).toString().toLongLong(&cryptIdOk);
    const qint64 length = head.value.value(key("contentLength")).toString().toLongLong(&lengthOk);
    if (!head.ok() || !partionOk || !cryptIdOk || !lengthOk ||
        !QVCPACryptManager::validatePartion(partion) ||
        !QVCPACryptManager::validateCryptID(cryptId)) {
        return refuse(kWrongBody, QStringLiteral("the head does not read"));
    }
    const QString infoText =
        QVCPACryptManager::cryptWithPartion(partion, cryptId, infoCipher, false);
    // The length counts the UTF-8 bytes of the deciphered text, neither its characters nor the
    // ciphertext: a text of ten characters, one of them é, has length 11.
    if (infoText.toUtf8().size() != length) {
        return refuse(kWrongLength, QStringLiteral("contentLength is not the information's"));
    }
    const auto info = platform::Json::parseObject(infoText.toUtf8());
    if (!info.ok()) {
        return refuse(kWrongBody, QStringLiteral("the information does not read"));
    }
    QStringList keys = info.value.keys();
    QStringList expected = QVCPAInfoKeys::keys();
    // Sorting both lists makes the comparison independent of order; a missing, extra or renamed
    // key still makes them differ.
    std::sort(keys.begin(), keys.end());
    std::sort(expected.begin(), expected.end());
    if (keys != expected) {
        return refuse(kWrongKeys, QStringLiteral("the information has not the 72 keys"));
    }
    const QString openudid = form.value(key("openudid")).toString();
    const QString ticket = info.value.value(key("ticket")).toString();
    // The ticket is looked up last, so a report refused for its head, length or keys leaves its
    // ticket unused, and a corrected report can still bring it.
    const auto issued = context.store.query(
        QStringLiteral("SELECT openudid, used FROM cpa_tickets WHERE ticket = ?"), {ticket});
    // A failed query is refused like an unknown ticket. The empty check must come before front(),
    // which needs at least one row.
    if (!issued || issued->empty() || issued->front().value(key("used")).toLongLong() != 0 ||
        issued->front().value(key("openudid")).toString() != openudid) {
        return refuse(kWrongTicket, QStringLiteral("the ticket is unknown, used or another's"));
    }
    // From here on the ticket is spent: a second report carrying it gets 1008, even from the same
    // device.
    context.store.run(QStringLiteral("UPDATE cpa_tickets SET used = 1 WHERE ticket = ?"), {ticket});
    // The first report of a device stays; a later one is accepted and not kept.
    context.store.run(QStringLiteral("INSERT OR IGNORE INTO cpa_installs (openudid, service,"
                                     " head, info, partion, crypt_id, received_at)"
                                     " VALUES (?, ?, ?, ?, ?, ?, ?)"),
                      {openudid, serviceName(service), headText, infoText, partion, cryptId,
                       QDateTime::currentMSecsSinceEpoch()});
    return json({{key("code"), QStringLiteral("0")}});
}

// Checks what both calls share, in a fixed order: client, field names, the forms of "sv" and "st",
// then the signature. The first failure decides the code, so a request with a wrong agent and a
// wrong signature gets 1001, not 1003.
RawReply envelope(const RawRequest& request, Service service, const QString& function,
                  ServerContext& context) {
    if (request.userAgent != kAgent || request.contentType != kFormType) {
        return refuse(kWrongClient, QStringLiteral("not the attribution kit"));
    }
    const auto fields = readForm(request.content);
    QStringList names;
    QVariantMap form;
    for (const auto& [name, value] : fields) {
        // The list keeps order and repeats, which the map loses. A second "body" would silently
        // replace the first in the map, but the list then holds seventeen names and the comparison
        // below refuses it.
        names.append(name);
        form.insert(name, value);
    }
    if (names != wireOrder()) {
        return refuse(kWrongFields, QStringLiteral("the sixteen fields in name order"));
    }
    const QString sv = form.value(key("sv")).toString();
    const QString st = form.value(key("st")).toString();
    // "sv" is a 1 followed by two digits that are each 0 or 1. The digits are cut out by position
    // below, so the form has to be checked before the signature is computed.
    static const QRegularExpression svForm(QStringLiteral("^1[01][01]$"));
    static const QRegularExpression stForm(QStringLiteral("^[0-9]{13}$"));
    if (!svForm.match(sv).hasMatch() || !stForm.match(st).hasMatch()) {
        return refuse(kWrongSign, QStringLiteral("sv or st"));
    }
    // The function's name is part of what is signed but does not travel in the form, so it is
    // added to a copy. The form passed on to the call handlers stays as received.
    QVariantMap signedValues = form;
    signedValues.insert(key("functionId"), function);
    const QString text = QVSignService::signedText(
        signedValues,
        {key("functionId"), key("body"), key("openudid"), key("client"), key("clientVersion")}, st);
    // The second and third digits of "sv" are passed on as numbers: "110" gives 1 and 0.
    const QString sign =
        QVSignService::signatureOf(text, sv.mid(1, 1).toLongLong(), sv.mid(2, 1).toLongLong());
    if (form.value(key("sign")).toString() != sign) {
        return refuse(kWrongSign, QStringLiteral("sign"));
    }
    // The raw content is recorded once the signature matches and before the body is read. A call
    // refused for its body or ticket therefore still shows among the envelopes, while one refused
    // for its fields or signature does not.
    context.store.run(QStringLiteral("INSERT INTO cpa_envelopes (function, service, form)"
                                     " VALUES (?, ?, ?)"),
                      {function, serviceName(service), request.content});
    // serve has already turned away other names, so whatever is not the ticket call is the report.
    return function == key(kTicketFunction) ? ticketCall(form, service, context)
                                            : reportCall(form, service, context);
}

// The common entry of the gateway and beta handlers. The name is checked before the queue is
// touched, so a call to an unknown function uses up no queued reply.
RawReply serve(const RawRequest& request, Service service, const QString& function,
               ServerContext& context) {
    if (function != key(kTicketFunction) && function != key(kReportFunction)) {
        return refuse(kWrongFunction, QStringLiteral("no such function"));
    }
    const std::optional<QueuedReply> queued = takeQueued(function);
    // A queued reply with a body replaces the handling altogether: the envelope is not checked or
    // recorded, no ticket is issued or spent, and no install is stored.
    if (queued && !queued->dropAfterHandling) {
        RawReply reply;
        reply.httpStatus = queued->status;
        reply.content = queued->body;
        reply.contentType = kJsonType;
        reply.log = {{key("queued"), true}};
        return reply;
    }
    RawReply reply = envelope(request, service, function, context);
    // A queued reply still present here can only be one that drops the connection, as the other
    // kind returned above. The handling's writes stay, so a dropped report has spent its ticket
    // although the client saw no answer.
    reply.dropConnection = queued.has_value();
    return reply;
}

// One gateway path serves both functions, told apart by "functionId" in the query. Without that
// parameter the name is empty and serve refuses it with 1004.
RawHandler gatewayHandler(Service service) {
    return [service](const RawRequest& request, ServerContext& context) {
        const QUrlQuery query(QString::fromUtf8(request.query));
        return serve(request, service, query.queryItemValue(key("functionId")), context);
    };
}

// On the beta service the path names the function, so each function has its own handler, which
// holds a copy of the name because it outlives the registration loop.
RawHandler betaHandler(const QString& function) {
    return [function](const RawRequest& request, ServerContext& context) {
        const QUrlQuery query(QString::fromUtf8(request.query));
        // The token is compared fully decoded, as it may be percent-encoded in the address. This
        // check comes before serve, so a wrong token leaves the queued replies in place.
        if (query.queryItemValue(key("uuid"), QUrl::FullyDecoded) !=
            QVCPAScheme::shared().clientToken()) {
            return refuse(kWrongFunction, QStringLiteral("the beta service wants the token"));
        }
        return serve(request, Service::Beta, function, context);
    };
}

// POST /__test/attribution/replies: "function" ("newCpaTalk" or "newCpa") answers its next
// call with "status" (default 200) and "body" as given, or, with "drop" 1, handles the call
// and then closes the connection.
ApiReply queueReply(const ApiRequest& request, ServerContext&) {
    const QString function = request.fields.value(key("function")).toString();
    // A misspelt name is reported to the test at once; queued, it would wait for a call that serve
    // never lets through.
    if (function != key(kTicketFunction) && function != key(kReportFunction)) {
        return ApiReply::parameterError();
    }
    QueuedReply reply;
    reply.status = request.fields.value(key("status"), 200).toInt();
    reply.body = request.fields.value(key("body")).toString().toUtf8();
    // Only the text "1" asks for the drop; other values, or none, leave an ordinary queued reply.
    reply.dropAfterHandling = request.fields.value(key("drop")).toString() == u"1";
    QueuedReplies& replies = queuedReplies();
    const std::lock_guard lock(replies.mutex);
    replies.byFunction[function].push_back(reply);
    return ApiReply::ok();
}

// GET /__test/attribution: "installs" (each "openudid", "service", "head" and "info" as the
// deciphered JSON texts, "partion", "cryptId") and "envelopes" (each "function", "service"
// and "form", the body as it came), oldest first; DELETE forgets them and the queued replies.
ApiReply readAttribution(const ApiRequest&, ServerContext& context) {
    // The ids grow with each insertion, so ordering by id gives the order of arrival.
    const auto installs = context.store.query(
        QStringLiteral("SELECT * FROM cpa_installs ORDER BY id LIMIT ?"), {kMaxKept});
    const auto envelopes = context.store.query(
        QStringLiteral("SELECT * FROM cpa_envelopes ORDER BY id LIMIT ?"), {kMaxKept});
    // If either query fails the whole read fails, so a test cannot mistake a failed query for an
    // empty list.
    if (!installs || !envelopes) {
        return ApiReply::failure(key(replycode::kServerError));
    }
    QVariantList installList;
    for (const QVariantMap& row : *installs) {
        // The columns are named one by one: "crypt_id" becomes "cryptId", and the row's id and
        // received_at are left out of the reply.
        installList.append(QVariantMap{{key("openudid"), row.value(key("openudid"))},
                                       {key("service"), row.value(key("service"))},
                                       {key("head"), row.value(key("head"))},
                                       {key("info"), row.value(key("info"))},
                                       {key("partion"), row.value(key("partion"))},
                                       {key("cryptId"), row.value(key("crypt_id"))}});
    }
    QVariantList envelopeList;
    for (const QVariantMap& row : *envelopes) {
        envelopeList.append(
            QVariantMap{{key("function"), row.value(key("function"))},
                        {key("service"), row.value(key("service"))},
                        {key("form"), QString::fromUtf8(row.value(key("form")).toByteArray())}});
    }
    return ApiReply::ok({{key("installs"), installList}, {key("envelopes"), envelopeList}});
}

ApiReply clearAttribution(const ApiRequest&, ServerContext& context) {
    {
        // The inner block releases the lock before the database work starts.
        QueuedReplies& replies = queuedReplies();
        const std::lock_guard lock(replies.mutex);
        replies.byFunction.clear();
    }
    // Tickets are forgotten too, so one issued before the clearing is refused with 1008
    // afterwards, and a device must ask for a new one. With its install gone, the next accepted
    // report of a device is stored again.
    const bool cleared = context.store.exec(QStringLiteral(
        "DELETE FROM cpa_installs; DELETE FROM cpa_envelopes; DELETE FROM cpa_tickets"));
    return cleared ? ApiReply::ok() : ApiReply::failure(key(replycode::kServerError));
}

} // namespace attributionapi

void registerAttributionApi(ApiRegistry& registry) {
    using namespace attributionapi;
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS cpa_tickets ("
                                     " ticket TEXT PRIMARY KEY, openudid TEXT NOT NULL,"
                                     " service TEXT NOT NULL, used INTEGER NOT NULL)"));
    // The UNIQUE on openudid is what makes INSERT OR IGNORE in reportCall keep one install per
    // device; without it every accepted report would add a row.
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS cpa_installs ("
                                     " id INTEGER PRIMARY KEY, openudid TEXT NOT NULL UNIQUE,"
                                     " service TEXT NOT NULL, head TEXT NOT NULL,"
                                     " info TEXT NOT NULL, partion INTEGER NOT NULL,"
                                     " crypt_id INTEGER NOT NULL, received_at INTEGER NOT NULL)"));
    // The form is a BLOB so that the body's bytes are kept undecoded; they become text only when
    // the hook reads them.
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS cpa_envelopes ("
                                     " id INTEGER PRIMARY KEY, function TEXT NOT NULL,"
                                     " service TEXT NOT NULL, form BLOB NOT NULL)"));
    const QVCPAScheme& scheme = QVCPAScheme::shared();
    registry.addRawRoute(scheme.productionGatewayPath(), gatewayHandler(Service::Production));
    registry.addRawRoute(scheme.testGatewayPath(), gatewayHandler(Service::Test));
    // The function's name is appended directly to the beta path, so that path has to bring its own
    // separator. This makes four routes in all: one for each gateway and two for the beta service.
    for (const char* function : {kTicketFunction, kReportFunction}) {
        registry.addRawRoute(scheme.betaServicePath() + key(function), betaHandler(key(function)));
    }
    registry.addTestHook(QStringLiteral("POST"), QStringLiteral("/attribution/replies"),
                         queueReply);
    registry.addTestHook(QStringLiteral("GET"), QStringLiteral("/attribution"), readAttribution);
    registry.addTestHook(QStringLiteral("DELETE"), QStringLiteral("/attribution"),
                         clearAttribution);
}

} // namespace storeserver
