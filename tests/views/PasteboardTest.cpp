/*
 * Drives the process's one general pasteboard through its setters and reads the result back. The
 * board outlives each test, so change counts are compared with the value taken at the start, and
 * each test ends by setting a null string over its sample.
 */
#include "platform/views/Pasteboard.h"

#include "platform/core/NotificationCenter.h"

#include <QtGui/QColor>

#include <gtest/gtest.h>

namespace pasteboardtest {

using platform::Image;
using platform::Pasteboard;

TEST(Pasteboard, TextUrlAndImageRoundTripOffscreen) {
    Pasteboard& board = Pasteboard::generalPasteboard();
    const qint64 before = board.changeCount();

    board.setString(QString::fromUtf8("第一章 摘录"));
    EXPECT_TRUE(board.hasStrings());
    EXPECT_FALSE(board.hasURLs());
    EXPECT_EQ(board.string(), QString::fromUtf8("第一章 摘录"));

    const QUrl link(QStringLiteral("https://example.com/book?id=7"));
    board.setURL(link);
    EXPECT_TRUE(board.hasURLs());
    EXPECT_EQ(board.url(), link);
    // A link can be pasted as text too, although only setURL was called.
    EXPECT_EQ(board.string(), link.toString());

    const Image picture = Image::filled(QColor(200, 10, 30), QSizeF(4, 3));
    board.setImage(picture);
    EXPECT_TRUE(board.hasImages());
    EXPECT_FALSE(board.hasURLs()) << "setting one kind replaces the others";
    const Image pasted = board.image();
    ASSERT_FALSE(pasted.isNull());
    EXPECT_EQ(pasted.size(), QSizeF(4, 3));
    EXPECT_EQ(pasted.qimage().pixelColor(1, 1), QColor(200, 10, 30));

    EXPECT_GE(board.changeCount(), before + 3);
    board.setString(QString());
}

TEST(Pasteboard, EveryChangeIsCountedAndPosted) {
    Pasteboard& board = Pasteboard::generalPasteboard();
    QObject owner;
    int posted = 0;
    platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(Pasteboard::kChangedNotification), nullptr,
        [&](const platform::Notification&) { ++posted; }, &owner);
    const qint64 before = board.changeCount();
    board.setString(QStringLiteral("a"));
    board.setString(QStringLiteral("b"));
    EXPECT_EQ(board.changeCount(), before + 2);
    // No event loop runs between the sets and this check, so the notification has to be delivered
    // within setString itself.
    EXPECT_EQ(posted, 2);
    // Removed before the last set, as the callback refers to a local counter.
    platform::NotificationCenter::defaultCenter().removeObserver(&owner);
    board.setString(QString());
}

} // namespace pasteboardtest
