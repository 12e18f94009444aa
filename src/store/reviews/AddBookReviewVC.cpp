/*
 * Runs the screen on which a user rates a book and writes about it, from the first layout to the
 * post or the saved draft. Loading the view sets up the title, the publish item and the stars, and
 * opens a book picker if no book is set. publish() checks the input and starts a request that ends
 * in onPublished, onPublishFailed or onDidNetworkErr. Those paths share the current request, the
 * book, the draft id and the delegate. The mode flag isShare_ decides whether stars exist at all,
 * so it must be set before the view loads.
 */
#include "src/store/reviews/AddBookReviewVC.h"

#include "src/account/UserManager.h"
#include "src/app/ScreenFactory.h"
#include "src/app/ShellManagers.h"
#include "src/community/posts/PublishTweetContentCheckUtil.h"
#include "src/data/BookModel.h"
#include "src/data/RXDBManager.h"
#include "src/data/RXTweetInfo.h"
#include "src/data/RXUser.h"
#include "src/data/TweetDraftInfo.h"
#include "src/net/RXRequest.h"
#include "src/store/ZOZuruRateDelegate.h"
#include "src/store/reviews/BookInfoView.h"
#include "src/ui/HorizontalSeperatorLine.h"
#include "src/ui/ListCellStyle.h"
#include "src/ui/NaviBarItem.h"
#include "src/ui/QEBThemeColor.h"
#include "src/ui/QVBaseToastView.h"
#include "src/ui/QVOptionalToastView.h"
#include "src/ui/Tint.h"
#include "src/util/DateUtil.h"
#include "src/util/QEBConstants.h"

#include "platform/components/ProgressHud.h"
#include "platform/components/SemiModalPresenter.h"
#include "platform/core/Json.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"

#include <array>

namespace {

constexpr double kHeaderHeight = 60;
constexpr double kLabelTop = 14;
constexpr double kStarPadding = 8;
constexpr double kLineGap = 14;
constexpr int kLineGrey = 191;
constexpr char kEmptyStarName[] = "BookReview_Rate_star_Grey";
constexpr char kFullStarName[] = "BookReview_Rate_star_Red";
constexpr char kRateWordsNone[] = "轻按评分";
// Ordered from one star to five, so the words for n stars sit at index n - 1.
constexpr std::array<const char*, 5> kRateWords{"不知所云", "差强人意", "马马虎虎", "推荐阅读",
                                                "非读不可"};

// The stars of a review: a touch gives at least one star, while the rating the screen opens
// with may be none.
class ReviewRatingView : public platform::StarRatingView {
public:
    using platform::StarRatingView::StarRatingView;

protected:
    // The base class works out the rating from the touch first; only then can the result be raised
    // to the minimum.
    void touchesBegan(const platform::TouchSet& touches, platform::Event* event) override {
        platform::StarRatingView::touchesBegan(touches, event);
        keepMinimum();
    }
    void touchesMoved(const platform::TouchSet& touches, platform::Event* event) override {
        platform::StarRatingView::touchesMoved(touches, event);
        keepMinimum();
    }

private:
    // Called from the touch handlers only, so a touch that yields 0 becomes 1 while a rating of 0
    // set by code, as when the screen opens, stays 0 and still reads as not rated.
    void keepMinimum() {
        if (isEditable() && rate() < kMinimumRate) {
            setRate(kMinimumRate);
        }
    }
    static constexpr double kMinimumRate = 1;
};

// The literals hold Chinese text in UTF-8, so they must be decoded as such; a Latin-1 conversion
// would garble them.
QString composerText(const char* utf8) {
    return QString::fromUtf8(utf8);
}

QString composerLocalized(const char* key) {
    return platform::localizedString(composerText(key));
}

bool composerIsPad() {
    return ListCellStyle::isPad();
}

double composerByIdiom(double phone, double tablet) {
    return composerIsPad() ? tablet : phone;
}

QColor composerGrey(int level) {
    return QColor(level, level, level);
}

} // namespace

AddBookReviewVC::AddBookReviewVC(std::shared_ptr<BookModel> book, float rate, QObject* parent)
    : VNWriteTextVC(parent)
    , initialRate_(rate)
    , toRateBook_(std::move(book)) {}

std::unique_ptr<AddBookReviewVC>
AddBookReviewVC::initWithBookToShare(std::shared_ptr<BookModel> book) {
    // Share mode has no stars, so the initial rating is 0. The flag is set before the screen is
    // handed out because viewDidLoad reads it for the title and to decide whether to build the
    // rating header.
    auto screen = std::make_unique<AddBookReviewVC>(std::move(book), 0.f);
    screen->isShare_ = true;
    return screen;
}

AddBookReviewVC::~AddBookReviewVC() = default;

// For a delegate that is a QObject, the guarded pointer turns null when the object is destroyed,
// and null is returned instead of the dangling raw pointer. A delegate that is no QObject cannot
// be watched, so it must outlive this screen or be cleared by its owner.
ZOZuruRateDelegate* AddBookReviewVC::delegate() const {
    return delegateIsObject_ && !delegateObject_ ? nullptr : delegate_;
}

void AddBookReviewVC::setDelegate(ZOZuruRateDelegate* delegate) {
    delegate_ = delegate;
    // The cast finds out at run time whether the delegate is also a QObject. Remembering the
    // answer separately lets delegate() tell one that was destroyed from one that never was a
    // QObject. Passing null clears all three fields.
    delegateObject_ = dynamic_cast<QObject*>(delegate);
    delegateIsObject_ = delegateObject_ != nullptr;
}

QString AddBookReviewVC::textViewPlaceHolder() const {
    return composerText(isShare_ ? kSharePlaceholder : kPlaceholder);
}

QString AddBookReviewVC::rateDescription(double rate) {
    for (std::size_t stars = 1; stars <= kRateWords.size(); ++stars) {
        // The comparison is exact: 3 gives the third entry, while 0, 3.5 or 6 match no step and
        // fall through to the prompt to rate.
        if (rate == double(stars)) {
            return composerText(kRateWords[stars - 1]);
        }
    }
    return composerText(kRateWordsNone);
}

// Without a rating header there is no star view, and the rating counts as 0.
double AddBookReviewVC::currentRate() const {
    return ratingController_ ? ratingController_->rate() : 0;
}

// The length checks, the test for unsaved changes and the stored draft all use this form of the
// text, so they agree on what counts as content.
QString AddBookReviewVC::trimmedText() const {
    return PublishTweetContentCheckUtil::concentratedStringBeforePublish(
        textInput() ? textInput()->text() : QString());
}

// ---- Life cycle ----

void AddBookReviewVC::viewDidLoad() {
    VNWriteTextVC::viewDidLoad();
    setTitle(isShare_ ? composerText(kShareTitle) : composerLocalized(kReviewTitleKey));
    // The guarded pointer keeps the tap handler from calling into a screen that has already been
    // destroyed.
    const QPointer<AddBookReviewVC> self(this);
    navigationItem()->setRightBarButtonItem(new NaviBarItem(
        this,
        [self](platform::Control*, platform::Event*) {
            if (self) {
                self->publish();
            }
        },
        composerText(kPublishTitle), QString()));
    if (!isShare_) {
        setupRateHeader();
    }
    // A screen reopened from a draft shows the book's title in place of the general one set above.
    if (toRateBook_ && !draftGuid_.isEmpty()) {
        setTitle(toRateBook_->title());
    } else if (!toRateBook_) {
        // Nothing can be published until a book is known; didSelectBook enables the item again
        // once one has been picked.
        navigationItem()->rightBarButtonItem()->setEnabled(false);
        std::unique_ptr<platform::ViewController> picker =
            ScreenFactory::shared().makeInsertMentionBookViewController(false, this);
        if (picker && navigationController()) {
            picker->setTitle(composerText(kPickBookTitle));
            // The push takes over ownership of the picker. It is not animated, so the picker is
            // what the user sees first, on top of this screen.
            navigationController()->pushViewController(picker.release(), false);
        }
    }
    // Puts the draft's text back, or leaves the input empty when there is none.
    textInput()->setText(withContent_);
}

void AddBookReviewVC::setupRateHeader() {
    // An existing header is kept, so a second call does not build another set of stars.
    if (textHeader()) {
        return;
    }
    const double width = view()->bounds().width() - composerByIdiom(32, 48);
    // The height is provisional; the real one depends on the star image and is set at the end,
    // once that has been loaded.
    auto* header = new platform::View(QRectF(0, 0, width, kHeaderHeight));
    header->setBackgroundColor(Qt::transparent);

    const double labelFont = QEBConstants::labelFontSize();
    auto* label = new platform::Label(QRectF(0, kLabelTop, width, labelFont + 2));
    label->setFont(platform::systemFont(labelFont));
    label->setBackgroundColor(Qt::transparent);
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setAutoresizingMask(platform::View::FlexibleWidth);
    header->addSubview(label);
    // The label must be stored before the stars get their rating, because rateViewChangedToNewRate
    // writes into it and returns early without it.
    rateValueLbl_ = label;

    const platform::Image empty = platform::Image::named(composerText(kEmptyStarName));
    const double starGap = composerByIdiom(16, 24);
    auto* stars = new ReviewRatingView(
        QRectF(0, labelFont + kLabelTop, width, starGap + empty.size().height()));
    stars->setEmptyStarImage(empty);
    // The full star is tinted inside the block, so each run of it takes the theme colour of that
    // moment.
    QEBThemeColor::qeb_updateColorWithBlock<platform::StarRatingView>(
        stars, [](platform::StarRatingView* view) {
            view->setFullStarImage(
                Tint::imageWithTintColor(platform::Image::named(composerText(kFullStarName)),
                                         QEBConstants::themeMainColor()));
        });
    stars->setPadding(kStarPadding);
    stars->setAlignment(platform::StarRatingView::Alignment::Center);
    stars->setDelegate(this);
    stars->setEditable(true);
    stars->setAutoresizingMask(platform::View::FlexibleWidth);
    header->addSubview(stars);
    ratingController_ = stars;
    stars->setRate(initialRate_);
    // Called directly so that the words under the initial rating are filled in whether or not
    // setRate notified the delegate, for instance when the rating is 0 to begin with.
    rateViewChangedToNewRate(stars, stars->rate());

    // On a phone with a label font of 14 and a star image 24 high, this gives 14 + 14 + 8 + 24 +
    // 14 = 74. The separator then lies at 73.5, on the header's lower edge.
    const double height = labelFont + kLabelTop + starGap / 2 + empty.size().height() + kLineGap;
    auto* line = new HorizontalSeperatorLine(QRectF(0, height - 0.5, width, 0.5));
    line->setSeperatorColor(composerGrey(kLineGrey));
    header->addSubview(line);
    header->setFrame(QRectF(0, 0, width, height));
    setTextHeader(header);
}

void AddBookReviewVC::viewWillAppear(bool animated) {
    VNWriteTextVC::viewWillAppear(animated);
    // The label has to match the one in viewWillDisappear so that the page view is closed again.
    // The second pair, in viewDidAppear and viewDidDisappear, follows the same rule with a page
    // name chosen by mode.
    platform::AnalyticsClient::pageViews().beginLogPageView(composerText(kEventLabel));
    // This method runs each time the screen comes back, for example from the picker, but the strip
    // is built only once.
    if (!bookInfoView_) {
        bookInfoViewH_ = BookInfoView::bookInfoViewHight();
        const QSizeF size = view()->bounds().size();
        // The strip starts just below the visible area and is then handed over as the tool bar's
        // accessory. Its book may still be null here; didSelectBook fills it in later.
        auto* strip = new BookInfoView(QRectF(0, size.height(), size.width(), bookInfoViewH_));
        strip->setBookInfo(toRateBook_);
        bookInfoView_ = strip;
        setToolBarAccessoryView(strip, false);
    }
}

void AddBookReviewVC::viewDidAppear(bool animated) {
    VNWriteTextVC::viewDidAppear(animated);
    platform::AnalyticsClient::eventsAndPages().beginLogPageView(
        composerText(isShare_ ? kSharePageName : kReviewPageName));
}

void AddBookReviewVC::viewWillDisappear(bool animated) {
    VNWriteTextVC::viewWillDisappear(animated);
    platform::AnalyticsClient::pageViews().endLogPageView(composerText(kEventLabel));
}

void AddBookReviewVC::viewDidDisappear(bool animated) {
    VNWriteTextVC::viewDidDisappear(animated);
    platform::AnalyticsClient::eventsAndPages().endLogPageView(
        composerText(isShare_ ? kSharePageName : kReviewPageName));
}

// ---- Stars ----

void AddBookReviewVC::rateViewChangedToNewRate(platform::StarRatingView*, double rate) {
    if (!rateValueLbl_) {
        return;
    }
    rateValueLbl_->setText(rateDescription(rate));
    rateValueLbl_->setTextColor(rate > 0 ? ListCellStyle::darkGrey() : ListCellStyle::lightGrey());
}

// ---- The book ----

void AddBookReviewVC::didSelectBook(const std::shared_ptr<BookModel>& book) {
    // The picker serves two purposes. Once the screen has its book, a further pick is passed to
    // the base composer and leaves the reviewed book unchanged; only the first pick chooses the
    // book to review.
    if (toRateBook_) {
        VNWriteTextVC::didSelectBook(book);
        return;
    }
    // A null pick changes nothing: the publish item stays disabled and the next pick is still
    // treated as the first.
    if (!book) {
        return;
    }
    toRateBook_ = book;
    if (bookInfoView_) {
        bookInfoView_->setBookInfo(book);
    }
    setTitle(composerLocalized(kReviewTitleKey));
    if (platform::BarButtonItem* item = navigationItem()->rightBarButtonItem()) {
        item->setEnabled(true);
    }
}

void AddBookReviewVC::willDismissSelectBookVC(QObject*) {
    if (textInput()) {
        textInput()->resignFirstResponder();
    }
    removeObservers();
    // The whole screen is closed, not just the picker. If it sits in a navigation controller, that
    // controller has to be dismissed; the cast only gives both branches the same type.
    platform::ViewController* closing =
        navigationController() ? static_cast<platform::ViewController*>(navigationController())
                               : this;
    // With no presenting controller the screen was not shown as an ordinary modal, so the
    // semi-modal presenter must take it down. Otherwise the normal dismissal is used, unless one
    // is already under way.
    if (!closing->presentingViewController()) {
        platform::SemiModalPresenter::dismissSemiModalView(closing);
    } else if (!closing->isBeingDismissed()) {
        closing->dismissViewControllerAnimated(true);
    }
}

// ---- Publishing ----

void AddBookReviewVC::publish() {
    if (textInput()) {
        textInput()->resignFirstResponder();
    }
    const QString trimmed = trimmedText();
    // Both limits are inclusive: 5 and 2000 characters pass. At 2003 the message below reports an
    // excess of 3.
    if (trimmed.size() < kMinLength) {
        platform::ProgressHud::showErrorWithStatus(
            composerLocalized(kTooShortFormat)
                .replace(QStringLiteral("%ld"), QString::number(kMinLength)));
        return;
    }
    if (trimmed.size() > kMaxLength) {
        platform::ProgressHud::showErrorWithStatus(
            composerLocalized(kTooLongFormat)
                .replace(QStringLiteral("%ld"), QString::number(trimmed.size() - kMaxLength)));
        return;
    }
    // Only a review needs stars; in share mode currentRate() is 0 and would always be refused
    // here.
    if (!isShare_ && currentRate() <= 0) {
        platform::ProgressHud::showErrorWithStatus(composerText(kNoRatingText));
        return;
    }
    platform::ProgressHud::showWithStatus(composerText(kPublishingText));
    // The input is locked while the post is under way, and an earlier request still held is
    // cancelled, so two posts from this screen do not run side by side.
    enabledSubViews(false);
    cancelCurrentRequest();

    QVariantMap params{{QStringLiteral("book_comment[content]"), textInput()->text()}};
    if (!journeyLink_.isEmpty()) {
        params.insert(QStringLiteral("book_comment[reading_data_url]"), journeyLink_);
    }
    const double rate = isShare_ ? 0 : currentRate();
    // The rating is sent only when it lies above 0 and up to 5, written without decimals, so 4
    // stars become "4". A share leaves the parameter out.
    if (rate > 0 && rate <= 5) {
        params.insert(QStringLiteral("book_comment[rating]"), QString::number(rate, 'f', 0));
    }
    if (toRateBook_) {
        // A book with no positive bookID is identified by its paper edition's id instead.
        const qint64 id =
            toRateBook_->bookID() < 1 ? toRateBook_->paperBookId() : toRateBook_->bookID();
        params.insert(QStringLiteral("book_comment[book_id]"), QString::number(id));
    }
    const QString atUsers = paramAtUsers();
    if (!atUsers.isEmpty()) {
        params.insert(QStringLiteral("at_user_ids"), atUsers);
    }
    auto request = RXRequest::initWithMethod(RXRequest::POST, composerText(kResource));
    request->setIsNeedLogin(true);
    request->setParameters(params);
    // The reply may arrive after the screen has gone, so both blocks hold a guarded pointer and do
    // nothing once it is null.
    const QPointer<AddBookReviewVC> self(this);
    request->setCompletionBlock([self](const QString&) {
        if (self) {
            self->onPublished();
        }
    });
    request->setFailBlock([self](const QString& message, qint64) {
        if (self) {
            self->onPublishFailed(message);
        }
    });
    // The request is stored before it starts, because the callbacks clear it with
    // setRequest(nullptr); storing it afterwards could put a finished request back.
    setRequest(request);
    request->start();
    // Logged for each post that is started, whatever its outcome.
    platform::AnalyticsClient::eventsAndPages().event(composerText(kEventId),
                                                      composerText(kEventLabel));
}

void AddBookReviewVC::onPublished() {
    setRequest(nullptr);
    platform::ProgressHud::dismiss();
    enabledSubViews(true);
    const std::shared_ptr<BookModel> book = toRateBook_;
    ShellManagers::shared().commentGetScoreWith(book ? book->bookID() : 0);
    // Once posted, the draft it came from has served its purpose. The id is empty if the text was
    // never saved, and then there is nothing to delete.
    if (!draftGuid_.isEmpty()) {
        RXDBManager::sharedInstance().deleteTweetDraft(draftGuid_);
    }
    if (ZOZuruRateDelegate* target = delegate()) {
        target->onDidRateBook(book);
    }
    auto tweet = std::make_shared<RXTweetInfo>();
    tweet->setType(1);
    tweet->setUser(UserManager::sharedUserManager().rxUserInfo());
    tweet->setBook(book);
    // The tweet's content is a JSON object with the rating and the text, the rating being 0 for a
    // share. If serializing fails, the content is left empty and the share prompt still appears.
    const auto content = platform::Json::serialize(
        QVariantMap{{QStringLiteral("rating"), isShare_ ? 0.0 : currentRate()},
                    {QStringLiteral("content"), textInput()->text()}});
    tweet->setContent(content.ok() ? QString::fromUtf8(content.value) : QString());
    ShellManagers::shared().alertShareWithTweet(tweet, delegateObject_);
    // The delegate is dropped only after it has been told of the rating and passed on to the share
    // prompt; clearing it earlier would hand null to both.
    setDelegate(nullptr);
    reallyDismiss();
}

// Unlike a network error, this saves no draft: the screen stays open with the text in place and
// its controls enabled for another try.
void AddBookReviewVC::onPublishFailed(const QString& message) {
    setRequest(nullptr);
    enabledSubViews(true);
    platform::ProgressHud::showErrorWithStatus(
        message.isEmpty() ? composerLocalized(kFailedText) : platform::localizedString(message));
}

void AddBookReviewVC::onDidNetworkErr(const std::shared_ptr<RXRequest>& request,
                                      const NetError& error) {
    // Only the review post is handled here; failures of other requests made by the composer go to
    // the base class.
    if (!request || request->resource() != composerText(kResource)) {
        VNWriteTextVC::onDidNetworkErr(request, error);
        return;
    }
    hideErrView();
    const QString reason = error.code == NetError::kTimedOut ? composerText(kTimedOutText)
                                                             : error.localizedDescription;
    platform::ProgressHud::dismiss();
    std::unique_ptr<QVOptionalToastView> toast(QVBaseToastView::toastViewOptionWithTitle(
        composerLocalized(kSavedToDraftsFormat).replace(QStringLiteral("%@"), reason), std::nullopt,
        QVToastButtonItem{composerText(kDoneTitle), {}}));
    toast->show();
    // A toast that was really shown has a superview, which then owns it, so the local pointer lets
    // go. One that was not shown is destroyed at the end of the function.
    if (toast->superview()) {
        toast.release();
    }
    saveContent();
    setRequest(nullptr);
    if (platform::BarButtonItem* item = navigationItem()->rightBarButtonItem()) {
        item->setEnabled(true);
    }
}

// ---- Drafts ----

bool AddBookReviewVC::needSaveContent() const {
    const QString trimmed = trimmedText();
    if (trimmed.isEmpty() || !toRateBook_) {
        return false;
    }
    // Text that equals what the draft held needs no saving. With no earlier content, any text that
    // is not blank does, provided a book is set.
    return withContent_.isEmpty() || trimmed != withContent_;
}

bool AddBookReviewVC::saveContent() {
    const QString trimmed = trimmedText();
    auto draft = std::make_shared<TweetDraftInfo>();
    draft->setDraftType(TweetDraftInfo::TypeReview);
    // An existing id is reused so that the save goes to the same draft. On a first save the new
    // draft's own id is kept, which lets later saves reuse it and onPublished delete it.
    // Remembering the text as well makes needSaveContent() return false until it is edited.
    if (!draftGuid_.isEmpty()) {
        draft->setGuid(draftGuid_);
    } else {
        draftGuid_ = draft->guid();
        withContent_ = trimmed;
    }
    draft->setContent(trimmed);
    draft->setCommentRaing(currentRate());
    draft->setToCommentBook(toRateBook_);
    draft->setAtUsers(atUsers());
    if (!journeyLink_.isEmpty()) {
        draft->setJourneyLink(journeyLink_);
    }
    RXDBManager::sharedInstance().saveTweetDraftToDisk(draft);
    // The save time is shown as a prompt in the navigation bar, taken from the draft after it has
    // been stored.
    navigationItem()->setPrompt(QString::fromUtf8(kDraftSavedFormat)
                                    .arg(DateUtil::getStringPresetation(draft->savedDt(), true)));
    return true;
}
