#pragma once
// The list's footer when the shelf holds no books: a prompt and a button to the store.
// Main thread.

#include "platform/views/Button.h"
#include "platform/views/CollectionReusableView.h"
#include "ui/ResultSectionView.h"

#include <QtCore/QPointer>

class BookShelfEmptyStateSectionView : public platform::CollectionReusableView {
    Q_OBJECT

public:
    static constexpr char kReuseIdentifier[] = "IDF_BookShelfEmptyStateSectionView";

    explicit BookShelfEmptyStateSectionView(const QRectF& frame = QRectF());
    ~BookShelfEmptyStateSectionView() override;

    // The button to the store; the shelf adds its own target.
    platform::Button* actionBtn() const { return actionBtn_; }
    ResultSectionView* emptyStateView() const { return emptyStateView_; }

protected:
    void layoutSubviews() override;

private:
    QPointer<ResultSectionView> emptyStateView_;
    QPointer<platform::Button> actionBtn_;
};
