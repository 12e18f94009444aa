#pragma once
// The helpers every request and screen reaches for: the persistent device id, the common
// request parameters, the lower-case MD5, value validation, the screen scale and a default for
// empty values.

#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

class ZODOdevUtils {
public:
    // The persistent device id (UIDeviceAddition::deviceUDID), "" when there is none.
    static QString uuid();
    // The client name the server knows the device by: "ipad" on a tablet, "iphone" otherwise.
    static QString clientName();
    // The ten common request parameters, made on the first call and the same for the rest of
    // the run: later changes of name, version or per-launch id are not seen. Any thread.
    static QVariantMap specialParams();
    // Forgets the kept parameters, so the next call makes them afresh (tests).
    static void forgetSpecialParams();
    // The parameters as they would be made now (what specialParams() keeps from its first
    // call).
    static QVariantMap makeSpecialParams();

    // MD5 of the text's UTF-8 bytes up to the first zero byte, 32 lower-case hex digits.
    static QString MD5Encode(const QString& text);

    // A text of at least one character.
    static bool validateString(const QVariant& object);
    // A list with at least one element.
    static bool validateArray(const QVariant& object);
    // A dictionary, empty or not.
    static bool validateDictionary(const QVariant& object);

    // The screen's scale, cut to an integer.
    static int screenScale();
    // `defaultValue` when `value` is missing, JSON null, "" or "(null)"; else `value`.
    static QVariant getDefaultValueIfEmpty(const QVariant& value, const QVariant& defaultValue);

    // Makes sure the helper table is filled (it fills itself on first use as well).
    static void load();
};
