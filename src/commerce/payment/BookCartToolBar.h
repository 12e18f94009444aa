#pragma once
// The bar along the bottom of the cart and of the phone's payment screen: a select-all switch,
// the summary labels the owner writes and the confirm button. In the cart layout (type 0) it
// shows a count and a price line and "去结算"; in the payment layout (any other type) one total
// line in the theme colour and "去支付". Taps go to the delegate. Main thread.

#include "src/ui/DuoStateButton.h"

#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/View.h"
#include "platform/views/WeakDelegate.h"

#include <QtCore/QPointer>

class BookCartToolBarDelegate {
public:
    virtual ~BookCartToolBarDelegate() = default;
    virtual void OnTapConfrim(platform::Button* sender) = 0;
    // A delegate that does not override it ignores the select-all switch.
    virtual void OnTapCheckAll(platform::Button* sender) {}
};

class BookCartToolBar : public platform::View {
    Q_OBJECT

public:
    static constexpr qint64 kCartType = 0;
    static constexpr qint64 kPayType = 1;
    static constexpr qreal kPhoneHeight = 44;
    static constexpr qreal kPadHeight = 48;
    static constexpr char kCheckAllTitle[] = "全选";
    static constexpr char kCartConfirmTitle[] = "去结算";
    static constexpr char kPayConfirmTitle[] = "去支付";
    static constexpr char kUnselectedImage[] = "Icon_List_Unselected";
    static constexpr char kSelectedImage[] = "Icon_List_Selected";
    static constexpr char kBackgroundImage[] = "BG_Bar_Bottom";

    explicit BookCartToolBar(const QRectF& frame = QRectF());
    ~BookCartToolBar() override;

    // 44 on a phone, 48 on a tablet.
    static qreal barHeight();

    DuoStateButton* checkAllBtn() const { return checkAllBtn_; }
    platform::View* payInfoView() const { return payInfoView_; }
    platform::Label* countLabel() const { return countLabel_; }
    platform::Label* priceLabel() const { return priceLabel_; }
    platform::Label* totalLabel() const { return totalLabel_; }
    platform::Button* confrimBtn() const { return confrimBtn_; }

    qint64 toolBarType() const { return toolBarType_; }
    // Switches the layout and sets the confirm title; a bar never given a type has none.
    void setToolBarType(qint64 type);

    BookCartToolBarDelegate* delegate() const { return delegate_.get(); }
    // Not owned; a QObject delegate is watched.
    void setDelegate(BookCartToolBarDelegate* delegate) { delegate_.reset(delegate); }

protected:
    void layoutSubviews() override;
    // The bar's background picture, repeated.
    void draw(QPainter& painter, const QRectF& rect) override;

private:
    void applyThemeColor();

    QPointer<DuoStateButton> checkAllBtn_;
    QPointer<platform::View> payInfoView_;
    QPointer<platform::Label> countLabel_;
    QPointer<platform::Label> priceLabel_;
    QPointer<platform::Label> totalLabel_;
    QPointer<platform::Button> confrimBtn_;
    QPointer<platform::View> topLine_;
    qint64 toolBarType_ = kCartType;
    platform::WeakDelegate<BookCartToolBarDelegate> delegate_;
};
