// The cloud-disk screen against the store server on loopback and the real database: the list
// and its footers (documents, an empty disk, a search that finds nothing), the search modes
// with the dimming view, "上传" from either mode on a phone and a tablet, download events by
// server id (two rows of one document share a record), the row buttons, and a login.

#include "tests/library/BorrowYunPanSupport.h"

#include "src/app/MainTabBarVCForiPhone.h"
#include "src/app/NKNavigationController.h"
#include "src/data/Document.h"
#include "src/download/DownloadAssistant.h"
#include "src/download/DownloadEvents.h"
#include "src/download/ZODOdevDownloadTask.h"
#include "src/library/BoughtBookOneColCell.h"
#include "src/library/YunPanSearchDao.h"
#include "src/library/YunPanUploadDocVC.h"
#include "src/library/YunPanVC.h"
#include "src/ui/NaviBarItem.h"
#include "src/ui/ResultSectionView.h"
#include "src/util/QEBConstants.h"

#include "platform/components/PullToRefresh.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/BarButtonItem.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/TableView.h"

namespace yunpanlistvctest {

namespace {

using librarytest::settle;
using librarytest::text;
using librarytest::until;
using platform::IndexPath;
using ShownCloud = librarytest::Shown<YunPanVC>;

// Used both to count requests and to choose which request a queued fault answers.
const QString kList = QStringLiteral("/user_document_files");
const QString kSearch = QStringLiteral("/user_document_files/search_mine");

// Drives the screen by calling its delegate and action methods directly, while the lists come from
// the server on loopback. The helpers wait on the DAOs' flags, because replies arrive through the
// event loop.
class YunPanListVCTest : public librarytest::ScreenTest {
protected:
    // The DAO may not exist yet right after the screen appears, hence the null check. Not loading
    // is not enough: a failed load stops loading but leaves refresh() set, so the wait runs out
    // and gives false.
    static bool listed(ShownCloud& shown) {
        return until([&] {
            const YunPanDao* dao = shown.screen->yunDAO();
            return dao && !dao->loadingData() && !dao->refresh();
        });
    }
    // The same test on the search's own DAO; call it after search(), since it says nothing about
    // the main list.
    static bool searched(ShownCloud& shown) {
        return until([&] {
            const YunPanDao* dao = shown.screen->searchDAO();
            return !dao->loadingData() && !dao->refresh();
        });
    }
    // Follows the order of a real search: editing begins, the text is there, then the button is
    // pressed. The result arrives later, so wait with searched().
    static void search(ShownCloud& shown, const QString& typed) {
        platform::SearchBar* bar = shown.screen->searchBar();
        shown.screen->searchBarTextDidBeginEditing(bar);
        bar->setText(typed);
        shown.screen->searchBarSearchButtonClicked(bar);
    }
    // An empty string when the footer is some other view or absent, so a comparison fails with a
    // readable message and no null is followed.
    static QString footerText(ShownCloud& shown) {
        auto* footer = qobject_cast<ResultSectionView*>(
            shown.screen->viewForFooter(shown.screen->tableView(), 0));
        return footer ? footer->descriptionLb()->text() : QString();
    }
    // Names as the server sent them, in row order; they may differ from the titles the cells show.
    static QStringList names(const YunPanVC::Books& books) {
        QStringList found;
        for (const auto& book : books) {
            found << book->doc()->bookName();
        }
        return found;
    }
    // Lays the table out first, so that a row just loaded has a cell to return. Null if there is
    // none or it is of another class.
    static BoughtBookOneColCell* row(ShownCloud& shown, int index) {
        shown.screen->tableView()->layoutIfNeeded();
        return qobject_cast<BoughtBookOneColCell*>(
            shown.screen->tableView()->cellForRow(IndexPath(0, index)));
    }
};

TEST_F(YunPanListVCTest, EachAppearanceLoadsTheListAndTheFooterSaysWhyItIsEmpty) {
    logIn(QStringLiteral("plainuser"));
    // Clears what the login itself sent, so the counts below begin with this screen.
    ASSERT_TRUE(server_.clearRequestLog());
    ShownCloud shown;
    YunPanVC& screen = *shown.screen;
    ASSERT_TRUE(listed(shown));
    EXPECT_EQ(screen.title(), text("云盘"));
    auto* upload = qobject_cast<NaviBarItem*>(screen.navigationItem()->rightBarButtonItem());
    ASSERT_NE(upload, nullptr);
    EXPECT_EQ(upload->customView()->currentTitle(), text("上传"));
    ASSERT_NE(screen.searchBar(), nullptr);
    EXPECT_EQ(screen.tableView()->tableHeaderView(), screen.searchBar());
    EXPECT_EQ(screen.searchBar()->placeholder(), text("搜索云盘图书"));
    EXPECT_EQ(screen.searchBar()->frame().height(), 44);
    EXPECT_EQ(names(screen.allBooks()),
              (QStringList{text("论语.epub"), QStringLiteral("report.pdf"),
                           QStringLiteral("Notes.EPUB")}));
    EXPECT_FALSE(screen.isShowNull());
    // With rows on show the footer takes no height; it gets its room only when the list is empty.
    EXPECT_EQ(screen.heightForFooter(screen.tableView(), 0), 0.0);
    BoughtBookOneColCell* first = row(shown, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->reuseIdentifier(), QStringLiteral("bookOneColCell"));
    EXPECT_EQ(first->selectionStyle(), platform::TableViewCell::SelectionStyle::None);
    // The cell shows the title without the extension, although the book's name is "论语.epub".
    EXPECT_EQ(first->titleLbl()->text(), text("论语"));
    EXPECT_EQ(calls(kList), 1);

    // Every appearance asks again.
    shown.navigation->pushViewController(new platform::ViewController(), false);
    // Lets the screen finish disappearing. Covered, it has no download message handler, and it
    // must do without one until it is shown again.
    settle(500);
    EXPECT_EQ(screen.downloadMsgHandler(), nullptr);
    shown.navigation->popViewControllerAnimated(false);
    settle(500);
    ASSERT_TRUE(listed(shown));
    // One request from the first appearance and one from coming back; the rows already held do not
    // save the second.
    EXPECT_EQ(calls(kList), 2);

    // A search that finds nothing, then an empty disk.
    search(shown, text("不存在的书"));
    ASSERT_TRUE(searched(shown));
    // The same empty state serves both modes, and the mode picks the text: here the search's,
    // further down the one inviting an upload.
    EXPECT_TRUE(screen.isShowNull());
    EXPECT_EQ(footerText(shown), text("\n云盘中暂无您搜索的书籍"));
    // The footer fills the table below the search bar, which is 44 high and scrolls as the table's
    // header.
    EXPECT_EQ(screen.heightForFooter(screen.tableView(), 0),
              screen.tableView()->bounds().height() - 44);

    // A reader without documents, shown on a second screen so that nothing from the search above
    // carries over.
    logIn(QStringLiteral("newcloudreader"));
    ShownCloud empty;
    ASSERT_TRUE(listed(empty));
    EXPECT_TRUE(empty.screen->isShowNull());
    EXPECT_EQ(footerText(empty),
              text("\n您的云盘暂无书籍，将第三方电子书上传到云盘后，即可多设备同步阅读"));
    EXPECT_EQ(empty.screen->heightForFooter(empty.screen->tableView(), 0),
              empty.screen->tableView()->bounds().height() - 44);
}

// Walks the two modes in turn: editing without a search, a search that is cancelled, and a search
// left by clearing the text. The request counts show which steps ask the server.
TEST_F(YunPanListVCTest, SearchModesAndTheDimmingView) {
    logIn(QStringLiteral("plainuser"));
    ShownCloud shown;
    YunPanVC& screen = *shown.screen;
    ASSERT_TRUE(listed(shown));
    platform::SearchBar* bar = screen.searchBar();
    ASSERT_TRUE(server_.clearRequestLog());

    // Editing dims the list; a tap with a text typed sends nothing and keeps the mode.
    screen.searchBarTextDidBeginEditing(bar);
    EXPECT_TRUE(bar->showsCancelButton());
    ASSERT_NE(screen.searchDimingView(), nullptr);
    EXPECT_FALSE(screen.searchDimingView()->isHidden());
    // Starts right under the bar, so the bar stays usable while the list is covered.
    EXPECT_EQ(screen.searchDimingView()->frame().top(), 44);
    // The view is unhidden at once but fades in, so its opacity is read after the animation.
    settle(250);
    EXPECT_EQ(screen.searchDimingView()->alpha(), 1);
    EXPECT_FALSE(screen.tableView()->isScrollEnabled());
    bar->setText(QStringLiteral("pdf"));
    screen.onTapSearchDimingView();
    // The delegate methods are called by hand here, so the end of editing that follows the tap has
    // to be reported too.
    screen.searchBarTextDidEndEditing(bar);
    settle(250);
    EXPECT_TRUE(screen.searchDimingView()->isHidden());
    EXPECT_TRUE(screen.tableView()->isScrollEnabled());
    EXPECT_FALSE(bar->showsCancelButton());
    EXPECT_FALSE(screen.searching());
    // Typing is not searching: until the button is pressed the rows are still the three of the
    // main list.
    EXPECT_EQ(calls(kSearch), 0);
    EXPECT_EQ(screen.allBooks().size(), 3);

    // The search button searches; cancelling shows the whole list again without asking.
    search(shown, QStringLiteral("PDF"));
    EXPECT_TRUE(screen.searching());
    ASSERT_TRUE(searched(shown));
    EXPECT_EQ(names(screen.allBooks()), QStringList{QStringLiteral("report.pdf")});
    // Rows are numbered per mode. "report.pdf" is row 0 of the search but row 1 of the whole list,
    // and the record keeps both sets so that an event refreshes the right row in either mode.
    EXPECT_EQ(screen.yunDownloadDic().begin()->second.searchIndexes(), std::set<int>{0});
    EXPECT_EQ(calls(kSearch), 1);
    screen.searchBarCancelButtonClicked(bar);
    EXPECT_FALSE(screen.searching());
    EXPECT_EQ(bar->text(), QString());
    EXPECT_EQ(screen.allBooks().size(), 3);
    // The log was cleared once the list had loaded, so zero means the three rows came back from
    // memory.
    EXPECT_EQ(calls(kList), 0);

    // With the text cleared, a tap on the dimming view leaves search mode.
    search(shown, QStringLiteral("notes"));
    ASSERT_TRUE(searched(shown));
    screen.searchBarTextDidBeginEditing(bar);
    // The text decides what the tap does: with "pdf" typed it only ended the editing, with none it
    // also ends the search.
    bar->setText(QString());
    screen.onTapSearchDimingView();
    EXPECT_FALSE(screen.searching());
    EXPECT_EQ(screen.allBooks().size(), 3);
}

// Uploading from search mode must first leave it, and then the way of opening depends on the
// device, so the whole course is run once per profile.
TEST_F(YunPanListVCTest, UploadLeavesSearchModeAndOpensTheUploadScreen) {
    logIn(QStringLiteral("plainuser"));
    for (const char* profile : {"phone", "tablet"}) {
        SCOPED_TRACE(profile);
        const platform::DeviceProfile::Override device(QString::fromLatin1(profile));
        // The device type is remembered after it is first asked, so it has to be forgotten once
        // the override is in place, or the second round would still see a phone.
        QEBConstants::forgetDeviceType();
        {
            ShownCloud shown;
            ASSERT_TRUE(listed(shown));
            search(shown, QStringLiteral("pdf"));
            ASSERT_TRUE(searched(shown));
            shown.screen->OnTabUpload();
            // Long enough for the transition to end; the controllers are looked up only
            // afterwards.
            settle(1000);
            EXPECT_FALSE(shown.screen->searching());
            // A tablet pushes the upload screen onto the same stack. A phone presents it inside a
            // navigation controller of its own, which is why the check there goes one level
            // deeper.
            if (platform::DeviceProfile::current().isPad()) {
                EXPECT_NE(qobject_cast<YunPanUploadDocVC*>(shown.navigation->topViewController()),
                          nullptr);
            } else {
                // The presentation may be recorded on the screen or on the navigation controller
                // around it, so both are asked.
                auto* presented = qobject_cast<NKNavigationController*>(
                    shown.screen->presentedViewController()
                        ? shown.screen->presentedViewController()
                        : shown.navigation->presentedViewController());
                ASSERT_NE(presented, nullptr);
                EXPECT_NE(qobject_cast<YunPanUploadDocVC*>(presented->topViewController()),
                          nullptr);
            }
        }
        // Done after the screen is gone, so that the next round or test asks again instead of
        // inheriting this profile.
        QEBConstants::forgetDeviceType();
    }
}

TEST_F(YunPanListVCTest, DownloadEventsFindRowsByServerIDAndTwoRowsShareARecord) {
    logIn(QStringLiteral("plainuser"));
    const QByteArray repeated = R"({"code":0,"total":2,"documents":[)"
                                R"({"id":7,"sign":"aa","name":"twice.epub","type":"epub"},)"
                                R"({"id":7,"sign":"aa","name":"twice.epub","type":"epub"}]})";
    // Queued before the screen exists, because appearing is what sends the request it has to
    // answer.
    ASSERT_TRUE(server_.queueFault({{QStringLiteral("path"), kList},
                                    {QStringLiteral("kind"), QStringLiteral("body")},
                                    {QStringLiteral("body"), QString::fromUtf8(repeated)}}));
    ShownCloud shown;
    YunPanVC& screen = *shown.screen;
    ASSERT_TRUE(listed(shown));
    ASSERT_EQ(screen.allBooks().size(), 2);
    // Records are keyed by server id, so two rows with id 7 share one, which holds both row
    // numbers.
    ASSERT_EQ(screen.yunDownloadDic().size(), 1u);
    EXPECT_EQ(screen.yunDownloadDic().at(7).nonSearchIndexes(), (std::set<int>{0, 1}));
    EXPECT_EQ(screen.yunDownloadDic().at(7).serverID(), 7);

    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    const QString progressKey = QString::fromLatin1(DownloadEvents::kProgressKey);
    // Carries the same number 7, but as a book id. Matching on the number alone would move the
    // cloud document's progress to 50.
    center.post(QString::fromLatin1(DownloadEvents::kQVMsgDownloadBookProgress), {},
                {{QString::fromLatin1(DownloadEvents::kBookIDKey), 7}, {progressKey, 50}});
    EXPECT_EQ(screen.yunDownloadDic().at(7).progress(), 0) << "a store book's event";

    // The download store says 30 %; one event shows it in both rows.
    const std::shared_ptr<BookModel> book = screen.allBooks()[0];
    book->setDownloadState(DownloadAssistant::StateRunning);
    // The button takes its percentage from the download store, so the store is set before the
    // event is posted; the event's own figure goes to the record.
    DownloadAssistant::setDownloadProgress(30, *book);
    center.post(QString::fromLatin1(DownloadEvents::kQVMsgDownloadBookProgress), {},
                {{QString::fromLatin1(DownloadEvents::kServerIDKey), 7}, {progressKey, 30}});
    EXPECT_EQ(screen.yunDownloadDic().at(7).progress(), 30);
    EXPECT_EQ(row(shown, 0)->downloadBtn()->currentTitle(), QStringLiteral("30%"));
    EXPECT_EQ(row(shown, 1)->downloadBtn()->currentTitle(), QStringLiteral("30%"));
    center.post(QString::fromLatin1(DownloadEvents::kQVMsgDownlaodBookFinished), {},
                {{QString::fromLatin1(DownloadEvents::kServerIDKey), 7}});
    // The finished event carries no progress value; the handler itself sets the record to 100.
    EXPECT_EQ(screen.yunDownloadDic().at(7).progress(), 100);
    center.post(QString::fromLatin1(DownloadEvents::kQVMsgDownloadBookFailed), {},
                {{QString::fromLatin1(DownloadEvents::kServerIDKey), 7},
                 {QString::fromLatin1(DownloadEvents::kTitleKey), QStringLiteral("twice")}});
    EXPECT_EQ(librarytest::hudText(), QString()) << "a failed download only refreshes its rows";
}

TEST_F(YunPanListVCTest, RowButtonsDownloadCancelAndOpen) {
    logIn(QStringLiteral("plainuser"));
    ShownCloud shown;
    YunPanVC& screen = *shown.screen;
    ASSERT_TRUE(listed(shown));
    // Row 1 of the seeded list is "report.pdf"; the path check below confirms it.
    const std::shared_ptr<BookModel> pdf = screen.allBooks()[1];
    DownloadBtn* button = row(shown, 1)->downloadBtn();
    screen.OnTabDownload(button, pdf, DownloadBtn::EventDownload);
    // Cloud downloads are registered under the server id written as a decimal string. Holding the
    // task here lets its state be read after the cancel.
    const auto task = downloads().taskForIdentifier(QString::number(pdf->doc()->serverID()));
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->ebook()->doc()->filePath(), QStringLiteral("Yun/report.pdf"));
    screen.OnTabDownload(button, pdf, DownloadBtn::EventCancel);
    EXPECT_TRUE(task->isCancelled());
    librarytest::Posts opens(kWillOpenToReadNotification);
    // Opening is just a notification that carries the book; whoever listens does the rest. It is
    // posted here although the download was cancelled, so the handler goes by the event it is
    // given.
    screen.OnTabDownload(button, pdf, DownloadBtn::EventRead);
    EXPECT_EQ(opens.count, 1);
    EXPECT_EQ(opens.last, pdf);
    // Not one of the three events used above, and it must be ignored: the count stays at 1.
    screen.OnTabDownload(button, pdf, 9);
    EXPECT_EQ(opens.count, 1);
}

TEST_F(YunPanListVCTest, ALoginDropsTheRowsAtOnceAndLoadsTheNewReadersList) {
    logIn(QStringLiteral("plainuser"));
    ShownCloud shown;
    YunPanVC& screen = *shown.screen;
    ASSERT_TRUE(listed(shown));
    ASSERT_EQ(screen.allBooks().size(), 3);
    logIn(QStringLiteral("phoneuser"));
    // logIn() changes the session, and this notification is what tells the screen about it.
    platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(QVMsgUserLoginSuccess));
    // Checked before the event loop runs again, so the rows must go during the post itself. The
    // former reader's documents are then not on show while the new list loads.
    EXPECT_TRUE(screen.allBooks().isEmpty());
    EXPECT_EQ(screen.tableView()->numberOfRows(0), 0);
    // The count goes from 3 to 0 to 1, so waiting for 1 cannot be satisfied by the old rows or by
    // the cleared list.
    ASSERT_TRUE(until([&] { return screen.allBooks().size() == 1; }));
    EXPECT_EQ(names(screen.allBooks()), QStringList{text("旅行笔记.epub")});
}

} // namespace

} // namespace yunpanlistvctest
