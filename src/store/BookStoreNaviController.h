#pragma once
// The store tab's navigation controller. Its root follows the edition: the enterprise reading
// room in the enterprise edition, else the public store of server-made segments. Both roots,
// once made, live as long as this controller, so switching the edition back shows the same
// pages again. It passes push payloads on to the public store, empties the picture memory on a
// memory warning and asks the wallet to go through pending purchases each time it appears.
// Portrait only. Main thread.

#include "src/app/NKNavigationController.h"
#include "src/app/StorePushTarget.h"

#include <QtCore/QPointer>

class BookStoreSegmentedViewController;

class BookStoreNaviController : public NKNavigationController, public StorePushTarget {
    Q_OBJECT

public:
    explicit BookStoreNaviController(QObject* parent = nullptr);
    ~BookStoreNaviController() override;

    // The public store, made on first use; each call passes the edition to its
    // hidesBottomBarWhenPushed, so the store opened from the reading room covers the tab bar.
    BookStoreSegmentedViewController* normalBookStore();
    // The enterprise reading room, made on first use.
    platform::ViewController* toBBookStore();
    // The root of the current edition.
    platform::ViewController* currentBBookStore();

    // Pushes the public store (the reading room opens it this way).
    void showQVBookStore();
    // Puts the current edition's root first and drops repeated pages from the stack.
    void onAppThemeColorChanged();

    // ---- Push routing: handed to the root page when it takes payloads ----
    void selectSegmentActionWithUserInfo(const QVariantMap& payload) override;
    std::vector<platform::ViewController*> rootViewControllers() const override;

    unsigned supportedInterfaceOrientations() const override;

protected:
    void viewDidAppear(bool animated) override;
    void didReceiveMemoryWarning() override;

private:
    StorePushTarget* rootTarget() const;

    QPointer<BookStoreSegmentedViewController> normalBookStore_;
    QPointer<platform::ViewController> toBBookStore_;
};
