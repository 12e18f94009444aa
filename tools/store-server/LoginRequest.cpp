/*
 * Turns a decoded login message into a LoginRequest, or names the first thing found wrong with it.
 * LoginRequest::parse checks the header, looks up the field types that the endpoint and command
 * call for, compares the whole list of types, and only then reads the values. Each value goes
 * through readField into the one request being filled, whose header must be set beforehand because
 * the client and captcha fields are read against it. The command table serves both the login
 * endpoint and the check of which commands a login report may name.
 */
#include "tools/store-server/LoginRequest.h"

#include "tools/store-server/LoginBytes.h"

#include <QtCore/QStringDecoder>

#include <map>
#include <numeric>
#include <utility>

namespace storeserver {

namespace {

constexpr qint16 kAccount = 0x2;
constexpr qint16 kDevice = 0x4;
constexpr qint16 kClient = 0x8;
constexpr qint16 kTicket = 0xa;
constexpr qint16 kPin = 0x10;
constexpr qint16 kToken = 0x11;
constexpr qint16 kCaptcha = 0x12;
constexpr qint16 kLoginReport = 0x13;
constexpr qint16 kOnlineReport = 0x14;
constexpr qint16 kRequestText = 0x17;
constexpr qint16 kReportAccount = 0x18;
constexpr qint16 kPhone = 0x19;
constexpr qint16 kMessagePwd = 0x1a;
constexpr qint16 kWxCode = 0x1c;
constexpr qint16 kQq = 0x20;
constexpr qint16 kQrKey = 0x24;

// The text limits count bytes of UTF-8, not characters: 256 bytes hold at most 85 three-byte
// characters.
constexpr int kMaxText = 256;
constexpr int kMaxRequestText = 4096;
constexpr int kMaxTicket = 512;
// Twenty hex digits decode to ten bytes, the two int16, one int32 and one int16 that readDevice
// takes: 2 + 2 + 4 + 2 = 10. The two lengths must change together.
constexpr int kDeviceHexLength = 20;
constexpr int kDeviceNumbersLength = 10;
constexpr quint8 kRefreshMark = 0x30;

// `types` is the exact sequence a request must carry, so its order matters as much as its
// contents.
struct CommandRule {
    std::vector<qint16> types;
    bool captchaMayFollow = false; // 0x12 after the listed types when a captcha key is held
};

int commandKey(qint16 mainCmd, qint16 subCmd) {
    return mainCmd * 256 + subCmd;
}

// Built once, on first use. The map is never changed afterwards, so the pointers ruleFor hands out
// stay valid until the program ends.
const std::map<int, CommandRule>& loginRules() {
    static const std::map<int, CommandRule> rules{
        {commandKey(2, 6), {{kAccount, kDevice, kClient}, true}},
        {commandKey(2, 7), {{kClient, kCaptcha}}},
        {commandKey(2, 9), {{kPin, kClient, kTicket, kRequestText}}},
        {commandKey(2, 12), {{kToken}}},
        {commandKey(3, 2), {{kPin, kClient, kTicket}}},
        {commandKey(3, 3), {{kPin, kClient, kTicket}}},
        {commandKey(4, 1), {{kDevice, kClient, kPhone}}},
        {commandKey(4, 2), {{kDevice, kClient, kPhone, kMessagePwd}}},
        {commandKey(4, 3), {{kDevice, kClient, kPhone}, true}},
        {commandKey(4, 4), {{kDevice, kClient, kPhone}}},
        {commandKey(4, 5), {{kDevice, kClient, kPhone, kMessagePwd}}},
        {commandKey(4, 6), {{kDevice, kClient, kPhone, kMessagePwd}}},
        {commandKey(4, 7), {{kDevice, kClient, kPhone}}},
        {commandKey(4, 8), {{kDevice, kClient}}},
        {commandKey(4, 9), {{kDevice, kClient}}},
        {commandKey(5, 1), {{kDevice, kClient, kWxCode}}},
        {commandKey(5, 4), {{kToken}}},
        {commandKey(5, 7), {{kDevice, kClient, kQq}}},
        {commandKey(5, 8), {{kDevice, kClient, kWxCode}}},
        {commandKey(5, 9), {{kDevice, kClient, kQq}}},
        {commandKey(7, 3), {{kDevice, kClient, kQrKey}}},
        {commandKey(7, 4), {{kDevice, kClient, kTicket, kPin, kQrKey}}},
        {commandKey(7, 6), {{kDevice, kClient, kQrKey}}},
    };
    return rules;
}

// Null means the endpoint does not take this command. Both reports have one fixed layout: the
// login report uses it whichever login command its header names, and the online report comes under
// 0/2 alone.
const CommandRule* ruleFor(const LoginHeader& header, LoginEndpoint endpoint) {
    static const CommandRule loginReport{{kDevice, kClient, kPin, kLoginReport, kReportAccount}};
    static const CommandRule onlineReport{{kDevice, kClient, kPin, kOnlineReport, kReportAccount}};
    switch (endpoint) {
    case LoginEndpoint::Login: {
        const auto it = loginRules().find(commandKey(header.mainCmd, header.subCmd));
        return it == loginRules().end() ? nullptr : &it->second;
    }
    case LoginEndpoint::LoginReport:
        return LoginRequest::isLoginCommand(header.mainCmd, header.subCmd) ? &loginReport : nullptr;
    case LoginEndpoint::OnlineReport:
        return header.mainCmd == 0 && header.subCmd == 2 ? &onlineReport : nullptr;
    }
    return nullptr;
}

// Strict UTF-8 of at most `maxBytes` bytes.
std::optional<QString> utf8(const QByteArray& bytes, int maxBytes) {
    // Checked before decoding, so an oversized value costs no conversion.
    if (bytes.size() > maxBytes) {
        return std::nullopt;
    }
    // Stateless makes a character cut off at the end an error; otherwise the decoder would hold
    // the partial bytes for a next call that never comes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() returns a lazy object, and storing it as QString is what runs the decoder. With
    // `auto` here, hasError() would be asked before anything was decoded.
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

// Reads the items of one field value in order and requires them to fill it exactly.
class ValueReader {
public:
    explicit ValueReader(const QByteArray& value)
        : reader_(value) {}

    // Once ok_ is false every later read is skipped, so callers can list their reads without
    // checking each one and ask done() at the end.
    void int16(qint16& value) { ok_ = ok_ && reader_.int16(value); }
    void int32(qint32& value) { ok_ = ok_ && reader_.int32(value); }
    void uint8(quint8& value) { ok_ = ok_ && reader_.uint8(value); }
    void counted(QString& text, int maxBytes = kMaxText) {
        QByteArray bytes;
        ok_ = ok_ && reader_.counted(bytes);
        if (ok_) {
            assign(bytes, text, maxBytes);
        }
    }
    // For text without a count of its own, which runs to the end of the value.
    void rest(QString& text, int maxBytes = kMaxText) {
        if (ok_) {
            assign(reader_.rest(), text, maxBytes);
        }
    }
    // Bytes left over fail the value just as a failed read does, so this must be asked after the
    // last read.
    bool done() const { return ok_ && reader_.atEnd(); }

private:
    // Text that fails the check is left empty, never half decoded.
    void assign(const QByteArray& bytes, QString& text, int maxBytes) {
        const auto decoded = utf8(bytes, maxBytes);
        ok_ = decoded.has_value();
        text = decoded.value_or(QString());
    }

    LoginBytesReader reader_;
    bool ok_ = true;
};

// The value is 20 hex digits followed by the guid as plain text. With a 32-byte guid it is 52
// bytes long, and the last of the four numbers must say 52 - 20 = 32.
bool readDevice(const QByteArray& value, LoginRequest& request) {
    // first() and sliced() below need at least this many bytes.
    if (value.size() < kDeviceHexLength) {
        return false;
    }
    const QByteArray hex = value.first(kDeviceHexLength);
    // QByteArray::fromHex skips characters that are not hex digits and takes upper case too, so
    // the digits are checked here; only lower case passes.
    for (const char c : hex) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    const QByteArray numbers = QByteArray::fromHex(hex);
    LoginBytesReader reader(numbers);
    qint16 guidLength = 0;
    // A negative guidLength can't match, as the right side is at least 0 after the size check
    // above.
    if (numbers.size() != kDeviceNumbersLength || !reader.int16(request.guidVersion) ||
        !reader.int16(request.terminalType) || !reader.int32(request.osVersion) ||
        !reader.int16(guidLength) || guidLength != value.size() - kDeviceHexLength) {
        return false;
    }
    const auto guid = utf8(value.sliced(kDeviceHexLength), kMaxText);
    request.guid = guid.value_or(QString());
    return guid.has_value();
}

// The reads must follow the order of the items in the value, because nothing in it names them; a
// swapped pair would fill the wrong members.
bool readClient(const QByteArray& value, LoginRequest& request) {
    LoginClientDescription& client = request.client;
    ValueReader reader(value);
    reader.int16(client.dbBufVersion);
    reader.int16(client.appID);
    reader.counted(client.clientType);
    reader.counted(client.clientOSVersion);
    reader.counted(client.clientVersion);
    reader.counted(client.screen);
    reader.counted(client.appName);
    reader.counted(client.networkType);
    reader.counted(client.area);
    reader.counted(client.uuid);
    reader.int32(client.getSig);
    reader.counted(client.sdkVersion);
    // The app ID is sent twice, here and in the header, and the two must agree. This is why parse
    // copies the header before any field is read.
    return reader.done() && client.appID == request.header.appID;
}

// The captcha field says "refresh" by the int16 1 and the byte 0x30 after the key, which reads
// the same as the answer "0": the command tells which it is.
bool readCaptcha(const QByteArray& value, bool refresh, LoginRequest& request) {
    request.hasCaptcha = true;
    request.captchaRefresh = refresh;
    ValueReader reader(value);
    reader.counted(request.captchaKey);
    if (!refresh) {
        reader.counted(request.captchaAnswer);
        return reader.done();
    }
    // For a refresh captchaAnswer stays empty, and the trailing int16 and byte must hold the fixed
    // values checked below.
    qint16 count = 0;
    quint8 mark = 0;
    reader.int16(count);
    reader.uint8(mark);
    return reader.done() && count == 1 && mark == kRefreshMark;
}

// The whole value is the text, with no count before it. An empty value gives an empty string and
// is not refused here.
bool readText(const QByteArray& value, QString& text, int maxBytes = kMaxText) {
    ValueReader reader(value);
    reader.rest(text, maxBytes);
    return reader.done();
}

bool readField(const LoginField& field, LoginRequest& request) {
    switch (field.type) {
    case kAccount: {
        ValueReader reader(field.value);
        reader.counted(request.account);
        reader.counted(request.password);
        return reader.done();
    }
    case kDevice:
        return readDevice(field.value, request);
    case kClient:
        return readClient(field.value, request);
    // Kept as raw bytes, with no UTF-8 check; only its size is limited.
    case kTicket:
        request.a2 = field.value;
        return field.value.size() <= kMaxTicket;
    case kPin:
        return readText(field.value, request.pin);
    case kToken:
        return readText(field.value, request.token);
    case kCaptcha:
        // Only 2/7 carries a refresh. The other commands that may carry this field, 2/6 and 4/3,
        // send a key and an answer.
        return readCaptcha(field.value, request.header.mainCmd == 2 && request.header.subCmd == 7,
                           request);
    case kLoginReport: {
        ValueReader reader(field.value);
        reader.int32(request.elapsedTime);
        reader.uint8(request.replyCode);
        return reader.done();
    }
    case kOnlineReport: {
        ValueReader reader(field.value);
        reader.uint8(request.reportType);
        return reader.done();
    }
    case kRequestText:
        return readText(field.value, request.requestText, kMaxRequestText);
    // Shares `account` with field 0x2; no rule lists both types, so neither overwrites the other.
    case kReportAccount:
        return readText(field.value, request.account);
    case kPhone:
        return readText(field.value, request.phoneNumber);
    case kMessagePwd:
        return readText(field.value, request.messagePwd);
    case kWxCode:
        return readText(field.value, request.wxCode);
    case kQq: {
        ValueReader reader(field.value);
        reader.counted(request.qqAccessToken);
        reader.counted(request.qqOpenID);
        return reader.done();
    }
    case kQrKey:
        return readText(field.value, request.qrCodeKey);
    // parse has already matched the types against a rule, so this is reached only if a rule gains
    // a type that has no case here.
    default:
        return false;
    }
}

// The cast to quint16 keeps a negative type readable: 0x1a prints as "0x1a", and -1 as "0xffff"
// instead of a signed number.
QString typeName(qint16 type) {
    return QStringLiteral("0x") + QString::number(quint16(type), 16);
}

} // namespace

// Reads the same table as ruleFor, so a command added there is also accepted in login reports.
bool LoginRequest::isLoginCommand(qint16 mainCmd, qint16 subCmd) {
    return loginRules().contains(commandKey(mainCmd, subCmd));
}

// `problem` is written only on failure, and callers preset it with the reason for an earlier stage
// that may have failed.
std::optional<LoginRequest> LoginRequest::parse(const LoginMessage& message, LoginEndpoint endpoint,
                                                QString& problem) {
    LoginRequest request;
    request.header = message.header;
    const LoginHeader& header = message.header;
    // Each field adds four bytes, its type and length words, to its value: a message with one
    // 30-byte field must state kSize + 34.
    const qsizetype total = qsizetype(LoginHeader::kSize) +
                            std::accumulate(message.fields.begin(), message.fields.end(),
                                            qsizetype(0), [](qsizetype sum, const LoginField& f) {
                                                return sum + 4 + f.value.size();
                                            });
    if (header.len != total) {
        problem = QStringLiteral("header length");
        return std::nullopt;
    }
    if (header.version != LoginHeader::kVersion || header.status != 0) {
        problem = QStringLiteral("header version or status");
        return std::nullopt;
    }
    const CommandRule* rule = ruleFor(header, endpoint);
    if (!rule) {
        problem = QStringLiteral("command %1/%2").arg(header.mainCmd).arg(header.subCmd);
        return std::nullopt;
    }
    // A copy, since the rule is shared by all requests. For 2/6 three fields must be 0x2, 0x4,
    // 0x8; with four, the last must be 0x12, and another type there fails the comparison below.
    std::vector<qint16> expected = rule->types;
    if (rule->captchaMayFollow && message.fields.size() == expected.size() + 1) {
        expected.push_back(kCaptcha);
    }
    for (const LoginField& field : message.fields) {
        request.types.push_back(field.type);
    }
    // One comparison covers a missing, extra, repeated or misplaced field, before any value is
    // looked at.
    if (request.types != expected) {
        problem = QStringLiteral("fields");
        return std::nullopt;
    }
    for (const LoginField& field : message.fields) {
        if (!readField(field, request)) {
            problem = QStringLiteral("field ") + typeName(field.type);
            return std::nullopt;
        }
    }
    return request;
}

} // namespace storeserver
