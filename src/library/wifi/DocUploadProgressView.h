#pragma once
// The banner of the Wi-Fi upload page: the name of the file being uploaded and its percentage,
// over a bar that fills from the left as the upload goes on. Main thread.

#include "platform/views/View.h"

#include <QtCore/QPointer>

namespace platform {
class Label;
} // namespace platform

class DocUploadProgressView : public platform::View {
    Q_OBJECT

public:
    static constexpr qreal kNameX = 19;
    static constexpr qreal kLabelHeight = 20;
    static constexpr qreal kNameWidthInset = 100;
    static constexpr qreal kPercentWidth = 80;
    static constexpr qreal kPercentRightInset = 10;
    static constexpr int kTextGrey = 68;
    static constexpr int kBackgroundGrey = 248;
    static constexpr int kBarRed = 167;
    static constexpr int kBarGreen = 216;
    static constexpr int kBarBlue = 103;
    static constexpr double kHideSeconds = 1.0;
    static constexpr double kInitialProgress = 0.5;

    explicit DocUploadProgressView(const QRectF& frame = QRectF());

    void showWithFileName(const QString& fileName, double progress);
    // Fades the banner out, then hides it.
    void hide();

    platform::Label* filenameLbl() const { return filenameLbl_; }
    platform::Label* progressLbl() const { return progressLbl_; }
    double progress() const { return progress_; }
    void setProgress(double progress);

protected:
    void draw(QPainter& painter, const QRectF& rect) override;
    void layoutSubviews() override;

private:
    QPointer<platform::Label> filenameLbl_;
    QPointer<platform::Label> progressLbl_;
    double progress_ = kInitialProgress;
};
