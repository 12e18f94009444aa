#pragma once
// A strip of small user cells under a title. Layout 0 (recommended users): the title with a
// one-key follow button on its right and cells with their own follow buttons. Layout 1
// (related users): the title, cells without follow buttons and a second title row below them.
// At most six users are shown, then an all-users cell. The owner fills it and opens or
// collapses the user part; the strip loads nothing itself. Main thread only.

#include "community/people/UserButtonCellActionDelegate.h"

#include "platform/views/CollectionView.h"
#include "platform/views/CollectionViewDataSource.h"
#include "platform/views/FlowLayoutDelegate.h"
#include "platform/views/Label.h"
#include "platform/views/View.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <memory>
#include <vector>

class RXUser;

namespace platform {
class Button;
}

class CircleFriendsHeadViewActionDelegate : public UserButtonCellActionDelegate {
public:
    // The one-key follow button was tapped.
    virtual void circleFriendsHeadViewDidClickOneKeyAttentionBtn(platform::Button* button) {}
};

class CircleFriendsHeadView : public platform::View,
                              public platform::CollectionViewDataSource,
                              public platform::FlowLayoutDelegate {
    Q_OBJECT

public:
    enum HeadViewType { RecommendUsers = 0, RelatedUsers = 1 };
    static constexpr char kCellIdentifier[] = "userButtonCellIdentifier";
    static constexpr char kOneKeyImage[] = "A_Key_Focus";
    static constexpr int kShowUsersCount = 6;
    static constexpr int kBackgroundGrey = 252;
    static constexpr int kTitleGrey = 51; // 0.2
    static constexpr int kLineGrey = 191;

    // `initWithFrame:topTitle:bottomTitle:headViewType:`; starts collapsed.
    CircleFriendsHeadView(const QRectF& frame, const QString& topTitle, const QString& bottomTitle,
                          int headViewType);
    ~CircleFriendsHeadView() override;

    // The height of a title row: 52.
    static qreal titleHeight();

    int headViewType() const { return headViewType_; }
    bool showTopViewContainer() const { return showTopViewContainer_; }
    // Opens or collapses the user part and resizes the strip.
    void setShowTopViewContainer(bool show);
    double topViewContainerHeight() const { return topViewContainerHeight_; }
    const std::vector<std::shared_ptr<RXUser>>& userArray() const { return userArray_; }
    // Replaces the users and reloads the row.
    void resetTimeLineRecommendUsers(std::vector<std::shared_ptr<RXUser>> users);
    // Not owned; also every cell's delegate.
    CircleFriendsHeadViewActionDelegate* delegate() const { return delegate_; }
    void setDelegate(CircleFriendsHeadViewActionDelegate* delegate) { delegate_ = delegate; }

    platform::CollectionView* collectionView() const { return collectionView_; }
    platform::View* topViewContainer() const { return topViewContainer_; }
    platform::View* bottomViewContainer() const { return bottomViewContainer_; }
    platform::Button* aKeyAttentionBtn() const { return aKeyAttentionBtn_; }
    platform::Label* topLabel() const { return topLabel_; }
    platform::Label* bottomLabel() const { return bottomLabel_; }
    platform::View* topLineView() const { return topLineView_; }
    platform::View* bottomLineView() const { return bottomLineView_; }

    // ---- The row's questions ----
    int numberOfItems(platform::CollectionView* collectionView, int section) override;
    platform::CollectionViewCell* cellForItem(platform::CollectionView* collectionView,
                                              const platform::IndexPath& indexPath) override;
    std::optional<QSizeF> sizeForItem(platform::CollectionView* collectionView,
                                      platform::CollectionViewLayout* layout,
                                      const platform::IndexPath& indexPath) override;

private:
    platform::Label* titleLabel(const QString& title);
    platform::View* line(qreal width);
    void applyTint();
    QSizeF cellSize() const;

    int headViewType_;
    bool showTopViewContainer_ = false;
    double topViewContainerHeight_ = 0;
    QPointer<platform::CollectionView> collectionView_;
    QPointer<platform::View> topViewContainer_;
    QPointer<platform::Button> aKeyAttentionBtn_;
    QPointer<platform::Label> topLabel_;
    QPointer<platform::View> topLineView_;
    QPointer<platform::View> bottomViewContainer_;
    QPointer<platform::Label> bottomLabel_;
    QPointer<platform::View> bottomLineView_;
    std::vector<std::shared_ptr<RXUser>> userArray_;
    CircleFriendsHeadViewActionDelegate* delegate_ = nullptr;
};
