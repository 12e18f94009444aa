/*
 * Exercises a table of numbered callables, so a slot is known here by what it answers rather than
 * by a name. Much of what the slots return depends on outside state: the bundle and documents
 * folders, the edition flag, the device profile, the network status, the clock and the default
 * time zone. The tests therefore set that state first and call the slots afterwards, and where a
 * helper class gives the same answer they compare with it. Some slots have no result to compare
 * and are just called.
 */
#include "src/util/UtilFunctionTable.h"

#include "src/app/AppManager.h"
#include "src/util/DeviceIdentifierHelper.h"
#include "src/util/SimpleAlert.h"
#include "src/util/ZODOdevUtils.h"

#include "platform/core/DateFormatter.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/Paths.h"
#include "platform/net/Reachability.h"

#include "tests/support/TestEnvironment.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimeZone>
#include <QtCore/QUrl>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace utilfunctiontabletest {

namespace {

// A package folder of the test's own, with files made on request.
class TestBundle {
public:
    // Points the package lookup at this folder through the environment, so a bundle has to be
    // constructed before the slots that read package files are called.
    TestBundle() { qputenv("ZOZURU_BUNDLE", folder_.path().toUtf8()); }

    // Makes the parent folders first, because QFile does not create them; a name such as
    // QVToastView.bundle/arrow.png thus also creates the bundle folder. The path is returned so a
    // test can compare it with a slot's answer.
    QString writeFile(const QString& name, const QByteArray& bytes = "x") const {
        const QString path = folder_.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }

    // A PNG of one colour, so the image that loaded can be told apart.
    void writeImage(const QString& name, const QColor& colour) const {
        QImage image(2, 2, QImage::Format_ARGB32);
        // A new QImage holds uninitialised pixels, so the fill is what makes the sampled colour
        // reliable.
        image.fill(colour);
        image.save(folder_.filePath(name));
    }

    QString path() const { return folder_.path(); }

private:
    // The folder and its files are removed when this is destroyed, so a TestBundle must outlive
    // the lookups made in it.
    QTemporaryDir folder_;
};

// A null image gives an invalid colour, which equals none of the expected ones, so a failed load
// shows up as a mismatch instead of a read from an image with no pixels.
QColor colourOf(const platform::Image& image) {
    return image.isNull() ? QColor() : image.qimage().pixelColor(0, 0);
}

} // namespace

TEST(UtilFunctionTable, PathsPreferTheDocumentsFolder) {
    const TestBundle bundle;
    const QString inBundle = bundle.writeFile(QStringLiteral("guide.html"));
    const auto& table = utilFunctionTable();
    EXPECT_EQ(table.slot0(QStringLiteral("guide"), QStringLiteral("html")), inBundle);
    EXPECT_EQ(table.slot1(QStringLiteral("guide"), QStringLiteral("html")), inBundle);

    // With the same file name in both folders, slot 0 switches to the documents copy while slot 1
    // keeps answering from the package. The folder is ensured first because opening a file for
    // writing does not create it.
    const QString documents = platform::Paths::documents();
    platform::Paths::ensureDirectory(documents);
    QFile own(documents + QStringLiteral("/guide.html"));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.close();
    EXPECT_EQ(table.slot0(QStringLiteral("guide"), QStringLiteral("html")), own.fileName());
    EXPECT_EQ(table.slot1(QStringLiteral("guide"), QStringLiteral("html")), inBundle);
    // A file found in neither folder gives an empty path.
    EXPECT_TRUE(table.slot0(QStringLiteral("none"), QStringLiteral("html")).isEmpty());
}

TEST(UtilFunctionTable, ColoursFromHexTexts) {
    const auto& table = utilFunctionTable();
    const QColor expected = QColor::fromRgb(0xf1, 0x53, 0x53);
    // Number signs are stripped from both ends, and the case of the digits does not matter.
    for (const char* text : {"#f15353", "f15353", "##F15353##"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(table.slot37(QString::fromLatin1(text)), expected);
    }
    // Three digits are doubled one by one, so #808 reads as 88 00 88.
    EXPECT_EQ(utilColorWithHexString(QStringLiteral("#fff")), QColor(Qt::white));
    EXPECT_EQ(utilColorWithHexString(QStringLiteral("#808")), QColor::fromRgb(0x88, 0, 0x88));
    // Refused are lengths of five, zero and eight digits, a letter outside the hex range, and a
    // space after the number sign.
    for (const char* text : {"#f1535", "", "#", "#f15353ff", "#gg0000", "# f15353"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(table.slot37(QString::fromLatin1(text)));
    }
}

TEST(UtilFunctionTable, ThemedImagesInTheEnterpriseEdition) {
    const TestBundle bundle;
    bundle.writeImage(QStringLiteral("arrow@2x.png"), Qt::red);
    bundle.writeImage(QStringLiteral("arrow_tob.png"), Qt::blue);
    bundle.writeImage(QStringLiteral("plain.png"), Qt::green);
    const auto& table = utilFunctionTable();

    // The personal edition never looks for the "_tob" image.
    EXPECT_EQ(colourOf(table.slot64(QStringLiteral("arrow@2x.png"))), QColor(Qt::red));
    // The flag is read on the call, not when the table is obtained: the same table reference
    // changes its answer from red to blue.
    AppManager::sharedManager().setCurrentIsTeamVesion(true);
    EXPECT_EQ(colourOf(table.slot64(QStringLiteral("arrow@2x.png"))), QColor(Qt::blue));
    EXPECT_EQ(colourOf(table.slot64(QStringLiteral("arrow"))), QColor(Qt::blue));
    // Without a "_tob" image the plain one answers.
    EXPECT_EQ(colourOf(table.slot64(QStringLiteral("plain.png"))), QColor(Qt::green));
    EXPECT_TRUE(table.slot64(QStringLiteral("missing.png")).isNull());
}

TEST(UtilFunctionTable, DeviceAndVersionFacts) {
    const auto& table = utilFunctionTable();
    const struct {
        const char* profile;
        qint64 sizeClass;
        qint64 versionNumber;
        bool retina;
    } cases[] = {
        {"phone", 2, 1200, true},
        {"phone-small", 0, 930, true},
    };
    // The device type is worked out once, so only the first profile decides slot 18.
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile);
        const platform::DeviceProfile::Override device(QString::fromLatin1(c.profile));
        if (first) {
            EXPECT_EQ(table.slot18(), c.sizeClass);
            first = false;
        }
        // The major version counts hundreds and the minor one tens, with the third part ignored:
        // 12.0 gives 1200 and 9.3.5 gives 930.
        EXPECT_EQ(table.slot14(), c.versionNumber);
        EXPECT_EQ(table.slot26(), c.retina);
        EXPECT_EQ(table.slot13(), platform::DeviceProfile::current().systemVersion());
        EXPECT_EQ(table.slot17(),
                  ZODOdevUtils::makeSpecialParams().value(QStringLiteral("screen")));
    }
    // The loop's overrides have been destroyed by now, so the slots below are asked outside the
    // profiles chosen above.
    EXPECT_EQ(table.slot10(), DeviceIdentifierHelper::sharedValue());
    EXPECT_EQ(table.slot11(), QStringLiteral("iPhone 6"));
    EXPECT_EQ(table.slot21(), 15);
    // These two answer with the four-letter text null, not with an empty string, so a test for
    // emptiness does not catch it.
    EXPECT_EQ(table.slot19(), QStringLiteral("null"));
    EXPECT_EQ(table.slot20(), QStringLiteral("null"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$"))
                    .match(table.slot9())
                    .hasMatch());
    // A second call makes a new identifier, so a caller that needs the same one twice must keep
    // it.
    EXPECT_NE(table.slot9(), table.slot9());
    EXPECT_TRUE(table.slot62().endsWith(QStringLiteral("MB")));
    EXPECT_EQ(table.slot61(), table.slot61());
}

TEST(UtilFunctionTable, SlotEighteenIsZeroOnTablets) {
    // The override comes before the call because slot 18 keeps the first device type it works out.
    // The 0 is the same answer as for phone-small, so it does not by itself tell a tablet.
    const platform::DeviceProfile::Override device(QStringLiteral("tablet"));
    EXPECT_EQ(utilFunctionTable().slot18(), 0);
}

TEST(UtilFunctionTable, NetworkAnswers) {
    const auto& table = utilFunctionTable();
    using Status = platform::Reachability::Status;
    platform::Reachability::shared().setOverride(Status::ReachableViaWiFi);
    EXPECT_EQ(table.slot22(), QStringLiteral("wifi"));
    EXPECT_TRUE(table.slot23());
    platform::Reachability::shared().setOverride(Status::ReachableViaWWAN);
    EXPECT_EQ(table.slot22(), QStringLiteral("3g"));
    platform::Reachability::shared().setOverride(Status::NotReachable);
    // Without a network slot 22 still says 3g, so slot 23 has to be asked whether there is a
    // connection at all.
    EXPECT_EQ(table.slot22(), QStringLiteral("3g"));
    EXPECT_FALSE(table.slot23());
    // Clears the override, which sits in a shared object and not in a scoped one like the device
    // profile.
    platform::Reachability::shared().setOverride(std::nullopt);
    EXPECT_EQ(table.slot24(), ZODOdevUtils::specialParams());
}

TEST(UtilFunctionTable, DatesAndAngles) {
    platform::DateFormatter::setDefaultTimeZone(QTimeZone(QByteArray("Asia/Shanghai")));
    testsupport::testClock().setWallTime(QDateTime(QDate(2026, 2, 3), QTime(4, 5, 6), Qt::UTC));
    const auto& table = utilFunctionTable();
    // The clock stands at 04:05:06 UTC and Shanghai is eight hours ahead, hence 12:05. Slot 2
    // stops at the minute, while slot 3 runs the digits together down to the second.
    EXPECT_EQ(table.slot2(), QStringLiteral("2026-02-03 12:05"));
    EXPECT_EQ(table.slot3(), QStringLiteral("20260203120506"));
    // Seconds since 2001-01-01 00:00:00 UTC.
    const double seconds = 86400.0 * 40 + 3600 * 2 + 61;
    // Forty whole days leave the time of day alone, and 7200 + 61 seconds make 02:01:01 UTC, which
    // is 10:01:01 in Shanghai. Slot 28 gives just the hour of that.
    EXPECT_EQ(table.slot27(seconds), QStringLiteral("10:01:01"));
    EXPECT_EQ(table.slot28(seconds), QStringLiteral("10"));
    // Slot 30 turns degrees into radians and slot 31 goes the other way.
    EXPECT_DOUBLE_EQ(table.slot30(180), std::numbers::pi);
    EXPECT_DOUBLE_EQ(table.slot31(std::numbers::pi / 2), 90);
}

TEST(UtilFunctionTable, TextAndObjectHelpers) {
    const auto& table = utilFunctionTable();
    // Spaces and tabs are trimmed from both ends, but a line break is not: trimming from the right
    // stops at it, which also keeps the space in front of it.
    EXPECT_EQ(table.slot4(QStringLiteral(" \t a b \n\t ")), QStringLiteral("a b \n"));
    // A text, list or map with nothing in it counts as empty; a number such as 3 does not.
    EXPECT_TRUE(table.slot5(QStringLiteral("")));
    EXPECT_TRUE(table.slot5(QVariantList()));
    EXPECT_TRUE(table.slot5(QVariantMap()));
    EXPECT_FALSE(table.slot5(3));
    EXPECT_TRUE(table.slot6(QStringLiteral("1234")));
    EXPECT_FALSE(table.slot6(QStringLiteral("")));
    EXPECT_FALSE(table.slot7(QVariantList()));
    EXPECT_TRUE(table.slot8(QVariantMap()));
    EXPECT_TRUE(table.slot29());
    EXPECT_TRUE(table.slot33(QVariantMap{{QStringLiteral("code"), 3}}));
    EXPECT_FALSE(table.slot34(QVariantMap{{QStringLiteral("code"), 0}}));
    EXPECT_FALSE(table.slot33(QStringLiteral("code")));
    table.slot15(QStringLiteral("anything"));
    table.slot16(QVariant(12));
    // A braced list in a range-for needs one common type, so these slots must keep identical
    // signatures.
    for (const auto zero :
         {table.slot35, table.slot36, table.slot38, table.slot54, table.slot57, table.slot59}) {
        EXPECT_EQ(zero(), 0);
    }
    table.slot55();
    table.slot56();
    table.slot60();

    const QVariantList mixed{QVariant(1), QVariant(QStringLiteral("first text")),
                             QVariant(QStringLiteral("second"))};
    // The search runs from the front and returns the first value of the given type: the number 1
    // is passed over and the second text is not reached. With no match the result is an invalid
    // QVariant.
    EXPECT_EQ(table.slot25(QMetaType::fromType<QString>(), mixed),
              QVariant(QStringLiteral("first text")));
    EXPECT_FALSE(table.slot25(QMetaType::fromType<QVariantMap>(), mixed).isValid());
}

TEST(UtilFunctionTable, PlainAlertAndBundleUrls) {
    QString shown;
    // The presenter takes the place of a dialog and stores the message. It captures a local by
    // reference, so it is removed again before that local goes out of scope.
    SimpleAlert::setPresenter(
        [&shown](const QString& title, const QString& message, const QString& button) {
            EXPECT_TRUE(title.isEmpty());
            EXPECT_TRUE(button.isEmpty());
            shown = message;
        });
    utilFunctionTable().slot32(QStringLiteral("网络错误"));
    EXPECT_EQ(shown, QStringLiteral("网络错误"));
    SimpleAlert::setPresenter({});

    const TestBundle bundle;
    bundle.writeFile(QStringLiteral("QVToastView.bundle/arrow.png"));
    // Slot 63 gives the file URL as text, and an empty text for a folder that does not exist.
    EXPECT_EQ(
        utilFunctionTable().slot63(QStringLiteral("QVToastView.bundle")),
        QUrl::fromLocalFile(bundle.path() + QStringLiteral("/QVToastView.bundle")).toString());
    EXPECT_TRUE(utilFunctionTable().slot63(QStringLiteral("Missing.bundle")).isEmpty());
}

} // namespace utilfunctiontabletest
