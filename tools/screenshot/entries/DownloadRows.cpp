// Screenshot entries of the row button in every download state: finished with and without the
// account's copy, not downloaded (unpacked copy, and none), waiting, running at 37.6 %, paused
// and failed, each set from the stored state by setDownloadStateWithBookModel. Both editions
// ("-enterprise": theme blue).

#include "account/QVUserModel.h"
#include "account/UserManager.h"
#include "data/BookModel.h"
#include "data/RXDBManager.h"
#include "data/UserPinProvider.h"
#include "download/DownloadAssistant.h"
#include "platform/views/Label.h"
#include "platform/views/Window.h"
#include "tools/screenshot/EditionSheet.h"
#include "tools/screenshot/ScreenshotRegistry.h"
#include "tools/screenshot/StillFrame.h"
#include "ui/DownloadBtn.h"
#include "ui/ListCellStyle.h"
#include "ui/RXSimpleDownloadCell.h"

#include <memory>
#include <vector>

namespace downloadrowsentry {

namespace {

using namespace platform;
using screenshot::inEdition;
using screenshot::snapshot;

// Shared by the signed-in user, the pin provider and the stored book row. The row counts as this
// account's copy only while all of them use the same pin.
constexpr char kPin[] = "screenshot-download-rows";
// Book ids of the sample items, far from the store's.
constexpr qint64 kOwnedBook = 990001;
// storeOwnedBook writes no row for this id, so samples that use it show what a button does without
// the account's copy.
constexpr qint64 kMissingBook = 990002;
const QColor kCaption(165, 165, 165);

// The progress is in percent, not a fraction: 37.6 stands for 37.6 %, which the button rounds to
// 38%.
struct Sample {
    const char* caption;
    qint64 bookID;
    int state;
    float progress;
};

// Finished and not downloaded appear twice each, with the same state and progress but a different
// book id, so the stored copy is the one thing that can change the button.
const std::vector<Sample> kSamples{
    {"已完成，本账号有此书", kOwnedBook, DownloadAssistant::StateFinished, 0},
    {"已完成，本账号没有此书", kMissingBook, DownloadAssistant::StateFinished, 0},
    {"未下载，已解压", kOwnedBook, DownloadAssistant::StateNone, 0},
    {"未下载", kMissingBook, DownloadAssistant::StateNone, 0},
    {"等待中", kOwnedBook, DownloadAssistant::StateWaiting, 0},
    {"下载中 37.6%", kOwnedBook, DownloadAssistant::StateRunning, 37.6F},
    {"已暂停", kOwnedBook, DownloadAssistant::StatePaused, 52},
    {"下载失败", kOwnedBook, DownloadAssistant::StateFailed, 80},
};

// The sample account, logged in while the rows are drawn, then the one before it again.
class SampleAccount : public UserPinProvider {
public:
    // The previous user is read in the initialiser list, before the body replaces it. Reading it
    // later would save the sample user instead.
    SampleAccount()
        : previous_(UserManager::sharedUserManager().currentLoginUser()) {
        auto user = std::make_shared<QVUserModel>();
        user->setUserPin(pin());
        UserManager::sharedUserManager().setCurrentLoginUser(user);
    }
    ~SampleAccount() override { UserManager::sharedUserManager().setCurrentLoginUser(previous_); }
    // A copy would put the previous user back when it was destroyed, while the original was still
    // in use.
    SampleAccount(const SampleAccount&) = delete;
    SampleAccount& operator=(const SampleAccount&) = delete;

    QString currentUserPin() const override { return pin(); }
    bool isLoggedIn() const override { return true; }
    static QString pin() { return QString::fromLatin1(kPin); }

private:
    std::shared_ptr<QVUserModel> previous_;
};

// The account's unpacked copy of the owned book.
void storeOwnedBook() {
    // The pin is set explicitly on the row, and the book is both saved and added to the local
    // records, so the copy belongs to the sample account.
    auto row = std::make_shared<BookModel>();
    row->setBookID(kOwnedBook);
    row->setUserPin(SampleAccount::pin());
    row->setBookSource(BookModel::SourceBought);
    RXDBManager::sharedInstance().saveBook(row, true);
    RXDBManager::sharedInstance().addToEELocalWithBookModel(*row);
}

QImage rowsPage() {
    // Declared before the account and the window, so it is destroyed after both of them.
    screenshot::StillFrame still;
    const auto account = std::make_shared<SampleAccount>();
    // Installed before the book is stored and before a button works out its state, so both steps
    // happen under the sample pin.
    UserPinProvider::install(account);
    storeOwnedBook();

    Window window;
    window.setBackgroundColor(ListCellStyle::pageGrey());
    window.makeKeyAndVisible();
    const qreal width = window.bounds().width();
    const qreal height = ListCellStyle::isPad() ? 56 : 44;
    // Running top edge. A sample takes 16 for its caption plus the row height: on a phone the
    // first caption is at 24, its row spans 40 to 84, and the next caption starts at 84. Eight
    // samples end at 504 there, and at 600 on a tablet.
    qreal y = 24;
    for (const Sample& sample : kSamples) {
        auto* caption = new Label(QRectF(16, y, width - 32, 14));
        caption->setFont(systemFont(10));
        caption->setTextColor(kCaption);
        caption->setText(QStringLiteral("状态 %1").arg(sample.state));
        window.addSubview(caption);
        y += 16;

        BookModel item;
        item.setBookID(sample.bookID);
        item.setBookSource(BookModel::SourceBought);
        // State and progress must be in place before setDownloadStateWithBookModel is called
        // below, as that call chooses the button's look.
        item.setDownloadState(sample.state);
        DownloadAssistant::setDownloadProgress(sample.progress, item);
        auto* row = new RXSimpleDownloadCell();
        row->textLabel()->setText(QString::fromUtf8(sample.caption));
        row->setDownloadBtnShow(true);
        row->downloadBtn()->setDownloadStateWithBookModel(item);
        row->setFrame(QRectF(0, y, width, height));
        window.addSubview(row);
        y += height;
        // The sample leaves no state behind.
        DownloadAssistant::clearDownloadStateWithBookModel(item);
        // Both values are cleared before the snapshot is taken, so the button has to keep the look
        // it was given above and must not read the state again when it is painted.
        DownloadAssistant::clearDownloadProgressWithBookModel(item);
    }
    const QImage image = snapshot(window);
    // The local account pointer is still held here, so the previous user comes back no earlier
    // than the end of this function, after the image is taken.
    UserPinProvider::install(nullptr);
    return image;
}

// The lambda delays the drawing until the entry is run. The flag given to inEdition selects the
// edition: false here, true for the enterprise entry below.
const screenshot::Entry kRows("download-rows",
                              "The row button in every download state, set from the stored "
                              "state: read, download, waiting, 38%, continue",
                              [] { return inEdition(false, rowsPage); });
const screenshot::Entry kRowsEnterprise("download-rows-enterprise",
                                        "The download row buttons in the enterprise edition",
                                        [] { return inEdition(true, rowsPage); });

} // namespace

} // namespace downloadrowsentry
