// The pieces of the note-author list: the row's import button for each sync status, and the
// flight of the avatar copy (its length by the row's place, its route and its key frames).

#include "notes/AvatarFlight.h"
#include "notes/BookNoteAuthorBriefCell.h"

#include "controller/bookshelf/read/ReaderManager.h"
#include "data/RXUser.h"
#include "platform/views/Label.h"
#include "reader-tools/RDownloadBtn.h"
#include "tests/ui/ReaderThemeSupport.h"

#include <gtest/gtest.h>

namespace noteauthorrowstest {

namespace {

using Key = ReaderManager::ReaderColorKey;

class NoteAuthorRowsTest : public readertheme::ReaderThemeTest {};

// One cell is driven through every status, so each step also checks that the look of the step
// before is fully replaced.
TEST_F(NoteAuthorRowsTest, TheButtonFollowsTheSyncStatus) {
    BookNoteAuthorBriefCell cell;
    RDownloadBtn* button = cell.importBtn();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(cell.accessoryView(), button);
    EXPECT_FALSE(button->isUserInteractionEnabled()) << "the row takes the taps";
    EXPECT_EQ(button->frame().size(), QSizeF(48, 48));
    EXPECT_EQ(cell.syncStatus(), 0);

    // `status` goes in; `title` and `colorType` are what the button must then show.
    struct Case {
        qint32 status;
        const char* title;
        int colorType;
    };
    // The second -1 follows 2, so the button must return from "..." to the import look. 7 has no
    // look of its own and falls back to the same title and colour type 0.
    for (const Case& c : {Case{-1, "导入", 0}, Case{1, "同步", 1}, Case{2, "...", 1},
                          Case{-1, "导入", 0}, Case{7, "导入", 0}}) {
        cell.setSyncStatus(c.status);
        EXPECT_EQ(cell.syncStatus(), c.status);
        EXPECT_EQ(button->currentTitle(), QString::fromUtf8(c.title)) << c.status;
        EXPECT_EQ(button->cType(), c.colorType) << c.status;
    }
}

TEST_F(NoteAuthorRowsTest, ARowShowsTheUserAndTheNoteCountOnly) {
    BookNoteAuthorBriefCell cell;
    std::shared_ptr<RXUser> user = RXUser::initWithUserID(5);
    user->setNickName(QStringLiteral("读者五"));
    cell.updateUser(*user, 12, 3400);
    EXPECT_EQ(cell.avatarListView()->titleLabel()->text(), QStringLiteral("读者五"));
    EXPECT_EQ(cell.avatarListView()->subLabel()->text(), QString::fromUtf8("共 12 条笔记"));
    // The same cell is updated again, so a count of zero has to clear the "共 12 条笔记" left by the
    // first call. 3400 is passed both times and appears in neither expected text.
    cell.updateUser(*user, 0, 3400);
    EXPECT_EQ(cell.avatarListView()->subLabel()->text(), QString()) << "no count, no text";
}

TEST_F(NoteAuthorRowsTest, RowsFurtherDownFlyLonger) {
    // A copy at y = 360 has 9 whole heights of 40 above it: 0.3 + 9 × 0.05 = 0.75 s. At 359 only 8
    // are whole, which gives 0.7 s, and at 580 the half height is dropped, so 14 count and give
    // 1.0 s.
    struct Case {
        qreal y;
        double seconds;
    };
    // 0.3 s and 0.05 s per whole avatar height above the copy, at least 0.7 s.
    for (const Case& c : {Case{0, 0.7}, Case{40 * 8, 0.7}, Case{40 * 9 - 1, 0.7},
                          Case{40 * 9, 0.75}, Case{40 * 14 + 20, 1.0}}) {
        EXPECT_DOUBLE_EQ(AvatarFlight::duration(QRectF(16, c.y, 40, 40)), c.seconds) << c.y;
    }
    EXPECT_EQ(AvatarFlight::target(QPointF(30, 22)), QPointF(10, 22));
}

TEST_F(NoteAuthorRowsTest, TheRouteGoesDownOutOfTheRowThenCurvesToTheButton) {
    const QRectF frame(16, 300, 40, 40);
    const QPointF target(10, 22);
    const AvatarFlight::KeyFrames route = AvatarFlight::route(frame, target);
    // `at` uses an index into `keyTimes` to read `values`, so unequal sizes must stop the test
    // here. Timing functions belong to the gaps between key frames, hence one fewer.
    ASSERT_EQ(route.values.size(), route.keyTimes.size());
    ASSERT_EQ(route.timingFunctions.size() + 1, route.values.size());
    ASSERT_GE(route.values.size(), 6u);
    // Looks up the position stored at a key time, without interpolating. Both sides get 1 added
    // because qFuzzyCompare compares relatively and is unreliable at 0. With no such key it
    // returns (-1, -1), which matches none of the expected points.
    const auto at = [&](double time) {
        for (size_t i = 0; i < route.keyTimes.size(); ++i) {
            if (qFuzzyCompare(route.keyTimes[i] + 1, time + 1)) {
                return route.values[i].toPointF();
            }
        }
        return QPointF(-1, -1);
    };
    EXPECT_EQ(at(0), QPointF(36, 320)) << "the copy's centre";
    EXPECT_EQ(at(0.05), QPointF(36, 340)) << "straight down to the row's bottom";
    EXPECT_EQ(at(0.85), target);
    EXPECT_EQ(route.values.back().toPointF(), target);
    EXPECT_DOUBLE_EQ(route.keyTimes.back(), 1.0);
    // Starts at 1 because each key time is compared with the one before it; equal times fail too.
    for (size_t i = 1; i < route.keyTimes.size(); ++i) {
        EXPECT_GT(route.keyTimes[i], route.keyTimes[i - 1]);
        const QPointF point = route.values[i].toPointF();
        // The curve's control points are (36, 22) and the target: it stays in their box.
        EXPECT_GE(point.y(), target.y() - 0.001);
        EXPECT_LE(point.y(), 340.001);
        EXPECT_LE(point.x(), 36.001);
        EXPECT_GE(point.x(), target.x() - 0.001);
    }
}

TEST_F(NoteAuthorRowsTest, TheFlightIsOneGroupOfPositionSizeAndFade) {
    // 600 / 40 is 15 whole heights, so the duration is 1.05 s, clear of the 0.7 s minimum.
    const QRectF frame(16, 600, 40, 40);
    const platform::LayerAnimationGroup group =
        AvatarFlight::flickAway(frame, QPointF(10, 22), QMatrix4x4());
    EXPECT_DOUBLE_EQ(group.duration, AvatarFlight::duration(frame));
    ASSERT_EQ(group.animations.size(), 3u);
    // The checks below pick animations by index, so their order in the group matters.
    EXPECT_EQ(group.animations[0].keyPath, QStringLiteral("position"));
    EXPECT_EQ(group.animations[1].keyPath, QStringLiteral("transform"));
    EXPECT_EQ(group.animations[2].keyPath, QStringLiteral("opacity"));
    const std::vector<double> shared{0, 0.05, 0.85, 1};
    EXPECT_EQ(group.animations[2].keyTimes, shared);
    ASSERT_EQ(group.animations[2].values.size(), 4u);
    EXPECT_DOUBLE_EQ(group.animations[2].values.back().toDouble(), 0.2);
    ASSERT_EQ(group.animations[1].values.size(), 3u);
    // The matrix passed in was the identity, so the diagonal shows the scale directly: 1.05 at the
    // middle key, 0.5 at the end.
    const QMatrix4x4 pop = group.animations[1].values[1].value<QMatrix4x4>();
    EXPECT_FLOAT_EQ(pop(0, 0), 1.05f);
    const QMatrix4x4 landing = group.animations[1].values[2].value<QMatrix4x4>();
    EXPECT_FLOAT_EQ(landing(1, 1), 0.5f);
    // Forwards fill keeps a member's last value once it ends, and equal durations let all three
    // finish together with the group.
    for (const platform::LayerAnimation& member : group.animations) {
        EXPECT_EQ(member.fillMode, platform::LayerAnimation::FillMode::Forwards);
        EXPECT_DOUBLE_EQ(member.duration, group.duration);
    }
}

} // namespace

} // namespace noteauthorrowstest
