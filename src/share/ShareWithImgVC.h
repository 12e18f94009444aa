#pragma once
// The microblog composer: the status text (prefilled, usually editable) with the picture to
// attach at its left and the character count under it; "发送" posts the status through the
// sharing hub, the close item dismisses the screen. Callers present it modally as the only
// screen of a portrait navigation controller. Without a microblog authorisation "发送" starts
// the login and the screen stays open; a text over the limit is refused with
// "最多可以输入%ld字". Main thread only.

#include "src/net/WithRXRequestViewController.h"

#include "platform/views/Image.h"
#include "platform/views/TextView.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUrl>

namespace platform {
class ImageView;
class Label;
struct Notification;
} // namespace platform

class ShareWithImgVC : public WithRXRequestViewController, public platform::TextViewDelegate {
    Q_OBJECT

public:
    static constexpr qint64 kSinaChannel = 1;
    static constexpr qint64 kSinaMaxWords = 140;
    static constexpr qint64 kOtherMaxWords = 300;
    static constexpr char kSinaTitle[] = "分享到新浪微博";
    static constexpr char kSendTitle[] = "发送";
    static constexpr char kTooLongFormat[] = "最多可以输入%ld字";
    // The width of the form sheet a tablet shows the screen in.
    static constexpr qreal kPadWidth = 540;
    // The picture takes at most this share of the width inside the margins.
    static constexpr qreal kImageWidthShare = 0.25;
    static constexpr qreal kTextGap = 5;
    // The first frames of the three views, before the layout fits them to the screen.
    static constexpr qreal kTextViewHeight = 150;
    static constexpr qreal kImageViewHeight = 150;
    static constexpr qreal kWordCountHeight = 20;
    static constexpr qreal kTextFontSize = 16;
    static constexpr qreal kWordCountFontSize = 14;

    // `img` may be null (no picture); `content` may hold HTML; `channel` 1 is the microblog.
    ShareWithImgVC(const platform::Image& img, const QString& content, qint64 channel,
                   QObject* parent = nullptr);
    ~ShareWithImgVC() override;

    bool isCanNotEditor() const { return isCanNotEditor_; }
    void setIsCanNotEditor(bool value) { isCanNotEditor_ = value; }
    QUrl linkURL() const { return linkURL_; }
    void setLinkURL(const QUrl& url) { linkURL_ = url; }
    // Posted by address only when there is no picture.
    QUrl appendImgURL() const { return appendImgURL_; }
    void setAppendImgURL(const QUrl& url) { appendImgURL_ = url; }
    const platform::Image& toShareImg() const { return toShareImg_; }
    QString saying() const { return saying_; }
    qint64 shareChannel() const { return shareChannel_; }

    platform::TextView* textView() const { return textView_; }
    platform::ImageView* imgView() const { return imgView_; }
    platform::Label* wordCountLbl() const { return wordCountLbl_; }

    // 140 for the microblog, else 300.
    qint64 maxWordCont() const;
    void checkWordCount();
    void send();
    void close();

    void textViewDidChange(platform::TextView* textView) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    void layOutPicture(qreal width, qreal margin);
    void keyboardWillChangeFrame(const platform::Notification& notification);

    bool isCanNotEditor_ = false;
    QUrl linkURL_;
    QUrl appendImgURL_;
    QPointer<platform::TextView> textView_;
    QPointer<platform::ImageView> imgView_;
    QPointer<platform::Label> wordCountLbl_;
    platform::Image toShareImg_;
    QString saying_;
    qint64 shareChannel_ = kSinaChannel;
};
