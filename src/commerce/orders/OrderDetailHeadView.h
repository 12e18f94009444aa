#pragma once
// The head of the order detail: the order's row and, for a gift someone claimed, the account
// that claimed it and when.

#include "platform/views/Label.h"
#include "platform/views/View.h"
#include "src/commerce/orders/OrderCell.h"

#include <QtCore/QPointer>

#include <memory>

class OrderDetailModel;
class OrderModel;

class OrderDetailHeadView : public platform::View {
    Q_OBJECT

public:
    static constexpr char kReceiveNameCaption[] = "领书账号:";
    static constexpr char kReceiveTimeCaption[] = "领书时间:";
    static constexpr double kRowTop = 20;

    // The plain head (`withReceiveInfo` false) or the head of a claimed gift.
    explicit OrderDetailHeadView(const QRectF& frame, bool withReceiveInfo = false);

    const std::shared_ptr<OrderModel>& model() const { return model_; }
    // Keeps the order; the row shows it once the first line arrives.
    void setModel(const std::shared_ptr<OrderModel>& model) { model_ = model; }
    const std::shared_ptr<OrderDetailModel>& detailModel() const { return detailModel_; }
    // The line already kept changes nothing; another shows the order and the line's claimer.
    void setDetailModel(const std::shared_ptr<OrderDetailModel>& line);

    OrderCell* orderInfoView() const { return orderInfoView_; }
    platform::View* receiveInfoView() const { return receiveInfoView_; }
    platform::Label* receiveName() const { return receiveName_; }
    platform::Label* receiveTime() const { return receiveTime_; }

private:
    std::shared_ptr<OrderModel> model_;
    std::shared_ptr<OrderDetailModel> detailModel_;
    QPointer<OrderCell> orderInfoView_;
    QPointer<platform::View> receiveInfoView_;
    QPointer<platform::Label> receiveNameLabel_;
    QPointer<platform::Label> receiveName_;
    QPointer<platform::Label> receiveTimeLabel_;
    QPointer<platform::Label> receiveTime_;
};
