#pragma once
// The book a community post talks about: the cover at the left, the title, the author and (in
// the medium and large layouts) the publisher at the right, and an add-to-shelf button. The
// small (0) and medium (1) layouts sit in timeline rows; the large one (2) heads a post's
// page, takes taps on the whole card and adds a want-to-read button.

#include "src/store/detail/BookLikeBtn.h"
#include "src/ui/BookCoverButton.h"

#include "platform/components/RichTextLabel.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/View.h"

#include <QtCore/QPointer>

#include <functional>
#include <memory>

class BookModel;

class TweetBookView : public platform::View {
    Q_OBJECT

public:
    enum Type : int { TypeSmall = 0, TypeMedium = 1, TypeLarge = 2 };
    static constexpr char kUnknownAuthor[] = "佚名";
    static constexpr char kAuthorFormat[] = "作者：%1";
    static constexpr char kPublisherFormat[] = "出版社：%1";
    static constexpr char kPlaceholderCover[] = "Placeholder_BookCover_Medium";
    static constexpr char kAddToShelfImage[] = "AddTo_BookShlef";
    static constexpr double kCoverCropRate = 0.17;

    TweetBookView(const QRectF& frame, int type);
    ~TweetBookView() override;

    // The height rows give the small and medium cards, and the large card's.
    static double viewHeight();
    static double largeViewHeight();
    // The cover's height without the large card's extra.
    static double baseCoverHeight();

    int bookViewTweetType() const { return bookViewTweetType_; }
    const std::shared_ptr<BookModel>& book() const { return book_; }
    // Shows `book`; the same book object again changes nothing.
    void setBook(const std::shared_ptr<BookModel>& book);
    // Fills the texts and the cover from `book`.
    void updateBook(const std::shared_ptr<BookModel>& book);
    // A tap anywhere on a large card calls `action` with the card while `target` lives; the
    // other layouts ignore taps.
    void addTargetAndAction(QObject* target, std::function<void(TweetBookView*)> action);

    BookCoverButton* coverView() const { return coverView_; }
    platform::RichTextLabel* titleLb() const { return titleLb_; }
    platform::Label* titleLbForDetile() const { return titleLbForDetile_; }
    platform::Label* authorLb() const { return authorLb_; }
    platform::Label* publisherLb() const { return publisherLb_; }
    platform::Button* addToBookShlefBtn() const { return addToBookShlefBtn_; }
    BookLikeBtn* addFavBookBtn() const { return addFavBookBtn_; }
    QSizeF addToShelfSize() const { return {addToBookShlefBtnWidth_, addToBookShlefBtnHeight_}; }
    QSizeF addFavSize() const { return {addFavBookBtnWidth_, addFavBookBtnHeight_}; }
    // How many times the texts and cover were filled.
    int fillCount() const { return fillCount_; }

protected:
    void layoutSubviews() override;

private:
    void onCardTapped();
    bool showsAddToShelf() const;

    double addToBookShlefBtnWidth_ = 0;
    double addToBookShlefBtnHeight_ = 0;
    double addFavBookBtnHeight_ = 0;
    double addFavBookBtnWidth_ = 0;
    int bookViewTweetType_ = TypeSmall;
    int fillCount_ = 0;
    QPointer<BookCoverButton> coverView_;
    QPointer<platform::RichTextLabel> titleLb_;
    QPointer<platform::Label> titleLbForDetile_;
    QPointer<platform::Label> authorLb_;
    QPointer<platform::Label> publisherLb_;
    QPointer<platform::Button> addToBookShlefBtn_;
    QPointer<BookLikeBtn> addFavBookBtn_;
    std::shared_ptr<BookModel> book_;
    QPointer<QObject> target_;
    bool hasTarget_ = false;
    std::function<void(TweetBookView*)> action_;
};
