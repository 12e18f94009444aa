#pragma once
// A login-protocol request read and checked: its header, the typed fields its command must
// carry in their order, and each field's value laid out as the protocol says. Anything else
// (an unknown command, a missing, extra or misplaced field, a count that does not fill its
// value exactly, text that is not UTF-8 or too long) is refused with the reason.

#include "tools/store-server/LoginMessage.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>
#include <vector>

namespace storeserver {

// Where a request came in: each endpoint takes its own commands.
enum class LoginEndpoint { Login, LoginReport, OnlineReport };

struct LoginClientDescription {
    qint16 dbBufVersion = 0;
    qint16 appID = 0;
    QString clientType;
    QString clientOSVersion;
    QString clientVersion;
    QString screen;
    QString appName;
    QString networkType;
    QString area;
    QString uuid;
    qint32 getSig = 0;
    QString sdkVersion;
};

struct LoginRequest {
    LoginHeader header;
    std::vector<qint16> types; // the field types, in order

    QString account; // 0x2, or 0x18 in reports
    QString password;
    qint16 guidVersion = 0; // 0x4
    qint16 terminalType = 0;
    qint32 osVersion = 0;
    QString guid;
    LoginClientDescription client; // 0x8
    QByteArray a2;                 // 0xa
    QString pin;                   // 0x10
    QString token;                 // 0x11
    bool hasCaptcha = false;       // 0x12
    QString captchaKey;
    QString captchaAnswer;
    bool captchaRefresh = false;
    qint32 elapsedTime = 0; // 0x13
    quint8 replyCode = 0;
    quint8 reportType = 0; // 0x14
    QString requestText;   // 0x17
    QString phoneNumber;   // 0x19
    QString messagePwd;    // 0x1a
    QString wxCode;        // 0x1c
    QString qqAccessToken; // 0x20
    QString qqOpenID;
    QString qrCodeKey; // 0x24

    // True for the commands the login endpoint answers (and the login report may name).
    static bool isLoginCommand(qint16 mainCmd, qint16 subCmd);
    static std::optional<LoginRequest> parse(const LoginMessage& message, LoginEndpoint endpoint,
                                             QString& problem);
};

} // namespace storeserver
