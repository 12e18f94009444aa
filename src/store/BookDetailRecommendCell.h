#pragma once
// The row of books that buyers of a book also liked: a heading with a "换一换" button over a
// strip of covers, three or four at a time; the button steps to the next set and the sets
// wrap around. A tapped cover opens that book's detail page on the navigation controller of
// the page hosting the row.

#include "src/ui/CustomSeperatorLineCell.h"

#include "platform/views/Button.h"
#include "platform/views/CollectionView.h"
#include "platform/views/CollectionViewDataSource.h"
#include "platform/views/CollectionViewDelegate.h"
#include "platform/views/Label.h"
#include "platform/views/ViewController.h"

#include <QtCore/QList>
#include <QtCore/QPointer>

#include <memory>

class BookModel;

class BookDetailRecommendCell : public CustomSeperatorLineCell,
                                public platform::CollectionViewDataSource,
                                public platform::CollectionViewDelegate {
    Q_OBJECT

public:
    using Books = QList<std::shared_ptr<BookModel>>;

    static constexpr const char* kReuseIdentifier = "_iBookDetailRecommendCell";
    static constexpr const char* kTitle = "购买此书的人还喜欢";
    static constexpr const char* kChangeTitle = "换一换";
    static constexpr const char* kRefreshImageName = "Icon_Refresh";
    static constexpr const char* kChangeEvent = "图书详情_子模块";
    static constexpr const char* kChangeEventLabel = "图书详情_换一换_PV";
    static constexpr double kStripHeight = 48;
    // The change button shows from this many books on.
    static constexpr int kChangeButtonMinimum = 4;

    BookDetailRecommendCell(double width, const QString& identifier);

    // One cover cell's height and the heading strip.
    static double cellHeight();
    // Books in a set: 4 on a tablet or the 1242 x 2208 pixel screen, else 3.
    static int setSize();

    // A new list shows its first set; the list already held changes nothing.
    void updateBookModels(const Books& books);
    // The page that hosts the row: its navigation controller opens the detail pages.
    platform::ViewController* cellDelegate() const { return cellDelegate_; }
    void setCellDelegate(platform::ViewController* delegate) { cellDelegate_ = delegate; }
    // Shows the set at currentPage (the first after the last) and moves on by one.
    void reloadCollectionView();
    void OnTabChange();

    const Books& allBooks() const { return allBooks_; }
    const Books& showItems() const { return showItems_; }
    qint64 currentPage() const { return currentPage_; }
    platform::CollectionView* collectionView() const { return collectionView_; }
    platform::Button* changeBtn() const { return changeBtn_; }
    platform::Label* titleLabel() const { return titleLabel_; }

    int numberOfItems(platform::CollectionView* collectionView, int section) override;
    platform::CollectionViewCell* cellForItem(platform::CollectionView* collectionView,
                                              const platform::IndexPath& indexPath) override;
    void didSelectItem(platform::CollectionView* collectionView,
                       const platform::IndexPath& indexPath) override;

private:
    QPointer<platform::CollectionView> collectionView_;
    QPointer<platform::Button> changeBtn_;
    QPointer<platform::Label> titleLabel_;
    Books allBooks_;
    Books showItems_;
    qint64 currentPage_ = 0;
    QPointer<platform::ViewController> cellDelegate_;
};
