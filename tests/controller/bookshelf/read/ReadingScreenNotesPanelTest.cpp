// The notes panel of the reading screen in its container on a phone: opened only for a
// signed-in reader, built once with its two segments on the right, reused on the next tap.

#include "tests/controller/bookshelf/read/ReadingScreenNotesSupport.h"

#include "notes/ImportNotesManagerVC.h"
#include "notes/MyEpubNoteListVC.h"
#include "platform/components/SidePanelController.h"
#include "platform/core/DeviceProfile.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/NavigationItem.h"
#include "reader-tools/SSRNavigationController.h"
#include "tests/controller/bookshelf/read/PresentedScreen.h"
#include "ui/QVSegmentedViewController.h"

#include <QtCore/QFileInfo>
#include <QtCore/QPointer>

#include <gtest/gtest.h>

namespace readingscreennotespaneltest {

using namespace readernotes;

namespace {

constexpr qint64 kBookID = 4343;

// A store book unpacked where the screen looks for it.
std::shared_ptr<BookModel> storeBook() {
    auto book = std::make_shared<BookModel>();
    book->setBookID(kBookID);
    const QFileInfo file(book->fileFullPath());
    paginationtest::writeBookFolder(file.dir().filePath(file.completeBaseName()),
                                    {chapterBody(0), chapterBody(1)});
    return book;
}

int notesTaps() {
    int taps = 0;
    for (const auto& record : platform::AnalyticsClient::eventsAndPages().records()) {
        taps += record.name == QString::fromUtf8(BaseReadBookVC::kReadBookEvent) &&
                record.label == QStringLiteral("图书阅读_笔记_PV");
    }
    return taps;
}

} // namespace

TEST(ReadingScreenNotesPanel, OpensForASignedInReaderOnTheRightAndIsKept) {
    ASSERT_TRUE(platform::DeviceProfile::setCurrent(QStringLiteral("phone")));
    Account account(false);
    PresentedScreen<ReadBookViewController> shown(storeBook());
    const int before = notesTaps();

    // Logged out: nothing opens and nothing is counted.
    shown.screen->onTapNotesButton();
    EXPECT_EQ(shown.screen->notesPanel(), nullptr);
    EXPECT_EQ(notesTaps(), before);

    // Before the book has loaded: counted, nothing opens.
    account.reader->loggedIn = true;
    shown.screen->onTapNotesButton();
    EXPECT_EQ(shown.screen->notesPanel(), nullptr);
    EXPECT_EQ(notesTaps(), before + 1);

    ASSERT_TRUE(shown.open());
    shown.screen->onTapNotesButton();
    SSRNavigationController* panel = shown.screen->notesPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(shown.screen->sideVCOpened());
    EXPECT_EQ(shown.container->sideOfOpenedController(),
              platform::SidePanelController::Side::Right);
    const auto segments = panel->segmentVC()->rootViewControllers();
    ASSERT_EQ(segments.size(), 2u);
    auto* community = dynamic_cast<ImportNotesManagerVC*>(segments[0]);
    auto* mine = dynamic_cast<MyEpubNoteListVC*>(segments[1]);
    ASSERT_TRUE(community && mine);
    EXPECT_EQ(community->navigationItem()->title(),
              QString::fromUtf8(ImportNotesManagerVC::kTitle));
    EXPECT_EQ(mine->navigationItem()->title(), QString::fromUtf8(MyEpubNoteListVC::kTitle));
    EXPECT_EQ(community->delegate(), static_cast<BookPositionGotoProtocol*>(shown.screen.data()));
    EXPECT_TRUE(mine->deleteAction());

    shown.container->popViewControllerAnimated(false);
    shown.screen->onTapNotesButton();
    EXPECT_EQ(shown.screen->notesPanel(), panel);
    EXPECT_EQ(notesTaps(), before + 3);
}

} // namespace readingscreennotespaneltest
