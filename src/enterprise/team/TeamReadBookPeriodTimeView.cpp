/*
 * Builds a strip of equally wide slots, one per title, and reports which one was tapped. The
 * constructor creates the icons, the rule and a label and button for each title, while
 * layoutSubviews moves only the icons and the rule afterwards. A tap goes from a button to tapBtn,
 * which turns the button's tag back into a slot index and passes it to whatever delegate() returns
 * at that moment.
 */
#include "src/enterprise/team/TeamReadBookPeriodTimeView.h"

#include "platform/views/Image.h"
#include "platform/views/Label.h"

namespace teamreadbookperiodtimeview {

platform::ImageView* icon(const char* name) {
    return new platform::ImageView(platform::Image::named(QString::fromLatin1(name)));
}

} // namespace teamreadbookperiodtimeview

TeamReadBookPeriodTimeView::TeamReadBookPeriodTimeView(const QRectF& frame,
                                                       const QStringList& titleArr,
                                                       double imageTopMargin)
    : platform::View(frame)
    , slotCount_(int(titleArr.size()))
    , imageTopMargin_(imageTopMargin) {
    leftImageView_ = teamreadbookperiodtimeview::icon(kNightImageName);
    addSubview(leftImageView_);
    middleImageView_ = teamreadbookperiodtimeview::icon(kSunImageName);
    addSubview(middleImageView_);
    rightImageView_ = teamreadbookperiodtimeview::icon(kNightImageName);
    addSubview(rightImageView_);
    auto* line = new platform::View();
    line->setBackgroundColor(kRuleColor);
    addSubview(line);
    lineView_ = line;

    // Labels and buttons keep the frames the creation size gives them.
    const double height = frame.height();
    const double g = slotWidth();
    // The labels get what the icon row and the rule leave over: a height of 60 with a top margin
    // of 10 gives 60 - (10 + 9 + 9 + 1) = 31. A strip too low for that gets labels of height 0,
    // not a negative one.
    const double labelHeight =
        std::max(0.0, height - (imageTopMargin + kIconSide + kRuleGap + kRuleHeight));
    for (int i = 0; i < slotCount_; ++i) {
        auto* label = new platform::Label(QRectF(g * i, height - labelHeight, g, labelHeight));
        label->setBackgroundColor(isNightSlot(i) ? kNightColor : QColor(Qt::transparent));
        label->setFont(platform::systemFont(kLabelFontSize));
        label->setTextColor(kLabelColor);
        label->setText(titleArr.at(i));
        label->setTextAlignment(platform::TextAlignment::Center);
        addSubview(label);

        auto* button =
            new platform::Button(platform::Button::Type::Custom, QRectF(g * i, 0, g, height));
        button->setBackgroundColor(Qt::transparent);
        // The tag carries the index to tapBtn: slot 4 is tagged 304, and 304 - 300 gives 4 again.
        button->setTag(kFirstSlotTag + i);
        button->addTarget(this, &TeamReadBookPeriodTimeView::tapBtn,
                          platform::Control::TouchUpInside);
        addSubview(button);
    }
}

TeamReadBookPeriodTimeView::~TeamReadBookPeriodTimeView() = default;

bool TeamReadBookPeriodTimeView::isNightSlot(int index) {
    return (index >= 0 && index <= 2) || (index >= 10 && index <= 12);
}

double TeamReadBookPeriodTimeView::slotWidth() const {
    // No titles: no slots, and nothing to divide by.
    return slotCount_ > 0 ? bounds().width() / slotCount_ : 0;
}

void TeamReadBookPeriodTimeView::tapBtn(platform::Button* sender) {
    TeamReadBookPeriodTimeViewDelegate* owner = delegate();
    if (owner && sender) {
        owner->tapTimeIndex(sender->tag() - kFirstSlotTag);
    }
}

TeamReadBookPeriodTimeViewDelegate* TeamReadBookPeriodTimeView::delegate() const {
    // A QObject delegate that has been destroyed leaves delegateObject_ null while
    // delegateIsObject_ stays true, and that pair means "gone". Any other delegate cannot be
    // tracked, so it must outlive this view or be cleared with setDelegate(nullptr).
    return delegateIsObject_ && !delegateObject_ ? nullptr : delegate_;
}

void TeamReadBookPeriodTimeView::setDelegate(TeamReadBookPeriodTimeViewDelegate* delegate) {
    delegate_ = delegate;
    delegateObject_ = dynamic_cast<QObject*>(delegate);
    delegateIsObject_ = delegateObject_ != nullptr;
}

void TeamReadBookPeriodTimeView::layoutSubviews() {
    platform::View::layoutSubviews();
    const QRectF b = bounds();
    // Centres an icon in an outer slot: 13 titles on a width of 260 give slots of 20 and an inset
    // of 5.5, so the right icon starts at 260 - 5.5 - 9 = 245.5.
    const double inset = (slotWidth() - kIconSide) / 2;
    const double top = imageTopMargin_;
    leftImageView_->setFrame(QRectF(inset, top, kIconSide, kIconSide));
    middleImageView_->setFrame(QRectF(b.center().x() - kIconSide / 2, top, kIconSide, kIconSide));
    rightImageView_->setFrame(QRectF(b.width() - inset - kIconSide, top, kIconSide, kIconSide));
    lineView_->setFrame(QRectF(0, top + kIconSide + kRuleGap, b.width(), kRuleHeight));
}
