/*
 * Draws random digits as a PNG with noise lines and keeps the answer in a database row until it is
 * checked, replaced or too old. Issuing and refreshing both end in the local store(), which makes
 * key, answer and picture and inserts the row before handing them out. Checking goes through
 * answer(), which applies the age limit, and then deletes the row. No state is held in memory, so
 * the table has to be registered before the other calls can work.
 */
#include "tools/store-server/LoginCaptchas.h"

#include "tools/store-server/ApiRegistry.h"
#include "tools/store-server/Store.h"

#include "platform/crypto/SecureRandom.h"

#include <QtCore/QBuffer>
#include <QtCore/QDateTime>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QImage>
#include <QtGui/QPainter>

namespace storeserver {

namespace {

constexpr int kAnswerDigits = 4;
constexpr int kKeyBytes = 16;
constexpr qint64 kLifetimeMs = 10 * 60 * 1000;
constexpr qint64 kRefreshWindowMs = 60 * 1000;
constexpr int kWidth = 120;
constexpr int kHeight = 44;
constexpr int kNoiseLines = 6;

qint64 nowMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

std::optional<LoginCaptcha> store(Store& store, qint64 chainStartMs, int refreshes) {
    // Key and answer come from one draw of 20 bytes: the first 16 become 32 hex characters, the
    // last four one digit each. One test for failure covers both.
    const auto random = platform::SecureRandom::bytes(kKeyBytes + kAnswerDigits);
    if (!random) {
        return std::nullopt;
    }
    LoginCaptcha captcha;
    captcha.key = QString::fromLatin1(random->first(kKeyBytes).toHex());
    for (int i = 0; i < kAnswerDigits; ++i) {
        // A byte of 203 gives 203 % 10 = 3, the character '3'. Without quint8 a negative char
        // would give a negative remainder.
        captcha.answer.append(QChar(u'0' + quint8(random->at(kKeyBytes + i)) % 10));
    }
    captcha.picture = LoginCaptchas::draw(captcha.answer);
    // An empty picture stops the condition before the INSERT, so no row is left for a captcha that
    // cannot be shown.
    if (captcha.picture.isEmpty() ||
        !store.run(QStringLiteral("INSERT INTO login_captchas (key, answer, created_ms,"
                                  " chain_started_ms, refreshes) VALUES (?, ?, ?, ?, ?)"),
                   {captcha.key, captcha.answer, nowMs(), chainStartMs, refreshes})) {
        return std::nullopt;
    }
    return captcha;
}

} // namespace

void LoginCaptchas::registerTables(ApiRegistry& registry) {
    registry.addTable(QStringLiteral("CREATE TABLE IF NOT EXISTS login_captchas ("
                                     " key TEXT PRIMARY KEY,"
                                     " answer TEXT NOT NULL,"
                                     " created_ms INTEGER NOT NULL,"
                                     " chain_started_ms INTEGER NOT NULL,"
                                     " refreshes INTEGER NOT NULL)"));
}

std::optional<LoginCaptcha> LoginCaptchas::issue(Store& database) {
    return store(database, nowMs(), 0);
}

bool LoginCaptchas::check(Store& database, const QString& key, const QString& given) {
    // Read before the DELETE, since afterwards there is no row to compare with. An expired row
    // gives no answer here but is still removed.
    const auto expected = answer(database, key);
    database.run(QStringLiteral("DELETE FROM login_captchas WHERE key = ?"), {key});
    return expected && !given.isEmpty() && expected->compare(given, Qt::CaseInsensitive) == 0;
}

LoginCaptchas::RefreshResult LoginCaptchas::refresh(Store& database, const QString& key,
                                                    LoginCaptcha& captcha) {
    // An empty key skips the lookup and keeps these values, the same ones issue() passes.
    qint64 chainStart = nowMs();
    int refreshes = 0;
    if (!key.isEmpty()) {
        const auto rows =
            database.query(QStringLiteral("SELECT chain_started_ms, refreshes FROM login_captchas"
                                          " WHERE key = ? AND created_ms > ?"),
                           {key, nowMs() - kLifetimeMs});
        if (!rows || rows->empty()) {
            return RefreshResult::UnknownKey;
        }
        chainStart = rows->front().value(QStringLiteral("chain_started_ms")).toLongLong();
        // Counts the refresh now being asked for. With 20 already in the row this gives 21, which
        // is refused while the chain is at most 60 seconds old.
        refreshes = rows->front().value(QStringLiteral("refreshes")).toInt() + 1;
        if (nowMs() - chainStart > kRefreshWindowMs) {
            chainStart = nowMs();
            refreshes = 0;
        } else if (refreshes > kMaxRefreshesPerMinute) {
            // Returns before the DELETE, so after a refusal the old picture can still be answered.
            return RefreshResult::TooFast;
        }
        database.run(QStringLiteral("DELETE FROM login_captchas WHERE key = ?"), {key});
    }
    // The new row inherits the chain's start and count; otherwise each refresh would look like the
    // first.
    const auto made = store(database, chainStart, refreshes);
    if (!made) {
        return RefreshResult::Failed;
    }
    captcha = *made;
    return RefreshResult::Refreshed;
}

std::optional<QString> LoginCaptchas::answer(Store& database, const QString& key) {
    const auto rows =
        database.query(QStringLiteral("SELECT answer FROM login_captchas WHERE key = ?"
                                      " AND created_ms > ?"),
                       {key, nowMs() - kLifetimeMs});
    if (!rows || rows->empty()) {
        return std::nullopt;
    }
    return rows->front().value(QStringLiteral("answer")).toString();
}

QByteArray LoginCaptchas::draw(const QString& answer) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(QColor(0xF2, 0xF2, 0xEC));
    {
        // The block around the painter ends it before save() reads the image.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // Four bytes per line, 24 in all. If the generator fails, zero bytes put both ends of each
        // line at (0, 0) and the digits are still drawn.
        const QByteArray noise = platform::SecureRandom::bytes(kNoiseLines * 4)
                                     .value_or(QByteArray(kNoiseLines * 4, '\0'));
        painter.setPen(QPen(QColor(0x99, 0xAA, 0xBB), 1.5));
        for (int i = 0; i < kNoiseLines; ++i) {
            // Byte j of line i, brought into the picture: 200 gives x = 200 % 120 = 80 or y = 200
            // % 44 = 24.
            const auto at = [&](int j, int range) { return quint8(noise.at(i * 4 + j)) % range; };
            painter.drawLine(at(0, kWidth), at(1, kHeight), at(2, kWidth), at(3, kHeight));
        }
        QFont font;
        font.setPixelSize(28);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(QColor(0x33, 0x44, 0x66));
        painter.drawText(QRect(0, 0, kWidth, kHeight), Qt::AlignCenter, answer);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace storeserver
