#pragma once
// One row of the everybody-reads page: a reader's book (cover, title, author and the reader's
// nick name) and, at the right, the button that downloads the book, stops its download or
// opens it, showing the current user's copy's state. The button's taps go to the delegate.

#include "src/community/people/UARBookView.h"
#include "src/library/BoughtBookOneColCellDelegate.h"
#include "src/ui/CustomSeperatorLineCell.h"
#include "src/ui/DownloadBtn.h"

#include "platform/views/WeakDelegate.h"

#include <QtCore/QPointer>

#include <memory>

class BookModel;
class RXUser;

class PlainUserAreReadingCell : public CustomSeperatorLineCell {
    Q_OBJECT

public:
    static constexpr qreal kButtonSide = 44;

    explicit PlainUserAreReadingCell(CellStyle style = CellStyle::Default,
                                     const QString& reuseIdentifier = QString());

    // The row height: the store list row's.
    static qreal CellHeight();

    UARBookView* bookView() const { return bookView_; }
    DownloadBtn* btn() const { return btn_; }
    const std::shared_ptr<RXUser>& user() const { return user_; }
    const std::shared_ptr<BookModel>& ebook() const { return ebook_; }
    bool borrowed() const { return borrowed_; }
    void setBorrowed(bool borrowed) { borrowed_ = borrowed; }
    BoughtBookOneColCellDelegate* delegate() const { return delegate_.get(); }
    // Not owned; a QObject delegate is forgotten when it is destroyed.
    void setDelegate(BoughtBookOneColCellDelegate* delegate) { delegate_.reset(delegate); }

    // Shows the reader and the book, and the button with the book's download state; a store
    // book the app cannot open (neither EPUB nor PDF) gets no button.
    void updateUser(const std::shared_ptr<RXUser>& user, const std::shared_ptr<BookModel>& ebook);
    // The button's action: the delegate hears of the tap with the row's book.
    void onTapActionBtn(platform::Button* button);

    void prepareForReuse() override;

protected:
    void layoutSubviews() override;

private:
    QPointer<UARBookView> bookView_;
    QPointer<DownloadBtn> btn_;
    std::shared_ptr<RXUser> user_;
    std::shared_ptr<BookModel> ebook_;
    bool borrowed_ = false;
    platform::WeakDelegate<BoughtBookOneColCellDelegate> delegate_;
};
