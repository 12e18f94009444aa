#pragma once
// The full-screen photo browser: a horizontal pager of zoomable pages, one per photo, with a top
// bar (done button, "n / total" counter, a selection mark when asked for), a bottom toolbar for
// the caller's buttons, bars that hide after a while without touches, and the pictures' load
// notifications routed to the page showing each photo. Photos come as a list or from a data
// source; pages are made for the current photo and its neighbours only.
//
// Subclasses change what a page shows (imageForPhoto), what is preloaded
// (loadAdjacentPhotosIfNecessary) and how a finished load is shown (the two handlers).
// Main thread only. The delegate is not owned.

#include "platform/components/PhotoBrowserAlbum.h"
#include "platform/components/PhotoBrowserPage.h"
#include "platform/components/PhotoBrowserPhoto.h"
#include "platform/core/Clock.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/ScrollView.h"
#include "platform/views/ViewController.h"
#include "platform/views/WeakDelegate.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <map>
#include <memory>
#include <vector>

namespace platform {

class PhotoBrowser;
struct Notification;

class PhotoBrowserDelegate {
public:
    virtual ~PhotoBrowserDelegate() = default;
    // The data source, for a browser made without a list of photos.
    virtual int numberOfPhotosInPhotoBrowser(PhotoBrowser* browser);
    virtual std::shared_ptr<PhotoBrowserPhoto> photoBrowserPhotoAtIndex(PhotoBrowser* browser,
                                                                        int index);
    virtual void photoBrowserDidDisplayPhotoAtIndex(PhotoBrowser* browser, int index);
    // With selection marks on: whether a photo is marked, and the user's (un)marking of one.
    virtual bool photoBrowserIsPhotoSelectedAtIndex(PhotoBrowser* browser, int index);
    virtual void photoBrowserPhotoAtIndexSelectedChanged(PhotoBrowser* browser, int index,
                                                         bool selected);
    // The done button was pressed (the default dismisses a presented browser first).
    virtual void photoBrowserDidFinish(PhotoBrowser* browser);
};

class PhotoBrowser : public ViewController, private ScrollViewDelegate {
    Q_OBJECT

public:
    static constexpr qreal kPagePadding = 10;
    static constexpr qreal kBarHeight = 44;
    static constexpr qint64 kControlsHideDelayMs = 5000;
    static constexpr const char* kDoneTitle = "完成";
    static constexpr const char* kCounterFormat = "%1 / %2";

    explicit PhotoBrowser(std::vector<std::shared_ptr<PhotoBrowserPhoto>> photos,
                          QObject* parent = nullptr);
    // Photos from the delegate's data-source operations.
    explicit PhotoBrowser(PhotoBrowserDelegate* delegate, QObject* parent = nullptr);
    ~PhotoBrowser() override;

    PhotoBrowserDelegate* delegate() const { return delegate_.get(); }
    void setDelegate(PhotoBrowserDelegate* delegate) { delegate_.reset(delegate); }

    // ---- Photos and pages ----
    int numberOfPhotos() const;
    std::shared_ptr<PhotoBrowserPhoto> photoAtIndex(int index) const;
    // Asks the data source again (or takes a new list) and shows the pages afresh.
    void reloadData();
    void setPhotos(std::vector<std::shared_ptr<PhotoBrowserPhoto>> photos);

    int currentIndex() const { return currentIndex_; }
    // Clamped to the photos; before the view loads it sets the page the browser opens on.
    void setCurrentPhotoIndex(int index, bool animated = false);
    void showNextPhoto(bool animated);
    void showPreviousPhoto(bool animated);
    std::shared_ptr<PhotoBrowserPhoto> currentPhoto() const { return photoAtIndex(currentIndex_); }

    // The page showing `photo` (or at `index`) when one is made, else nullptr.
    PhotoBrowserPage* pageDisplayingPhoto(const PhotoBrowserPhoto* photo) const;
    PhotoBrowserPage* pageAtIndex(int index) const;
    PhotoBrowserPage* currentPage() const { return pageAtIndex(currentIndex_); }
    ScrollView* pagingScrollView() const { return pager_; }

    // ---- Bars ----
    bool displayCounterLabel() const { return displayCounter_; }
    void setDisplayCounterLabel(bool display);
    QString counterText() const;
    Label* counterLabel() const { return counter_; }
    bool displaySelectionButtons() const { return displaySelection_; }
    void setDisplaySelectionButtons(bool display);
    Button* selectionButton() const { return selectionButton_; }
    // Marks or unmarks the current photo, telling the delegate.
    void toggleSelectionOfCurrentPhoto();
    // The bottom bar; callers add their buttons to it (it is made when the view loads).
    View* toolbar() const { return toolbar_; }
    View* topBar() const { return topBar_; }
    Button* doneButton() const { return doneButton_; }
    void done();

    bool areControlsHidden() const { return controlsHidden_; }
    void setControlsHidden(bool hidden, bool animated);
    void toggleControls();
    // Hides the bars kControlsHideDelayMs after now, replacing an earlier countdown.
    void hideControlsAfterDelay();
    void cancelControlHiding();

    // The selection mark the browser and the photo picker draw: an empty ring, or a green disc
    // with a tick.
    static Image selectionMarkImage(bool selected);

    // ---- Saving ----
    // Saves the current photo's image to the album; the completion runs on the main thread.
    void saveCurrentPhoto(PhotoBrowserAlbum::Completion completion);

    // ---- Opening ----
    // The view the browser grows out of when it appears (not owned), and the picture drawn
    // while it grows (the source's picture when null and the source is an image view).
    void setAnimationSourceView(View* view) { sourceView_ = view; }
    void setScaleImage(const Image& image) { scaleImage_ = image; }

protected:
    // What the page shows for `photo`: its underlying image when held; else its placeholder
    // (isThumb set) with the full load requested; else nothing, with the load requested.
    virtual Image imageForPhoto(PhotoBrowserPhoto* photo, bool* isThumb);
    // When the photo's page is the current one, asks its neighbours to load their images.
    virtual void loadAdjacentPhotosIfNecessary(PhotoBrowserPhoto* photo);
    virtual void handlePhotoLoadingDidEnd(const Notification& notification);
    virtual void handlePhotoThumbLoadingDidEnd(const Notification& notification);
    // A page became the current one.
    virtual void didStartViewingPageAtIndex(int index);
    // Shows on `page` what imageForPhoto() gives for its photo.
    void displayPhotoOnPage(PhotoBrowserPage* page);

    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    void scrollViewDidScroll(ScrollView* scrollView) override;
    void scrollViewWillBeginDragging(ScrollView* scrollView) override;
    void observePhotos();
    QRectF pagingFrame();
    QRectF frameForPageAtIndex(int index);
    void tilePages();
    void updateBars();
    void layoutBars();
    void playOpeningAnimation();

    std::vector<std::shared_ptr<PhotoBrowserPhoto>> photos_;
    bool usesDataSource_ = false;
    WeakDelegate<PhotoBrowserDelegate> delegate_;
    int currentIndex_ = 0;
    int reportedIndex_ = -1;
    bool displayCounter_ = true;
    bool displaySelection_ = false;
    bool controlsHidden_ = false;
    bool laidOut_ = false;
    Clock::TimerId hideTimer_ = 0;

    QPointer<ScrollView> pager_;
    std::map<int, QPointer<PhotoBrowserPage>> pages_;
    QPointer<View> topBar_;
    QPointer<View> toolbar_;
    QPointer<Label> counter_;
    QPointer<Button> doneButton_;
    QPointer<Button> selectionButton_;
    QPointer<View> sourceView_;
    Image scaleImage_;
};

} // namespace platform
