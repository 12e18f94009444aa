/*
 * Compares, copies, prints and fills account values, keeping a missing text (null) apart from an
 * empty one.
 */
#include "src/account/QVUserModel.h"

namespace {

constexpr char kRemoteUserNameKey[] = "userName";
constexpr char kRemotePinKey[] = "pin";

// Both missing, or both present with the same contents.
bool agree(const QString& a, const QString& b) {
    // QString's == treats null and empty as equal, so nulls are settled first: null against ""
    // does not agree.
    if (a.isNull() || b.isNull()) {
        return a.isNull() && b.isNull();
    }
    return a == b;
}

} // namespace

bool QVUserModel::isEqual(const QVUserModel& other) const {
    return agree(userPin_, other.userPin_) && agree(userName_, other.userName_) &&
           agree(password_, other.password_) && agree(authCode_, other.authCode_) &&
           agree(encryptKey_, other.encryptKey_);
}

QVUserModel QVUserModel::copy() const {
    QVUserModel copied = *this;
    copied.isCollegeKrelineUser_ = false;
    return copied;
}

QString QVUserModel::description() const {
    // The two-argument arg() substitutes in one pass, so a name containing "%2" stays as it is.
    return QStringLiteral("userName:%1, pin: %2").arg(userName_, userPin_);
}

void QVUserModel::setDataFromRemoteWithDic(const QVariantMap& dic) {
    const QVariant name = dic.value(QLatin1String(kRemoteUserNameKey));
    const QVariant pin = dic.value(QLatin1String(kRemotePinKey));
    // A key that is absent clears the old value.
    userName_ = name.isNull() ? QString() : name.toString();
    userPin_ = pin.isNull() ? QString() : pin.toString();
}
