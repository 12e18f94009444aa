// Screenshot entries of the cart: the empty cart, a cart of the seeded promotion suit and a
// single book with one book deselected (the phone's bottom bar, the tablet's header and bar
// items), and the bar button with 0, 5 and 120 books. Each draws in a home of its own, so the
// cart of the person running the tool stays as it is.

#include "app/AppDelegate.h"
#include "app/NKNavigationController.h"
#include "commerce/cart/BookCartManager.h"
#include "commerce/cart/BookStoreCartVC.h"
#include "commerce/cart/BookStoreCartView.h"
#include "commerce/cart/CartListDao.h"
#include "tools/screenshot/EditionSheet.h"
#include "tools/screenshot/entries/StoreStage.h"

#include "platform/views/TableView.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QPainter>

namespace cartentriesentry {

namespace {

// The seeded books: 西游记 and 三国演义 form the promotion suit, 红楼梦 stands alone.
constexpr qint64 kSuitBooks[] = {5, 7};
constexpr qint64 kSingleBook = 6;

// A home of the entry's own while it lives, and a cart read from it.
class CartHome {
public:
    CartHome()
        : previous_(qgetenv("ZOZURU_HOME")) {
        qputenv("ZOZURU_HOME", home_.path().toLocal8Bit());
        BookCartManager::resetSharedInstance();
    }
    ~CartHome() {
        BookCartManager::resetSharedInstance();
        if (previous_.isEmpty()) {
            qunsetenv("ZOZURU_HOME");
        } else {
            qputenv("ZOZURU_HOME", previous_);
        }
    }

private:
    QByteArray previous_;
    QTemporaryDir home_;
};

QImage showCart(bool withBooks) {
    CartHome home;
    screenshot::StoreStage stage;
    BookCartManager& cart = BookCartManager::sharedInstance();
    if (withBooks) {
        for (const qint64 id : kSuitBooks) {
            cart.addCartItemWithBookID(id);
        }
        cart.addCartItemWithBookID(kSingleBook);
    }
    stage.window = std::make_unique<platform::Window>();
    // The app's window tint, which the rows' unselected boxes take.
    constexpr int tint = AppDelegate::kTintGrey;
    stage.window->setTintColor(QColor(tint, tint, tint));
    auto* screen = new BookStoreCartVC();
    QPointer<BookStoreCartVC> shown(screen);
    // The app presents the cart in its own navigation controller, whose bar is opaque.
    stage.window->setRootViewController(new NKNavigationController(screen));
    stage.window->makeKeyAndVisible();
    stage.window->layoutIfNeeded();
    const auto loaded = [&] {
        return !shown || ((!shown->cartListDao() || !shown->cartListDao()->loadingData()) &&
                          (!shown->totalCostDao() || !shown->totalCostDao()->loadingData()));
    };
    screenshot::StoreStage::processEventsUntil(loaded);
    if (withBooks && shown) {
        // Loading selects every listed book; a tap deselects the suit's first one.
        platform::TableViewDelegate* rows = shown.data();
        rows->didSelectRow(shown->tableView(), platform::IndexPath(0, 0));
        screenshot::StoreStage::processEventsUntil(loaded);
    }
    screenshot::StoreStage::waitForPictures();
    return stage.snapshot();
}

QImage cartEmpty() {
    return showCart(false);
}

QImage cartSuits() {
    return showCart(true);
}

QImage cartButton() {
    std::vector<QImage> panels;
    for (const long count : {0L, 5L, 120L}) {
        auto button = BookStoreCartView::bookStoreCartViewWithCount(count);
        button->layoutIfNeeded();
        // Each button on a white bar-sized tile at twice its size, a margin around it.
        constexpr int kScale = 2;
        QImage image(QSize(80, 44) * kScale, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.scale(kScale, kScale);
        painter.translate(16, (44 - button->frame().height()) / 2);
        button->render(painter);
        painter.end();
        panels.push_back(image);
    }
    return screenshot::sideBySide(panels, QColor(191, 191, 191));
}

const bool kCartRegistered = screenshot::addInBothEditions(
    {{"cart-empty", "The empty cart: the way back to the store, no bar items", cartEmpty},
     {"cart-suits",
      "A cart of the promotion suit and a single book, one book deselected: the amounts in the "
      "phone's bottom bar, the tablet's header and bar items",
      cartSuits},
     {"cart-button", "The cart's bar button with 0, 5 and 120 books", cartButton}});

} // namespace

} // namespace cartentriesentry
