#pragma once
// The list's footer when the shelf holds no books: a prompt and a button to the store.
// Main thread.

#include "platform/views/CollectionReusableView.h"

#include <QtCore/QPointer>

namespace platform {
class Button;
}

class BookShelfEmptyStateSectionView : public platform::CollectionReusableView {
    Q_OBJECT

public:
    static constexpr char kReuseIdentifier[] = "IDF_BookShelfEmptyStateSectionView";

    explicit BookShelfEmptyStateSectionView(const QRectF& frame = QRectF());
    ~BookShelfEmptyStateSectionView() override;

    // "去书城".
    platform::Button* actionBtn() const { return actionBtn_; }

private:
    QPointer<platform::Button> actionBtn_;
};
