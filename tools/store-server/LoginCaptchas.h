#pragma once
// Picture captchas of the login service: a random four-digit answer drawn as a small PNG
// (far under the 32,767 bytes its count word allows), kept under a random key for ten minutes.
// An answer is checked once: right or wrong, the picture is used up.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

namespace storeserver {

class ApiRegistry;
class Store;

struct LoginCaptcha {
    QString key;
    QString answer;
    QByteArray picture; // PNG
};

class LoginCaptchas {
public:
    static constexpr int kMaxRefreshesPerMinute = 20;

    enum class RefreshResult { Refreshed, UnknownKey, TooFast, Failed };

    static void registerTables(ApiRegistry& registry);

    // A new captcha; nothing when the store or the random generator fails.
    static std::optional<LoginCaptcha> issue(Store& store);
    // True when `key` is a live captcha and `answer` is its answer (case ignored); the
    // captcha is used up either way.
    static bool check(Store& store, const QString& key, const QString& answer);
    // A new picture in place of the one under `key` (an empty key starts afresh); more than
    // kMaxRefreshesPerMinute refreshes of one chain in a minute are refused.
    static RefreshResult refresh(Store& store, const QString& key, LoginCaptcha& captcha);
    // The answer of a live captcha (tests read it through a hook).
    static std::optional<QString> answer(Store& store, const QString& key);

    static QByteArray draw(const QString& answer);
};

} // namespace storeserver
