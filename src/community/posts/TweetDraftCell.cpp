#include "src/community/posts/TweetDraftCell.h"

#include "src/community/posts/TweetButtomToolbar.h"
#include "src/ui/ListCellStyle.h"
#include "src/util/QEBConstants.h"

#include "platform/views/Label.h"
#include "platform/views/Screen.h"

#include <QtGui/QFont>

namespace tweetdraftcell {

// The side the toolbar keeps free at the right besides the row's own margin.
constexpr qreal kRightGap = 24;
// Around the content on a tablet: the screen's side margins and the space the row's card
// leaves, in a detail column three fifths of the screen wide.
constexpr qreal kPadScreenMargins = 64;
constexpr qreal kPadColumnFifths = 3.0 / 5.0;
constexpr qreal kPadCardSpace = 112;
constexpr qreal kContentHeight = 20;

} // namespace tweetdraftcell

TweetDraftCell::TweetDraftCell(qreal width, const QString& reuseIdentifier)
    : CustomSeperatorLineCell(CellStyle::Subtitle, reuseIdentifier) {
    using namespace tweetdraftcell;
    const bool pad = ListCellStyle::isPad();
    const qreal left = pad ? kLeftPad : kLeftPhone;
    const qreal fontSize = QEBConstants::labelFontSize();
    const qreal toolbarWidth = width - kRightGap - QEBConstants::singleCellHorizontalMargin();
    auto* toolbar = new TweetButtomToolbar(QRectF(left, kToolbarTop, toolbarWidth, fontSize));
    toolbar->setTimeStr(QString::fromUtf8(kInitialTime));
    contentView()->addSubview(toolbar);
    bottomToolbar_ = toolbar;

    const qreal contentWidth =
        pad ? (platform::Screen::mainScreen().bounds().width() - kPadScreenMargins) *
                      kPadColumnFifths -
                  kPadCardSpace
            : toolbarWidth;
    auto* content =
        new platform::Label(QRectF(left, fontSize + kContentGap, contentWidth, kContentHeight));
    content->setFont(
        platform::fontWithSize(QFont(QStringLiteral("HelveticaNeue")), kContentFontSize));
    content->setTextColor(ListCellStyle::darkGrey());
    content->setBackgroundColor(Qt::transparent);
    content->setNumberOfLines(1);
    contentView()->addSubview(content);
    contentLb_ = content;
}
