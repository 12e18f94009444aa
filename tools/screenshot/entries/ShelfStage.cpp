// The sample shelf the shelf's screenshot entries draw: a sample account with books in every
// download state, the three source ribbons and a folder of seven, put in the database (made
// once per home), and the shelf tab drawn for that account. No server runs.

#include "tools/screenshot/ShelfStage.h"

#include "src/account/QVUserModel.h"
#include "src/account/UserManager.h"
#include "src/app/NKNavigationController.h"
#include "src/controller/bookshelf/BookShelfVC2.h"
#include "src/controller/bookshelf/LocalBooksVC.h"
#include "src/controller/bookshelf/UserDefaults+BookShelfDisplayMode.h"
#include "src/data/BookModel.h"
#include "src/data/BookshelfDirItem.h"
#include "src/data/BookshelfItem.h"
#include "src/data/RXDBManager.h"
#include "src/data/UserPinProvider.h"
#include "src/download/DownloadAssistant.h"

#include "platform/views/Window.h"
#include "tools/screenshot/StillFrame.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>

namespace shelfstage {

using screenshot::snapshot;

namespace {

// Book ids of the samples, far from the store's.
constexpr qint64 kFirstBook = 880001;
constexpr char kFolderName[] = "散文";
constexpr int kFolderBooks = 7;

struct Sample {
    const char* title;
    qint32 source;
    int state;
    float progress;
    bool unpacked;
};

// The strip's five come first (they are opened last), then one cell per overlay state and
// the three ribbons: gift, borrowed from the store, trial.
const std::vector<Sample> kSamples{
    {"长安的荔枝", BookModel::SourceBought, DownloadAssistant::StateFinished, 100, true},
    {"人间草木", BookModel::SourceBought, DownloadAssistant::StateFinished, 100, true},
    {"呼兰河传", BookModel::SourceGift, DownloadAssistant::StateFinished, 100, true},
    {"边城", BookModel::SourceStoreBorrow, DownloadAssistant::StateFinished, 100, true},
    {"Walden", BookModel::SourceTrial, DownloadAssistant::StateFinished, 100, true},
    {"朝花夕拾", BookModel::SourceBought, DownloadAssistant::StateNone, 0, false},
    {"围城", BookModel::SourceBought, DownloadAssistant::StateWaiting, 0, false},
    {"骆驼祥子", BookModel::SourceBought, DownloadAssistant::StateRunning, 45.7F, false},
    {"雷雨", BookModel::SourceBought, DownloadAssistant::StatePaused, 12, false},
    {"茶馆", BookModel::SourceBought, DownloadAssistant::StateFailed, 80, false},
};

// The sample account, logged in while the shelf is drawn.
class SampleAccount : public UserPinProvider {
public:
    explicit SampleAccount(const char* pin)
        : pin_(QString::fromLatin1(pin))
        , previous_(UserManager::sharedUserManager().currentLoginUser()) {
        auto user = std::make_shared<QVUserModel>();
        user->setUserPin(pin_);
        UserManager::sharedUserManager().setCurrentLoginUser(user);
    }
    ~SampleAccount() override { UserManager::sharedUserManager().setCurrentLoginUser(previous_); }
    SampleAccount(const SampleAccount&) = delete;
    SampleAccount& operator=(const SampleAccount&) = delete;

    QString currentUserPin() const override { return pin_; }
    bool isLoggedIn() const override { return true; }

private:
    QString pin_;
    std::shared_ptr<QVUserModel> previous_;
};

std::shared_ptr<BookModel> sampleBook(qint64 id, const QString& title, qint32 source,
                                      const QString& pin) {
    auto book = std::make_shared<BookModel>();
    book->setBookID(id);
    book->setTitle(title);
    book->setBookSource(source);
    book->setUserPin(pin);
    book->setBookFormat(BookModel::FormatEPUB);
    return book;
}

// Puts a book on the shelf once; a later order key for each book that comes later.
std::shared_ptr<BookshelfItem> shelve(const std::shared_ptr<BookModel>& book, qint64 order) {
    RXDBManager& database = RXDBManager::sharedInstance();
    database.saveBook(book, true);
    auto item = BookshelfItem::initWithBookModel(*book);
    item->setDisplayName(book->title());
    item->setAccessTime(QDateTime::fromSecsSinceEpoch(1700000000 + order, Qt::UTC));
    database.addBookshelfItem(*item, book->userPin());
    return item;
}

// The full sample shelf of kFullPin (made once per home).
void seedFullShelf() {
    const QString pin = QString::fromLatin1(kFullPin);
    RXDBManager& database = RXDBManager::sharedInstance();
    qint64 id = kFirstBook;
    qint64 order = 100;
    for (const Sample& sample : kSamples) {
        auto book = sampleBook(id++, QString::fromUtf8(sample.title), sample.source, pin);
        shelve(book, order--);
        book->setDownloadState(sample.state);
        DownloadAssistant::setDownloadProgress(sample.progress, *book);
        if (sample.unpacked) {
            database.markBookModelUnzipped(book->bookID());
        }
    }
    for (const auto& dir : database.allDirectorysWithUserPin(pin)) {
        if (dir->dirName() == QString::fromUtf8(kFolderName)) {
            return;
        }
    }
    BookshelfDirItem folder;
    folder.setDirName(QString::fromUtf8(kFolderName));
    database.saveDirectoryToDB(folder, pin);
    std::vector<std::shared_ptr<BookshelfItem>> inside;
    for (int i = 0; i < kFolderBooks; ++i) {
        inside.push_back(shelve(
            sampleBook(id++, QStringLiteral("散文 %1").arg(i + 1), BookModel::SourceBought, pin),
            0));
    }
    database.moveItemsToDir(folder.dbID(), inside, pin);
}

} // namespace

QImage shelfPage(const char* pin, const char* mode,
                 const std::function<void(LocalBooksVC&)>& change) {
    screenshot::StillFrame still;
    const auto account = std::make_shared<SampleAccount>(pin);
    UserPinProvider::install(account);
    if (QString::fromLatin1(pin) == QString::fromLatin1(kFullPin)) {
        seedFullShelf();
    }
    const QString previousMode = BookShelfDisplayMode::qv_shelf_selectedMenu();
    BookShelfDisplayMode::qv_shelf_setSelectedMenu(QString::fromUtf8(mode));

    QImage image;
    {
        platform::Window window;
        window.makeKeyAndVisible();
        auto* root = new BookShelfVC2();
        auto* navigation = new NKNavigationController(root);
        window.setRootViewController(navigation);
        QCoreApplication::processEvents();
        LocalBooksVC& shelf = *root->localBooksVC();
        shelf.setupBooksData();
        // The background fill of the covers' books lands on the main queue.
        QDeadlineTimer deadline(3000);
        while (!deadline.hasExpired()) {
            QCoreApplication::processEvents();
            bool filled = true;
            for (const auto& item : shelf.allItems()) {
                filled = filled && (item->book() || item->dirObj());
            }
            if (filled) {
                break;
            }
        }
        if (change) {
            change(shelf);
        }
        image = snapshot(window);
        window.setRootViewController(nullptr);
        delete navigation;
    }
    BookShelfDisplayMode::qv_shelf_setSelectedMenu(previousMode);
    UserPinProvider::install(nullptr);
    return image;
}

} // namespace shelfstage
