#pragma once
// The photo picker with multiple selection, on the platform picker's grid: the album's pictures
// (the app's Pictures folder by default), where taps mark and unmark pictures up to a maximum
// (past it a notice says so), a done button enabled from the minimum on, and a full-screen
// browser of the pictures with the same marks. The delegate hears of every mark and unmark and
// of the end; the picker treats the selection it was given as its own.
//
// Access follows the platform picker's authorisation state; without it the screen says so and
// offers nothing. Main thread only; the delegate is not owned and decides when to dismiss.

#include "platform/components/PhotoBrowser.h"
#include "platform/views/BarButtonItem.h"
#include "platform/views/Image.h"
#include "platform/views/ImagePickerController.h"
#include "platform/views/WeakDelegate.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <algorithm>
#include <optional>
#include <vector>

namespace platform {

class PhotoPicker;

// One picked picture: where it lives (its identity), a full-screen rendition, and the album
// it was picked from (its persistent id and URL).
struct PhotoPickerAsset {
    QUrl url;
    Image photo;
    QString groupID;
    QUrl groupURL;

    friend bool operator==(const PhotoPickerAsset& a, const PhotoPickerAsset& b) {
        return a.url == b.url;
    }
};

class PhotoPickerDelegate {
public:
    virtual ~PhotoPickerDelegate() = default;
    virtual void photoPickerDidSelectAsset(PhotoPicker* picker, const PhotoPickerAsset& asset);
    virtual void photoPickerDidDeselectAsset(PhotoPicker* picker, const PhotoPickerAsset& asset);
    virtual void photoPickerDidFinishPicking(PhotoPicker* picker,
                                             const std::vector<PhotoPickerAsset>& assets);
    virtual void photoPickerDidCancel(PhotoPicker* picker);
};

class PhotoPicker : public ImagePickerController,
                    private ImagePickerControllerDelegate,
                    private PhotoBrowserDelegate {
    Q_OBJECT

public:
    static constexpr const char* kMaximumNoticeFormat = "最多选择%lu张照片";
    static constexpr const char* kTitle = "相册";
    static constexpr const char* kDoneTitle = "确定";
    static constexpr const char* kCancelTitle = "取消";

    // Shows the album folder (PhotoBrowserAlbum::directory()).
    explicit PhotoPicker(QObject* parent = nullptr);
    ~PhotoPicker() override;

    // The picker's own delegate (the platform picker's delegate role is the picker itself).
    PhotoPickerDelegate* delegate() const { return delegate_.get(); }
    void setDelegate(PhotoPickerDelegate* delegate) { delegate_.reset(delegate); }
    // Shows another folder.
    void setDirectory(const QString& directory);

    bool allowsMultipleSelection() const { return multiple_; }
    void setAllowsMultipleSelection(bool allows) { multiple_ = allows; }
    int minimumNumberOfSelection() const { return minimum_; }
    void setMinimumNumberOfSelection(int count) { minimum_ = std::max(0, count); }
    // 0: no maximum.
    int maximumNumberOfSelection() const { return maximum_; }
    void setMaximumNumberOfSelection(int count) { maximum_ = std::max(0, count); }

    const std::vector<PhotoPickerAsset>& selectedAssets() const { return selected_; }
    // Takes over a selection made earlier (a composer's list), without telling the delegate.
    void setSelectedAssets(std::vector<PhotoPickerAsset> assets);
    bool isSelected(const QString& path) const;

    // What a tap on a thumbnail does: marks or unmarks the picture. False when nothing changed
    // (no access, not offered, unreadable, or the maximum reached: then the notice shows).
    bool toggleSelectionAtPath(const QString& path);
    // The notice text for the maximum in force.
    QString maximumNotice() const;
    // Done is possible from the minimum on.
    bool canFinish() const;
    // Hands the selection to the delegate; false (nothing happens) below the minimum.
    bool finish();

    // Opens the full-screen browser of the offered pictures at `index`, with selection marks.
    PhotoBrowser* openBrowserAtIndex(int index);
    PhotoBrowser* browser() const { return browser_; }

    // The mark on the thumbnail of `path`, or nullptr.
    View* markViewForPath(const QString& path) const;
    BarButtonItem* doneItem() const { return doneItem_; }

protected:
    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    // A tap on a thumbnail reaches the platform picker's delegate role: it marks or unmarks.
    void imagePickerControllerDidFinishPickingMediaWithInfo(ImagePickerController* picker,
                                                            const QVariantMap& info) override;
    void imagePickerControllerDidCancel(ImagePickerController* picker) override;

    // The browser's marks are the picker's selection.
    int numberOfPhotosInPhotoBrowser(PhotoBrowser* browser) override;
    std::shared_ptr<PhotoBrowserPhoto> photoBrowserPhotoAtIndex(PhotoBrowser* browser,
                                                                int index) override;
    bool photoBrowserIsPhotoSelectedAtIndex(PhotoBrowser* browser, int index) override;
    void photoBrowserPhotoAtIndexSelectedChanged(PhotoBrowser* browser, int index,
                                                 bool selected) override;
    void photoBrowserDidFinish(PhotoBrowser* browser) override;

    // Puts a mark on every thumbnail the platform picker shows now.
    void addMarks();
    void updateMarks();
    std::optional<PhotoPickerAsset> assetForPath(const QString& path) const;

    bool multiple_ = true;
    int minimum_ = 0;
    int maximum_ = 0;
    std::vector<PhotoPickerAsset> selected_;
    QStringList offered_;
    WeakDelegate<PhotoPickerDelegate> delegate_;
    QPointer<BarButtonItem> doneItem_;
    std::vector<QPointer<View>> marks_;
    QPointer<PhotoBrowser> browser_;
    std::vector<std::shared_ptr<PhotoBrowserPhoto>> browserPhotos_;
};

} // namespace platform
