/*
 * Builds the reading-experience page as sections stacked from top to bottom, each placed from the
 * bottom edge of an earlier one, and fills them from two requests made in sequence.
 * requestReadExperience starts the totals call, its success starts the record call, and the
 * success of that one runs fillPage, which reads both DAOs. The user header is refreshed
 * separately, from UserManager, on notifications or a profile change. Theme colours are applied
 * apart from the data, so either can change without the other.
 */
#include "src/community/experience/ReadExperienceHeadView.h"

#include "src/account/AccountNotifications.h"
#include "src/account/MeTabNotifications.h"
#include "src/account/UserManager.h"
#include "src/community/people/UserHeadView.h"
#include "src/ui/QEBThemeColor.h"
#include "src/util/DateUtil.h"
#include "src/util/QEBConstants.h"

#include "platform/core/NotificationCenter.h"

#include <algorithm>

namespace readexperienceheadview {

const QColor kBackground(252, 252, 252);
constexpr qreal kLinksGap = 16;
constexpr qreal kLinksHeight = 26;
constexpr qreal kFigureWidth = 120;
constexpr qreal kFigureHeight = 96;
constexpr qreal kFigureRowStep = 120;
constexpr qreal kSectionOneHeight = 120;
constexpr qreal kSectionTwoHeight = 216;
constexpr qreal kSectionThreeHeight = 456;
constexpr qreal kLegendGap = 24;
// Only provisional: the constructor ends by replacing it with the height the sections really need.
constexpr qreal kInitialHeight = 1000;
constexpr qint64 kSecondsPerHour = 3600;

QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

} // namespace readexperienceheadview

// The number of colours also sets how many categories are shown, because setCategorys folds the
// list to this size.
const QList<QColor>& ReadExperienceHeadView::defaultChartColors() {
    static const QList<QColor> colors{
        QColor(242, 73, 87),  QColor(255, 127, 0),  QColor(255, 212, 0),
        QColor(109, 229, 46), QColor(0, 229, 229),  QColor(64, 114, 255),
        QColor(146, 77, 255), QColor(242, 61, 199), QColor(115, 115, 115),
    };
    return colors;
}

// Keeps the first colorCount - 1 categories and sums the rest into one entry named kOthersName.
// With 9 colours and 12 categories, entries 0 to 7 stay and 8 to 11 are added up, giving 9 in all.
// A list of exactly 9 is folded too, its last entry taking the common name. The input should be
// sorted by falling count, so that the smallest ones are merged; fillPage does this.
QList<ReadCategory> ReadExperienceHeadView::foldedCategories(const QList<ReadCategory>& categories,
                                                             qsizetype colorCount) {
    QList<ReadCategory> folded = categories;
    // A shorter list needs no folding, and a colour count below 1 would make the resize below
    // negative.
    if (colorCount < 1 || folded.size() < colorCount) {
        return folded;
    }
    ReadCategory others{readexperienceheadview::utf8(kOthersName), 0};
    for (qsizetype i = colorCount - 1; i < folded.size(); ++i) {
        others.count += folded[i].count;
    }
    folded.resize(colorCount - 1);
    folded.append(others);
    return folded;
}

ReadExperienceHeadView::ReadExperienceHeadView(const QRectF& frame)
    : View(QRectF(frame.topLeft(), QSizeF(frame.width(), readexperienceheadview::kInitialHeight)))
    , chartColors_(defaultChartColors())
    , user_(UserManager::sharedUserManager().rxUserInfo()) {
    using namespace readexperienceheadview;
    setBackgroundColor(kBackground);
    const qreal w = frame.width();
    const qreal m = ExperienceCollectionView::sideMargin();

    userView_ = new UserHeadView(QRectF(0, 0, w, kUserHeadHeight), user_);
    if (userView_->underLine()) {
        userView_->underLine()->setHidden(true);
    }
    addSubview(userView_);

    sectionViewOne_ = makeSection(userView_->frame().bottom() + kSectionGap, kSectionOneHeight);
    readChartBook_ = new ReadChartView(QRectF(m, 0, kChartSize, kSectionOneHeight));
    readChartBook_->setLeftTitle(utf8("读过"), utf8("读完"));
    sectionViewOne_->addSubview(readChartBook_);
    readChartNote_ =
        new ReadChartView(QRectF(w - kChartSize - m, 0, kChartSize, kSectionOneHeight));
    readChartNote_->setLeftTitle(utf8("笔记"), utf8("分享"));
    sectionViewOne_->addSubview(readChartNote_);

    // The links lie in the gap between sections one and two, 16 below the first and 26 high.
    // Section two is placed from section one and not from the links, so kSectionGap has to be at
    // least 42 to keep them apart.
    sectionBtnView_ = new ReadChartBtnView(
        QRectF(0, sectionViewOne_->frame().bottom() + kLinksGap, w, kLinksHeight));
    addSubview(sectionBtnView_);

    sectionViewTwo_ =
        makeSection(sectionViewOne_->frame().bottom() + kSectionGap, kSectionTwoHeight);
    // The four figures form a two by two grid: the second row starts at 120 and is 96 high, so it
    // ends at 216, which is kSectionTwoHeight.
    const qreal right = w - kFigureWidth - m;
    experienceStayTime_ =
        makeFigure(sectionViewTwo_, QPointF(m, 0), "Icon_DataViz_RegDays", "入驻时长");
    experienceReadTime_ =
        makeFigure(sectionViewTwo_, QPointF(right, 0), "Icon_DataViz_ReadTime", "阅读总时长");
    experienceCommentCount_ = makeFigure(sectionViewTwo_, QPointF(m, kFigureRowStep),
                                         "Icon_DataViz_BookReivews", "书评数");
    experienceStayShareCount_ = makeFigure(sectionViewTwo_, QPointF(right, kFigureRowStep),
                                           "Icon_DataViz_ShareBooks", "分享图书");

    sectionViewThree_ =
        makeSection(sectionViewTwo_->frame().bottom() + kSectionGap, kSectionThreeHeight);
    categoryChartView_ =
        new CategoryChartView(QRectF((w - kCategorySize) / 2, 0, kCategorySize, kCategorySize));
    sectionViewThree_->addSubview(categoryChartView_);
    experienceCollectionView_ =
        new ExperienceCollectionView(QRectF(0, categoryChartView_->frame().bottom() + kLegendGap, w,
                                            ExperienceCollectionView::viewHeight()));
    sectionViewThree_->addSubview(experienceCollectionView_);

    // Registered after all the views are built, because applyThemeColor uses them without null
    // checks.
    QEBThemeColor::qeb_updateColorWithBlock<ReadExperienceHeadView>(
        this, [](ReadExperienceHeadView* view) { view->applyThemeColor(); });

    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    for (const char* name : {QVMsgUserChangeUserInfoLogined, QVMsgListNeedRefershProfile}) {
        // The handler captures a bare this, so the removeObserver call in the destructor is what
        // keeps it from running on a destroyed view.
        center.addObserver(
            QString::fromLatin1(name), nullptr,
            [this](const platform::Notification&) { onUserInfoUpdate(); }, this);
    }

    // Position and width come from the caller, but the height is worked out from the last section;
    // the height passed in is ignored.
    QRectF bounds = frame;
    bounds.setHeight(sectionViewThree_->frame().bottom() + kSectionGap);
    setFrame(bounds);
}

ReadExperienceHeadView::~ReadExperienceHeadView() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    // Both DAOs are created on first use, so either may still be null here.
    if (rxreadDao_) {
        rxreadDao_->setDelegate(nullptr);
    }
    if (zorovoDao_) {
        zorovoDao_->setDelegate(nullptr);
    }
}

platform::View* ReadExperienceHeadView::makeSection(qreal top, qreal height) {
    auto* section = new platform::View(QRectF(0, top, bounds().width(), height));
    section->setBackgroundColor(Qt::transparent);
    addSubview(section);
    return section;
}

ExperienceView* ReadExperienceHeadView::makeFigure(platform::View* section, const QPointF& origin,
                                                   const char* image, const char* title) {
    auto* figure =
        new ExperienceView(QRectF(origin, QSizeF(readexperienceheadview::kFigureWidth,
                                                 readexperienceheadview::kFigureHeight)));
    figure->setImage(platform::Image::named(QString::fromLatin1(image)));
    figure->setTitle(QString::fromUtf8(title));
    section->addSubview(figure);
    return figure;
}

void ReadExperienceHeadView::applyThemeColor() {
    const QColor theme = QEBConstants::themeMainColor();
    sectionBtnView_->setTitleColor(theme);
    readChartBook_->setRightColor(theme);
    readChartNote_->setRightColor(theme);
    experienceCommentCount_->setColor(theme);
    experienceStayShareCount_->setColor(theme);
}

// Creates the DAO at the first call and sets this view as its delegate before any request can be
// sent, so code that starts a request must come through here and not through the bare member.
RXReadExperienceDao& ReadExperienceHeadView::rxreadDao() {
    if (!rxreadDao_) {
        rxreadDao_ = std::make_unique<RXReadExperienceDao>();
        rxreadDao_->setDelegate(this);
    }
    return *rxreadDao_;
}

UserReadEbookScaleDao& ReadExperienceHeadView::zorovoDao() {
    if (!zorovoDao_) {
        zorovoDao_ = std::make_unique<UserReadEbookScaleDao>();
        zorovoDao_->setDelegate(this);
    }
    return *zorovoDao_;
}

void ReadExperienceHeadView::setCategorys(const QList<ReadCategory>& categorys) {
    // Folding to the number of colours leaves no category without a colour of its own.
    categorys_ = foldedCategories(categorys, chartColors_.size());
}

void ReadExperienceHeadView::requestReadExperience() {
    rxreadDao().requestReadExperience();
}

void ReadExperienceHeadView::onUserInfoUpdate() {
    user_ = UserManager::sharedUserManager().rxUserInfo();
    userView_->setUser(user_);
    userView_->updateHeadImage();
}

void ReadExperienceHeadView::profileDidChanged(const QString&, const platform::Image&, qint32,
                                               const QString&) {
    // The arguments are not used: the user is read again from UserManager, which must therefore
    // hold the new profile before this is called.
    onUserInfoUpdate();
}

void ReadExperienceHeadView::didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>&) {
    // Comparing addresses tells the two calls apart. The record request waits for the totals to
    // succeed, so both DAOs exist and have answered when fillPage dereferences them.
    if (&dao == rxreadDao_.get()) {
        zorovoDao().requestReadExperience();
    } else if (&dao == zorovoDao_.get()) {
        fillPage();
    }
}

// A failure leaves the page with the values it had. If the totals call fails, the record call is
// not sent, and in either case kRequestSuccessNotification is not posted.
void ReadExperienceHeadView::didFailDAO(QVBaseDAO&, const QVariantMap&) {}

void ReadExperienceHeadView::fillPage() {
    using namespace readexperienceheadview;
    const RXReadExperienceDao& totals = *rxreadDao_;
    const UserReadEbookScaleDao& record = *zorovoDao_;
    // If either date is invalid the stay counts as 0 days instead of being computed from it.
    const qint64 days = record.fistAccessDt().isValid() && record.currentTime().isValid()
                            ? DateUtil::daysFrom(record.fistAccessDt(), record.currentTime())
                            : 0;
    // The two counts of this ring come from different replies, the left from the record and the
    // right from the totals, which is why filling waits for both.
    readChartBook_->setLeftCount(record.bookTotalCount(), totals.readBookCount());
    readChartNote_->setLeftCount(totals.noteCount(), totals.shareNoteCount());
    experienceStayTime_->setText(QStringLiteral("%1 天").arg(days));
    experienceReadTime_->setText(
        QStringLiteral("%1 小时").arg(totals.readingLenght() / kSecondsPerHour));
    experienceCommentCount_->setText(QStringLiteral("%1 条").arg(totals.bookCommentCount()));
    experienceStayShareCount_->setText(QStringLiteral("%1 本").arg(totals.shareBookCount()));
    // Sorts a copy, largest count first, so that folding merges the smallest categories. The sort
    // is stable, so categories with equal counts keep their order from the reply.
    QList<ReadCategory> sorted = record.readCates();
    std::stable_sort(
        sorted.begin(), sorted.end(),
        [](const ReadCategory& a, const ReadCategory& b) { return a.count > b.count; });
    setCategorys(sorted);
    // Chart and legend get the same colours and the same folded list, so an index means the same
    // category and colour in both.
    categoryChartView_->updateViewWithColors(chartColors_, categorys_);
    experienceCollectionView_->updateViewWithColors(chartColors_, categorys_);
    // Posted last, so observers find the page already filled.
    platform::NotificationCenter::defaultCenter().post(utf8(kRequestSuccessNotification));
}
