// Screenshot entries of the reading experience against the store server next to the tool: the
// page with its rings, figures and a category ring of twelve categories folded to eight and
// "其他" (top and scrolled to the legend), and the books-read list in its three periods with an
// empty "更早".

#include "community/experience/ReadBookListVC.h"
#include "community/experience/ReadExperienceHeadView.h"
#include "community/experience/ReadExperienceVC.h"
#include "tools/screenshot/EditionSheet.h"
#include "tools/screenshot/entries/SignedInReader.h"
#include "tools/screenshot/entries/StoreStage.h"
#include "ui/NaviBarItem.h"

#include "platform/components/PullToRefresh.h"
#include "platform/views/TableView.h"

namespace readingexperienceentries {
namespace {

// Draws the reading experience page and the books-read list from data seeded on the store server,
// and joins the shots of each into one picture. Every run goes in the same order: seed the server
// for a user name, install a signed-in reader of that name, push the screen, wait for its data and
// pictures, then take the shot. The installed reader is shared by the process and built on the
// stage's server, so it is taken out again before the stage goes.
constexpr char kYearReader[] = "year_reader";
constexpr char kRecentReader[] = "recent_reader";
const QColor kDivider(191, 191, 191);

// A reader of `count` books over a year in `categories` categories.
void seedYear(screenshot::StoreStage& stage, const char* pin, int count, int categories) {
    // The server takes the numbers as text. The first access lies 400 days back, further than the
    // year the books are spread over.
    stage.server.post(QStringLiteral("/__test/reading-experience"),
                      {{QStringLiteral("user_name"), QString::fromLatin1(pin)},
                       {QStringLiteral("count"), QString::number(count)},
                       {QStringLiteral("categories"), QString::number(categories)},
                       {QStringLiteral("first_access_days_ago"), QStringLiteral("400")}});
}

QImage readingExperience() {
    screenshot::StoreStage stage;
    seedYear(stage, kYearReader, 60, 12);
    const auto reader = std::make_shared<screenshot::SignedInReader>(stage.server, kYearReader);
    UserPinProvider::install(reader);
    auto* page = new ReadExperienceVC();
    stage.showPushed(page);
    // The page is not owned here and may go while events are processed, so it is checked through
    // this pointer from now on.
    QPointer<ReadExperienceVC> shown(page);
    // The share button becoming enabled is taken as the sign that the figures are in; a page that
    // has gone ends the wait as well.
    screenshot::StoreStage::processEventsUntil(
        [shown] { return !shown || (shown->shareItem() && shown->shareItem()->isEnabled()); });
    screenshot::StoreStage::waitForPictures();
    // Has to be taken before the table is scrolled for the second shot.
    const QImage top = stage.snapshot();
    if (shown && shown->headView()) {
        platform::TableView* table = shown->tableView();
        // Brings the bottom of the head view to the bottom of the table: a head of 1500 in a table
        // of 700 scrolls by 800, and one shorter than the table stays at 0.
        table->setContentOffset(QPointF(
            0, std::max<qreal>(0, shown->headView()->frame().height() - table->bounds().height())));
    }
    screenshot::StoreStage::processEventsFor(300);
    const QImage legend = stage.snapshot();
    UserPinProvider::install(nullptr);
    return screenshot::sideBySide({top, legend}, kDivider);
}

// The list in period `index`, once its first page came.
QImage period(screenshot::StoreStage& stage, ReadBookListVC* list, qint64 index) {
    QPointer<ReadBookListVC> shown(list);
    // Index 0 is taken to be the segment a new list opens with, so nothing is switched for it.
    if (index > 0) {
        list->segmentControl()->setSelectedIndex(index);
        // Called directly after the selection is set, so the switch does not rely on the control
        // reporting a change made from code.
        list->onSegmentValueChanged(list->segmentControl());
    }
    // An idle loader alone is not enough, as it may not have started yet; the list must also hold
    // books or show its empty state.
    screenshot::StoreStage::processEventsUntil([shown] {
        return !shown || (!shown->readBookListDAO().loadingData() &&
                          (shown->isShowNull() || !shown->bookList().isEmpty()));
    });
    if (shown) {
        // A refresh indicator still turning would end up in the picture.
        if (platform::PullToRefresh* refresh = platform::PullToRefresh::of(shown->tableView())) {
            refresh->stopAnimating();
        }
        // The resting position at the top: with a top inset of 64 the offset is -64, which puts
        // the first row just below the inset.
        shown->tableView()->setContentOffset(QPointF(0, -shown->tableView()->contentInset().top));
    }
    screenshot::StoreStage::waitForPictures();
    return stage.snapshot();
}

// Gives four panels: three periods of the year's reader, then the last period of a reader with one
// book.
QImage booksRead() {
    screenshot::StoreStage stage;
    seedYear(stage, kYearReader, 60, 12);
    // One book read two days ago, too recent for the earlier period, which is what leaves that
    // period empty.
    stage.server.post(
        QStringLiteral("/__test/reading-experience"),
        {{QStringLiteral("user_name"), QString::fromLatin1(kRecentReader)},
         {QStringLiteral("books"),
          QStringLiteral(
              "[{\"book_id\":1,\"title\":\"论语\",\"category\":\"哲学\",\"days_ago\":2}]")}});
    std::vector<QImage> panels;
    {
        const auto reader = std::make_shared<screenshot::SignedInReader>(stage.server, kYearReader);
        UserPinProvider::install(reader);
        auto* list = new ReadBookListVC();
        stage.showPushed(list);
        // The order matters: period leaves the selection alone for 0, so 0 has to come while the
        // list is still new.
        for (const qint64 index : {0, 1, 2}) {
            panels.push_back(period(stage, list, index));
        }
    }
    {
        const auto reader =
            std::make_shared<screenshot::SignedInReader>(stage.server, kRecentReader);
        // Replaces the year's reader before the second list is created, so that list loads for the
        // recent reader.
        UserPinProvider::install(reader);
        auto* list = new ReadBookListVC();
        stage.showPushed(list);
        panels.push_back(period(stage, list, 2));
    }
    UserPinProvider::install(nullptr);
    return screenshot::sideBySide(panels, kDivider);
}

// The call runs while the program's globals are initialised, and the constant exists to make that
// happen. The drawing functions are handed over, not called, here.
const bool kReadingExperienceEntriesRegistered = screenshot::addInBothEditions(
    {{"reading-experience",
      "\"我的阅历\": the rings of books read and notes, the four figures and the category ring "
      "of twelve categories shown as eight and \"其他\", at the top and scrolled to the legend",
      readingExperience},
     {"books-read",
      "\"我读过的图书\": last week, last month and earlier of a year's reader, and an empty "
      "\"更早\" of a reader of one recent book",
      booksRead}});

} // namespace
} // namespace readingexperienceentries
