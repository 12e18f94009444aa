#pragma once
// Writing a review of a book: stars above the text, the book's strip above the tool bar, and a
// text of 5 to 2000 characters (counted without the leading and trailing blanks) posted to the
// community server with the mentioned users. In share mode the same screen posts the book with
// a reason and no stars. Opened without a book it starts in the 《book》 picker. A draft keeps
// the text, the stars, the book and the mentions; a post that cannot reach the server is kept
// as a draft. Main thread.

#include "src/community/posts/SelectMentionBookDelegate.h"
#include "src/community/posts/VNWriteTextVC.h"
#include "src/store/reviews/BookInfoView.h"

#include "platform/components/StarRatingView.h"
#include "platform/views/Label.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <memory>

class BookModel;
class ZOZuruRateDelegate;

namespace platform {
class Label;
class View;
} // namespace platform

class AddBookReviewVC : public VNWriteTextVC, public platform::StarRatingViewDelegate {
    Q_OBJECT

public:
    static constexpr char kReviewTitleKey[] = "Review";
    static constexpr char kShareTitle[] = "分享";
    static constexpr char kPublishTitle[] = "发布";
    static constexpr char kPlaceholder[] = "写书评...";
    static constexpr char kSharePlaceholder[] = "写一段分享的理由吧";
    static constexpr char kPickBookTitle[] = "选一本想评的书";
    static constexpr char kTooShortFormat[] = "请至少输入%ld个字";
    static constexpr char kTooLongFormat[] = "最多只能输入2000字，已超出%ld字";
    static constexpr char kNoRatingText[] = "要选择评分哦";
    static constexpr char kPublishingText[] = "正在发布...";
    static constexpr char kFailedText[] = "Failed to add a review";
    static constexpr char kTimedOutText[] = "亲,网络不给力,发布失败";
    static constexpr char kSavedToDraftsFormat[] = "%@，已保存该书评至草稿箱";
    static constexpr char kDoneTitle[] = "确定";
    static constexpr char kDraftSavedFormat[] = "草稿已于 %1 保存";
    static constexpr char kResource[] = "/book_comments";
    static constexpr char kEventId[] = "图书详情_子模块";
    static constexpr char kEventLabel[] = "图书详情_发表评论_PV";
    static constexpr char kSharePageName[] = "图书详情_分享图书_iOS";
    static constexpr char kReviewPageName[] = "图书详情_发表书评_iOS";
    static constexpr int kMinLength = 5;
    static constexpr int kMaxLength = 2000;

    // `initWithBookAndRate:rate:`: review mode; `book` may be null (the picker opens first).
    AddBookReviewVC(std::shared_ptr<BookModel> book, float rate, QObject* parent = nullptr);
    // `initWithBookToShare:`: share mode.
    static std::unique_ptr<AddBookReviewVC> initWithBookToShare(std::shared_ptr<BookModel> book);
    ~AddBookReviewVC() override;

    bool isShare() const { return isShare_; }
    float initialRate() const { return initialRate_; }
    ZOZuruRateDelegate* delegate() const;
    // Not owned; a delegate that is a QObject is forgotten when it goes away.
    void setDelegate(ZOZuruRateDelegate* delegate);
    const QString& draftGuid() const { return draftGuid_; }
    void setDraftGuid(const QString& guid) { draftGuid_ = guid; }
    const QString& withContent() const { return withContent_; }
    void setWithContent(const QString& content) { withContent_ = content; }
    const QString& journeyLink() const { return journeyLink_; }
    void setJourneyLink(const QString& link) { journeyLink_ = link; }
    platform::StarRatingView* ratingController() const { return ratingController_; }
    platform::Label* rateValueLbl() const { return rateValueLbl_; }
    const std::shared_ptr<BookModel>& toRateBook() const { return toRateBook_; }
    BookInfoView* bookInfoView() const { return bookInfoView_; }
    double bookInfoViewH() const { return bookInfoViewH_; }

    // The words for a whole rating; "轻按评分" for any other.
    static QString rateDescription(double rate);
    // The stars' current rating (0 in share mode).
    double currentRate() const;

    // The "发布" item: checks the text and the stars, then posts.
    void publish();

    // ---- Composer hooks ----
    QString textViewPlaceHolder() const override;
    bool needSaveContent() const override;
    bool saveContent() override;
    void didSelectBook(const std::shared_ptr<BookModel>& book) override;
    void willDismissSelectBookVC(QObject* picker) override;
    void onDidNetworkErr(const std::shared_ptr<RXRequest>& request, const NetError& error) override;

    // ---- Stars ----
    void rateViewChangedToNewRate(platform::StarRatingView* view, double rate) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    // The text without its leading and trailing blanks and line breaks.
    QString trimmedText() const;
    void setupRateHeader();
    void onPublished();
    void onPublishFailed(const QString& message);

    bool isShare_ = false;
    float initialRate_ = 0;
    ZOZuruRateDelegate* delegate_ = nullptr;
    QPointer<QObject> delegateObject_;
    bool delegateIsObject_ = false;
    QString draftGuid_;
    QString withContent_;
    QString journeyLink_;
    QPointer<platform::StarRatingView> ratingController_;
    QPointer<platform::Label> rateValueLbl_;
    std::shared_ptr<BookModel> toRateBook_;
    QPointer<BookInfoView> bookInfoView_;
    double bookInfoViewH_ = 0;
};
