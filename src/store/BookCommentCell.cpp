/*
 * Builds the views of a review row once, in the constructor, and refills them each time
 * setCellFarmeModel brings a new frame model. Texts and frames both come from that model, so
 * nothing is measured here and the model must have its review set first. Taps on the avatar and on
 * the name share one handler, which passes the model's user to the delegate. The arrow is the
 * cell's accessory view, so layoutSubviews places it apart from the model's frames.
 */
#include "src/store/BookCommentCell.h"
#include "src/store/StoreMetrics.h"

#include "src/community/feed/TweetCellActionDelegate.h"
#include "src/community/people/UserAvatarBtn.h"
#include "src/data/RXUser.h"
#include "src/store/BookCommentCellFrameModel.h"
#include "src/store/BookCommentInfo.h"
#include "src/ui/ListCellStyle.h"
#include "src/ui/RXDisabledRateView.h"
#include "src/ui/RichTextLabelHelper.h"
#include "src/util/DateUtil.h"
#include "src/util/QEBConstants.h"

#include "platform/components/RichTextLabel.h"
#include "platform/views/Button.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"

namespace {

constexpr double kArrowGap = 8;
constexpr double kArrowTop = 15;
constexpr char kAvatarFormat[] = "http://%1";

} // namespace

BookCommentCell::BookCommentCell(qint64, double width, const QString& identifier)
    : CustomSeperatorLineCell(CellStyle::Default, identifier)
    , cellWidth_(width) {
    auto* avatar = new UserAvatarBtn();
    avatar->addTarget(this, &BookCommentCell::onUserBtnPressed, platform::Control::TouchUpInside);
    contentView()->addSubview(avatar);
    // The members are QPointers: they do not own the views and turn null if a view is destroyed.
    userAvatarBtn_ = avatar;

    auto* name = new platform::Button();
    name->setContentHorizontalAlignment(platform::Control::ContentHorizontalAlignment::Left);
    name->setTitleColor(ListCellStyle::darkGrey());
    name->titleLabel()->setFont(platform::boldSystemFont(storemetrics::byIdiom(14, 18)));
    name->addTarget(this, &BookCommentCell::onUserBtnPressed, platform::Control::TouchUpInside);
    contentView()->addSubview(name);
    nameBtn_ = name;

    auto* rate = new RXDisabledRateView();
    rate->setAlignment(platform::StarRatingView::Alignment::Right);
    contentView()->addSubview(rate);
    rate_ = rate;

    auto* time = new platform::Label();
    time->setBackgroundColor(Qt::transparent);
    time->setFont(platform::systemFont(QEBConstants::timelineMinFontSize()));
    // The model sizes the time frame for the full date text, not for the text shown, so right
    // alignment keeps a shorter text against the row's right margin.
    time->setTextAlignment(platform::TextAlignment::Right);
    time->setTextColor(ListCellStyle::lightGrey());
    contentView()->addSubview(time);
    timeLbl_ = time;

    auto* comment = new platform::RichTextLabel();
    // Font, line height and the line count of 0 must stay the same as on the measuring label in
    // BookCommentCellFrameModel::setCommentInfo, or the text no longer fits the frame worked out
    // there.
    RichTextLabelHelper::setFontAndLineHeight(*comment,
                                              BookCommentCellFrameModel::bookCommentFont(),
                                              BookCommentCellFrameModel::bookCommentLineght());
    comment->setNumberOfLines(0);
    comment->setTextColor(ListCellStyle::darkGrey());
    comment->setVerticalAlignment(platform::RichTextLabel::VerticalAlignment::Top);
    comment->setLineBreakMode(platform::LineBreakMode::TruncateTail);
    platform::RichTextAttributes token;
    token.foregroundColor = ListCellStyle::lightGrey();
    comment->setTruncationTokenStringAttributes(token);
    comment->setBackgroundColor(Qt::transparent);
    contentView()->addSubview(comment);
    comment_ = comment;

    auto* arrow =
        new platform::ImageView(platform::Image::named(QString::fromLatin1(kArrowImageName)));
    arrow->setBackgroundColor(Qt::transparent);
    setAccessoryView(arrow);
    setBgColor(ListCellStyle::rowGrey());
}

// The model is kept before the check, so a null one also stops taps from reporting the earlier
// reviewer. Without a model or review the views keep what they showed before.
void BookCommentCell::setCellFarmeModel(const std::shared_ptr<BookCommentCellFrameModel>& model) {
    cellFarmeModel_ = model;
    if (!model || !model->commentInfo()) {
        return;
    }
    const BookCommentInfo& info = *model->commentInfo();
    userAvatarBtn_->setImageWithURLPlaceholderImage(
        QUrl(QString::fromLatin1(kAvatarFormat).arg(info.userHead())),
        platform::Image::named(QString::fromLatin1(kAvatarPlaceholderName)));
    nameBtn_->setTitle(info.nickName());
    rate_->setRate(info.score());
    timeLbl_->setText(DateUtil::getFommatedDateString(info.creationTime()));
    // Normally costs no parsing: the frame model has already asked for the plain text to measure
    // it, and the review caches it.
    comment_->setText(info.plainContent());
    userAvatarBtn_->setFrame(model->iconFrame());
    nameBtn_->setFrame(model->nameFrame());
    rate_->setFrame(model->rateFrame());
    timeLbl_->setFrame(model->timeFrame());
    comment_->setFrame(model->contentFrame());
}

TweetCellActionDelegate* BookCommentCell::delegate() const {
    // Once a QObject delegate is destroyed its QPointer is null while the flag stays true, which
    // gives null here. A delegate that is not a QObject cannot be tracked, so its owner must reset
    // it before it goes away.
    return delegateIsObject_ && !delegateObject_ ? nullptr : delegate_;
}

void BookCommentCell::setDelegate(TweetCellActionDelegate* delegate) {
    delegate_ = delegate;
    // A cross-cast from the interface to QObject; it gives null for a null delegate and for a
    // class that does not derive from QObject.
    delegateObject_ = dynamic_cast<QObject*>(delegate);
    delegateIsObject_ = delegateObject_ != nullptr;
}

void BookCommentCell::setAccessoryType(AccessoryType type) {
    CustomSeperatorLineCell::setAccessoryType(type);
    if (type == AccessoryType::None && accessoryView()) {
        accessoryView()->setHidden(true);
    }
}

void BookCommentCell::onUserBtnPressed(platform::Control* sender) {
    // Goes through delegate() rather than the raw field, so a destroyed QObject is not called.
    if (TweetCellActionDelegate* target = delegate(); target && cellFarmeModel_) {
        target->onUserBtnPressed(sender, cellFarmeModel_->user());
    }
}

void BookCommentCell::layoutSubviews() {
    CustomSeperatorLineCell::layoutSubviews();
    if (platform::View* arrow = accessoryView()) {
        // The base layout has run by now, so this position is the one that stays. On a phone row
        // 320 wide the arrow's left edge is at 320 - 16 - 8 = 296; its size is kept.
        arrow->setFrame(
            QRectF(QPointF(bounds().width() - storemetrics::byIdiom(16, 24) - kArrowGap, kArrowTop),
                   arrow->frame().size()));
    }
}
