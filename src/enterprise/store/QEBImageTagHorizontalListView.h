#pragma once
// One row of image tags: a fixed number of 64 x 70 tags, the free width shared equally by the
// gaps before, between and after them. Tags without an item are hidden; a tap reports the
// item of the tapped tag.

#include "src/enterprise/store/QEBImageTagView.h"
#include "src/enterprise/store/QEBImageTagViewData.h"

#include "platform/views/View.h"

#include <QtCore/QList>

#include <functional>
#include <memory>

class QEBImageTagHorizontalListView : public platform::View {
    Q_OBJECT

public:
    using Item = std::shared_ptr<const QEBImageTagViewData>;
    using Items = QList<Item>;
    using DidSelectItemAction = std::function<void(const Item&)>;

    QEBImageTagHorizontalListView(const QRectF& frame, qint64 itemCount);
    ~QEBImageTagHorizontalListView() override;

    const QList<QEBImageTagView*>& tagViews() const { return tagViews_; }
    const Items& items() const { return items_; }
    void setItems(const Items& items);
    const DidSelectItemAction& didSelectItemAction() const { return didSelectItemAction_; }
    void setDidSelectItemAction(DidSelectItemAction action);

    void onTapTagView(QEBImageTagView* tagView);

protected:
    void layoutSubviews() override;

private:
    void initTagViews(qint64 count);

    QList<QEBImageTagView*> tagViews_;
    Items items_;
    DidSelectItemAction didSelectItemAction_;
};
