/*
 * Fills the points line and switches the sign-in button between its two states, using views that a
 * device's header has made. That header must call setParts first, because both setters write to
 * the parts stored there. A tap on the button goes to whichever delegate is set at that moment.
 */
#include "src/commerce/points/ScoreHeadView.h"

#include "src/ui/ListCellStyle.h"
#include "src/util/QEBConstants.h"

#include "platform/views/Image.h"
#include "platform/views/ImageView.h"

#include <QtGui/QTextCharFormat>

ScoreHeadView::ScoreHeadView(const QRectF& frame)
    : View(frame) {}

void ScoreHeadView::setParts(platform::Label* personScore, platform::Label* giftTitle,
                             ImageLableBtn* signInBtn) {
    personScore_ = personScore;
    giftTitle_ = giftTitle;
    giftTitle_->setText(QString::fromUtf8(kGiftTitle));
    signInBtn_ = signInBtn;
    // The button starts with the open look; setIsShowSign later settles its look, its enabled
    // state and isShowSign_ together.
    signInBtn_->setImageTextTextColor(
        platform::Image::named(QString::fromLatin1(kSignImage))
            .withRenderingMode(platform::Image::RenderingMode::AlwaysTemplate),
        QString::fromUtf8(kSignTitle), QEBConstants::themeMainColor());
    // The handler holds a weak pointer, so a tap delivered after the header is gone does nothing.
    QPointer<ScoreHeadView> weak(this);
    signInBtn_->addTargetAction(this, [weak](platform::Control*, platform::Event*) {
        if (weak && weak->delegate_) {
            weak->delegate_->OnDidClickSignInBtn();
        }
    });
}

void ScoreHeadView::setTotalScore(qint64 totalScore) {
    totalScore_ = totalScore;
    platform::StyledText shown(QString::fromUtf8(kPointsFormat).arg(totalScore));
    QTextCharFormat prefix;
    prefix.setForeground(ListCellStyle::darkGrey());
    prefix.setFont(personScore_->font());
    // For a total of 120 the text has 8 characters: grey covers 0 to 4, and the number's format
    // starts at 5 with length 3. kPointsPrefixLength must change along with the wording of
    // kPointsFormat.
    shown.addFormat(0, kPointsPrefixLength, prefix);
    QTextCharFormat number;
    number.setForeground(QEBConstants::themeMainColor());
    number.setFont(totalFont());
    shown.addFormat(kPointsPrefixLength, int(shown.text.size()) - kPointsPrefixLength, number);
    personScore_->setAttributedText(shown);
}

void ScoreHeadView::setIsShowSign(bool isShowSign) {
    isShowSign_ = isShowSign;
    const QColor color = isShowSign ? QEBConstants::themeMainColor() : ListCellStyle::lightGrey();
    const platform::Image image =
        isShowSign ? platform::Image::named(QString::fromLatin1(kSignImage))
                         .withRenderingMode(platform::Image::RenderingMode::AlwaysTemplate)
                   : platform::Image::named(QString::fromLatin1(kSignedImage));
    signInBtn_->setImageTextTextColor(
        image, QString::fromUtf8(isShowSign ? kSignTitle : kSignedTitle), color);
    // The open image is a template drawn in the tint colour; the signed image gets no tint here.
    if (isShowSign) {
        signInBtn_->topImage()->setTintColor(color);
    }
    signInBtn_->setEnabled(isShowSign);
}
