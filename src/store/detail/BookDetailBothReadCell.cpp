/*
 * Lays out a title strip and below it one row of avatar buttons, cut to the number that fits the
 * width given at construction. setIconArray() rebuilds the buttons and keeps the shown users in
 * the same order, and each button's tag carries its index. A tap turns the tag back into the index
 * and hands that user to the delegate.
 */
#include "src/store/detail/BookDetailBothReadCell.h"

#include "src/community/feed/TweetCellActionDelegate.h"
#include "src/community/people/UserAvatarBtn.h"
#include "src/data/RXUser.h"
#include "src/store/StoreMetrics.h"
#include "src/ui/ListCellStyle.h"
#include "src/util/QEBConstants.h"

#include "platform/views/Image.h"

#include <algorithm>

BookDetailBothReadCell::BookDetailBothReadCell(double width, const QString& identifier)
    : CustomSeperatorLineCell(CellStyle::Default, identifier)
    , cellWidth_(width) {
    setFrame(QRectF(0, 0, width, cellHeight()));
    layoutIfNeeded();
    auto* strip = new platform::View(QRectF(0, 0, width, kStripHeight));
    strip->setBackgroundColor(Qt::transparent);
    strip->setAutoresizingMask(platform::View::FlexibleWidth);
    contentView()->addSubview(strip);

    auto* title = new platform::Label(QRectF(storemetrics::margin(), 0, kTitleWidth, kStripHeight));
    title->setFont(platform::systemFont(14));
    title->setTextColor(ListCellStyle::darkGrey());
    title->setText(QString::fromUtf8(kTitle));
    strip->addSubview(title);
    titleLb_ = title;

    setDrawHeadLine(true);
    setSeparatorLineInset(0);
    setSeparatorLineTailInset(0);
    setSelectionStyle(SelectionStyle::None);
}

double BookDetailBothReadCell::cellHeight() {
    return storemetrics::byIdiom(102, 128);
}

void BookDetailBothReadCell::setIconArray(const Users& users) {
    iconArray_ = users;
    const double m = storemetrics::margin();
    const double side = QEBConstants::avatarWidthInSingleTweet();
    // Each avatar takes its side plus one margin, after a first margin on the left. With a width
    // of 320, a margin of 10 and a side of 40 this gives 310 / 50, so 6 avatars, the last one
    // ending at 300. A cell too narrow for one avatar gives 0.
    const qint64 fit = std::max<qint64>(0, qint64((cellWidth_ - m) / (side + m)));
    const qint64 shown = std::min<qint64>(fit, users.size());

    // The buttons are QPointers, so those already destroyed are skipped. deleteLater() keeps a
    // button alive until control returns to the event loop, even if its own tap led here.
    for (const QPointer<UserAvatarBtn>& button : allUserBtns_) {
        if (button) {
            button->removeFromSuperview();
            button->deleteLater();
        }
    }
    allUserBtns_.clear();
    // Holds just the shown users, so that index i here belongs to button i.
    allUserInfos_ = users.mid(0, shown);

    const double y = storemetrics::byIdiom(46, 54);
    const platform::Image placeholder =
        platform::Image::named(QString::fromLatin1(kAvatarPlaceholderName));
    for (qint64 i = 0; i < shown; ++i) {
        auto* button = new UserAvatarBtn(QRectF(m + double(i) * (side + m), y, side, side));
        // A null user still gets a button, with an empty address and the placeholder, so the
        // indexes stay in step.
        button->setImageWithURLPlaceholderImage(users[i] ? users[i]->avatarURL() : QUrl(),
                                                placeholder);
        // The third avatar gets 1002, from which didClickIcon() works out index 2.
        button->setTag(kFirstAvatarTag + int(i));
        button->addTarget(this, &BookDetailBothReadCell::didClickIcon,
                          platform::Control::TouchUpInside);
        contentView()->addSubview(button);
        allUserBtns_.append(button);
    }
}

QList<UserAvatarBtn*> BookDetailBothReadCell::allUserBtns() const {
    QList<UserAvatarBtn*> buttons;
    for (const QPointer<UserAvatarBtn>& button : allUserBtns_) {
        if (button) {
            buttons.append(button);
        }
    }
    return buttons;
}

void BookDetailBothReadCell::setUserListAmount(qint64 amount) {
    if (amount != 0) {
        titleLb_->setText(QString::fromUtf8(kTitleWithAmount).arg(amount));
    }
}

TweetCellActionDelegate* BookDetailBothReadCell::delegate() const {
    // delegateIsObject_ tells a QObject delegate that has been destroyed, for which null is
    // returned, from one that never was a QObject and cannot be tracked.
    return delegateIsObject_ && !delegateObject_ ? nullptr : delegate_;
}

void BookDetailBothReadCell::setDelegate(TweetCellActionDelegate* delegate) {
    delegate_ = delegate;
    // The cast finds the QObject side of the delegate, if it has one; a null delegate yields null
    // and clears the tracking.
    delegateObject_ = dynamic_cast<QObject*>(delegate);
    delegateIsObject_ = delegateObject_ != nullptr;
}

void BookDetailBothReadCell::didClickIcon(platform::Control* sender) {
    const qint64 index = qint64(sender->tag()) - kFirstAvatarTag;
    // Keeps a tag outside the shown avatars from reaching the list.
    if (index < 0 || index >= allUserInfos_.size()) {
        return;
    }
    if (TweetCellActionDelegate* target = delegate()) {
        target->onUserBtnPressed(sender, allUserInfos_[index]);
    }
}
