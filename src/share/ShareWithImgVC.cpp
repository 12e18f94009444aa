/*
 * Runs the compose screen for a status with an optional picture. loadView() makes the text,
 * picture and count views with provisional frames, and viewDidLoad() sizes them and fills in the
 * text. After that an edit recounts the text, and a keyboard change resizes the text view and
 * moves the count. The channel given at construction decides the limit, the title and whether
 * send() posts. What is sent is read from the text view; saying_ keeps the original text with its
 * markup.
 */
#include "src/share/ShareWithImgVC.h"

#include "src/share/ZOZuruDelegate.h"
#include "src/ui/ModalPopup.h"
#include "src/ui/NaviBarItem.h"
#include "src/util/HTMLPlainText.h"
#include "src/util/PrintfFormat.h"
#include "src/util/QEBConstants.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"
#include "platform/sdk/microblog/MicroblogClient.h"
#include "platform/views/ImageView.h"
#include "platform/views/KeyboardEvents.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"

#include <cmath>

namespace sharewithimgvc {

const QColor kBackground(252, 252, 252);
const QColor kWordCountColor(119, 119, 119);
const QColor kTooLongColor(Qt::red);
const QColor kPictureBackground(255, 165, 0);

QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

bool isPad() {
    return platform::DeviceProfile::current().isPad();
}

} // namespace sharewithimgvc

ShareWithImgVC::ShareWithImgVC(const platform::Image& img, const QString& content, qint64 channel,
                               QObject* parent)
    : WithRXRequestViewController(parent)
    , toShareImg_(img)
    , saying_(content)
    , shareChannel_(channel) {
    setObjectName(QStringLiteral("ShareWithImgVC"));
    setExtendedLayoutIncludesOpaqueBars(true);
    setEdgesForExtendedLayout(EdgeBottom);
}

// The keyboard observer added in viewDidLoad() holds a bare this and is registered under this, so
// it has to be removed before the object goes.
ShareWithImgVC::~ShareWithImgVC() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

// Both checkWordCount() and send() take the limit from here, so the red count and the refusal to
// send agree.
qint64 ShareWithImgVC::maxWordCont() const {
    return shareChannel_ == kSinaChannel ? kSinaMaxWords : kOtherMaxWords;
}

// The three views the screen's layout starts from: the text, the picture at its left and the
// count under it.
void ShareWithImgVC::loadView() {
    WithRXRequestViewController::loadView();
    const qreal margin = QEBConstants::cellHorizontalMargin();
    // The width of 0 is a placeholder until layOutPicture() sets it; the height stays at 150 until
    // a keyboard change sets another.
    auto* text = new platform::TextView(QRectF(margin, margin, 0, kTextViewHeight));
    text->setFont(platform::systemFont(kTextFontSize));
    text->setDelegate(this);
    view()->addSubview(text);
    // The view members are QPointers and turn null when the view is destroyed, which is why later
    // methods test them.
    textView_ = text;
    // This height is more than a placeholder: layOutPicture() reads it back as the limit for the
    // picture's height.
    auto* image = new platform::ImageView(QRectF(margin, margin, 0, kImageViewHeight));
    view()->addSubview(image);
    imgView_ = image;
    auto* count = new platform::Label(QRectF(margin, 0, 0, kWordCountHeight));
    count->setFont(platform::systemFont(kWordCountFontSize));
    view()->addSubview(count);
    wordCountLbl_ = count;
}

void ShareWithImgVC::viewDidLoad() {
    WithRXRequestViewController::viewDidLoad();
    // 1. The close and send items; the HUD back in the middle.
    ModalPopup::setupLeftCloseItem(*navigationItem(), this,
                                   [this](platform::Control*, platform::Event*) { close(); });
    ModalPopup::addRightItem(*navigationItem(),
                             new NaviBarItem(
                                 this, [this](platform::Control*, platform::Event*) { send(); },
                                 sharewithimgvc::utf8(kSendTitle), QString()));
    platform::ProgressHud::resetDefaultOffsetFromCenter();
    // 2. The width there is and the margin.
    const qreal width = sharewithimgvc::isPad()
                            ? kPadWidth
                            : platform::DeviceProfile::current().screenSize().width();
    const qreal margin = QEBConstants::cellHorizontalMargin();
    // 3. The picture at the left of the text, or the text alone across.
    layOutPicture(width, margin);
    // The frames are set by hand here and in keyboardWillChangeFrame(); automatic resizing with
    // the parent would shift them.
    textView_->setAutoresizingMask(platform::View::AutoresizingNone);
    imgView_->setAutoresizingMask(platform::View::AutoresizingNone);
    // 4. Colours.
    view()->setBackgroundColor(sharewithimgvc::kBackground);
    textView_->setBackgroundColor(Qt::transparent);
    wordCountLbl_->setTextColor(sharewithimgvc::kWordCountColor);
    wordCountLbl_->setBackgroundColor(Qt::transparent);
    // 5. The text without its markup.
    textView_->setText(HTMLPlainText::plainTextFromHTML(saying_));
    // 6. The count right under the text.
    const QRectF text = textView_->frame();
    // This has to follow layOutPicture(), which settles the text's position and width. The count
    // takes over that width and keeps its own height.
    wordCountLbl_->setFrame(
        QRectF(text.x(), text.bottom(), text.width(), wordCountLbl_->frame().height()));
    // 7. The count now, and the keyboard followed.
    checkWordCount();
    platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(platform::KeyboardEvents::kWillChangeFrameNotification), nullptr,
        [this](const platform::Notification& notification) {
            keyboardWillChangeFrame(notification);
        },
        this);
    // 8. The title.
    if (shareChannel_ == kSinaChannel) {
        setTitle(sharewithimgvc::utf8(kSinaTitle));
    }
}

void ShareWithImgVC::layOutPicture(qreal width, qreal margin) {
    // Works on a copy of the frame, so the text keeps its height and only its position and width
    // change.
    QRectF text = textView_->frame();
    if (toShareImg_.isNull()) {
        text.moveTopLeft(QPointF(margin, margin));
        text.setWidth(width - 2 * margin);
        textView_->setFrame(text);
        imgView_->setHidden(true);
        return;
    }
    // Fitted into a quarter of the width and the picture view's height, keeping its shape; a
    // small picture grows.
    const QSizeF picture = toShareImg_.size();
    const qreal maxWidth = std::floor((width - 2 * margin) * kImageWidthShare);
    const qreal maxHeight = imgView_->frame().height();
    // The smaller ratio wins, so neither limit is passed. With a width of 320 and a margin of 10,
    // maxWidth is floor(300 * 0.25) = 75; a picture of 300 x 400 gives min(75 / 300, 150 / 400) =
    // 0.25 and is shown at 75 x 100.
    const qreal scale = std::min(maxWidth / picture.width(), maxHeight / picture.height());
    const QSizeF shown(std::round(picture.width() * scale), std::round(picture.height() * scale));
    imgView_->setFrame(QRectF(QPointF(margin, margin), shown));
    imgView_->setImage(toShareImg_);
    imgView_->setBackgroundColor(sharewithimgvc::kPictureBackground);
    // In the same example the text starts at 75 + 10 + 5 = 90 and is 320 - 20 - 5 - 75 = 220 wide,
    // so it ends at 310, one margin from the edge.
    text.moveTopLeft(QPointF(shown.width() + margin + kTextGap, margin));
    text.setWidth(width - 2 * margin - kTextGap - shown.width());
    textView_->setFrame(text);
}

void ShareWithImgVC::viewDidAppear(bool animated) {
    WithRXRequestViewController::viewDidAppear(animated);
    if (!textView_) {
        return;
    }
    // The flag is read here and not in the constructor, so callers can set it until the screen
    // appears. A text that is not editable does not ask for the keyboard either.
    if (isCanNotEditor_) {
        textView_->setEditable(false);
    } else {
        textView_->becomeFirstResponder();
    }
}

void ShareWithImgVC::viewWillDisappear(bool animated) {
    WithRXRequestViewController::viewWillDisappear(animated);
    if (textView_) {
        textView_->resignFirstResponder();
    }
}

void ShareWithImgVC::textViewDidChange(platform::TextView*) {
    checkWordCount();
}

void ShareWithImgVC::checkWordCount() {
    if (!textView_ || !wordCountLbl_) {
        return;
    }
    // Counted in UTF-16 units, so an emoji outside the basic plane counts as 2.
    const qint64 length = textView_->text().size();
    const qint64 limit = maxWordCont();
    // Up to the limit the label shows the units used, beyond it the excess as a negative number:
    // with a limit of 140, a text of 140 shows "140" in grey and one of 150 shows "-10" in red.
    if (length <= limit) {
        wordCountLbl_->setTextColor(sharewithimgvc::kWordCountColor);
        wordCountLbl_->setText(PrintfFormat::format("%ld", {length}));
    } else {
        // How many characters are to go.
        wordCountLbl_->setTextColor(sharewithimgvc::kTooLongColor);
        wordCountLbl_->setText(PrintfFormat::format("%ld", {limit - length}));
    }
}

void ShareWithImgVC::keyboardWillChangeFrame(const platform::Notification& notification) {
    if (!textView_ || !wordCountLbl_) {
        return;
    }
    const QRectF keyboard =
        notification.userInfo.value(platform::KeyboardEvents::kFrameEndUserInfoKey).toRectF();
    const double duration =
        notification.userInfo.value(platform::KeyboardEvents::kAnimationDurationUserInfoKey)
            .toDouble();
    const qreal viewHeight = view()->frame().height();
    // 1. The room for the text and the count.
    qreal room = keyboard.top();
    if (presentingViewController()) {
        if (sharewithimgvc::isPad()) {
            // The form sheet's own top, and the view's in it, come off the keyboard's top.
            platform::NavigationController* navigation = navigationController();
            const platform::View* sheet =
                navigation && navigation->view() ? navigation->view()->superview() : nullptr;
            const qreal sheetTop = sheet ? sheet->convertPointToView(QPointF(), nullptr).y() : 0;
            // With a view 576 high, a keyboard top at 500, the sheet at 100 and the view at 44 in
            // it, the room is min(576, 500 - 100 - 44) = 356. A keyboard that does not reach the
            // view leaves exactly viewHeight, which the comparison below relies on.
            room = std::min(viewHeight, keyboard.top() - sheetTop - view()->frame().y());
        } else {
            room = viewHeight - keyboard.height();
        }
    }
    // 2. The text's height.
    const qreal margin = QEBConstants::cellHorizontalMargin();
    // The text starts one margin down and the count follows it directly, so the count ends at the
    // bottom of the room: a room of 356, a count of 20 and a margin of 10 give a text of 326, and
    // the count runs from 336 to 356.
    qreal textHeight = room - wordCountLbl_->frame().height() - margin;
    // With the whole view free, the count would touch the view's bottom edge, so one more margin
    // is kept under it.
    if (room == viewHeight) {
        textHeight -= margin;
    }
    // 3. Both moved in the keyboard's time.
    const QPointer<platform::TextView> text(textView_);
    const QPointer<platform::Label> count(wordCountLbl_);
    platform::View::animate(duration, [text, count, margin, textHeight] {
        // The block captures QPointers instead of this, so it does nothing when either view has
        // gone by the time it runs.
        if (!text || !count) {
            return;
        }
        const QRectF frame = text->frame();
        text->setFrame(QRectF(frame.x(), margin, frame.width(), textHeight));
        count->setFrame(QRectF(frame.x(), margin + textHeight, count->frame().width(),
                               count->frame().height()));
    });
}

void ShareWithImgVC::send() {
    // 1. The microblog must be authorised first; the screen stays for the next try.
    platform::MicroblogClient& client = ZOZuruDelegate::sharedInstance().sina();
    // This comes before the length and channel tests, so an expired authorisation leads to the
    // login whatever the text is. Nothing is sent after the login by itself; the user has to press
    // send again.
    if (!client.isAuthValid()) {
        client.logIn();
        return;
    }
    // 2. Not over the limit.
    const QString text = textView_ ? textView_->text() : QString();
    const qint64 limit = maxWordCont();
    // Same measure and limit as the count label: a text of exactly 140 units passes on the
    // microblog channel, 141 is refused and the screen stays open with the text kept.
    if (text.size() > limit) {
        platform::ProgressHud::showErrorWithStatus(PrintfFormat::format(kTooLongFormat, {limit}));
        return;
    }
    // 3. Only the microblog is served.
    if (shareChannel_ != kSinaChannel) {
        // On another channel nothing is posted and the screen stays open.
        return;
    }
    // 4. The picture uploaded, or its address handed over.
    const QString link = linkURL_.toString(QUrl::FullyEncoded);
    if (!toShareImg_.isNull()) {
        ZOZuruDelegate::sharedInstance().shareContentToSinaWeibo(text, toShareImg_, link);
    } else {
        // This overload takes the picture's address as text in place of the image, in its encoded
        // form like the link.
        ZOZuruDelegate::sharedInstance().shareContentToSinaWeibo(
            text, appendImgURL_.toString(QUrl::FullyEncoded), link);
    }
    // 5. The hub's answer replaces the HUD.
    close();
    platform::ProgressHud::show(platform::ProgressHud::MaskType::None);
}

void ShareWithImgVC::close() {
    dismissViewControllerAnimated(true);
}
