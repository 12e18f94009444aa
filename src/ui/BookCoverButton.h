#pragma once
// A cover button: a web or local cover with a one-pixel grey frame and a sales ribbon in its
// top-left corner ("纸书" for paper books, the edition's VIP ribbon for "Zest").

#include "ui/WebImageButton.h"

#include <QtCore/QPointer>

class BookCoverButton : public WebImageButton {
    Q_OBJECT

public:
    static constexpr const char* kPaperTag = "纸书";
    static constexpr const char* kZestTag = "Zest";
    static constexpr const char* kPaperRibbonName = "Badge_CoverLabel_Paper";
    static constexpr const char* kVipRibbonName = "Badge_CoverLabel_VIP";

    explicit BookCoverButton(const QRectF& frame = QRectF());

    platform::ImageView* ribbonView() const { return ribbonView_; }
    qint32 ribbonType() const { return ribbonType_; }
    void setRibbonType(qint32 type) { ribbonType_ = type; }

    // "纸书" shows the paper ribbon at its own size; other texts hide the ribbon.
    void setSalesTag(const QString& tag);
    // The same at three quarters size, with "Zest" showing the edition's VIP ribbon.
    void setSmallSalesTag(const QString& tag);

private:
    void showRibbon(const platform::Image& image, double factor);
    void hideRibbon();

    QPointer<platform::ImageView> ribbonView_;
    qint32 ribbonType_ = 0;
};
