#pragma once
// The push service's client. No push service exists on this system, so the client keeps to
// this machine what a service would hold: registration answers, through the application's
// registrar, with a device token of random bytes made once and kept in the app home; tags and
// alias are kept in the client's own file and their callback gets result 0; the badge is the
// application's icon badge. Payloads reach the app from a local source (a second start of the
// app) and are handed back here as a service's client would see them. Main thread only.

#include <QtCore/QByteArray>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <functional>

namespace platform {

class PushClient {
public:
    // Notification types (bits): badge, sound, alert.
    static constexpr int kTypeBadge = 1;
    static constexpr int kTypeSound = 2;
    static constexpr int kTypeAlert = 4;
    // The result code of a taken tags-and-alias request.
    static constexpr int kResultOk = 0;
    static constexpr qsizetype kDeviceTokenLength = 32;
    // The client's folder under the app home's Library, its token file and its settings file.
    static constexpr char kFolder[] = "PushClient";
    static constexpr char kTokenFile[] = "deviceToken";
    static constexpr char kSettingsFile[] = "tagsAndAlias.json";
    // The payload key of the message id a push service gives every message.
    static constexpr char kMessageIdKey[] = "_j_msgid";
    // The badge the service takes.
    static constexpr int kMaxBadge = 99999;

    using TagsAliasCallback =
        std::function<void(int resultCode, const QSet<QString>& tags, const QString& alias)>;

    static PushClient& shared();
    // Forgets what the client holds in memory (tests); the files stay.
    static void reset();

    // ---- Registration ----
    // Asks the application to register for `types`; this client is its registrar and answers
    // with the device token on the next turn of the clock, or with a failure when no token
    // can be made.
    void registerForRemoteNotificationTypes(int types, const QVariantList& categories = {});
    int notificationTypes() const { return types_; }
    // Sets the client up with the launch options, the app key, the channel and the environment.
    void setupWithOption(const QVariantMap& launchOptions, const QString& appKey,
                         const QString& channel, bool apsForProduction);
    bool isSetUp() const { return setUp_; }
    QString appKey() const { return appKey_; }
    QString channel() const { return channel_; }
    bool isProduction() const { return production_; }
    // The token of this installation: made once from the random generator and kept in the app
    // home; empty when no random bytes or no file could be had.
    static QByteArray deviceToken();
    // The token the app handed back after registration.
    void registerDeviceToken(const QByteArray& token);
    QByteArray registeredDeviceToken() const { return registeredToken_; }

    // ---- Badge (the application's icon badge) ----
    // False for a value outside 0…kMaxBadge.
    bool setBadge(int value);
    void resetBadge();

    // ---- Messages ----
    // A received payload, as the app hands it over before it acts on it.
    void handleRemoteNotification(const QVariantMap& payload);
    int handledCount() const { return handledCount_; }
    // `payload` with a fresh positive message id when it has none, as a service gives one.
    static QVariantMap withMessageId(QVariantMap payload);

    // ---- Tags and alias ----
    // Keeps `tags` and `alias` in the client's file; the callback gets kResultOk (or −1 when
    // the file cannot be written) with them on the next turn of the clock.
    void setTagsAlias(const QSet<QString>& tags, const QString& alias, TagsAliasCallback callback);
    // What the client's file holds.
    static QSet<QString> storedTags();
    static QString storedAlias();

private:
    PushClient() = default;

    int types_ = 0;
    bool setUp_ = false;
    QString appKey_;
    QString channel_;
    bool production_ = false;
    QByteArray registeredToken_;
    int handledCount_ = 0;
};

} // namespace platform
