// The now-playing centre over MPRIS on the program's own session bus, seen by a client on a
// connection of its own as a desktop's media controls see it: published only while the app
// receives remote-control events, its metadata with a readable art PNG, PropertiesChanged on
// each change, the desktop's commands as the application's remote-control events; and with no
// bus nothing published and nothing failing.

#include "platform/media/NowPlayingInfoCenter.h"

#include "platform/core/Paths.h"
#include "platform/views/Application.h"
#include "platform/views/Event.h"

#include "tests/support/DesktopServices.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QStandardPaths>
#include <QtDBus/QDBusArgument>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusObjectPath>
#include <QtDBus/QDBusPendingCall>
#include <QtDBus/QDBusVariant>
#include <QtGui/QImage>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace nowplayinginfocentertest {

namespace {

using platform::Application;
using platform::Event;
using platform::NowPlayingInfoCenter;

constexpr char kClient[] = "media-controls";
constexpr char kProperties[] = "org.freedesktop.DBus.Properties";
constexpr int kBusMs = 5000;

// Keeps each event's subtype as a plain number, in order of arrival, so that a test can compare
// the whole list with the one it expects.
class RemoteControlRecorder final : public platform::ApplicationDelegate {
public:
    void remoteControlReceivedWithEvent(Event* event) override {
        events.push_back(static_cast<int>(event->subtype()));
    }
    std::vector<int> events;
};

// What the desktop's media controls see and send, on their own connection.
class MediaControls : public QObject {
    Q_OBJECT

public:
    // The connection is opened under a name of its own, apart from the one the centre publishes
    // on, so what is seen here has really crossed the bus. The empty service name in the
    // subscription accepts the signal from any sender; the object path and interface narrow it
    // down.
    explicit MediaControls(const QString& address)
        : bus_(QDBusConnection::connectToBus(address, QString::fromLatin1(kClient))) {
        bus_.connect(QString(), QString::fromLatin1(NowPlayingInfoCenter::kObjectPath),
                     QString::fromLatin1(kProperties), QStringLiteral("PropertiesChanged"), this,
                     SLOT(onPropertiesChanged(QString, QVariantMap, QStringList)));
    }
    // Qt keeps named connections until they are disconnected. Giving up the name here lets the
    // next test's client open a new connection under it instead of getting this one back.
    ~MediaControls() override { QDBusConnection::disconnectFromBus(QString::fromLatin1(kClient)); }

    bool connected() const { return bus_.isConnected(); }
    // Asks the bus itself whether the service name has an owner. The answer can lag behind the
    // centre's own state, so tests poll it with a wait.
    bool seesPlayer() const {
        return bus_.interface()->isServiceRegistered(
            QString::fromLatin1(NowPlayingInfoCenter::kServiceName));
    }

    // A method call, waited for (the centre answers from this thread's event loop).
    QDBusMessage call(const QString& interface, const QString& method,
                      const QVariantList& arguments = {}) {
        QDBusMessage message = QDBusMessage::createMethodCall(
            QString::fromLatin1(NowPlayingInfoCenter::kServiceName),
            QString::fromLatin1(NowPlayingInfoCenter::kObjectPath), interface, method);
        message.setArguments(arguments);
        // Sent asynchronously because caller and centre share a thread: a blocking call would stop
        // the event loop that has to produce the answer. If the wait runs out after 5 seconds,
        // reply() gives an invalid message, which property() turns into an empty QVariant.
        QDBusPendingCall pending = bus_.asyncCall(message);
        testsupport::waitUntil([&] { return pending.isFinished(); }, kBusMs);
        return pending.reply();
    }
    // Drops the reply but still waits for it. Once the reply is in, the centre has taken the
    // command, so a test can look at the recorded events straight away.
    void command(const char* method) {
        call(QString::fromLatin1(NowPlayingInfoCenter::kPlayerInterface),
             QString::fromLatin1(method));
    }
    QVariant property(const char* name,
                      const char* interface = NowPlayingInfoCenter::kPlayerInterface) {
        const QDBusMessage reply =
            call(QString::fromLatin1(kProperties), QStringLiteral("Get"),
                 {QString::fromLatin1(interface), QString::fromLatin1(name)});
        // An error reply or a timeout yields an invalid QVariant, which reads as an empty string,
        // false or 0. A comparison with a real value then fails instead of crashing.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            return {};
        }
        // Get wraps its result in a D-Bus variant, so two layers come off: the QDBusVariant, then
        // the value inside it.
        return reply.arguments().constFirst().value<QDBusVariant>().variant();
    }
    QVariantMap metadata() {
        QVariantMap map;
        // A dictionary nested in a variant arrives still marshalled, as a QDBusArgument, and has
        // to be streamed into a map before its keys can be looked up.
        property("Metadata").value<QDBusArgument>() >> map;
        return map;
    }

    // One entry for each announcement on the player interface, holding the changed properties by
    // name, in order of arrival.
    std::vector<QVariantMap> changes;

private Q_SLOTS:
    void onPropertiesChanged(const QString& interface, const QVariantMap& changed,
                             const QStringList&) {
        // The signal is shared by all interfaces of the object and names the one concerned.
        // Leaving out the others keeps the count and the indexes in changes tied to player
        // properties.
        if (interface == QLatin1String(NowPlayingInfoCenter::kPlayerInterface)) {
            changes.push_back(changed);
        }
    }

private:
    QDBusConnection bus_;
};

// Gives each test a recorder as the application's delegate and a separate client on the bus. The
// application and the default centre outlive a single test, so TearDown has to undo what a test
// did to them.
class NowPlayingInfoCenterTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::DesktopServices& services = testsupport::DesktopServices::shared();
        if (!services.hasBus()) {
            // A missing bus is excused only where dbus-daemon is not installed. If the program is
            // there but the bus did not start, the test fails, so a broken setup cannot pass as a
            // skip.
            if (!QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()) {
                FAIL() << "the program's session bus did not start";
            }
            GTEST_SKIP() << "dbus-daemon is not installed";
        }
        Application::shared().setDelegate(recorder);
        controls = std::make_unique<MediaControls>(services.busAddress());
        ASSERT_TRUE(controls->connected());
    }
    void TearDown() override {
        // Receiving is switched off here even if a test stopped early at an ASSERT; otherwise the
        // next test would begin with it on, and its first checks expect nothing published. The
        // client goes last, closing its connection in its destructor.
        Application::shared().endReceivingRemoteControlEvents();
        Application::shared().setDelegate(nullptr);
        NowPlayingInfoCenter::reset();
        controls.reset();
    }

    // The count is the total since the fixture was set up, not the number of new announcements, so
    // successive waits in one test ask for 1, 2, 3.
    bool waitForChanges(std::size_t count) {
        return testsupport::waitUntil([&] { return controls->changes.size() >= count; }, kBusMs);
    }

    std::shared_ptr<RemoteControlRecorder> recorder = std::make_shared<RemoteControlRecorder>();
    std::unique_ptr<MediaControls> controls;
};

TEST_F(NowPlayingInfoCenterTest, IsOnTheBusWhileRemoteControlIsReceived) {
    NowPlayingInfoCenter& center = NowPlayingInfoCenter::defaultCenter();
    EXPECT_FALSE(center.isPublished());
    EXPECT_FALSE(controls->seesPlayer());

    Application::shared().beginReceivingRemoteControlEvents();
    // The centre's own state follows within the call, while the client's view is waited for, since
    // the name has to be registered on the bus first.
    EXPECT_TRUE(center.isPublished());
    ASSERT_TRUE(testsupport::waitUntil([&] { return controls->seesPlayer(); }, kBusMs));
    EXPECT_EQ(controls->property("Identity", NowPlayingInfoCenter::kRootInterface).toString(),
              QStringLiteral("zozuru"));
    // No playback state has been set yet, so this is the starting value.
    EXPECT_EQ(controls->property("PlaybackStatus").toString(), QStringLiteral("Stopped"));

    Application::shared().endReceivingRemoteControlEvents();
    EXPECT_FALSE(center.isPublished());
    EXPECT_TRUE(testsupport::waitUntil([&] { return !controls->seesPlayer(); }, kBusMs));
}

// The information reaches the desktop as MPRIS metadata; the artwork as a PNG under the caches
// folder that reads back as the picture given.
TEST_F(NowPlayingInfoCenterTest, MetadataCarriesTheInformationAndAReadableArtPng) {
    // Receiving begins before the centre is asked for, the reverse of the test above; publishing
    // has to work in both orders.
    Application::shared().beginReceivingRemoteControlEvents();
    NowPlayingInfoCenter& center = NowPlayingInfoCenter::defaultCenter();
    // Width and height differ so that a swap would show in the size check. PNG is lossless, so the
    // colour at the middle, (20, 30), can be compared exactly.
    QImage cover(40, 60, QImage::Format_RGB32);
    cover.fill(QColor(190, 57, 69));
    center.setNowPlayingInfo({
        {QString::fromLatin1(NowPlayingInfoCenter::kTitle), QStringLiteral("论语")},
        {QString::fromLatin1(NowPlayingInfoCenter::kArtist), QStringLiteral("学而第一")},
        {QString::fromLatin1(NowPlayingInfoCenter::kAlbumTitle), QStringLiteral("孔子")},
        {QString::fromLatin1(NowPlayingInfoCenter::kPlaybackDuration), 125},
        {QString::fromLatin1(NowPlayingInfoCenter::kElapsedPlaybackTime), 12.5},
        {QString::fromLatin1(NowPlayingInfoCenter::kArtwork), cover},
    });
    const QVariantMap metadata = controls->metadata();
    EXPECT_EQ(metadata.value(QStringLiteral("xesam:title")).toString(), QStringLiteral("论语"));
    // MPRIS defines the artist as a list of strings, so the single name given arrives as a list of
    // one.
    EXPECT_EQ(metadata.value(QStringLiteral("xesam:artist")).toStringList(),
              QStringList{QStringLiteral("学而第一")});
    EXPECT_EQ(metadata.value(QStringLiteral("xesam:album")).toString(), QStringLiteral("孔子"));
    // Times are given in seconds and published in microseconds: 125 becomes 125,000,000, and
    // below, the elapsed 12.5 becomes 12,500,000, so the half second must survive the conversion.
    EXPECT_EQ(metadata.value(QStringLiteral("mpris:length")).toLongLong(), 125000000);
    EXPECT_TRUE(metadata.contains(QStringLiteral("mpris:trackid")));
    EXPECT_EQ(controls->property("Position").toLongLong(), 12500000);

    const QUrl art(metadata.value(QStringLiteral("mpris:artUrl")).toString());
    ASSERT_TRUE(art.isLocalFile());
    EXPECT_TRUE(art.toLocalFile().startsWith(platform::Paths::caches() + u'/'));
    const QImage read(art.toLocalFile());
    ASSERT_FALSE(read.isNull());
    EXPECT_EQ(read.size(), cover.size());
    EXPECT_EQ(read.pixelColor(20, 30), QColor(190, 57, 69));

    // Information without artwork, or none at all, publishes no picture.
    center.setNowPlayingInfo(
        {{QString::fromLatin1(NowPlayingInfoCenter::kTitle), QStringLiteral("x")}});
    // New information replaces the old as a whole and is not merged into it: the artwork set above
    // is gone because this map does not name it.
    EXPECT_FALSE(controls->metadata().contains(QStringLiteral("mpris:artUrl")));
    center.setNowPlayingInfo({});
    const QVariantMap empty = controls->metadata();
    EXPECT_FALSE(empty.contains(QStringLiteral("xesam:title")));
    EXPECT_FALSE(empty.contains(QStringLiteral("mpris:length")));
}

// Each change is announced: the metadata, the playing state, the skip offers.
TEST_F(NowPlayingInfoCenterTest, ChangesAreAnnounced) {
    Application::shared().beginReceivingRemoteControlEvents();
    NowPlayingInfoCenter& center = NowPlayingInfoCenter::defaultCenter();
    ASSERT_TRUE(testsupport::waitUntil([&] { return controls->seesPlayer(); }, kBusMs));

    center.setNowPlayingInfo(
        {{QString::fromLatin1(NowPlayingInfoCenter::kTitle), QStringLiteral("Alice")}});
    // Waiting after each step keeps the announcements apart and in order, so that changes[0], [1]
    // and [2] below belong to the metadata, the state and the skip offer.
    ASSERT_TRUE(waitForChanges(1));
    center.setPlaybackState(NowPlayingInfoCenter::PlaybackState::Playing);
    ASSERT_TRUE(waitForChanges(2));
    center.setCanSkip(true);
    ASSERT_TRUE(waitForChanges(3));
    // No change, no announcement.
    center.setPlaybackState(NowPlayingInfoCenter::PlaybackState::Playing);
    center.setCanSkip(true);
    // The condition is never true, so this simply lets events run for 200 ms, time for an unwanted
    // announcement to arrive before the count is checked.
    testsupport::waitUntil([] { return false; }, 200);
    // An ASSERT, because the lines below index three entries.
    ASSERT_EQ(controls->changes.size(), 3u);

    EXPECT_TRUE(controls->changes[0].contains(QStringLiteral("Metadata")));
    EXPECT_EQ(controls->changes[1].value(QStringLiteral("PlaybackStatus")).toString(),
              QStringLiteral("Playing"));
    // The one skip setting drives both properties, and both arrive in the same announcement.
    EXPECT_TRUE(controls->changes[2].value(QStringLiteral("CanGoNext")).toBool());
    EXPECT_TRUE(controls->changes[2].value(QStringLiteral("CanGoPrevious")).toBool());
    // Reading the property must agree with what was announced.
    EXPECT_TRUE(controls->property("CanGoNext").toBool());
}

// The desktop's commands become the application's remote-control events: play-pause by the
// playing state, next and previous only while skipping is offered.
TEST_F(NowPlayingInfoCenterTest, CommandsBecomeRemoteControlEvents) {
    Application::shared().beginReceivingRemoteControlEvents();
    NowPlayingInfoCenter& center = NowPlayingInfoCenter::defaultCenter();
    ASSERT_TRUE(testsupport::waitUntil([&] { return controls->seesPlayer(); }, kBusMs));
    // The events are the subtype numbers the delegate should see. PlayPause gives 101 while
    // playing and 100 when paused or stopped, the same numbers as Pause and Play. An empty list
    // means that the command is answered but passes nothing on, as for Next without the skip
    // offer, or Stop even with it.
    const struct {
        NowPlayingInfoCenter::PlaybackState state;
        bool canSkip;
        const char* command;
        std::vector<int> events;
    } cases[] = {
        {NowPlayingInfoCenter::PlaybackState::Paused, false, "Play", {100}},
        {NowPlayingInfoCenter::PlaybackState::Playing, false, "Pause", {101}},
        {NowPlayingInfoCenter::PlaybackState::Playing, false, "PlayPause", {101}},
        {NowPlayingInfoCenter::PlaybackState::Paused, false, "PlayPause", {100}},
        {NowPlayingInfoCenter::PlaybackState::Stopped, false, "PlayPause", {100}},
        {NowPlayingInfoCenter::PlaybackState::Playing, true, "Next", {104}},
        {NowPlayingInfoCenter::PlaybackState::Playing, true, "Previous", {105}},
        {NowPlayingInfoCenter::PlaybackState::Playing, false, "Next", {}},
        {NowPlayingInfoCenter::PlaybackState::Playing, false, "Previous", {}},
        {NowPlayingInfoCenter::PlaybackState::Playing, true, "Stop", {}},
    };
    for (const auto& c : cases) {
        // The recorder and the centre last through the whole table, so each case clears the events
        // and sets both the state and the skip offer instead of relying on the case before.
        recorder->events.clear();
        center.setPlaybackState(c.state);
        center.setCanSkip(c.canSkip);
        controls->command(c.command);
        EXPECT_EQ(recorder->events, c.events) << c.command << " canSkip " << c.canSkip;
    }
}

// Without a bus the centre keeps what it is given and publishes nothing; nothing fails.
TEST_F(NowPlayingInfoCenterTest, WithoutABusNothingIsPublished) {
    const QString name = QStringLiteral("no-bus");
    // No socket exists at this path, so the connection stays unconnected, yet it is registered
    // under the name that the centre is then given.
    QDBusConnection::connectToBus(QStringLiteral("unix:path=") + platform::Paths::home() +
                                      QStringLiteral("/no-bus-here"),
                                  name);
    {
        // A centre of the test's own, not the shared default one. The inner block destroys it
        // before the connection it was given is dropped by name.
        NowPlayingInfoCenter center(name);
        Application::shared().beginReceivingRemoteControlEvents();
        EXPECT_FALSE(center.isPublished());
        center.setNowPlayingInfo(
            {{QString::fromLatin1(NowPlayingInfoCenter::kTitle), QStringLiteral("t")}});
        center.setPlaybackState(NowPlayingInfoCenter::PlaybackState::Playing);
        center.setCanSkip(true);
        // The information is read back from the centre itself, since there is no bus to ask.
        EXPECT_EQ(center.nowPlayingInfo()
                      .value(QString::fromLatin1(NowPlayingInfoCenter::kTitle))
                      .toString(),
                  QStringLiteral("t"));
        EXPECT_FALSE(center.isPublished());
    }
    QDBusConnection::disconnectFromBus(name);
}

} // namespace

} // namespace nowplayinginfocentertest

#include "NowPlayingInfoCenterTest.moc"
