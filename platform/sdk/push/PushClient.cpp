/*
 * Plays the push service locally: one lazily made client holds the registration state in memory,
 * while the device token, tags and alias live in files under the Library folder. Registration
 * installs a registrar on the application and then asks it to register; the registrar reads or
 * makes the token on a later clock turn and reports success or failure to the application. The
 * stored values are read from their files at each call, so they outlive reset(), which drops only
 * the in-memory client. Answers to callers go through the clock and never arrive inside the call
 * that asked for them.
 */
#include "platform/sdk/push/PushClient.h"

#include "platform/core/Clock.h"
#include "platform/core/Json.h"
#include "platform/core/Paths.h"
#include "platform/core/StoredFile.h"
#include "platform/crypto/SecureRandom.h"
#include "platform/views/Application.h"

#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QtEndian>

#include <algorithm>
#include <memory>

namespace platform {

namespace {

constexpr char kTagsKey[] = "tags";
constexpr char kAliasKey[] = "alias";

std::unique_ptr<PushClient>& instance() {
    static std::unique_ptr<PushClient> client;
    return client;
}

QString folder() {
    return Paths::library() + QLatin1Char('/') + QLatin1String(PushClient::kFolder);
}

QString filePath(const char* name) {
    return folder() + QLatin1Char('/') + QLatin1String(name);
}

// Writes `bytes` readable by the user alone (the token names this installation).
bool writePrivate(const QByteArray& bytes, const QString& path) {
    if (!Paths::ensureDirectory(folder())) {
        return false;
    }
    StorageError error;
    if (!StoredFile::writeAtomically(bytes, path, &error)) {
        return false;
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

// A missing, unreadable or malformed file reads as an empty map, so the getters built on this
// return no tags and an empty alias instead of an error.
QVariantMap storedSettings() {
    StorageError error;
    const auto bytes = StoredFile::read(filePath(PushClient::kSettingsFile), &error);
    if (!bytes) {
        return {};
    }
    const auto parsed = Json::parseObject(*bytes);
    return parsed.ok() ? parsed.value : QVariantMap();
}

} // namespace

PushClient& PushClient::shared() {
    auto& client = instance();
    if (!client) {
        // The constructor is private, which std::make_unique could not reach.
        client.reset(new PushClient());
    }
    return *client;
}

void PushClient::reset() {
    // Destroys the client, so a reference taken from shared() earlier must not be used afterwards;
    // the next shared() starts with fresh fields.
    instance().reset();
}

// ---- Registration ----

void PushClient::registerForRemoteNotificationTypes(int types, const QVariantList&) {
    // Unknown bits are dropped: 9 is kept as 1, the badge bit alone.
    types_ = types & (kTypeBadge | kTypeSound | kTypeAlert);
    Application& application = Application::shared();
    // Installed before the request at the end, which is answered through it. The lambda captures
    // no client, so a reset() before the answer does not matter.
    application.setRemoteNotificationRegistrar([](Application& app) {
        // A service answers later, never inside the call.
        const QPointer<Application> target(&app);
        Clock::current().schedule(
            0,
            [target] {
                // The application may have been destroyed between the scheduling and this turn.
                if (!target) {
                    return;
                }
                const QByteArray token = deviceToken();
                if (token.isEmpty()) {
                    target->didFailToRegisterForRemoteNotifications(
                        QStringLiteral("no device token could be made"));
                } else {
                    target->didRegisterForRemoteNotifications(token);
                }
            },
            target.data());
    });
    application.registerForRemoteNotifications();
}

void PushClient::setupWithOption(const QVariantMap&, const QString& appKey, const QString& channel,
                                 bool apsForProduction) {
    setUp_ = true;
    appKey_ = appKey;
    channel_ = channel;
    production_ = apsForProduction;
}

QByteArray PushClient::deviceToken() {
    const QString path = filePath(kTokenFile);
    StorageError error;
    // Only a file of exactly kDeviceTokenLength bytes counts; a truncated one is replaced by a new
    // token.
    if (const auto stored = StoredFile::read(path, &error);
        stored && stored->size() == kDeviceTokenLength) {
        return *stored;
    }
    const auto bytes = SecureRandom::bytes(kDeviceTokenLength);
    // A token that could not be stored is not handed out, since the next call would make a
    // different one.
    if (!bytes || !writePrivate(*bytes, path)) {
        return {};
    }
    return *bytes;
}

void PushClient::registerDeviceToken(const QByteArray& token) {
    registeredToken_ = token;
}

// ---- Badge ----

bool PushClient::setBadge(int value) {
    if (value < 0 || value > kMaxBadge) {
        return false;
    }
    Application::shared().setApplicationIconBadgeNumber(value);
    return true;
}

void PushClient::resetBadge() {
    setBadge(0);
}

// ---- Messages ----

void PushClient::handleRemoteNotification(const QVariantMap&) {
    ++handledCount_;
}

QVariantMap PushClient::withMessageId(QVariantMap payload) {
    const QString key = QLatin1String(kMessageIdKey);
    if (Json::objectForKeyNotNull(payload, key).isValid()) {
        return payload;
    }
    const auto bytes = SecureRandom::bytes(sizeof(quint64));
    // A clock reading keeps ids apart should the generator fail.
    quint64 id = bytes ? qFromBigEndian<quint64>(bytes->constData())
                       : quint64(Clock::current().currentMSecsSinceEpoch());
    // Clearing the top bit makes the id fit a qint64 without turning negative. An id left at 0, as
    // from 0x8000000000000000, is raised to 1 below.
    id &= 0x7fffffffffffffffULL;
    payload.insert(key, qint64(std::max<quint64>(id, 1)));
    return payload;
}

// ---- Tags and alias ----

void PushClient::setTagsAlias(const QSet<QString>& tags, const QString& alias,
                              TagsAliasCallback callback) {
    // A set has no fixed order; sorting makes equal sets write the same text.
    QStringList sorted(tags.begin(), tags.end());
    sorted.sort();
    const auto json = Json::serialize(
        QVariantMap{{QLatin1String(kTagsKey), sorted}, {QLatin1String(kAliasKey), alias}});
    // When serialising fails nothing is written, and the earlier file stays as it was.
    const bool written = json.ok() && writePrivate(json.value, filePath(kSettingsFile));
    if (!callback) {
        return;
    }
    const int result = written ? kResultOk : -1;
    // The callback gets its own copies of the tags and alias, as the caller's references may be
    // gone by then.
    Clock::current().schedule(0, [callback = std::move(callback), result, tags, alias] {
        callback(result, tags, alias);
    });
}

QSet<QString> PushClient::storedTags() {
    const QStringList tags = storedSettings().value(QLatin1String(kTagsKey)).toStringList();
    return QSet<QString>(tags.begin(), tags.end());
}

QString PushClient::storedAlias() {
    return storedSettings().value(QLatin1String(kAliasKey)).toString();
}

} // namespace platform
