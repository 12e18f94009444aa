// Screenshot entries of the UI kit's list rows (every row type; on a tablet the rows of a card
// at positions 1, 2, 4 and 5), the empty-state and error views, and a swipeable row shown open.
// Entries whose rows show the theme colour come in both editions ("-enterprise": theme blue).

#include "platform/core/DeviceProfile.h"
#include "platform/views/Button.h"
#include "platform/views/CollectionView.h"
#include "platform/views/FlowLayout.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/Switch.h"
#include "platform/views/TextField.h"
#include "platform/views/Window.h"
#include "tools/screenshot/EditionSheet.h"
#include "tools/screenshot/ScreenshotRegistry.h"
#include "tools/screenshot/StillFrame.h"
#include "ui/AvatarListView.h"
#include "ui/CustomTableViewSectionView.h"
#include "ui/DownloadBtn.h"
#include "ui/ErrorView.h"
#include "ui/FakeSectionTitleView.h"
#include "ui/ImageTitleCell.h"
#include "ui/LeftMarkSelectedViewCell.h"
#include "ui/ListCellStyle.h"
#include "ui/PlainMultipleLineCell.h"
#include "ui/QPZSwipableCollectionViewCell.h"
#include "ui/RXCommunityRealtimeSearchCell.h"
#include "ui/RXSearchHistoryCell.h"
#include "ui/RXSectionHeader.h"
#include "ui/RXSimpleDownloadCell.h"
#include "ui/RXSimpleInputCell.h"
#include "ui/RXSimpleListCell.h"
#include "ui/RXSimpleSelectedCell.h"
#include "ui/RXSimpleSwitchCell.h"
#include "ui/ResultSectionView.h"
#include "ui/SelectedViewCell.h"
#include "ui/TitleCell.h"
#include "util/QEBConstants.h"

#include <QtGui/QPainter>

#include <functional>
#include <vector>

namespace uikitcellsentry {

namespace {

using namespace platform;
using screenshot::inEdition;
using screenshot::snapshot;

// Besides the caption text, this colour is what the sheets hand to sideBySide() along with their
// panels.
const QColor kCaption(165, 165, 165);
// The sample buttons lead nowhere.
const Control::Action kNoAction = [](Control*, Event*) {};

// Views stacked down the window, each as wide as the window, under small captions.
class Stack {
public:
    // Only a reference is kept, so the window has to outlive the stack; page() declares the window
    // first for that.
    explicit Stack(Window& window)
        : window_(window) {}
    qreal width() const { return window_.bounds().width(); }
    // The label is 14 points high but the position moves on by 16, which leaves 2 points between a
    // caption and the row below it.
    void caption(const QString& text) {
        auto* label = new Label(QRectF(16, y_, width() - 32, 14));
        label->setFont(systemFont(10));
        label->setTextColor(kCaption);
        label->setText(text);
        window_.addSubview(label);
        y_ += 16;
    }
    // The frame is replaced here, so a view can be made without one and still fill the width. The
    // position moves on by exactly the given height, which makes neighbouring rows touch; space
    // between groups comes only from gap() and captions.
    void add(View* view, qreal height) {
        view->setFrame(QRectF(0, y_, width(), height));
        window_.addSubview(view);
        y_ += height;
    }
    void gap(qreal points = 8) { y_ += points; }

private:
    Window& window_;
    qreal y_ = 24;
};

// Builds a row of type T, which has to offer textLabel() and detailTextLabel(). The caller gets a
// bare pointer and passes it on to Stack::add(), which puts it in the window.
template <class T>
T* row(const QString& title, const QString& detail = QString()) {
    auto* cell = new T();
    cell->textLabel()->setText(title);
    // The default argument is a null QString, and that leaves the detail label as the row made it.
    // An empty but non-null string would still be set. The second test covers rows that have no
    // detail label.
    if (!detail.isNull() && cell->detailTextLabel()) {
        cell->detailTextLabel()->setText(detail);
    }
    return cell;
}

// The first page: the plain row family.
void listRows(Stack& stack) {
    // The common row height is 56 points on a tablet and 44 elsewhere; captionRows() computes the
    // same value for its own rows.
    const qreal h = ListCellStyle::isPad() ? 56 : 44;
    stack.caption(QStringLiteral("RXSimpleListCell: detail, badge, no arrow"));
    auto* plain = row<RXSimpleListCell>(QStringLiteral("清除缓存"), QStringLiteral("23.4 MB"));
    // Of three adjoining rows the first gets position 1, the middle one 2 and the last 4. The row
    // that stands alone at the end of captionRows() gets 5.
    plain->setCellPosition(1);
    stack.add(plain, h);
    // No detail is passed, so row() leaves that label untouched and the count is the only extra on
    // this row.
    auto* badge = row<RXSimpleListCell>(QStringLiteral("消息通知"));
    badge->setNotificationCount(3);
    badge->setCellPosition(2);
    stack.add(badge, h);
    auto* noArrow = row<RXSimpleListCell>(QStringLiteral("版本"), QStringLiteral("5.2.0"));
    noArrow->setAccessoryType(TableViewCell::AccessoryType::None);
    noArrow->setCellPosition(4);
    stack.add(noArrow, h);
    stack.gap();

    auto* section = row<FakeSectionTitleView>(QStringLiteral("FakeSectionTitleView 我的书架"));
    // This text goes on the row's own button and not in its detail label, which is why row() is
    // called with a title alone.
    section->additionalBtn()->setTitle(QStringLiteral("全部"));
    section->setBtnRightAlignment(true);
    stack.add(section, 36);
    auto* input = row<RXSimpleInputCell>(QStringLiteral("账号"));
    input->inputView()->setText(QStringLiteral("reader@zozuru.example"));
    input->setCellPosition(1);
    stack.add(input, h);
    auto* sw = row<RXSimpleSwitchCell>(QStringLiteral("夜间模式"));
    sw->swBtn()->setOn(true);
    sw->setCellPosition(2);
    stack.add(sw, h);
    auto* selected = row<RXSimpleSelectedCell>(QStringLiteral("RXSimpleSelectedCell (selected)"));
    // The theme colour is read each time the page is drawn, so the same function serves both
    // editions; a constant at file level would freeze one of them.
    selected->setSelectedBgColor(QEBConstants::themeMainColor());
    selected->setSelected(true, false);
    selected->setCellPosition(4);
    stack.add(selected, h);
    stack.gap();

    stack.caption(QStringLiteral("RXSearchHistoryCell, RXCommunityRealtimeSearchCell"));
    stack.add(row<RXSearchHistoryCell>(QStringLiteral("三体")), h);
    stack.add(row<RXCommunityRealtimeSearchCell>(QStringLiteral("三体 全集")), h);
    stack.caption(QStringLiteral("RXSimpleDownloadCell: button 38%, check mark"));
    auto* download = row<RXSimpleDownloadCell>(QStringLiteral("思源宋体"));
    download->setDownloadBtnShow(true);
    // A fractional value on purpose of the caption: 37.6 rounds to the 38% announced above the
    // row, while cutting off the fraction would give 37.
    download->downloadBtn()->setDownloadProgress(37.6);
    download->downloadBtn()->setCType(2);
    download->setSeparatorLineInset(16);
    stack.add(download, h);
    auto* checked = row<RXSimpleDownloadCell>(QStringLiteral("方正兰亭黑"));
    // The counterpart of the row above: the button is switched off and the row is selected, which
    // is the check mark state named in the caption.
    checked->setDownloadBtnShow(false);
    checked->setSelected(true, false);
    stack.add(checked, h);

    auto* header = new RXSectionHeader();
    header->textLabel()->setText(QStringLiteral("RXSectionHeader 阅读设置"));
    // The height comes from the class itself, so the sample follows if the band is resized. The
    // avatar row below does the same with its static height().
    stack.add(header, RXSectionHeader::bandHeight());
    auto* avatar = new AvatarListView();
    // A flat colour takes the place of a portrait, so the rounded outline set on the next line has
    // a plain picture to work on.
    avatar->avatarView()->setImage(Image::filled(QColor(120, 160, 200), QSizeF(60, 60), 2));
    avatar->setAvatarRounded(true);
    avatar->titleLabel()->setText(QStringLiteral("AvatarListView 读者"));
    avatar->subLabel()->setText(QStringLiteral("已读 128 本"));
    stack.add(avatar, AvatarListView::height());
}

// The second page: caption rows, menu rows, the detail row and, on a tablet, the cards.
void captionRows(Stack& stack) {
    const qreal h = ListCellStyle::isPad() ? 56 : 44;
    auto* title = row<TitleCell>(QStringLiteral("TitleCell 订单信息"), QStringLiteral("查看全部"));
    title->accessoryView()->setHidden(false);
    stack.add(title, h);
    auto* image = row<ImageTitleCell>(QStringLiteral("ImageTitleCell 余额支付"));
    image->setImageName(QStringLiteral("Icon_Time"));
    stack.add(image, h);
    stack.gap();
    auto* menu = new SelectedViewCell();
    menu->textLabel()->setText(QStringLiteral("SelectedViewCell 个人资料"));
    // This row and the next are 48 points high on both kinds of device; they do not follow the
    // common height h.
    stack.add(menu, 48);
    auto* mark = new LeftMarkSelectedViewCell();
    mark->textLabel()->setText(QStringLiteral("LeftMark 小说"));
    stack.add(mark, 48);
    stack.gap();
    // The width given to the constructor has to be the one used in cellHeight() below, because
    // line breaks and thus the height depend on it.
    auto* summary = new PlainMultipleLineCell(stack.width(), QStringLiteral("summary"), QString());
    summary->setTitle(QStringLiteral("PlainMultipleLineCell 内容简介"));
    const QString text = QStringLiteral(
        "一部关于阅读、记忆与时间的小说。主人公在旧书店里找到一本没有作者的书，书中每一页都写着"
        "他尚未经历的一天。随着页码推进，现实与书页开始交错。");
    summary->setText(text, 3);
    // The text, the width and the limit of 3 lines repeat what the cell was given. If one of them
    // differed, the frame would be measured for another layout than the one drawn.
    stack.add(summary, PlainMultipleLineCell::cellHeight(text, stack.width(), 3));
    auto* sectionView = new CustomTableViewSectionView(QRectF(0, 0, stack.width(), 31));
    sectionView->titleLbl()->setText(QStringLiteral("CustomTableViewSectionView 最近"));
    stack.add(sectionView, 31);
    stack.gap();

    stack.caption(QStringLiteral("csStyle on, positions 1, 2, 4 and 5 (cards on a tablet)"));
    // These three rows are stacked without a gap, so on a tablet they form one card: 1 opens it, 2
    // continues it and 4 closes it.
    const int positions[] = {1, 2, 4};
    const char* titles[] = {"账户余额", "充值记录", "消费记录"};
    for (int i = 0; i < 3; ++i) {
        // The detail shows the position number, so a wrong shape in the picture can be traced to
        // its row; the third row, for example, reads "位置 4".
        auto* card = row<RXSimpleListCell>(QString::fromUtf8(titles[i]),
                                           QStringLiteral("位置 %1").arg(positions[i]));
        card->setCsStyle(true);
        card->setCellPosition(positions[i]);
        stack.add(card, h);
    }
    // The wider gap sets the single row apart from the card above, as position 5 stands for a row
    // with no neighbours.
    stack.gap(16);
    auto* only = row<RXSimpleListCell>(QStringLiteral("退出登录"), QStringLiteral("位置 5"));
    only->setCsStyle(true);
    only->setCellPosition(5);
    stack.add(only, h);
}

// Runs one fill function in a window of its own. The picture is taken before the function returns,
// since the window and the rows in it end there; the returned image does not need them.
QImage page(const std::function<void(Stack&)>& fill) {
    Window window;
    window.setBackgroundColor(ListCellStyle::pageGrey());
    window.makeKeyAndVisible();
    Stack stack(window);
    fill(stack);
    return snapshot(window);
}

QImage cellsSheet() {
    // Held across both pages, so that the two halves of the sheet are drawn under the same
    // conditions.
    screenshot::StillFrame still;
    return screenshot::sideBySide({page(listRows), page(captionRows)}, kCaption);
}

// A simple picture for the empty list: a shelf with two books leaning.
Image emptyShelfPicture() {
    // The picture measures 248 by 128 points at two pixels per point, so it has 496 by 256 pixels.
    // The scale(2, 2) below lets the shapes be given in points, and the 2 passed to Image states
    // the same density.
    QImage pixels(QSize(248 * 2, 128 * 2), QImage::Format_ARGB32_Premultiplied);
    pixels.fill(Qt::transparent);
    QPainter p(&pixels);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(2, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(214, 214, 214));
    // The shelf is centred: (248 - 120) / 2 = 64. Its upper edge at 104 is the line both books
    // stand on; the upright one runs from 44 to 44 + 60 = 104.
    p.drawRoundedRect(QRectF(64, 104, 120, 6), 3, 3);
    p.setBrush(QColor(190, 190, 190));
    p.drawRect(QRectF(96, 44, 18, 60));
    p.save();
    // The origin moves to the foot of the second book, so the rotation tilts it around that point.
    // The rectangle is drawn upwards from zero to -56, which keeps its lower left corner on the
    // shelf.
    p.translate(118, 104);
    p.rotate(18);
    p.setBrush(QColor(226, 226, 226));
    p.drawRect(QRectF(0, -56, 16, 56));
    p.restore();
    return Image(pixels, 2);
}

// Each panel has a block of its own, so its window is gone before the next one becomes key. The
// images are kept in the order in which they will stand side by side.
QImage emptyErrorSheet() {
    screenshot::StillFrame still;
    std::vector<QImage> panels;
    {
        Window window;
        window.setBackgroundColor(QColor(252, 252, 252));
        window.makeKeyAndVisible();
        // Only the top edge moves down by 20 points; the bottom stays at the window's edge, so the
        // view is 20 points shorter than the window.
        auto* empty = new ResultSectionView(window.bounds().adjusted(0, 20, 0, 0));
        empty->setImage(emptyShelfPicture());
        empty->setTitle(QStringLiteral("书架空空如也"),
                        QStringLiteral("\n您的已购列表暂无书籍，快去书城选购吧"));
        empty->setGreenBtnTitle(QStringLiteral("去书城搜索"), &window, kNoAction);
        empty->setRedBtnTitle(QStringLiteral("去书城"), &window, kNoAction);
        window.addSubview(empty);
        panels.push_back(snapshot(window));
    }
    {
        Window window;
        window.setBackgroundColor(QColor(252, 252, 252));
        window.makeKeyAndVisible();
        // The compact form gets a fixed height of 400 instead of the rest of the window, and is
        // switched to its layout before the picture and texts are set.
        auto* compact = new ResultSectionView(QRectF(0, 20, window.bounds().width(), 400));
        compact->setCompactLayout(true);
        compact->setImage(emptyShelfPicture());
        compact->setLittleTitle(QStringLiteral("compact: 没有找到相关的书"));
        compact->setRedBtnTitle(QStringLiteral("去书城"), &window, kNoAction);
        window.addSubview(compact);
        panels.push_back(snapshot(window));
    }
    {
        Window window;
        window.setBackgroundColor(QColor(252, 252, 252));
        window.makeKeyAndVisible();
        auto* error = new ErrorView(window.bounds().adjusted(0, 20, 0, 0));
        error->setErrorDesc(QStringLiteral("亲,网络不给力,请稍后重试"));
        // The reload button takes the theme colour at an edition switch; shown here as then.
        error->redBtn()->setTintColor(QEBConstants::themeMainColor());
        window.addSubview(error);
        panels.push_back(snapshot(window));
    }
    return screenshot::sideBySide(panels, kCaption);
}

class SwipeRows : public CollectionViewDataSource {
public:
    int numberOfItems(CollectionView*, int) override { return 8; }
    CollectionViewCell* cellForItem(CollectionView* view, const IndexPath& path) override {
        // The identifier has to be the one registered in swipeSheet(), where the factory for these
        // cells is given.
        auto* cell = view->dequeueReusableCell(QStringLiteral("row"), path);
        // The label is found by the tag the factory gave it. qobject_cast yields null both for a
        // missing view and for one that is not a Label, so such a cell is returned without a
        // title.
        auto* title = qobject_cast<Label*>(cell->viewWithTag(1));
        if (title) {
            // The title is written on each request and not in the factory, because a reused cell
            // may still carry another row's text. Item 0 reads "第 1 本".
            title->setText(QStringLiteral("第 %1 本：《书名》").arg(path.item() + 1));
        }
        return cell;
    }
};

QImage swipeSheet() {
    screenshot::StillFrame still;
    Window window;
    window.setBackgroundColor(QColor(252, 252, 252));
    window.makeKeyAndVisible();
    SwipeRows rows;
    const qreal height = ListCellStyle::isPad() ? 100 : 80;
    auto* layout = new FlowLayout();
    layout->setItemSize(QSizeF(window.bounds().width(), height));
    layout->setMinimumLineSpacing(0);
    auto* list = new CollectionView(window.bounds().adjusted(0, 20, 0, 0), layout);
    list->setBackgroundColor(QColor(252, 252, 252));
    // The factory captures the height by value, so it does not depend on this function's local
    // variable when the list calls it.
    list->registerClass(QStringLiteral("row"), [height] {
        auto* cell = new QPZSwipableCollectionViewCell(QRectF());
        auto* background = new View();
        background->setBackgroundColor(QColor(252, 252, 252));
        cell->setBackgroundView(background);
        // The cover keeps 10 points free above and below and is three quarters as wide as high. A
        // row of 80 gives 60 by 45, so the cover ends at 61 and the title starts at 73; a row of
        // 100 gives 80 by 60.
        auto* cover = new View(QRectF(16, 10, (height - 20) * 0.75, height - 20));
        cover->setBackgroundColor(QColor(217, 65, 78).lighter(130));
        cell->contentView()->addSubview(cover);
        auto* title = new Label(QRectF(cover->frame().right() + 12, 0, 240, height));
        title->setTag(1);
        title->setFont(systemFont(ListCellStyle::titleFontSize()));
        title->setTextColor(ListCellStyle::darkGrey());
        cell->contentView()->addSubview(title);
        // The separator takes the last half point of the row: with a height of 80 it lies from
        // 79.5 to 80.
        auto* line = new View(QRectF(16, height - 0.5, 1000, 0.5));
        line->setBackgroundColor(ListCellStyle::lineGrey());
        cell->contentView()->addSubview(line);
        return cell;
    });
    list->setDataSource(&rows);
    window.addSubview(list);
    list->reloadData();
    // The layout is forced now so that the cells exist when one of them is fetched below.
    window.layoutIfNeeded();
    // The cast relies on the factory above, which makes no other class of cell.
    auto* open = static_cast<QPZSwipableCollectionViewCell*>(list->cellForItem(IndexPath(0, 1)));
    // The row is opened without a gesture: the content is moved aside by the full width of what
    // lies beneath, and the flag is then set by hand to agree with that offset.
    open->qpz_scrollView()->setContentOffset(QPointF(open->qpz_basementWidth(), 0));
    open->setQpz_showingBasement(true);
    const QImage image = snapshot(window);
    // The data source is declared after the window and so is destroyed before it, while the list
    // lives on in the window. Clearing the pointer keeps the list from holding a dead object in
    // between.
    list->setDataSource(nullptr);
    return image;
}

const screenshot::Entry kCells("uikit-cells",
                               "Every list row type; csStyle rows at positions 1, 2, 4, 5 "
                               "(cards on a tablet)",
                               [] { return inEdition(false, cellsSheet); });
// Passes the same sheet function as the entry above and differs only in the flag, so a change to
// the rows shows up in both pictures.
const screenshot::Entry kCellsEnterprise("uikit-cells-enterprise",
                                         "uikit-cells in the enterprise edition",
                                         [] { return inEdition(true, cellsSheet); });
const screenshot::Entry kEmptyError("uikit-empty-error",
                                    "Empty-state view (normal and compact) and the error view",
                                    [] { return inEdition(false, emptyErrorSheet); });
const screenshot::Entry kEmptyErrorEnterprise("uikit-empty-error-enterprise",
                                              "uikit-empty-error in the enterprise edition",
                                              [] { return inEdition(true, emptyErrorSheet); });
// The sheet function is registered directly, without inEdition(), so it is drawn in whichever
// edition is current. Its own colours are fixed greys and a fixed red.
const screenshot::Entry kSwipeCell("uikit-swipe-cell",
                                   "Swipeable rows, the second open on its delete button",
                                   swipeSheet);

} // namespace

} // namespace uikitcellsentry
