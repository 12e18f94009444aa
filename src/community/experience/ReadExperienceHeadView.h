#pragma once
// The content of the reading-experience page: the user's header, the rings of books read
// against finished and notes written against shared, the two links, four figures and the
// category ring with its legend. It asks the community totals first and, once they came, the
// gateway's reading record, then fills everything and posts
// "RXReadExperienceRequestSuccess_". Main thread.

#include "src/account/EditProfileDelegate.h"
#include "src/community/experience/CategoryChartView.h"
#include "src/community/experience/ExperienceCollectionView.h"
#include "src/community/experience/ExperienceView.h"
#include "src/community/experience/RXReadExperienceDao.h"
#include "src/community/experience/ReadCategory.h"
#include "src/community/experience/ReadChartBtnView.h"
#include "src/community/experience/ReadChartView.h"
#include "src/community/experience/UserReadEbookScaleDao.h"
#include "src/community/people/UserHeadView.h"

#include "platform/views/View.h"

#include <QtCore/QList>
#include <QtCore/QPointer>

#include <memory>

class RXUser;

class ReadExperienceHeadView : public platform::View,
                               public DAODelegate,
                               public EditProfileDelegate {
    Q_OBJECT

public:
    static constexpr char kRequestSuccessNotification[] = "RXReadExperienceRequestSuccess_";
    static constexpr char kOthersName[] = "其他";
    static constexpr qreal kUserHeadHeight = 118;
    static constexpr qreal kSectionGap = 48;
    static constexpr qreal kChartSize = 120;
    static constexpr qreal kCategorySize = 240;

    // The nine slice colours, in order.
    static const QList<QColor>& defaultChartColors();
    // The categories largest first, the ninth and later folded into one "其他" entry.
    static QList<ReadCategory> foldedCategories(const QList<ReadCategory>& categories,
                                                qsizetype colorCount);

    explicit ReadExperienceHeadView(const QRectF& frame);
    ~ReadExperienceHeadView() override;

    const QList<QColor>& chartColors() const { return chartColors_; }
    const QList<ReadCategory>& categorys() const { return categorys_; }
    // Folds the tail of the list and keeps the result.
    void setCategorys(const QList<ReadCategory>& categorys);
    ReadChartBtnView* sectionBtnView() const { return sectionBtnView_; }
    RXReadExperienceDao& rxreadDao();
    UserReadEbookScaleDao& zorovoDao();
    const std::shared_ptr<RXUser>& user() const { return user_; }
    UserHeadView* userView() const { return userView_; }
    platform::View* sectionViewOne() const { return sectionViewOne_; }
    platform::View* sectionViewTwo() const { return sectionViewTwo_; }
    platform::View* sectionViewThree() const { return sectionViewThree_; }
    ReadChartView* readChartBook() const { return readChartBook_; }
    ReadChartView* readChartNote() const { return readChartNote_; }
    ExperienceView* experienceStayTime() const { return experienceStayTime_; }
    ExperienceView* experienceReadTime() const { return experienceReadTime_; }
    ExperienceView* experienceCommentCount() const { return experienceCommentCount_; }
    ExperienceView* experienceStayShareCount() const { return experienceStayShareCount_; }
    CategoryChartView* categoryChartView() const { return categoryChartView_; }
    ExperienceCollectionView* experienceCollectionView() const { return experienceCollectionView_; }

    // Sends the community totals; the reading record follows when they came.
    void requestReadExperience();
    void onUserInfoUpdate();
    void profileDidChanged(const QString& nickName, const platform::Image& avatarImg, qint32 sex,
                           const QString& summary) override;

    void didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>& userInfo) override;
    void didFailDAO(QVBaseDAO& dao, const QVariantMap& userInfo) override;

private:
    platform::View* makeSection(qreal top, qreal height);
    ExperienceView* makeFigure(platform::View* section, const QPointF& origin, const char* image,
                               const char* title);
    void applyThemeColor();
    void fillPage();

    QList<QColor> chartColors_;
    QList<ReadCategory> categorys_;
    QPointer<ReadChartBtnView> sectionBtnView_;
    std::unique_ptr<RXReadExperienceDao> rxreadDao_;
    std::unique_ptr<UserReadEbookScaleDao> zorovoDao_;
    std::shared_ptr<RXUser> user_;
    QPointer<UserHeadView> userView_;
    QPointer<platform::View> sectionViewOne_;
    QPointer<platform::View> sectionViewTwo_;
    QPointer<platform::View> sectionViewThree_;
    QPointer<ReadChartView> readChartBook_;
    QPointer<ReadChartView> readChartNote_;
    QPointer<ExperienceView> experienceStayTime_;
    QPointer<ExperienceView> experienceReadTime_;
    QPointer<ExperienceView> experienceCommentCount_;
    QPointer<ExperienceView> experienceStayShareCount_;
    QPointer<CategoryChartView> categoryChartView_;
    QPointer<ExperienceCollectionView> experienceCollectionView_;
};
