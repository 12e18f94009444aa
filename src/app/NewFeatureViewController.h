#pragma once
// The new-feature pages shown instead of the splash after an update (and on the first
// installation): three full-screen pictures paged across; the last one's start button leads
// into the app. Appearing starts the launch's font warming, disappearing ends the first screen.
// Portrait only.

#include "app/SplashScreenDelegate.h"
#include "platform/views/CollectionViewDataSource.h"
#include "platform/views/ViewController.h"
#include "platform/views/WeakDelegate.h"

namespace platform {
class CollectionView;
}

class NewFeatureViewController : public platform::ViewController,
                                 public platform::CollectionViewDataSource {
    Q_OBJECT

public:
    static constexpr int kPageCount = 3;
    static constexpr char kCellIdentifier[] = "Cell";
    // The package picture of page n (from 1).
    static constexpr char kPictureFormat[] = "new_feature_%ld.jpg";

    explicit NewFeatureViewController(QObject* parent = nullptr);
    ~NewFeatureViewController() override;

    SplashScreenDelegate* splashDelegate() const { return splashDelegate_.get(); }
    void setSplashDelegate(SplashScreenDelegate* delegate) { splashDelegate_.reset(delegate); }

    platform::CollectionView* collectionView() const;

    // The picture name of page `item` (from 0).
    static QString pictureName(int item);

    int numberOfItems(platform::CollectionView* collectionView, int section) override;
    platform::CollectionViewCell* cellForItem(platform::CollectionView* collectionView,
                                              const platform::IndexPath& indexPath) override;

    unsigned supportedInterfaceOrientations() const override { return MaskPortrait; }
    bool shouldAutorotate() const override { return false; }

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    platform::WeakDelegate<SplashScreenDelegate> splashDelegate_;
};
