#pragma once
// The phone's headlines row of the enterprise home: the module's name at the left in the
// theme colour and the headline ticker beside it, cycling through the first five headlines.

#include "src/enterprise/store/QEBHeadLineScrollView.h"
#include "src/store/BSBasicCell.h"

#include "platform/views/Label.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <memory>

class ToB_LHeadLine;

class ToB_LHeadLinesCell : public BSBasicCell {
    Q_OBJECT

public:
    using HeadLines = QList<std::shared_ptr<ToB_LHeadLine>>;

    static constexpr int kMaxTickerHeadLines = 5;

    explicit ToB_LHeadLinesCell(const QRectF& frame = QRectF());
    ~ToB_LHeadLinesCell() override;

    // (w, 44).
    static QSizeF itemSizeInsize(const QSizeF& size);

    virtual void setTitle(const QString& title);
    virtual void setHeadLines(const HeadLines& headLines);

    const HeadLines& headLines() const { return headLines_; }
    platform::Label* titleLabel() const { return titleLabel_; }
    QEBHeadLineScrollView* scrollView() const { return scrollView_; }

protected:
    // For the tablet cell, which builds its own content instead.
    struct NoSubviews {};
    ToB_LHeadLinesCell(const QRectF& frame, NoSubviews);
    void layoutSubviews() override;

private:
    void _setupSubviews();

    QPointer<platform::Label> titleLabel_;
    QPointer<QEBHeadLineScrollView> scrollView_;
    HeadLines headLines_;
};
