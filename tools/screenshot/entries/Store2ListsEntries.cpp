// Screenshot entries of the store's full lists: a more-books list with its header picture and
// plain rows, one with special-price rows, and an empty one with the network (back to the store)
// and without (reload); and the printed-book page with its two rankings, top and scrolled.

#include "app/NKNavigationController.h"
#include "store/BSBooksInfo.h"
#include "store/BSMoreBooksDAO.h"
#include "store/BSMoreBooksVC.h"
#include "store/BSPaperBooksVC.h"
#include "tools/screenshot/EditionSheet.h"
#include "tools/screenshot/entries/StoreStage.h"

#include "platform/views/Screen.h"

#include <QtCore/QUrlQuery>

namespace store2listsentriesentry {

namespace {

// The seeded lists: a module's six books, and the discount list of 59.
constexpr qint64 kPlainList = 3011;
constexpr qint64 kDiscountList = 3012;
// No list has this id: its reply holds no books.
constexpr qint64 kMissingList = 999999;

QString entryText(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// `page` alone at the root of a navigation controller in the stage's window.
void showAlone(screenshot::StoreStage& stage, platform::ViewController* page) {
    stage.window = std::make_unique<platform::Window>();
    stage.window->setRootViewController(new NKNavigationController(page));
    stage.window->makeKeyAndVisible();
    stage.window->layoutIfNeeded();
    QCoreApplication::processEvents();
}

std::shared_ptr<BSBooksInfo> listHeader(const QString& name, const QString& picture) {
    auto info = std::make_shared<BSBooksInfo>();
    info->setName(name);
    info->setImgUri(picture);
    return info;
}

QString bannerPicture(const QString& text) {
    QUrl address(qEnvironmentVariable("ZOZURU_SERVER") + QStringLiteral("/store/picture"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("kind"), QStringLiteral("banner"));
    query.addQueryItem(QStringLiteral("text"), text);
    query.addQueryItem(QStringLiteral("scale"), QStringLiteral("2"));
    address.setQuery(query);
    return address.toString();
}

// A list of `listId` shown until its first page came, drawn with its pictures; a header picture
// drawn with `pictureText` when it is given.
QImage listPanel(bool reachable, qint64 listId, const QString& pictureText, bool specialPrice) {
    screenshot::StoreStage stage;
    // The server's address is known once the stage started it.
    const QString picture = pictureText.isEmpty() ? QString() : bannerPicture(pictureText);
    if (!reachable) {
        platform::Reachability::shared().setOverride(platform::Reachability::Status::NotReachable);
    }
    auto* list = new BSMoreBooksVC(listHeader(entryText("春节书单"), picture),
                                   {{QStringLiteral("fid"), listId}});
    list->setMayShowImg(!picture.isEmpty());
    list->setIsSpecialPriceType(specialPrice);
    QPointer<BSMoreBooksVC> shown(list);
    showAlone(stage, list);
    screenshot::StoreStage::processEventsUntil(
        [&] { return !shown || !shown->netDAO()->loadingData(); });
    screenshot::StoreStage::waitForPictures();
    return stage.snapshot();
}

QImage storeMoreBooks() {
    const std::vector<QImage> panels{
        listPanel(true, kPlainList, entryText("春节书单"), false),
        listPanel(true, kDiscountList, QString(), true),
        listPanel(true, kMissingList, QString(), false),
        listPanel(false, kMissingList, QString(), false),
    };
    return screenshot::sideBySide(panels, QColor(191, 191, 191));
}

QImage storePaperBooks() {
    std::vector<QImage> panels;
    screenshot::StoreStage stage;
    auto* page = new BSPaperBooksVC();
    page->setTitle(entryText("纸书商城"));
    QPointer<BSPaperBooksVC> shown(page);
    showAlone(stage, page);
    screenshot::StoreStage::processEventsUntil([&] {
        return !shown || (!shown->latestDao()->loadingData() && !shown->hotDao()->loadingData());
    });
    screenshot::StoreStage::waitForPictures();
    panels.push_back(stage.snapshot());
    if (shown) {
        shown->collectionView()->setContentOffset(
            QPointF(0, platform::Screen::mainScreen().bounds().height() * 0.8));
        screenshot::StoreStage::waitForPictures();
        panels.push_back(stage.snapshot());
    }
    return screenshot::sideBySide(panels, QColor(191, 191, 191));
}

const bool kStoreListsRegistered = screenshot::addInBothEditions(
    {{"store-more-books",
      "A store list: header picture and rows, special-price rows, empty with and without a "
      "network",
      storeMoreBooks},
     {"store-paper-books", "The printed-book page: both rankings, top and scrolled",
      storePaperBooks}});

} // namespace

} // namespace store2listsentriesentry
