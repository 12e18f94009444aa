#pragma once
// The root screen of the shelf tab: it hosts the shelf screen over its whole view, owns the top
// bar whose two buttons open the library menu and the shelf-tools menu (an overlay under the
// bar on a phone, a popover on a tablet), runs the menu's rows, puts the points manager's
// sign-in button on the shelf, and passes the tab controllers' requests (open a book, show a
// book's detail, close the book being read, show the bought books) on. Main thread.

#include "src/app/TabViewController.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>
#include <memory>

class BookModel;
class BookShelfMenuVC;
class LocalBooksVC;
class NaviBarItem;

namespace platform {
class BarButtonItem;
struct Notification;
} // namespace platform

class BookShelfVC2 : public TabViewController {
    Q_OBJECT

public:
    using Completion = std::function<void()>;

    static constexpr char kTitle[] = "书架";
    static constexpr char kAddImage[] = "Btn_Bar_Add";
    static constexpr char kMenuImage[] = "Btn_Bar_Menu";
    // Posted (no object) when today's sign-in is open; the root then shows the button.
    static constexpr char kAddSignViewNotification[] = "addSignView";
    static constexpr char kPageViewName[] = "书架_iOS";
    // The space between the two buttons on a tablet, where both sit on the right.
    static constexpr qreal kPadItemSpace = 24;
    static constexpr double kMenuFadeDuration = 0.25;
    static constexpr double kSignBtnFadeDuration = 0.1;

    explicit BookShelfVC2(QObject* parent = nullptr);
    ~BookShelfVC2() override;

    LocalBooksVC* localBooksVC() const;
    BookShelfMenuVC* menuVC() const;
    NaviBarItem* leftItem() const;
    NaviBarItem* rightItem() const;
    NaviBarItem* leftCloseItem() const;
    NaviBarItem* rightCloseItem() const;

    // Reading asked for by another screen.
    void openBookToRead(const std::shared_ptr<BookModel>& book);
    void openBookDetailWithBookID(qint64 bookID);
    // Runs `completion` once the book being read has closed (at once when none is open).
    void closeCurrentReadingWithCompletionBlock(Completion completion);

    // Closes the menu, then runs the row titled `title` (a null or unknown title: nothing more).
    void onDidSelectMenu(const QString& title);
    // The title and the normal bar buttons; the shelf asks for it when its editing ends.
    Q_INVOKABLE void setupNormalTopBar();
    // Puts the shelf screen over the whole view.
    void setupBookshelfView();
    // Opens the menu of `type` (BookShelfMenuVC::MenuType).
    void openMenu(int type);
    void closeMenu();

    // The bar items' actions: the library menu, the shelf-tools menu, and closing.
    Q_INVOKABLE void OnTabLeftBar(QObject* sender = nullptr);
    Q_INVOKABLE void OnTabRightBar(QObject* sender = nullptr);
    Q_INVOKABLE void OnTabClose(QObject* sender = nullptr);

    // "addSignView": the points manager's sign-in button joins the shelf screen's view.
    void addSignView(const platform::Notification& notification);

    // ---- The rows' actions ----
    void onCoverModePressed();
    void onNameSortModePressed();
    void onTimeSortModePressed();
    void onYunPanPressed();
    void onYiGouPressed();
    void onZestReadPressed();
    void onBorrowedPressed();
    void onWiFiUploadPressed();
    void onPeopleReadingPressed();
    void onEditPressed();
    void onSearchPressed();
    void onTeamZestReadPressed();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    // The shelf screen hears of appearances from this root, after the root's own work.
    bool shouldAutomaticallyForwardAppearanceMethods() const override { return false; }

private:
    // Makes the menu on its first opening: a popover on a tablet, a hidden overlay on the
    // window's root view on a phone.
    void setupMenuVC();
    void showMenuAnimation();
    void closeMenuAnimation();
    // Shows a page of the library menu, when its subsystem makes one.
    void revealLibraryPage(std::unique_ptr<platform::ViewController> page);
    bool isShowingPhoneMenu() const;

    QPointer<LocalBooksVC> localBooksVC_;
    QPointer<BookShelfMenuVC> menuVC_;
    QPointer<NaviBarItem> leftItem_;
    QPointer<NaviBarItem> rightItem_;
    QPointer<NaviBarItem> leftCloseItem_;
    QPointer<NaviBarItem> rightCloseItem_;
    QPointer<platform::BarButtonItem> padItemSpace_;
};
