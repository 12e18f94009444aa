/*
 * Builds the page head's pictures and labels, lays them out from top to bottom, and fills them
 * from a server reply. The constructor makes every subview up front, so layoutSubviews and
 * resetData use them without checks. reLoadData sends the request and passes a successful reply to
 * resetData, which ignores it unless its code is 0. The fixed title is set once in the constructor
 * and is not touched by replies.
 */
#include "src/enterprise/team/TeamExperienceHeadView.h"

#include "src/enterprise/team/TeamFigures.h"

#include "src/enterprise/store/ToB_LWebAddress.h"
#include "src/net/ServerAddresses.h"
#include "src/net/ZODOdevAPIClient.h"
#include "src/util/ObjectForKeyReturnNil.h"
#include "src/util/PrintfFormat.h"

#include "platform/components/ProgressHud.h"
#include "platform/components/WebImage.h"
#include "platform/views/Image.h"

namespace teamexperienceheadview {

// Decodes as UTF-8 because the fixed title holds Chinese characters; the plain ASCII reply keys
// below can go through Latin-1.
QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

QVariant value(const QVariantMap& map, const char* name) {
    return ObjectForKeyReturnNil::objectForKeyNotNull(map, QString::fromLatin1(name));
}

} // namespace teamexperienceheadview

TeamExperienceHeadView::TeamExperienceHeadView(const QRectF& frame)
    : platform::ImageView(frame) {
    setImage(platform::Image::named(teamexperienceheadview::text(kBackgroundImageName)));
    setBackgroundColor(Qt::transparent);
    setUserInteractionEnabled(true);

    auto* icon = new platform::ImageView();
    icon->setImage(platform::Image::named(teamexperienceheadview::text(kLogoPlaceholderImageName)));
    addSubview(icon);
    enterpriseIconView_ = icon;
    enterpriseNameLab_ = addLabel(platform::boldSystemFont(24), platform::TextAlignment::Center);
    enterpriseDescribeLab_ = addLabel(platform::systemFont(10), platform::TextAlignment::Center);
    auto* line = new platform::ImageView();
    line->setImage(platform::Image::named(teamexperienceheadview::text(kLineImageName)));
    addSubview(line);
    lineView_ = line;
    auto* badge = new platform::ImageView();
    badge->setImage(platform::Image::named(teamexperienceheadview::text(kBadgeImageName)));
    addSubview(badge);
    teamReadIconView_ = badge;
    teamReadTitleLab_ = addLabel(platform::systemFont(9), platform::TextAlignment::Left);
    teamReadTitleLab_->setText(teamexperienceheadview::text(kTeamReadTitle));
    teamReadCountLab_ = addLabel(platform::boldSystemFont(30), platform::TextAlignment::Left);
    teamReadDescribeLab_ = addLabel(platform::systemFont(17), platform::TextAlignment::Left);
}

TeamExperienceHeadView::~TeamExperienceHeadView() = default;

double TeamExperienceHeadView::getHeight() {
    return kHeight;
}

// Gives the labels their shared look, white text on a clear background, and adds them as subviews;
// callers choose only the font and the alignment.
platform::Label* TeamExperienceHeadView::addLabel(const QFont& font,
                                                  platform::TextAlignment alignment) {
    auto* label = new platform::Label();
    label->setBackgroundColor(Qt::transparent);
    label->setTextColor(Qt::white);
    label->setFont(font);
    label->setTextAlignment(alignment);
    addSubview(label);
    return label;
}

// Each frame starts from the one before it, so changing one gap or height moves everything below.
// The icon spans 82 to 150, the name 166 to 190, the description 202 to 212, and the rule sits at
// 236. The badge starts at 260 and the last label ends at 334, inside the height of 385.
void TeamExperienceHeadView::layoutSubviews() {
    platform::ImageView::layoutSubviews();
    const double width = bounds().width();
    const QRectF icon((width - kIconSide) / 2, kIconTop, kIconSide, kIconSide);
    enterpriseIconView_->setFrame(icon);
    // The width is held at 0 or more, so a view narrower than both side insets, 32 together, gets
    // no negative frame.
    const QRectF name(kSideInset, icon.bottom() + kNameGap, std::max(0.0, width - 2 * kSideInset),
                      kNameHeight);
    enterpriseNameLab_->setFrame(name);
    const QRectF describe(name.left(), name.bottom() + kDescribeGap, name.width(), kDescribeHeight);
    enterpriseDescribeLab_->setFrame(describe);
    const QRectF line(describe.left(), describe.bottom() + kLineGap, describe.width(), kLineHeight);
    lineView_->setFrame(line);
    // Measured from the rule's top, not its bottom, so the rule's own height adds nothing to the
    // gap.
    const QRectF badge(kBadgeLeft, line.top() + kBadgeGap, kBadgeWidth, kBadgeHeight);
    teamReadIconView_->setFrame(badge);
    // The badge ends at 96, so the three texts start at 116; in a view 375 wide they get 375 - 16
    // - 116 = 243.
    const double textLeft = badge.right() + kTitleLeftGap;
    const double textWidth = std::max(0.0, width - kSideInset - textLeft);
    const QRectF title(textLeft, badge.top(), textWidth, kTitleHeight);
    teamReadTitleLab_->setFrame(title);
    const QRectF count(textLeft, title.bottom() + kCountGap, textWidth, kCountHeight);
    teamReadCountLab_->setFrame(count);
    teamReadDescribeLab_->setFrame(
        QRectF(textLeft, count.bottom() + kCountDescribeGap, textWidth, kCountDescribeHeight));
}

void TeamExperienceHeadView::reLoadData() {
    // The reply may come after the view is destroyed; the guarded pointer is then null and the
    // reply is dropped. The failure handler holds no view, so its message can appear even then.
    QPointer<TeamExperienceHeadView> weak(this);
    ZODOdevAPIClient::manager().POST(
        QString::fromLatin1(kFunctionId), ServerAddresses::cardService(), QVariant(),
        [weak](const QVariant& reply) {
            if (weak) {
                weak->resetData(reply.toMap());
            }
        },
        [](const NetError& error, const QVariant&) {
            // What the server refused is not the reader's to see; a lost connection is.
            if (!error.isQVEAPIError()) {
                platform::ProgressHud::showErrorWithStatus(error.localizedDescription);
            }
        });
}

void TeamExperienceHeadView::resetData(const QVariantMap& reply) {
    // Compared as text, so a numeric 0 and the string "0" both pass. Any other code leaves the
    // labels and the logo as they were.
    if (teamexperienceheadview::value(reply, "code").toString() != u"0") {
        return;
    }
    // An "info" that is not a map becomes an empty one, and the fields are still written,
    // replacing what was shown.
    const QVariantMap info = teamexperienceheadview::value(reply, "info").toMap();
    // Only web addresses load; anything else keeps the placeholder.
    platform::webimage::setImageWithURL(
        *enterpriseIconView_,
        toB_LWebAddress(teamexperienceheadview::value(info, "logo").toString()),
        platform::Image::named(teamexperienceheadview::text(kLogoPlaceholderImageName)));
    enterpriseNameLab_->setText(teamexperienceheadview::value(info, "shortName").toString());
    // The arguments follow the format's order, days before members: 120 days and 35 people read
    // "入驻天数：120天  ｜  35人". Each goes through teamIntegerValue because the format takes whole
    // numbers.
    enterpriseDescribeLab_->setText(PrintfFormat::format(
        kDescribeFormat, {teamIntegerValue(teamexperienceheadview::value(info, "days")),
                          teamIntegerValue(teamexperienceheadview::value(info, "personCount"))}));
    teamReadCountLab_->setText(PrintfFormat::format(
        kCountFormat, {teamIntegerValue(teamexperienceheadview::value(info, "bookCount"))}));
    teamReadDescribeLab_->setText(teamexperienceheadview::value(info, "bookCountDesc").toString());
}
