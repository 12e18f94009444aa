#pragma once
// A two-tone progress label for downloads and borrowing: the done part grows from the left in
// the progress colour and shows the text in the no-progress colour; the rest shows the text in
// the progress colour.

#include "platform/views/Label.h"
#include "platform/views/View.h"

#include <QtCore/QPointer>
#include <QtGui/QFont>

class DownloadProgressView : public platform::View {
    Q_OBJECT

public:
    explicit DownloadProgressView(const QRectF& frame = QRectF());

    void setPrsColor(const QColor& color);
    void setNoColor(const QColor& color);
    void setTextFont(const QFont& font);
    void setText(const QString& text);
    // 0 to 1.
    void setProgress(double progress);
    // The four parts at the view's bounds.
    void setupProcessFrame(const QRectF& frame);

    platform::View* oneView() const { return oneView_; }
    platform::View* twoView() const { return twoView_; }
    platform::Label* oneLabel() const { return oneLabel_; }
    platform::Label* twoLabel() const { return twoLabel_; }

private:
    QPointer<platform::View> twoView_;
    QPointer<platform::Label> twoLabel_;
    QPointer<platform::View> oneView_;
    QPointer<platform::Label> oneLabel_;
};
