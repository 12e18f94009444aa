#pragma once
// Reading server replies the way every client of the API layer does: the integer value of a
// "code", its "message", and the app-wide events a reply or a failure raises.

#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

// Posted (object: the reply) when a reply asks the user to log in (code 3).
inline constexpr char QVMsgUserNeedLogin[] = "QVMsgUserNeedLogin";
// Posted (no object) on a transport failure of a community call; user information: the
// request under its class name and "error".
inline constexpr char ZODOdevAPIFailureNotification[] = "ZODOdevAPIFailureNotification";

class ServerReply {
public:
    static constexpr char kCodeKey[] = "code";
    static constexpr char kMessageKey[] = "message";
    static constexpr char kErrorKey[] = "error";
    static constexpr qint64 kNeedLoginCode = 3;
    // The callback-style clients' text when a reply brings no message of its own.
    static constexpr char kDefaultMessage[] = "服务器开小差啦,请稍后重试哈～";

    // The integer value of a code: a number's value, or the leading decimal integer of a text
    // (0 when there is none); 0 for anything else.
    static qint64 intValue(const QVariant& code);
    // A text that is entirely a decimal integer after optional leading blanks.
    static bool isDecimalInteger(const QVariant& code);
    // A text with at least one character.
    static bool isNonEmptyText(const QVariant& value);
    // The reply's "message" when it is a non-empty text, else `fallback`.
    static QString messageOr(const QVariantMap& reply, const QString& fallback);
    static void postNeedLogin(const QVariant& reply);
};
