#pragma once
// The screen of one open shelf folder: a picture of the shelf splits and a pane with the
// folder's items slides open below the line. Inside, the items show in a grid with the shelf's
// cells; the user renames the folder in a header above the pane, opens or downloads a book,
// selects items in edit mode, reorders them and drags one out onto the shelf. It stores a new
// name and new order keys itself and tells the shelf everything else through
// DirectoryFullscreenDelegate. Main thread.
//
// The shelf makes it (as its QObject child), adds its view over the tab screen and calls
// showInView(); when closing has ended the view is removed and didDismissDirView() is sent,
// after which the shelf lets it go.
//
// Its work is split over ShelfDirectoryVC.cpp (the view, the grid, taps, download events),
// +Opening (opening and closing), +Name (the rename header) and +Dragging (the reorderable
// layout's answers).

#include "src/controller/bookshelf/DirectoryFullscreenDelegate.h"
#include "src/controller/bookshelf/WQReorderableCollectionViewDataSource.h"
#include "src/controller/bookshelf/WQReorderableCollectionViewDelegateFlowLayout.h"
#include "src/download/DownloadMessageHandlerDelegate.h"

#include "platform/components/FolderOpeningView.h"
#include "platform/views/CollectionViewDataSource.h"
#include "platform/views/FlowLayoutDelegate.h"
#include "platform/views/TextField.h"
#include "platform/views/ViewController.h"
#include "platform/views/WeakDelegate.h"

#include <QtCore/QPointF>
#include <QtCore/QPointer>

#include <memory>
#include <vector>

class BookAtShelfGridCell;
class BookshelfDirItem;
class BookshelfItem;
class DownloadMessageHandler;
class WQReorderableCollectionViewFlowLayout;

namespace platform {
class Button;
class CollectionView;
class Control;
} // namespace platform

class ShelfDirectoryVC : public platform::ViewController,
                         public platform::CollectionViewDataSource,
                         public platform::FlowLayoutDelegate,
                         public WQReorderableCollectionViewDataSource,
                         public WQReorderableCollectionViewDelegateFlowLayout,
                         public platform::TextFieldDelegate,
                         public DownloadMessageHandlerDelegate,
                         public platform::FolderOpeningViewDelegate {
    Q_OBJECT

public:
    using Item = std::shared_ptr<BookshelfItem>;
    using Items = std::vector<Item>;
    using IndexPath = platform::IndexPath;
    using MaybeIndexPath = std::optional<platform::IndexPath>;

    // The name a folder made by a drop gets; the field shows it empty when editing starts.
    static constexpr char kUnnamedDirName[] = "未命名";
    static constexpr char kClearImageName[] = "Btn_FolderName_Clear";
    static constexpr char kClearHighlightedImageName[] = "Btn_FolderName_Clear_HL";
    static constexpr char kBlankSectionView[] = "blankSectionView";
    // The tablet's view leaves this much of the screen's left side to the tab bar.
    static constexpr qreal kPadLeftInset = 64;
    // Timing, in milliseconds.
    static constexpr qint64 kHeaderDelayMs = 400;
    static constexpr qint64 kCloseAfterMoveOutMs = 1000;
    static constexpr double kHeaderFadeSeconds = 0.25;
    static constexpr double kDismissFadeSeconds = 0.25;
    static constexpr double kMoveOutFadeSeconds = 0.9;

    // The folder (its bookItems filled by the shelf) and the items to show selected.
    ShelfDirectoryVC(std::shared_ptr<BookshelfDirItem> dirItem, Items selectedItems,
                     QObject* parent = nullptr);
    ~ShelfDirectoryVC() override;

    DirectoryFullscreenDelegate* delegate() const { return delegate_.get(); }
    // Not owned (a QObject delegate is forgotten when destroyed); the shelf clears it when the
    // folder has closed.
    void setDelegate(DirectoryFullscreenDelegate* delegate) { delegate_.reset(delegate); }
    // Null once the screen has closed.
    const std::shared_ptr<BookshelfDirItem>& dirItem() const { return dirItem_; }
    const Items& selectedItems() const { return selectedItems_; }
    bool isEditing() const { return isEditing_; }
    void setIsEditing(bool editing);
    bool isVisible() const { return visible_; }
    // Whether any folder screen is opening or closing now.
    static bool isAnimating();
    static void setAnimating(bool animating);

    // Opens the folder over a picture of `view` (the shelf's tab screen).
    void showInView(platform::View* view);
    void dismissAnimated(bool animated);
    // The shelf removed or moved items: the grid reloads, and an emptied folder closes.
    void shelfBatchDelRefreshInDir();
    // The visible cell of the item, or null.
    BookAtShelfGridCell* cellWithItem(const Item& item) const;
    // What to add to that cell's frame for its place in this screen's view; (0, 0) when the
    // cell is not visible.
    QPointF cellOffSet(const Item& item) const;

    // ---- Parts (null before the view loads, or before the header is built) ----
    platform::CollectionView* collectionView() const;
    WQReorderableCollectionViewFlowLayout* collectionViewFlowLayout() const;
    platform::FolderOpeningView* folder() const { return folder_; }
    platform::View* nameTextView() const { return nameTextView_; }
    platform::TextField* nameTextField() const { return nameTextField_; }
    platform::Button* nameClearBtn() const;
    // The transparent control over the header that starts renaming.
    platform::Control* nameTapControl() const;
    const Item& panSelectedItem() const { return panSelectedItem_; }
    DownloadMessageHandler* downloadMsgHandler() const { return downloadMsgHandler_.get(); }

    // ---- Grid ----
    int numberOfSections(platform::CollectionView* collectionView) override;
    int numberOfItems(platform::CollectionView* collectionView, int section) override;
    platform::CollectionViewCell* cellForItem(platform::CollectionView* collectionView,
                                              const platform::IndexPath& indexPath) override;
    platform::CollectionReusableView*
    viewForSupplementaryElement(platform::CollectionView* collectionView, const QString& kind,
                                const platform::IndexPath& indexPath) override;
    std::optional<QSizeF> sizeForItem(platform::CollectionView* collectionView,
                                      platform::CollectionViewLayout* layout,
                                      const platform::IndexPath& indexPath) override;
    std::optional<platform::EdgeInsets> insetForSection(platform::CollectionView* collectionView,
                                                        platform::CollectionViewLayout* layout,
                                                        int section) override;
    std::optional<qreal> minimumLineSpacingForSection(platform::CollectionView* collectionView,
                                                      platform::CollectionViewLayout* layout,
                                                      int section) override;
    std::optional<qreal> minimumInteritemSpacingForSection(platform::CollectionView* collectionView,
                                                           platform::CollectionViewLayout* layout,
                                                           int section) override;
    std::optional<QSizeF> referenceSizeForHeader(platform::CollectionView* collectionView,
                                                 platform::CollectionViewLayout* layout,
                                                 int section) override;
    std::optional<QSizeF> referenceSizeForFooter(platform::CollectionView* collectionView,
                                                 platform::CollectionViewLayout* layout,
                                                 int section) override;
    void didSelectItem(platform::CollectionView* collectionView,
                       const platform::IndexPath& indexPath) override;
    void didDeselectItem(platform::CollectionView* collectionView,
                         const platform::IndexPath& indexPath) override;

    // ---- The reorderable layout's questions and reports (+Dragging) ----
    bool canMoveItemAtIndexPath(platform::CollectionView* collectionView,
                                const MaybeIndexPath& indexPath) override;
    bool canMoveItemOutFromCollectionAtIndexPath(platform::CollectionView* collectionView,
                                                 const MaybeIndexPath& indexPath) override;
    void itemAtIndexPathWillMoveToIndexPath(platform::CollectionView* collectionView,
                                            const IndexPath& from, const IndexPath& to) override;
    void willMoveOutItemAtIndexPath(platform::CollectionView* collectionView,
                                    const IndexPath& indexPath) override;
    void didMoveOutItemAtCurrentView(platform::CollectionView* collectionView,
                                     platform::View* currentView) override;
    void willBeginDraggingItemAtIndexPath(platform::CollectionView* collectionView,
                                          platform::CollectionViewLayout* layout,
                                          const MaybeIndexPath& indexPath) override;
    void didEndDraggingItemAtIndexPath(platform::CollectionView* collectionView,
                                       platform::CollectionViewLayout* layout,
                                       const MaybeIndexPath& indexPath) override;

    // ---- The name field (+Name) ----
    void textFieldDidBeginEditing(platform::TextField* textField) override;
    bool textFieldShouldReturn(platform::TextField* textField) override;
    void textFieldDidEndEditing(platform::TextField* textField) override;

    // ---- Download events ----
    void downloadMessageHandlerDownloadWating(DownloadMessageHandler* handler,
                                              const QVariantMap& userInfo) override;
    void downloadMessageHandlerDownloadProgress(DownloadMessageHandler* handler,
                                                const QVariantMap& userInfo) override;
    void downloadMessageHandlerDownloadPaused(DownloadMessageHandler* handler,
                                              const QVariantMap& userInfo) override;
    void downloadMessageHandlerDownloadFinished(DownloadMessageHandler* handler,
                                                const QVariantMap& userInfo) override;
    void downloadMessageHandlerDownloadFailed(DownloadMessageHandler* handler,
                                              const QVariantMap& userInfo) override;

    // ---- The animation view (+Opening) ----
    void folderWillClose(platform::FolderOpeningView* folder) override;

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    // ---- ShelfDirectoryVC.cpp ----
    // The folder's items (empty once torn down).
    const Items& items() const;
    // The item at `row`, or null.
    Item itemAt(int row) const;
    // The index of the item of the store book (bookID >= 1) or else the document, or -1.
    int indexOfBook(qint64 bookID, qint64 documentID) const;
    // Tells the shelf the selected items, in the order of the selected index paths.
    void reportSelection();
    void updateCellWithBookID(qint64 bookID, qint64 documentID);
    void onDownloadEvent(const QVariantMap& userInfo);
    // A tap outside edit mode: opens, pauses or starts the item's book.
    void openOrDownload(const Item& item, const platform::IndexPath& indexPath);

    // ---- +Opening ----
    // Sets the class-wide flag on behalf of this screen.
    void markAnimating(bool animating);
    void onFolderClosing();
    void onFolderClosed();
    // The last steps of closing: not visible, torn down, the view gone, the shelf told.
    void finishClosing();
    void tearDown();

    // ---- +Name ----
    void buildNameHeader();
    void showHeaderEditingLook(bool editing);
    // Puts the header back just below the pane.
    void placeHeaderBelowPane();
    void onTapNameHeader();
    // Stores the field's trimmed text as the folder's name, or shows the old one again.
    void commitName();

    std::shared_ptr<BookshelfDirItem> dirItem_;
    Items selectedItems_;
    platform::WeakDelegate<DirectoryFullscreenDelegate> delegate_;
    bool isEditing_ = false;
    bool visible_ = false;
    // This screen set the class-wide flag and has not cleared it yet.
    bool animates_ = false;
    Item panSelectedItem_;
    std::unique_ptr<DownloadMessageHandler> downloadMsgHandler_;
    QPointer<platform::CollectionView> collectionView_;
    QPointer<WQReorderableCollectionViewFlowLayout> collectionViewFlowLayout_;
    QPointer<platform::FolderOpeningView> folder_;
    QPointer<platform::View> nameTextView_;
    QPointer<platform::TextField> nameTextField_;
    QPointer<platform::Button> nameClearBtn_;
    QPointer<platform::Control> nameTapControl_;
};
