#pragma once
// The quote of a forwarded post shown above the reply composer's tool bar: the post's picture
// (a cover, a photo or the author's avatar) beside the author's name and the post's text, on a
// light grey band.

#include "src/ui/BookCoverButton.h"

#include "platform/views/Label.h"
#include "platform/views/View.h"

#include <QtCore/QPointer>
#include <QtCore/QSizeF>
#include <QtCore/QString>

class CommentInfoView : public platform::View {
    Q_OBJECT

public:
    static constexpr char kPlaceholderImage[] = "Placeholder_BookCover_Medium";
    static constexpr int kBackgroundGrey = 242;
    static constexpr int kNameGrey = 51;
    static constexpr int kInfoGrey = 165;
    static constexpr double kCoverCropRate = 0.17;

    explicit CommentInfoView(const QRectF& frame = QRectF());
    ~CommentInfoView() override;

    // The band's height: 76 on a phone, 96 on a tablet.
    static double commentInfoViewHight();
    // The picture's box: 45 × 60 on a phone, 60 × 80 on a tablet.
    static QSizeF commentInfoImageBoxSize();

    // Shows the picture at `imageUrl` (the placeholder cover until it loads), the name and the
    // text.
    void setInfoWithimageUrl(const QString& imageUrl, const QString& userName, const QString& info);

    BookCoverButton* imageView() const { return imageView_; }
    platform::Label* userNameLabel() const { return userNameLabel_; }
    platform::Label* infoLabel() const { return infoLabel_; }
    const QString& imageUrl() const { return imageUrl_; }
    const QString& userName() const { return userName_; }
    const QString& info() const { return info_; }

protected:
    void layoutSubviews() override;

private:
    QPointer<BookCoverButton> imageView_;
    QPointer<platform::Label> userNameLabel_;
    QPointer<platform::Label> infoLabel_;
    QString imageUrl_;
    QString userName_;
    QString info_;
};
