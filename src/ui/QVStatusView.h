#pragma once
// The kit's result sheet for an order or payment step: a 110-point picture at the top, a
// centred title and subtitle, and by type one button (0), nothing (1, ignoring touches), two
// buttons (2), or an order summary with the order number and amount paid and two buttons (3).
// It tells its delegate which button was tapped and otherwise stays as it is.

#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "ui/QVButton.h"

#include <QtCore/QPointer>

#include <memory>

class QVStatusView;

class QVStatusViewDelegate {
public:
    virtual ~QVStatusViewDelegate() = default;
    virtual void QVStatusViewDidClickButton(QVStatusView* sheet, QVButton* button) = 0;
};

class QVStatusView : public platform::ImageView {
    Q_OBJECT

public:
    static constexpr char kOrderNumberCaption[] = "订单号码";
    static constexpr char kPayCaption[] = "支付金额";
    static constexpr char kOrderNumberPlaceholder[] = "000000";
    static constexpr char kMoneyPlaceholder[] = "0.00元";
    static constexpr char kOrderDetailTitle[] = "订单详情";
    // The order summary's way back to the home page.
    static constexpr char kHomeTitle[] = "返回首页";
    static constexpr int kLine1Tag = 101;
    static constexpr int kLine2Tag = 102;
    static constexpr int kOrderCaptionTag = 201;
    static constexpr int kPayCaptionTag = 202;
    static constexpr double kFadeDuration = 0.3;

    explicit QVStatusView(const QRectF& frame = QRectF());
    ~QVStatusView() override;

    static std::unique_ptr<QVStatusView> statusViewWithFrame(const QRectF& frame,
                                                             unsigned long viewType,
                                                             const QString& title,
                                                             const QString& subTitle);

    void setupUI(const QString& title, const QString& subTitle);
    void setStatusViewTitle(const QString& title);
    void setStatusViewSubTitle(const QString& subTitle);
    void setOrderNumber(const QString& orderNumber);
    void setMoney(const QString& money);
    // From the top of the picture to below the buttons (0 for an unknown type).
    double fitHeight() const;

    void showInView(platform::View* container, bool animated);
    // Adds the sheet and puts its centre on the container's centre value; no layout.
    void showInView(platform::View* container);
    void dismissAnimated(bool animated);
    void dismiss();

    // Centres the content vertically in the sheet.
    void layoutCustomViews();
    // Lays out the order summary block of type 3.
    void layoutOtherViews();
    void clickBtn(QVButton* button);

    static platform::Image imageFromColor(const QColor& color, const QSizeF& size);
    // The plain white look of the two-button type: white, grey while pressed, a hairline border.
    static void resetButton(QVButton* button, const QSizeF& size);

    platform::ImageView* imgView() const { return imgView_; }
    platform::Label* titleLable() const { return titleLable_; }
    platform::Label* subtitleLable() const { return subtitleLable_; }
    QVButton* btn() const { return btn_; }
    QVButton* btn1() const { return btn1_; }
    QVButton* btn2() const { return btn2_; }
    QString orderNumber() const { return orderNumber_; }
    QString money() const { return money_; }
    unsigned long viewType() const { return viewType_; }
    void setViewType(unsigned long type) { viewType_ = type; }
    QVStatusViewDelegate* delegate() const { return delegate_; }
    void setDelegate(QVStatusViewDelegate* delegate) { delegate_ = delegate; }
    platform::Label* orderNumLable() const { return orderNumLable_; }
    platform::Label* payLable() const { return payLable_; }

private:
    QVButton* addButton(long type, const QRectF& frame);
    platform::Label* addLabel(qreal fontSize, const char* color);
    // Lays `label` out in the sheet's width less 40 and centres it across at `y`.
    void flow(platform::Label* label, qreal y) const;
    qreal titleTop() const;
    // After a text changed: the order summary, or the buttons 25 below the subtitle.
    void reflowBelowSubtitle();

    QPointer<platform::ImageView> imgView_;
    QPointer<platform::Label> titleLable_;
    QPointer<platform::Label> subtitleLable_;
    QPointer<QVButton> btn_;
    QPointer<QVButton> btn1_;
    QPointer<QVButton> btn2_;
    QString orderNumber_;
    QString money_;
    unsigned long viewType_ = 0;
    QVStatusViewDelegate* delegate_ = nullptr;
    QPointer<platform::Label> orderNumLable_;
    QPointer<platform::Label> payLable_;
};
