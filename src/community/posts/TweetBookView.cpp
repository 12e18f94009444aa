/*
 * Builds the book card in one of three layouts, fills it from a book and routes the answers of its
 * requests. The constructor makes the views and the three add-to-shelf requests; setBook fills the
 * texts and cover, asks for a new layout and, on a large card, makes the two wish requests.
 * layoutSubviews then fits the frames to the real text and hides buttons that do not apply. Two
 * books are kept apart: book_ is the one shown, while bookModel_ is the detail fetched by an
 * add-to-shelf tap, on which the shelf decision rests.
 */
#include "src/community/posts/TweetBookView.h"

#include "src/commerce/payment/CartPayConfirmDao.h"
#include "src/community/people/BookWishDao.h"
#include "src/data/BookModel.h"
#include "src/store/BookDetailDao.h"
#include "src/store/BookStateDao.h"
#include "src/store/detail/BookLikeBtn.h"
#include "src/subscription/AddNewReadBookDAO.h"
#include "src/ui/BookCover.h"
#include "src/ui/BookCoverButton.h"
#include "src/ui/QEBThemeColor.h"
#include "src/ui/RichTextLabelHelper.h"
#include "src/ui/ThemeImages.h"
#include "src/util/QEBConstants.h"

#include "platform/components/ProgressHud.h"
#include "platform/components/RichTextLabel.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/TapGestureRecognizer.h"

namespace {

QColor cardGrey(int level) {
    return QColor(level, level, level);
}

bool cardIsPad() {
    return platform::DeviceProfile::current().isPad();
}

// Returns a label that has no parent yet; the constructor's closing loop adds it to the card. Text
// that does not fit is cut at its end.
platform::Label* cardLabel(const QRectF& frame, double fontSize, int textGrey) {
    auto* label = new platform::Label(frame);
    label->setFont(platform::systemFont(fontSize));
    label->setTextColor(cardGrey(textGrey));
    label->setBackgroundColor(Qt::transparent);
    label->setLineBreakMode(platform::LineBreakMode::TruncateTail);
    return label;
}

// Keeps the author line from being blank: an empty author becomes "佚名" in every layout.
QString authorOrUnknown(const BookModel& book) {
    const QString author = book.author();
    return author.isEmpty() ? QString::fromUtf8(TweetBookView::kUnknownAuthor) : author;
}

} // namespace

double TweetBookView::baseCoverHeight() {
    return cardIsPad() ? 132 : 88;
}

// The cover plus two cell intervals above it and two below. With an interval of 5, a phone card is
// 88 + 20 = 108 high.
double TweetBookView::viewHeight() {
    return baseCoverHeight() + 4 * QEBConstants::cellInterval();
}

// Four of the eight intervals are margins and four go to the taller cover. With an interval of 5
// on a phone, the cover is 88 + 20 = 108 and the card 128. The constructor adds the same four
// intervals to the cover, so the two must change together.
double TweetBookView::largeViewHeight() {
    return baseCoverHeight() + 8 * QEBConstants::cellInterval();
}

// The type is fixed for the card's life and decides which views exist. Views of other layouts stay
// null, so later code must test the type or the pointer before using them. The frames set here are
// a first placement that layoutSubviews corrects.
TweetBookView::TweetBookView(const QRectF& frame, int type)
    : platform::View(frame)
    , bookViewTweetType_(type) {
    const double ci = QEBConstants::cellInterval();
    const double w = frame.width();
    const double h = frame.height();
    addToBookShlefBtnWidth_ = cardIsPad() ? 96 : 72;
    addToBookShlefBtnHeight_ = cardIsPad() ? 40 : 30;
    // The want-to-read button's height follows the label font, and its width follows its height.
    // With a font size of 12 and an interval of 5 it is 24 + 10 = 34 high and 1.8 * 34 = 61.2
    // wide.
    addFavBookBtnHeight_ = 2 * QEBConstants::labelFontSize() + 2 * ci;
    addFavBookBtnWidth_ = 1.8 * addFavBookBtnHeight_;
    const double bw = addToBookShlefBtnWidth_;
    const double bh = addToBookShlefBtnHeight_;

    const double coverHeight = baseCoverHeight() + (type == TypeLarge ? 4 * ci : 0);
    // Covers keep a width of three quarters of their height: 88 high gives 66 wide, 132 gives 99.
    auto* cover = new BookCoverButton(QRectF(2 * ci, 2 * ci, 0.75 * coverHeight, coverHeight));
    cover->setImageWithURLPlaceholderImage(
        QUrl(), platform::Image::named(QString::fromLatin1(kPlaceholderCover)));
    // The cover is a button by class but has no action here. With interaction off it does not take
    // the taps meant for the card or the row.
    cover->setUserInteractionEnabled(false);
    cover->setCropRateOfLR(kCoverCropRate);
    addSubview(cover);
    coverView_ = cover;
    const double textLeft = cover->frame().right() + 2 * ci;
    const double cw = cover->frame().width();

    auto* shelf = new platform::Button(platform::Button::Type::System);
    shelf->setBackgroundColor(Qt::white);
    shelf->setBackgroundImage(
        ThemeImages::force_TemplateImageNamed(QString::fromLatin1(kAddToShelfImage)));
    // The block receives the button as its argument and captures nothing, so it holds no pointer
    // to this card.
    QEBThemeColor::qeb_updateColorWithBlock<platform::Button>(shelf, [](platform::Button* shown) {
        shown->setTintColor(QEBConstants::themeMainColor());
    });
    // The cast picks the overload that takes a button; the getter of the same name takes no
    // argument, and the plain member name would be ambiguous.
    shelf->addTarget(
        this,
        static_cast<void (TweetBookView::*)(platform::Button*)>(&TweetBookView::addToBookShlefBtn),
        platform::Control::TouchUpInside);
    addToBookShlefBtn_ = shelf;
    // These three are needed by the shelf button, which every layout has. The card owns them and
    // is their delegate; their answers come back through didFinishDAO and didFailDAO.
    bookDao_ = std::make_unique<BookDetailDao>();
    bookDao_->setDelegate(this);
    addZestreadDao_ = std::make_unique<AddNewReadBookDAO>();
    addZestreadDao_->setDelegate(this);
    payConfirmDao_ = std::make_unique<CartPayConfirmDao>();
    payConfirmDao_->setDelegate(this);

    if (type == TypeSmall) {
        setBackgroundColor(cardGrey(242));
        // The width and position are provisional: layoutSubviews sizes the title to at most two
        // lines and moves the author below it. Only the shelf button, in the bottom right corner,
        // keeps the frame given here.
        auto* title = new platform::RichTextLabel(QRectF(textLeft, 2 * ci, w - 2 * ci - cw - 4 * ci,
                                                         QEBConstants::labelFontLineHeight()));
        title->setNumberOfLines(2);
        RichTextLabelHelper::setFontAndLineHeight(
            *title, platform::systemFont(QEBConstants::avatarFontSize()),
            QEBConstants::labelFontLineHeight());
        title->setTextColor(cardGrey(51));
        title->setLineBreakMode(platform::LineBreakMode::TruncateTail);
        title->setBackgroundColor(Qt::transparent);
        titleLb_ = title;
        authorLb_ = cardLabel(QRectF(textLeft, title->frame().bottom(), title->frame().width(),
                                     QEBConstants::avatarFontSize()),
                              QEBConstants::avatarFontSize(), 165);
        shelf->setFrame(QRectF(w - bw - 2 * ci, h - bh - 2 * ci, bw, bh));
    } else if (type == TypeMedium) {
        setBackgroundColor(cardGrey(252));
        auto* title = new platform::RichTextLabel(
            QRectF(textLeft, 2 * ci, w - 2 * ci - cw - 2 * ci, QEBConstants::timelineFontSize()));
        title->setNumberOfLines(2);
        RichTextLabelHelper::setFontAndLineHeight(
            *title, platform::systemFont(QEBConstants::avatarFontSize()),
            QEBConstants::timelineFontSize());
        title->setTextColor(cardGrey(51));
        title->setBackgroundColor(Qt::transparent);
        titleLb_ = title;
        authorLb_ = cardLabel(QRectF(textLeft, h - bh - 2 * ci, w - 2 * ci - cw - 2 * ci - ci - bw,
                                     QEBConstants::labelFontSize()),
                              QEBConstants::labelFontSize(), 51);
        // The publisher copies the author's frame one line lower, and the shelf button starts
        // level with the author. With a font size of 12 and an interval of 5, the publisher's top
        // is 17 below the author's.
        const QRectF author = authorLb_->frame();
        publisherLb_ = cardLabel(author.translated(0, author.height() + ci),
                                 QEBConstants::labelFontSize(), 51);
        shelf->setFrame(QRectF(w - bw - 2 * ci, author.top(), bw, bh));
    } else if (type == TypeLarge) {
        setBackgroundColor(cardGrey(229));
        // Only the large layout gets the recognizer, so a tap on a small or medium card triggers
        // no card action.
        auto* tap = new platform::TapGestureRecognizer(this);
        tap->addTarget(this, [this](platform::GestureRecognizer*) { onCardTapped(); });
        addGestureRecognizer(tap);
        titleLbForDetile_ = cardLabel(
            QRectF(textLeft, 2 * ci, w - 2 * ci - cw - 2 * ci, QEBConstants::timelineFontSize()),
            QEBConstants::timelineFontSize(), 51);
        const double fw = addFavBookBtnWidth_;
        authorLb_ =
            cardLabel(QRectF(textLeft, titleLbForDetile_->frame().bottom() + 2 * ci,
                             w - 2 * ci - cw - 2 * ci - ci - fw, QEBConstants::labelFontSize()),
                      QEBConstants::labelFontSize(), 165);
        const QRectF author = authorLb_->frame();
        publisherLb_ = cardLabel(author.translated(0, author.height() + 2 * ci),
                                 QEBConstants::labelFontSize(), 165);
        // Placed at the card's right edge, level with the author; that leaves the shelf button its
        // own place at the bottom left, under the text.
        auto* fav = new BookLikeBtn(QRectF(w - fw, author.top(), fw, addFavBookBtnHeight_));
        fav->addTarget(this, &TweetBookView::OnTabLike, platform::Control::TouchUpInside);
        addFavBookBtn_ = fav;
        shelf->setFrame(QRectF(textLeft, h - bh - 2 * ci, bw, bh));
    }
    // Each layout made only some of these views, so null entries are skipped. The casts give the
    // list a single element type. The cover is already in the card, and the shelf button is added
    // last, above the others.
    for (platform::View* view : {static_cast<platform::View*>(titleLb_.data()),
                                 static_cast<platform::View*>(titleLbForDetile_.data()),
                                 static_cast<platform::View*>(authorLb_.data()),
                                 static_cast<platform::View*>(publisherLb_.data()),
                                 static_cast<platform::View*>(addFavBookBtn_.data())}) {
        if (view) {
            addSubview(view);
        }
    }
    addSubview(shelf);
}

// Defaulted here and not in the header, because destroying the unique_ptr members needs the
// complete request types, which the header only declares.
TweetBookView::~TweetBookView() = default;

// Compares the pointers, not the contents. If the same book object has changed, setBook does
// nothing, and updateBook must be called to refresh the texts.
void TweetBookView::setBook(const std::shared_ptr<BookModel>& book) {
    if (book == book_) {
        return;
    }
    book_ = book;
    updateBook(book);
    setNeedsLayout();
    // Each of the two requests is bound to a book id when it is made, so they have to wait for a
    // book with a positive id. The test on bookWishDao_ keeps them from being made twice.
    if (bookViewTweetType_ == TypeLarge && book && book->bookID() > 0 && !bookWishDao_) {
        bookWishDao_ = std::make_unique<BookWishDao>(book->bookID());
        bookWishDao_->setDelegate(this);
        stateDao_ = std::make_unique<BookStateDao>(book->bookID());
        stateDao_->setDelegate(this);
    }
}

// The argument only decides whether to ask; the id in question is the one stateDao_ was made with.
// Small and medium cards have no stateDao_, so the call does nothing there.
void TweetBookView::updateBookStateWithBook(const std::shared_ptr<BookModel>& book) {
    if (book && book->bookID() > 0 && stateDao_) {
        stateDao_->requestBookState();
    }
}

// Leaves the button's like state alone: didFinishDAO sets it from the answer, so a failed request
// leaves the old state showing.
void TweetBookView::OnTabLike() {
    const QPointer<BookLikeBtn> like = addFavBookBtn_;
    if (!like || !bookWishDao_) {
        return;
    }
    // Blocks further taps during the animation. The completion block turns interaction on again,
    // whatever the request's outcome.
    like->setUserInteractionEnabled(false);
    like->favImage()->setTransform(QTransform());
    // The blocks hold the button through a QPointer, as the completion can run after the card and
    // its button are gone. The image grows to 1.5 times its size in half a second, and the
    // completion puts it back to normal.
    platform::View::animate(
        kWishAnimationSeconds,
        [like] {
            if (like) {
                like->favImage()->setTransform(QTransform::fromScale(kWishScale, kWishScale));
            }
        },
        [like](bool) {
            if (like) {
                like->favImage()->setTransform(QTransform());
                like->setUserInteractionEnabled(true);
            }
        });
    // isLike() is still the state from before the tap, so a wished book is unwished and any other
    // is wished.
    if (like->isLike()) {
        bookWishDao_->requestToUnwishBook();
    } else {
        bookWishDao_->requestToWishBook();
    }
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(kNeedRefreshFocusedNotification));
    platform::AnalyticsClient::eventsAndPages().event(QString::fromLatin1(kWishEventCategory),
                                                      QString::fromLatin1(kWishEventLabel));
}

// Requests are recognised by address. Those not made are null and match nothing, so the two wish
// branches run only on a large card, which has the want-to-read button they use.
void TweetBookView::didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>& userInfo) {
    if (&dao == stateDao_.get()) {
        addFavBookBtn_->setIsLike(stateDao_->isWished());
    } else if (&dao == bookWishDao_.get()) {
        // An answer without the wish key says nothing about the state, so the button stays as it
        // is.
        if (userInfo && userInfo->contains(QString::fromLatin1(BookWishDao::kIsWishKey))) {
            addFavBookBtn_->setIsLike(
                userInfo->value(QString::fromLatin1(BookWishDao::kIsWishKey)).toBool());
        }
    } else if (&dao == bookDao_.get()) {
        // The fetched detail must be stored first, because addToBookShlef and the steps after it
        // read bookModel_. It replaces the detail of any earlier tap.
        bookModel_ = bookDao_->book();
        addToBookShlef();
    } else if (&dao == addZestreadDao_.get()) {
        subscriptionAddDidFinish();
    } else if (&dao == payConfirmDao_.get()) {
        payConfirmDidFinish(userInfo.value_or(QVariantMap()));
    }
}

void TweetBookView::didFailDAO(QVBaseDAO& dao, const QVariantMap& userInfo) {
    // The wish requests fail silently; the detail request shows its own texts.
    if (&dao != addZestreadDao_.get() && &dao != payConfirmDao_.get()) {
        return;
    }
    // One message key serves both the subscription and the order request. A failure without a
    // message shows nothing.
    const QString message =
        userInfo.value(QString::fromLatin1(AddNewReadBookDAO::kMessageKey)).toString();
    if (!message.isEmpty()) {
        platform::ProgressHud::showErrorWithStatus(message);
    }
}

// Can be called directly to refill the card. A null book leaves the texts, the cover and the fill
// count as they were.
void TweetBookView::updateBook(const std::shared_ptr<BookModel>& book) {
    if (!book) {
        return;
    }
    ++fillCount_;
    const platform::Image placeholder =
        platform::Image::named(QString::fromLatin1(kPlaceholderCover));
    if (!book->coverURL().isEmpty()) {
        coverView_->setImageWithURLPlaceholderImage(QUrl(book->coverURL()), placeholder);
    } else {
        // No address: a picture still loading for an earlier book must not land here.
        coverView_->setImageWithURLPlaceholderImage(
            QUrl(), BookCover::imageWithBookNameAndSize(book->title(), coverView_->frame().size()));
    }
    const QString author = authorOrUnknown(*book);
    const QString publisher = book->publisher();
    // The large layout has its own title label and puts a caption before the names: a book without
    // an author reads "作者：佚名". The publisher is hidden when empty, as its caption would otherwise
    // stand alone.
    if (bookViewTweetType_ == TypeLarge) {
        titleLbForDetile_->setText(book->title());
        authorLb_->setText(QString::fromUtf8(kAuthorFormat).arg(author));
        publisherLb_->setText(QString::fromUtf8(kPublisherFormat).arg(publisher));
        publisherLb_->setHidden(publisher.isEmpty());
        return;
    }
    // The remaining layouts show bare names. The checks are needed because a small card has no
    // publisher label.
    if (titleLb_) {
        titleLb_->setText(book->title());
    }
    if (authorLb_) {
        authorLb_->setText(author);
    }
    if (publisherLb_) {
        publisherLb_->setText(publisher);
        publisherLb_->setHidden(publisher.isEmpty());
    }
}

void TweetBookView::addTargetAndAction(QObject* target,
                                       std::function<void(TweetBookView*)> action) {
    target_ = target;
    // Remembers that a target was given. target_ turns null when the target is destroyed, so on
    // its own it could not tell a dead target from one never set.
    hasTarget_ = target != nullptr;
    action_ = std::move(action);
}

// With no target given, the action runs on every tap; with one, it runs only while the target
// lives. For example, after the owning page is destroyed, target_ is null but hasTarget_ is still
// true, and the tap is dropped.
void TweetBookView::onCardTapped() {
    if (bookViewTweetType_ != TypeLarge || !action_ || (hasTarget_ && !target_)) {
        return;
    }
    action_(this);
}

// Judged on the shown book, before any detail is fetched: it needs an id of at least 1 and must
// not be a subscription card, which has no place on the shelf.
bool TweetBookView::showsAddToShelf() const {
    return book_ && book_->bookID() >= 1 && !book_->isZestReadCard();
}

void TweetBookView::layoutSubviews() {
    platform::View::layoutSubviews();
    const bool shelf = showsAddToShelf();
    addToBookShlefBtn_->setHidden(!shelf);
    const double ci = QEBConstants::cellInterval();
    const double w = bounds().width();
    // What remains to the right of the cover and its margins. For a width of 300, an interval of 5
    // and a cover 66 wide, it is 300 - 10 - 66 - 10 = 214.
    const double textWidth = w - 2 * ci - coverView_->frame().width() - 2 * ci;
    if (bookViewTweetType_ == TypeSmall) {
        const double lines = QEBConstants::labelFontLineHeight();
        RichTextLabelHelper::sizeToFitsConstraintsLimitedToNumberOfLines(
            *titleLb_, QSizeF(textWidth - 2 * ci, 2 * lines), 2);
        QRectF title = titleLb_->frame();
        // Moves the frame up by the label's inner top margin, so that the letters and not the
        // frame begin two intervals down. With an interval of 5 and a margin of 3, the frame's top
        // is at 7.
        title.moveTop(2 * ci - RichTextLabelHelper::textTopMargin(*titleLb_));
        titleLb_->setFrame(title);
        QRectF author = authorLb_->frame();
        // Depends on the title's final frame, so it must come after the sizing above. A title
        // ending at 47 with a bottom margin of 3 puts the author at 47 - 3 + 5 = 49.
        author.moveTop(title.bottom() - RichTextLabelHelper::textBottomMargin(*titleLb_) + ci);
        authorLb_->setFrame(author);
    } else if (bookViewTweetType_ == TypeMedium) {
        RichTextLabelHelper::sizeToFitsConstraintsLimitedToNumberOfLines(
            *titleLb_, QSizeF(textWidth, 2 * QEBConstants::labelFontLineHeight()), 2);
        QRectF title = titleLb_->frame();
        title.moveTop(2 * ci - RichTextLabelHelper::textTopMargin(*titleLb_));
        titleLb_->setFrame(title);
        QRectF author = authorLb_->frame();
        // Room is set aside only while the shelf button is visible. On a phone, 214 becomes 214 -
        // (5 + 72) = 137; with the button hidden, the author and publisher get the full 214.
        author.setWidth(textWidth - (shelf ? ci + addToBookShlefBtnWidth_ : 0));
        authorLb_->setFrame(author);
        QRectF publisher = publisherLb_->frame();
        publisher.setWidth(author.width());
        publisherLb_->setFrame(publisher);
    } else if (bookViewTweetType_ == TypeLarge) {
        // Wishing needs only a book id, so this test is looser than the shelf button's: a
        // subscription card with an id still shows the want-to-read button. When that button is
        // hidden, the author and publisher take over its width.
        const bool stored = book_ && book_->bookID() >= 1;
        QRectF author = authorLb_->frame();
        author.setWidth(textWidth - (stored ? ci + addFavBookBtnWidth_ : 0));
        authorLb_->setFrame(author);
        addFavBookBtn_->setHidden(!stored);
        QRectF publisher = publisherLb_->frame();
        publisher.setWidth(author.width());
        publisherLb_->setFrame(publisher);
    }
}
