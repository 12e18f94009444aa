// Screenshot entries of the option dialogs: the plain kinds, the input kinds and the list, item
// and menu kinds, each drawn in both editions (theme colour red above, blue below).

#include "platform/views/Button.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/Screen.h"
#include "platform/views/TextView.h"
#include "platform/views/Window.h"
#include "src/app/AppManager.h"
#include "src/ui/CustomTextField.h"
#include "src/ui/QVOptionalToastView.h"
#include "src/util/QEBConstants.h"
#include "tools/screenshot/ScreenshotRegistry.h"
#include "tools/screenshot/StillFrame.h"

#include <QtGui/QPainter>

#include <functional>
#include <vector>

namespace uikitdialogsentry {

namespace {

using platform::View;

// Makes one dialog for the window it will show in.
using MakeDialog = std::function<QVOptionalToastView*(platform::Window&)>;

// One string list answers the row, section, subtitle and menu questions alike, so a single class
// serves each kind of list dialog. The view argument is ignored, which lets one object feed
// several dialogs in turn.
class Rows : public QVOptionalToastViewDataSource {
public:
    explicit Rows(QStringList rows)
        : rows_(std::move(rows)) {}
    qint64 numberOfRowsInToastView(QVBaseToastView*) override { return rows_.size(); }
    // QStringList::value returns an empty string for an index outside the list, so an out-of-range
    // row gives a blank title instead of an assertion. The section, subtitle and menu titles below
    // rely on the same rule.
    QString toastViewTitleForRow(QVBaseToastView*, qint64 row) override { return rows_.value(row); }
    qint64 numberOfSectionsInToastView(QVBaseToastView*) override { return rows_.size(); }
    QString toastViewTitleForSection(QVBaseToastView*, qint64 section) override {
        return rows_.value(section);
    }
    // The text is the same for each section, so the index has no say in it; only the section title
    // differs.
    QString toastViewDetailForSection(QVBaseToastView*, qint64) override {
        return QStringLiteral("活动期间购买指定图书可获得积分，积分可在积分商城兑换礼品。");
    }
    qint64 numberOfRowsInSubtitleListToastView(QVBaseToastView*) override { return rows_.size(); }
    QString toastViewSubtitleForRow(QVBaseToastView*, qint64 row) override {
        return rows_.value(row);
    }
    std::optional<qint64> numberOfRowsInMenuToastView(QVBaseToastView*) override {
        return rows_.size();
    }
    std::optional<QString> toastViewTitleForMenuRow(QVBaseToastView*, qint64 row) override {
        return rows_.value(row);
    }
    std::optional<platform::Image> toastViewImageForMenuRow(QVBaseToastView*, qint64) override {
        return platform::Image::filled(QColor(200, 200, 205), QSizeF(22, 22), 2);
    }
    // Rows count from zero, so the dot lands on the second one. With menuRows() that is the "消息"
    // row, and the first and third stay plain.
    std::optional<bool> toastViewHasRedDotAtRow(QVBaseToastView*, qint64 row) override {
        return row == 1;
    }

private:
    QStringList rows_;
};

// A screen behind the dialogs: a bar in the theme colour with a bar button, and some lines.
void fillScreen(platform::Window& window) {
    window.setBackgroundColor(QColor(242, 242, 242));
    const qreal width = window.bounds().width();
    // The bar is 64 points high. The title and the button both start at 20 and are 44 high, so
    // they end exactly at its lower edge and leave the top 20 points free.
    auto* bar = new View(QRectF(0, 0, width, 64));
    // The theme colour is read when the screen is filled, so the edition has to be chosen before
    // this function runs, as renderPanels() does.
    bar->setBackgroundColor(QEBConstants::themeMainColor());
    window.addSubview(bar);
    auto* title = new platform::Label(QRectF(0, 20, width, 44));
    title->setText(QStringLiteral("书架"));
    title->setTextColor(Qt::white);
    title->setTextAlignment(platform::TextAlignment::Center);
    bar->addSubview(title);
    auto* add =
        new platform::Button(platform::Button::Type::Custom, QRectF(width - 44, 20, 44, 44));
    add->setTitle(QStringLiteral("＋"));
    add->setTitleColor(Qt::white);
    // The menu dialog in kListDialogs finds this button with viewWithTag(1), so the two numbers
    // have to change together.
    add->setTag(1);
    bar->addSubview(add);
    // Lines start 48 points apart and are 40 high, which leaves 8 points between them: the first
    // begins at 80 and the eighth at 80 + 7 * 48 = 416.
    for (int i = 0; i < 8; ++i) {
        auto* line = new platform::Label(QRectF(16, 80 + i * 48, width - 32, 40));
        line->setText(QStringLiteral("第 %1 本书").arg(i + 1));
        line->setTextColor(QColor(51, 51, 51));
        window.addSubview(line);
    }
}

// Each dialog in each edition, one screen per panel: a row per edition, a column per dialog.
QImage renderPanels(const std::vector<MakeDialog>& dialogs) {
    // Declared first so that it outlives each window and snapshot made below.
    screenshot::StillFrame still;
    const QSizeF screen = platform::Screen::mainScreen().bounds().size();
    const int gap = 8;
    // Each shot is scaled to this whole-number size, so the sheet's grid does not depend on how
    // many pixels a snapshot has per point.
    const QSize panel = screen.toSize();
    // There is a gap before each panel and one more after the last. Five dialogs on a screen 320
    // wide give 5 * (320 + 8) + 8 = 1648 across; the height follows the same sum for two rows.
    QImage sheet(int(dialogs.size()) * (panel.width() + gap) + gap,
                 2 * (panel.height() + gap) + gap, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, and the gaps are not painted later, so the fill has
    // to come first.
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    AppManager& manager = AppManager::sharedManager();
    // The edition is shared by the whole program, so the current one is kept here and put back
    // after the loops; otherwise later entries would inherit the last one drawn.
    const bool wasTeam = manager.currentIsTeamVesion();
    for (int edition = 0; edition < 2; ++edition) {
        // This has to precede fillScreen() and the making of the dialog, so that colours read
        // while they are built belong to this row's edition.
        manager.setCurrentIsTeamVesion(edition == 1);
        for (size_t i = 0; i < dialogs.size(); ++i) {
            // A fresh window for each panel keeps one dialog from appearing in the next one's
            // picture. The window is filled and made key before the dialog is made, because a
            // maker may look up views in it.
            platform::Window window;
            fillScreen(window);
            window.makeKeyAndVisible();
            // QPointer turns null by itself if the dialog is deleted while it is shown or drawn,
            // which is what the test after the drawing depends on.
            QPointer<QVOptionalToastView> dialog = dialogs[i](window);
            dialog->show();
            const QImage shot = screenshot::snapshot(window).scaled(panel, Qt::IgnoreAspectRatio,
                                                                    Qt::SmoothTransformation);
            // The column is the dialog and the row is the edition. With panels of 320 by 480,
            // dialog 2 in edition 1 goes to x = 8 + 2 * 328 = 664 and y = 8 + 488 = 496.
            painter.drawImage(QPoint(gap + int(i) * (panel.width() + gap),
                                     gap + edition * (panel.height() + gap)),
                              shot);
            if (dialog) {
                // Done inside the loop body, while the window the dialog was shown in still
                // exists.
                dialog->dismiss(false);
            }
        }
    }
    manager.setCurrentIsTeamVesion(wasTeam);
    return sheet;
}

// Adds one sentence at a time until the text, measured at 14 points in a width of 240, is at least
// 500 high. The result is the first repetition to reach that height, so it adapts to the font's
// metrics.
QString longMessage() {
    QString text;
    while (QVOptionalToastView::heightForString(text, platform::systemFont(14), 240) < 500) {
        text += QStringLiteral("本次更新修复了阅读器翻页时偶尔卡顿的问题，优化了书架同步速度。");
    }
    return text;
}

// The titles are narrow literals with Chinese characters, so they are decoded as UTF-8. The second
// field is left at its default value.
QVToastButtonItem item(const char* title) {
    return QVToastButtonItem{QString::fromUtf8(title), {}};
}

const screenshot::Entry kDialogs(
    "uikit-dialogs",
    "Option dialogs: a title with two buttons, done alone, a message, a scrolling 500-point "
    "message and a custom view; red edition above, blue below",
    [] {
        // Each maker is called twice, once per edition, so it has to build a new dialog on each
        // call and must not keep one between calls.
        return renderPanels({
            [](platform::Window&) {
                return QVBaseToastView::toastViewOptionWithTitle(
                    QStringLiteral("确定要删除这本书吗？"), item("取消"), item("删除"));
            },
            [](platform::Window&) {
                // The explicit std::optional gives the argument that exact type, so the call with
                // one button item does not lean on a conversion when the overload is chosen.
                return QVBaseToastView::toastViewOptionWithTitle(
                    QStringLiteral("同步已完成"), std::optional<QVToastButtonItem>(item("知道了")));
            },
            [](platform::Window&) {
                return QVBaseToastView::toastViewOptionWithTitle(
                    QStringLiteral("提示"), QStringLiteral("当前不是最新版本，是否去升级？"),
                    std::optional<QVToastButtonItem>(item("去升级")));
            },
            [](platform::Window&) {
                return QVBaseToastView::toastViewOptionWithTitle(
                    QStringLiteral("更新说明"), longMessage(), item("取消"), item("去升级"));
            },
            [](platform::Window&) {
                // The label is inset by 10 points on each side: 10 + 218 + 10 makes the width of
                // 238, and 10 + 70 + 10 the height of 90.
                auto* custom = new View(QRectF(0, 0, 238, 90));
                custom->setBackgroundColor(QColor(250, 240, 230));
                auto* text = new platform::Label(QRectF(10, 10, 218, 70));
                text->setNumberOfLines(0);
                text->setText(QStringLiteral("自定义内容：\n《红楼梦》 曹雪芹 著"));
                custom->addSubview(text);
                return QVBaseToastView::toastViewOptionCustomViewWithTitle(
                    QStringLiteral("赠送图书"), QStringLiteral("选择一位好友接收这本书。"), custom,
                    item("取消"), item("赠送"));
            },
        });
    });

const screenshot::Entry kInputDialogs(
    "uikit-input-dialogs",
    "Input dialogs: a verification code with a tip, a password field shaken red with done "
    "disabled, a legal name and identity number; red edition above, blue below",
    [] {
        return renderPanels({
            [](platform::Window&) {
                auto* dialog = QVBaseToastView::toastViewOptionVerifyWithTitle(
                    QStringLiteral("请输入验证码"), QStringLiteral("验证码"), nullptr,
                    QStringLiteral("取消"), QStringLiteral("确定"));
                // The tip is set before the dialog is returned, and renderPanels() calls show()
                // only after that, so the dialog is shown with the tip already in place.
                dialog->updateVerifyToastTip(QStringLiteral("验证码错误，请重新输入"));
                return dialog;
            },
            [](platform::Window&) {
                auto* dialog = QVBaseToastView::toastViewOptionPasswordWithTitle(
                    QStringLiteral("请输入登录密码"),
                    QStringLiteral("购买本书需要验证您的登录密码"), QStringLiteral("登录密码"),
                    nullptr, QStringLiteral("取消"), QStringLiteral("确定"));
                // Both the shake and the tip are applied before show(), so the error state is part
                // of the dialog from the start and no input has to be simulated.
                dialog->shakePasswordToastTextField();
                dialog->updatePasswordToastTip(QStringLiteral("密码错误"));
                return dialog;
            },
            [](platform::Window&) {
                return QVBaseToastView::toastViewOptionRealnameVerifyWithTitle(
                    QStringLiteral("实名认证"),
                    platform::StyledText(QStringLiteral("根据国家规定，发表评论前请完成实名认证")),
                    QStringLiteral("您的信息仅用于实名认证，我们将严格保密。"), nullptr,
                    QStringLiteral("取消"), QStringLiteral("提交"));
            },
        });
    });

// The dialogs are given the address of these rows and are still in use after their maker has
// returned. A function-local static is built on the first call and lives until the program ends,
// so the pointer stays valid in both editions.
Rows& checkRows() {
    static Rows rows({QStringLiteral("按最近阅读排序"), QStringLiteral("按书名排序"),
                      QStringLiteral("按作者排序"), QStringLiteral("按导入时间排序")});
    return rows;
}

// Two entries, so numberOfSectionsInToastView() reports two sections, each with its own title and
// the shared detail text.
Rows& sectionRows() {
    static Rows rows({QStringLiteral("一、活动时间"), QStringLiteral("二、参与方式")});
    return rows;
}

Rows& textRows() {
    static Rows rows({QStringLiteral("1. 已购图书可在任意设备阅读。"),
                      QStringLiteral("2. 借阅图书到期后需重新借阅。"),
                      QStringLiteral("3. 试读章节不计入阅读时长。")});
    return rows;
}

// The order matters: the entry at index 1 is the one that toastViewHasRedDotAtRow() marks.
Rows& menuRows() {
    static Rows rows({QStringLiteral("扫一扫"), QStringLiteral("消息"), QStringLiteral("导入")});
    return rows;
}

QVariantList fiveItems() {
    QVariantList list;
    const char* titles[] = {"红楼梦", "三国演义", "水浒传", "西游记", "儒林外史"};
    for (const char* title : titles) {
        // Each pass appends one map to the list as a single element. Only the title differs
        // between the five items; the three subtitles repeat.
        list << QVariantMap{{QStringLiteral("title"), QString::fromUtf8(title)},
                            {QStringLiteral("subTitleA"), QStringLiteral("古典文学")},
                            {QStringLiteral("subTitleB"), QStringLiteral(" ¥9.90")},
                            {QStringLiteral("subTitleC"), QStringLiteral("人民文学出版社")}};
    }
    return list;
}

const screenshot::Entry kListDialogs(
    "uikit-list-dialogs",
    "List dialogs: check marks, sections, text rows, five items and a menu under a bar button "
    "with a red dot; red edition above, blue below",
    [] {
        return renderPanels({
            [](platform::Window&) {
                auto* dialog = QVBaseToastView::toastViewOptionWithTitle(
                    QStringLiteral("排序方式"), &checkRows(), nullptr, QStringLiteral("取消"),
                    QStringLiteral("确定"));
                // Selects the second row, "按书名排序", while the dialog is still being made, so its
                // check mark is there at the first drawing.
                dialog->selectRow(1, false);
                return dialog;
            },
            [](platform::Window&) {
                return QVBaseToastView::toastViewOptionWithTitle(
                    QStringLiteral("活动规则"), &sectionRows(), nullptr, QStringLiteral("知道了"));
            },
            [](platform::Window&) {
                return QVBaseToastView::toastViewOptionSubtitleListWithTitle(
                    QStringLiteral("阅读须知"), &textRows(), nullptr, QStringLiteral("取消"),
                    QStringLiteral("同意"));
            },
            [](platform::Window&) {
                return QVBaseToastView::toastViewOptionItemsWithTitle(
                    QStringLiteral("以下图书将加入购物车"), fiveItems(),
                    QStringLiteral("价格以结算时为准。"), nullptr, QStringLiteral("取消"),
                    QStringLiteral("确定"));
            },
            [](platform::Window& window) {
                // This maker is the reason the window is passed in: the menu hangs from the bar
                // button that fillScreen() tagged 1, so the screen has to be filled before it
                // runs.
                return QVBaseToastView::toastViewOptionMenuFromView(window.viewWithTag(1),
                                                                    &menuRows(), nullptr);
            },
        });
    });

} // namespace

} // namespace uikitdialogsentry
