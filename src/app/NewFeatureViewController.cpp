/*
 * Fills a paged collection view with the new-feature pictures and reports its own appearing and
 * disappearing to the splash's delegate. That delegate therefore gets the same two calls a splash
 * would lead to, with null in place of the splash. The start button in the last cell changes the
 * app's root; once this view has disappeared, the end is reported.
 */
#include "app/NewFeatureViewController.h"

#include "app/NewFeatureCell.h"
#include "app/SplashScreenDelegate.h"
#include "platform/views/CollectionView.h"
#include "platform/views/FlowLayout.h"
#include "platform/views/Screen.h"

NewFeatureViewController::NewFeatureViewController(QObject* parent)
    : platform::ViewController(parent) {}

NewFeatureViewController::~NewFeatureViewController() = default;

QString NewFeatureViewController::pictureName(int item) {
    // The marker is replaced as plain text, with no printf formatting involved: item 0 gives
    // "new_feature_1.jpg".
    return QString::fromLatin1(kPictureFormat)
        .replace(QLatin1String("%ld"), QString::number(item + 1));
}

platform::CollectionView* NewFeatureViewController::collectionView() const {
    return qobject_cast<platform::CollectionView*>(
        const_cast<NewFeatureViewController*>(this)->view());
}

void NewFeatureViewController::loadView() {
    // A page is the whole screen, paged across with no gap.
    auto* layout = new platform::FlowLayout();
    const QRectF screen = platform::Screen::mainScreen().bounds();
    // Items as wide as the view, with no spacing, keep each paging step on a page boundary; a gap
    // would add up from page to page.
    layout->setItemSize(screen.size());
    layout->setScrollDirection(platform::FlowLayout::ScrollDirection::Horizontal);
    layout->setMinimumLineSpacing(0);
    setView(new platform::CollectionView(screen, layout));
}

void NewFeatureViewController::viewDidLoad() {
    platform::ViewController::viewDidLoad();
    platform::CollectionView* pages = collectionView();
    // The class is registered before the data source is set, because cellForItem() dequeues by
    // this identifier.
    pages->registerCellClass<NewFeatureCell>(QLatin1String(kCellIdentifier));
    pages->setBounces(false);
    pages->setShowsHorizontalScrollIndicator(false);
    pages->setPagingEnabled(true);
    pages->setDataSource(this);
}

void NewFeatureViewController::viewDidAppear(bool animated) {
    platform::ViewController::viewDidAppear(animated);
    // The delegate is held weakly and may be unset, so it is fetched and checked at each use.
    if (auto* delegate = splashDelegate_.get()) {
        delegate->splashScreenVCViewDidAppear(nullptr, animated);
    }
}

void NewFeatureViewController::viewDidDisappear(bool animated) {
    platform::ViewController::viewDidDisappear(animated);
    if (auto* delegate = splashDelegate_.get()) {
        delegate->splashScreenVCDidEndAnimation(nullptr, true);
    }
}

int NewFeatureViewController::numberOfItems(platform::CollectionView*, int) {
    return kPageCount;
}

platform::CollectionViewCell*
NewFeatureViewController::cellForItem(platform::CollectionView* collectionView,
                                      const platform::IndexPath& indexPath) {
    // The cast is unchecked and relies on NewFeatureCell being the class registered under this
    // identifier.
    auto* cell = static_cast<NewFeatureCell*>(
        collectionView->dequeueReusableCell(QLatin1String(kCellIdentifier), indexPath));
    cell->setImage(platform::Image::named(pictureName(indexPath.item())));
    cell->setIndexPath(indexPath, kPageCount);
    return cell;
}
