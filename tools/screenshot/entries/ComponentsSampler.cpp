// Screenshot entries of the general components: the progress HUD's looks, a dialog, an action
// sheet, the share sheet, star ratings with a blurred picture and the loupe, and the refresh
// controls of a list. Animations are turned off so each sheet shows its resting state.

#include "platform/components/BlockActionSheet.h"
#include "platform/components/BlockAlertView.h"
#include "platform/components/ImageBlur.h"
#include "platform/components/InfiniteScroll.h"
#include "platform/components/MagnifierView.h"
#include "platform/components/ProgressHud.h"
#include "platform/components/PullToRefresh.h"
#include "platform/components/ShareSheet.h"
#include "platform/components/StarRatingView.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/Screen.h"
#include "platform/views/ScrollView.h"
#include "platform/views/Window.h"
#include "tools/screenshot/ScreenshotRegistry.h"
#include "tools/screenshot/StillFrame.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>
#include <memory>

namespace componentssamplerentry {

namespace {

using screenshot::snapshot;
using screenshot::StillFrame;

using namespace platform;

const QColor kBackground(239, 239, 244);
const QColor kCaption(109, 109, 114);
const QColor kAccent(241, 83, 83);

// A page of list rows behind the sheets, so the dimming shows; down to `bottom` (the view's
// height when 0).
void fillWithRows(View& view, qreal top = 20, qreal bottom = 0) {
    const qreal width = view.bounds().width();
    // An explicit bottom is needed for a scroll view, whose bounds cover just the visible part:
    // refreshControls() passes the content height of 1120 and gets exactly 20 rows of 56.
    // Otherwise the last row may run past the end.
    const qreal end = bottom > 0 ? bottom : view.bounds().height();
    for (int i = 0; top + i * 56 < end; ++i) {
        auto* row = new Label(QRectF(16, top + i * 56, width - 32, 56));
        row->setFont(systemFont(16));
        row->setText(QStringLiteral("第%1章　山中岁月").arg(i + 1));
        view.addSubview(row);
    }
}

// A white page of rows on screen, for a sheet to be shown over.
void showPage(Window& window) {
    window.setBackgroundColor(QColor(255, 255, 255));
    // The window is shown before the rows are made, because fillWithRows() measures them from the
    // window's bounds.
    window.makeKeyAndVisible();
    fillWithRows(window);
}

Label* caption(View& parent, const QString& text, const QRectF& frame) {
    auto* label = new Label(frame);
    label->setFont(systemFont(11));
    label->setTextColor(kCaption);
    label->setText(text);
    parent.addSubview(label);
    return label;
}

// A star drawn in code at 2x.
Image starPicture(const QColor& color) {
    // 40 pixels at scale 2 make 20 points, the height of the rating views that use this star.
    QImage pixels(40, 40, QImage::Format_ARGB32_Premultiplied);
    pixels.fill(Qt::transparent);
    QPainter p(&pixels);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath star;
    for (int i = 0; i < 10; ++i) {
        // Ten points, 36 degrees apart, alternate between the tips at radius 19 and the notches at
        // radius 8. The first angle is 90 degrees, and the sine is subtracted because y grows
        // downwards, so point 0 lands at (20, 2) and the star stands upright.
        const qreal r = (i % 2 == 0) ? 19 : 8;
        const qreal a = M_PI / 2 + i * M_PI / 5;
        const QPointF point(20 + r * std::cos(a), 21 - r * std::sin(a));
        // The first point has to be a move; a line there would start the outline from the path's
        // default origin in the corner.
        i == 0 ? star.moveTo(point) : star.lineTo(point);
    }
    star.closeSubpath();
    p.fillPath(star, color);
    return Image(pixels, 2);
}

// A round share-target icon with a letter, at 2x.
Image targetIcon(const QColor& color, const QString& letter) {
    // 112 pixels at scale 2 make an icon of 56 points. The disc keeps 4 pixels free on every side,
    // so its smoothed edge is not cut off.
    QImage pixels(112, 112, QImage::Format_ARGB32_Premultiplied);
    pixels.fill(Qt::transparent);
    QPainter p(&pixels);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(color);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(4, 4, 104, 104));
    // The pen was off so that the disc got no outline, but text is drawn with the pen, so it is
    // turned on again here.
    p.setPen(Qt::white);
    p.setFont(boldSystemFont(44));
    p.drawText(QRectF(0, 0, 112, 112), Qt::AlignCenter, letter);
    return Image(pixels, 2);
}

// A colourful picture to blur: stripes and a disc.
Image stripes(const QSizeF& size) {
    // The size is in points and the pixels are doubled to match the scale of 2 given to Image at
    // the end.
    QImage pixels(static_cast<int>(size.width() * 2), static_cast<int>(size.height() * 2),
                  QImage::Format_ARGB32_Premultiplied);
    QPainter p(&pixels);
    const QColor colors[] = {QColor(241, 83, 83), QColor(255, 204, 0), QColor(76, 217, 100),
                             QColor(0, 122, 255)};
    // Eight upright bands run twice through the four colours. For 160 by 120 points the picture is
    // 320 by 240 pixels, each band is 40 wide, and the disc in the middle has a radius of 60.
    const int band = pixels.width() / 8;
    for (int i = 0; i < 8; ++i) {
        p.fillRect(i * band, 0, band, pixels.height(), colors[i % 4]);
    }
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(pixels.width() / 2.0, pixels.height() / 2.0), pixels.height() / 4.0,
                  pixels.height() / 4.0);
    return Image(pixels, 2);
}

QImage hudLooks() {
    StillFrame still;
    Window window;
    window.setBackgroundColor(kBackground);
    window.makeKeyAndVisible();
    const QRectF b = window.bounds();
    // Six tiles stand in two columns and three rows below a strip of 20 points. A window of 375 by
    // 667 gives tiles 187.5 wide and about 215.7 high.
    const qreal w = b.width() / 2;
    const qreal h = (b.height() - 20) / 3;
    struct Look {
        ProgressHud::Mode mode;
        const char* status;
        ProgressHud::MaskType mask;
    };
    // The order decides the place: looks fill the tiles from left to right, then downwards. The
    // loop runs to 6 and treats entries 0 and 4 specially, so adding or moving a look means
    // changing it too.
    const Look looks[] = {
        {ProgressHud::Mode::Indeterminate, "正在提交……", ProgressHud::MaskType::Clear},
        {ProgressHud::Mode::Determinate, "下载中 60%", ProgressHud::MaskType::None},
        {ProgressHud::Mode::Success, "保存成功", ProgressHud::MaskType::None},
        {ProgressHud::Mode::Error, "亲,网络不给力,请稍后重试", ProgressHud::MaskType::Black},
        {ProgressHud::Mode::Info, "请先登录", ProgressHud::MaskType::None},
        {ProgressHud::Mode::Text, "只有文字的提示", ProgressHud::MaskType::None},
    };
    for (int i = 0; i < 6; ++i) {
        // The remainder gives the column and the whole-number division the row, so index 5 goes to
        // the right column of the third row.
        auto* tile = new View(QRectF((i % 2) * w, 20 + (i / 2) * h, w, h));
        // Rows may run over the tile's lower edge; clipping keeps them out of the tile below.
        tile->setClipsToBounds(true);
        tile->setBorderColor(QColor(200, 200, 204));
        tile->setBorderWidth(0.5);
        window.addSubview(tile);
        // The rows go in before the HUD so that they lie behind it and the masks have something to
        // cover.
        fillWithRows(*tile, 0);
        ProgressHud* hud = ProgressHud::showHudAddedTo(tile, false);
        hud->setMaskType(looks[i].mask);
        hud->setMode(looks[i].mode);
        hud->setStatus(QString::fromUtf8(looks[i].status));
        // Given to every HUD for simplicity of the loop; the value agrees with the 60% written in
        // the status of the determinate one.
        hud->setProgress(0.6);
        if (i == 0) {
            hud->setDetailText(QStringLiteral("请稍候"));
        }
        if (i == 4) {
            hud->setFont(systemFont(12));
            // A quarter of the tile's height is about 54 points in the example above, so the HUD
            // sits clearly below the middle.
            hud->setOffset(QPointF(0, h / 4));
        }
    }
    return snapshot(window);
}

QImage alertDialog() {
    StillFrame still;
    Window window;
    showPage(window);
    auto* alert = new BlockAlertView(QStringLiteral("无法访问相册"),
                                     QStringLiteral("请到系统设置中打开对相册的访问权限"));
    alert->setCancelButtonWithTitle(QStringLiteral("取消"));
    alert->addButtonWithTitle(QStringLiteral("设置"));
    // The title, message and both buttons are in place before the dialog is shown, so the snapshot
    // has the finished layout.
    alert->show(&window);
    return snapshot(window);
}

QImage actionSheet() {
    StillFrame still;
    Window window;
    showPage(window);
    auto* sheet = new BlockActionSheet(QStringLiteral("图片"));
    sheet->addButtonWithTitle(QStringLiteral("保存图片"));
    sheet->addButtonWithTitle(QStringLiteral("识别二维码"));
    sheet->setDestructiveButtonWithTitle(QStringLiteral("删除"));
    sheet->setCancelButtonWithTitle(QStringLiteral("取消"));
    // As with the dialog, the sheet is shown after its last button has been added.
    sheet->showInView(&window);
    return snapshot(window);
}

QImage shareSheet() {
    StillFrame still;
    Window window;
    showPage(window);
    const struct {
        const char* title;
        QColor color;
        const char* letter;
    } targets[] = {
        {"新浪微博", QColor(230, 22, 45), "微"},   {"微信朋友圈", QColor(76, 217, 100), "圈"},
        {"微信好友", QColor(26, 173, 25), "友"},   {"QQ", QColor(18, 183, 245), "Q"},
        {"复制链接", QColor(142, 142, 147), "链"}, {"邮件", QColor(0, 122, 255), "邮"},
        {"短信", QColor(52, 199, 89), "信"},       {"更多", QColor(255, 149, 0), "多"},
        {"书友圈", QColor(241, 83, 83), "书"},
    };
    std::vector<ShareSheet::Item> items;
    for (const auto& t : targets) {
        // The third member of the item is left empty, as no target is chosen while the picture is
        // taken.
        items.push_back(
            {targetIcon(t.color, QString::fromUtf8(t.letter)), QString::fromUtf8(t.title), {}});
    }
    // The items are moved into the sheet, so the vector must not be read after this line.
    auto* sheet = new ShareSheet(std::move(items), QStringLiteral("分享到"));
    sheet->showInView(&window);
    return snapshot(window);
}

QImage ratingBlurLoupe() {
    StillFrame still;
    Window window;
    window.setBackgroundColor(kBackground);
    window.makeKeyAndVisible();
    // The column is at most 520 wide and centred, with at least 16 free on each side. A window of
    // 375 gives a width of 343 at x = 16, one of 768 gives 520 at x = 124.
    const qreal width = std::min<qreal>(window.bounds().width() - 32, 520);
    const qreal x = (window.bounds().width() - width) / 2;
    // y is the top of the next item and moves down after each one, so inserting a section shifts
    // the ones below it.
    qreal y = 28;

    caption(window, QStringLiteral("StarRatingView: 3.5 left, 4 centred with padding, editable"),
            QRectF(x, y, width, 16));
    y += 20;
    const Image full = starPicture(kAccent);
    const Image empty = starPicture(QColor(210, 210, 214));
    auto* left = new StarRatingView(QRectF(x, y, width, 20), full, empty);
    left->setRate(3.5);
    window.addSubview(left);
    y += 28;
    auto* centred = new StarRatingView(QRectF(x, y, width, 20), full, empty);
    centred->setPadding(8);
    centred->setAlignment(StarRatingView::Alignment::Center);
    centred->setRate(4);
    window.addSubview(centred);
    y += 28;
    auto* editable = new StarRatingView(QRectF(x, y, width, 20), full, empty);
    editable->setAlignment(StarRatingView::Alignment::Right);
    editable->setEditable(true);
    // No rate is set on this view, just the lowest one it may take.
    editable->setMinimumRate(1);
    window.addSubview(editable);
    y += 40;

    caption(window, QStringLiteral("ImageBlur: sharp, radius 4, radius 12 with a white tint"),
            QRectF(x, y, width, 16));
    y += 20;
    // Three pictures share the width with two gaps of 8 between them: 343 leaves 109 for each, and
    // they start 117 apart.
    const qreal side = (width - 16) / 3;
    const Image picture = stripes(QSizeF(side, side * 0.75));
    // Both blurs start from the same sharp picture, so the second does not build on the first. The
    // default QColor is an invalid colour, which stands for no tint here.
    const Image blurs[] = {picture, ImageBlur::blurred(picture, {4, 3, QColor()}),
                           ImageBlur::blurred(picture, {12, 3, QColor(255, 255, 255, 90)})};
    for (int i = 0; i < 3; ++i) {
        // The view has the same 4:3 shape as the picture made above, so nothing has to be
        // stretched or cropped.
        auto* view = new ImageView(QRectF(x + i * (side + 8), y, side, side * 0.75));
        view->setImage(blurs[i]);
        window.addSubview(view);
    }
    y += side * 0.75 + 24;

    caption(window, QStringLiteral("MagnifierView over a paragraph"), QRectF(x, y, width, 16));
    y += 20;
    // The 130 points above the paragraph are left free for the loupe, which floats above the touch
    // point.
    auto* page = new View(QRectF(x, y + 130, width, 120));
    page->setBackgroundColor(QColor(255, 255, 255));
    window.addSubview(page);
    auto* text = new Label(QRectF(12, 8, width - 24, 104));
    text->setNumberOfLines(0);
    text->setFont(systemFont(16));
    text->setText(QStringLiteral("山中岁月长，书页翻过又一章。手指按住文字，放大镜浮在上方，"
                                 "让人看清手指下面的字。"));
    page->addSubview(text);
    auto* loupe = new MagnifierView();
    // The loupe is added to the window after the page, so it is drawn over the page and is not a
    // part of the view it magnifies.
    window.addSubview(loupe);
    loupe->setViewToMagnify(page);
    loupe->setTouchPoint(QPointF(width / 2, 30));
    return snapshot(window);
}

QImage refreshControls() {
    StillFrame still;
    Window window;
    window.setBackgroundColor(kBackground);
    window.makeKeyAndVisible();
    const QRectF b = window.bounds();
    // The top 20 points are kept for the caption, and each list is 4 shorter than its half to
    // leave a gap. At a height of 667 the lists are 319.5 high and start at 20 and 343.5.
    const qreal half = (b.height() - 20) / 2;
    auto makeList = [&](qreal top) {
        auto* list = new ScrollView(QRectF(0, top, b.width(), half - 4));
        list->setBackgroundColor(QColor(255, 255, 255));
        list->setClipsToBounds(true);
        list->setContentSize(QSizeF(b.width(), 56 * 20));
        // The content height is passed because the list's own bounds would stop the rows at the
        // visible part, leaving nothing to see once the lower list is scrolled to its end.
        fillWithRows(*list, 0, list->contentSize().height());
        window.addSubview(list);
        return list;
    };
    ScrollView* top = makeList(20);
    PullToRefresh* pull = PullToRefresh::addTo(top, {});
    pull->setSubtitle(QStringLiteral("上次更新：刚刚"));
    pull->startAnimating();
    // A negative offset moves the content down by the height of the control, which uncovers it
    // above the first row without a drag.
    top->setContentOffset(QPointF(0, -PullToRefresh::kHeight));

    ScrollView* bottom = makeList(20 + half);
    InfiniteScroll* more = InfiniteScroll::addTo(bottom, {});
    more->setNoMoreData();
    // The list is scrolled to its end after the state is set, and the control is then told to
    // update its position, so the snapshot shows it where the rows stop.
    bottom->setContentOffset(bottom->maximumContentOffset());
    more->updatePosition();
    caption(window, QStringLiteral("Pull to refresh, loading; infinite scrolling, no more data"),
            QRectF(16, 2, b.width() - 32, 16));
    return snapshot(window);
}

// Constructing these constants during static initialisation hands over the name, description and
// drawing function; they are not referred to again here.
const screenshot::Entry kHud("components-hud",
                             "The progress HUD: spinner with detail, ring, success, error over a "
                             "black mask, info moved down in a smaller font, text only",
                             hudLooks);
const screenshot::Entry kAlert("components-alert", "A two-button dialog over a dimmed page",
                               alertDialog);
const screenshot::Entry kSheet("components-action-sheet",
                               "An action sheet with a title, a red button and cancel apart",
                               actionSheet);
const screenshot::Entry kShare("components-share-sheet",
                               "The share sheet: two rows of targets and page dots", shareSheet);
const screenshot::Entry kRating("components-rating-blur-loupe",
                                "Star ratings, blurred pictures and the loupe", ratingBlurLoupe);
const screenshot::Entry kRefresh("components-refresh",
                                 "Pull-to-refresh loading and infinite scrolling at the end",
                                 refreshControls);

} // namespace

} // namespace componentssamplerentry
