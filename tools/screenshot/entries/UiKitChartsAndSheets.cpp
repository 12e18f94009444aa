// Screenshot entries of the kit's charts (ring, pie, bars with their value bubble, lines on
// three scales), the result sheet of each type and the typed buttons. Charts draw in the theme
// colour, so they come in both editions ("-enterprise" for the blue one).

#include "platform/core/Clock.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/Window.h"
#include "tools/screenshot/ScreenshotRegistry.h"
#include "tools/screenshot/StillFrame.h"
#include "ui/PieChartView.h"
#include "ui/QVBarChart.h"
#include "ui/QVButton.h"
#include "ui/QVLineChart.h"
#include "ui/QVPieChart.h"
#include "ui/QVStatusView.h"
#include "util/QEBConstants.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QPainter>

#include <functional>
#include <memory>

namespace uikitchartsandsheetsentry {

namespace {

using namespace platform;

const QColor kPage(242, 242, 242);
const QColor kCaption(120, 120, 120);
// The margin is the free space at the window's left and right edges; the gap separates
// neighbouring cells and lines in Grid.
constexpr qreal kMargin = 16;
constexpr qreal kGap = 12;

// The enterprise edition while it lives, when asked.
class Edition {
public:
    // The constructor and the destructor make the same call, which reverses the edition. Two calls
    // cancel out, so the starting edition returns at the end of the scope; for the same reason
    // Edition(true) gives the enterprise look only if the normal edition was current before.
    explicit Edition(bool enterprise)
        : enterprise_(enterprise) {
        flip();
    }
    ~Edition() { flip(); }
    // A copy would have a destructor of its own, and that extra flip would leave the program in
    // the wrong edition.
    Edition(const Edition&) = delete;
    Edition& operator=(const Edition&) = delete;

private:
    void flip() const {
        if (enterprise_) {
            QEBConstants::reverseIsTeamVersion();
            // Events posted by the switch are delivered here, so their receivers have caught up
            // before something is drawn. The same happens after the flip back.
            QCoreApplication::processEvents();
        }
    }
    bool enterprise_;
};

// Time for the sheet alone: animations are run to their end before the picture is taken.
class SheetClock {
public:
    // The clock is shared: Clock uses it as the source of time, and this object keeps its own
    // pointer so that runAnimations() can move it on.
    SheetClock()
        : clock_(std::make_shared<ManualClock>()) {
        Clock::install(clock_);
    }
    ~SheetClock() { Clock::install(nullptr); }
    // The destructor of a copy would take the manual clock out while the first object still needs
    // it.
    SheetClock(const SheetClock&) = delete;
    SheetClock& operator=(const SheetClock&) = delete;
    // Time stands still until this call, so it belongs after the last view is added and before the
    // snapshot.
    void runAnimations() { clock_->advance(3000); }

private:
    std::shared_ptr<ManualClock> clock_;
};

// Places captioned cells left to right, starting a new line when the next does not fit.
class Grid {
public:
    explicit Grid(Window& window)
        : window_(window) {}
    // The width between the two margins: a window of 320 leaves 320 - 2 * 16 = 288.
    qreal width() const { return window_.bounds().width() - 2 * kMargin; }
    // Adds `view` under `caption` in the next cell of its size.
    void add(const QString& caption, View* view) {
        // The size is taken from the view's frame, so callers have to set it before adding the
        // view; add() changes only the position.
        const QSizeF size = view->frame().size();
        // On a window of 320, cells of 100 start at 16, 128 and 240; the third would end at 340,
        // past 304, so it moves down. The first test lets a cell at the start of a line stay there
        // even when it is too wide, since a new line would not help it.
        if (x_ > kMargin && x_ + size.width() > window_.bounds().width() - kMargin) {
            newLine();
        }
        auto* label = new Label(QRectF(x_, y_, size.width(), 16));
        label->setFont(systemFont(11));
        label->setTextColor(kCaption);
        label->setText(caption);
        window_.addSubview(label);
        // The caption is 16 points high and the view starts 18 below its top, leaving 2 points
        // between them. The same 18 is counted in the line height.
        view->setFrame(QRectF(QPointF(x_, y_ + 18), size));
        window_.addSubview(view);
        x_ += size.width() + kGap;
        // A line is as high as its tallest cell with caption, so cells of different heights can
        // share it without touching the next line.
        lineHeight_ = std::max(lineHeight_, size.height() + 18);
    }
    // The height starts again from zero for the new line. Calling this twice in a row therefore
    // moves down by one more kGap only, not by another line.
    void newLine() {
        x_ = kMargin;
        y_ += lineHeight_ + kGap;
        lineHeight_ = 0;
    }

private:
    Window& window_;
    qreal x_ = kMargin;
    qreal y_ = 26;
    qreal lineHeight_ = 0;
};

// ---- Charts ----

class Shares : public PieChartViewDataSource, public PieChartViewDelegate {
public:
    // The count has to match the two tables below, which are read with the index as it comes,
    // without a range check.
    long numberOfSlicesInPieChartView(PieChartView*) override { return 4; }
    // The values add up to 11, so they are weights and not percentages: the first slice stands for
    // 5 / 11 of the whole.
    double valueForSliceAtIndex(PieChartView*, unsigned long index) override {
        static const double values[] = {5, 3, 2, 1};
        return values[index];
    }
    QColor colorForSliceAtIndex(PieChartView*, unsigned long index) override {
        static const QColor colours[] = {QColor(241, 83, 83), QColor(255, 176, 59),
                                         QColor(88, 190, 137), QColor(80, 160, 230)};
        return colours[index];
    }
    // While `hole` is unset this returns an empty optional, meaning that no radius is asked for.
    // The sheet sets it on one of its two Shares objects.
    std::optional<double> centerCircleRadius() override { return hole; }
    std::optional<double> hole;
};

QVPieChart* ringChart(qreal side) {
    auto* chart = new QVPieChart(QRectF(0, 0, side, side));
    const QColor theme = QEBConstants::themeMainColor();
    // The first two colours derive from the theme and change with the edition; the other two stay
    // the same in both.
    const QColor parts[] = {theme, theme.lighter(130), QColor(255, 176, 59), QColor(165, 165, 165)};
    std::vector<std::shared_ptr<QVPieChartDataItem>> items;
    // These add up to 100 by themselves. The transparent items come on top of that, one after each
    // value, so the chart receives eight items and a gap also separates the last segment from the
    // first.
    const double values[] = {40, 25, 20, 15};
    for (int i = 0; i < 4; ++i) {
        items.push_back(QVPieChartDataItem::dataItemWithValue(values[i], parts[i]));
        // The team page's transparent gaps between the coloured segments.
        items.push_back(
            QVPieChartDataItem::dataItemWithValue(chart->blankPercentage(), Qt::transparent));
    }
    chart->setDataArr(items);
    chart->setTitle(QStringLiteral("4类"), QStringLiteral("团队共读"));
    // Called last, once the data and the titles are in place.
    chart->strokeChart();
    return chart;
}

// Each value becomes a map with a single entry, in a list. One map for the lot would sort the
// months by key and merge repeated ones; the list keeps the given order. Names repeat after seven
// values, so an eighth would be "1月" again.
QVariantList monthData(const std::vector<double>& values) {
    static const char* const months[] = {"1月", "2月", "3月", "4月", "5月", "6月", "7月"};
    QVariantList list;
    for (size_t i = 0; i < values.size(); ++i) {
        list.append(QVariantMap{{QString::fromUtf8(months[i % 7]), values[i]}});
    }
    return list;
}

QVBarChart* barChart(const QSizeF& size) {
    auto* chart = new QVBarChart(QRectF(QPointF(), size));
    chart->setChartWidth(size.width());
    chart->setChartHeight(size.height());
    chart->setChartStrokeColor(QEBConstants::themeMainColor());
    chart->setChartFillColor(Qt::transparent);
    chart->setAnimationTime(0.5);
    // The data goes in last, after size, colours and duration are set. The third value, 12.7, is
    // the one the sheet taps to show that its bubble reads 12.
    chart->resetChartDataArr(monthData({12, 30, 12.7, 44, 8, 26}));
    return chart;
}

QVLineChart* lineChart(const QSizeF& size, const std::vector<double>& values, long yLabels) {
    auto* chart = new QVLineChart(QRectF(QPointF(), size));
    const QColor theme = QEBConstants::themeMainColor();
    chart->setBackgroundColor(Qt::white);
    chart->setChartWidth(size.width());
    chart->setChartHeight(size.height());
    chart->setXLabHeight(18);
    chart->setXLabFontSize(9);
    chart->setXLabFontColor(QColor(165, 165, 165));
    // The number of labels is chosen to suit the scale. Counting both ends, 5 labels make 4 steps,
    // so a top of 4 goes up by 1 and a top of 2000 by 500; 4 labels under 0.06 give steps of 0.02.
    chart->setYLabCount(yLabels);
    chart->setYLabWidth(42);
    chart->setYLabFontSize(9);
    chart->setYLabFontColor(QColor(165, 165, 165));
    chart->setChartLineWidth(1.5);
    chart->setChartLineStrokeColor(theme);
    chart->setChartLineFillColor(Qt::transparent);
    chart->setCircleRadius(2.5);
    chart->setCircleLineWidth(1);
    chart->setCircleStrokeColor(theme);
    chart->setCircleFillColor(Qt::white);
    // The area under the line fades from the theme colour at alpha 110 down to alpha 10, out of
    // 255. Copies are needed because setAlpha() changes the colour in place, and `theme` also
    // colours the line and circles.
    QColor top = theme;
    top.setAlpha(110);
    QColor bottom = theme;
    bottom.setAlpha(10);
    chart->setChartBgTopColor(top);
    chart->setChartBgBottomColor(bottom);
    chart->setAnimationTime(0.5);
    chart->resetChartDataArr(monthData(values));
    return chart;
}

QImage chartsSheet() {
    const screenshot::StillFrame still;
    // Installed before the first chart is made, so that animations begin on the manual clock and
    // not on real time.
    SheetClock clock;
    // The views hold pointers to these objects, so they are declared outside the block and outlive
    // the window. There are two because only one of them gets a hole.
    Shares ring;
    Shares pie;
    {
        Window window;
        window.setBackgroundColor(kPage);
        window.makeKeyAndVisible();
        Grid grid(window);
        const bool tablet = window.bounds().width() > 500;
        // Two cells of this size and one gap fill a line exactly. On a window of 320 it is (288 -
        // 12) / 2 = 138: the second cell starts at 166 and ends at 304, just on the margin, so
        // Grid does not wrap it.
        const qreal half = (grid.width() - kGap) / 2;
        const qreal round = tablet ? 200 : 100;

        grid.add(QStringLiteral("QVPieChart"), ringChart(round));
        auto* plainPie = new PieChartView(QRectF(0, 0, round, round));
        // Only the data source is set here. The hole is a question for the delegate, so this chart
        // does not ask for one.
        plainPie->setDatasource(&pie);
        grid.add(QStringLiteral("PieChartView"), plainPie);
        // The radius is 30 points for a chart of 100 and 60 for one of 200. It is set before the
        // delegate is attached, so the first question already finds it.
        ring.hole = round * 0.3;
        auto* ringPie = new PieChartView(QRectF(0, 0, round, round));
        ringPie->setDatasource(&ring);
        ringPie->setDelegate(&ring);
        grid.add(QStringLiteral("PieChartView, hole"), ringPie);
        grid.newLine();

        QVBarChart* bars = barChart(QSizeF(grid.width(), tablet ? 200 : 100));
        grid.add(QStringLiteral("QVBarChart, 3月 tapped (12.7 shows 12)"), bars);
        // The index counts from zero, so 2 is the bar for 3月. The tap comes before the clock is
        // moved on, so what it starts is also finished in the picture.
        bars->tapChartBarAtIndex(2);
        grid.newLine();

        const qreal lineHeight = tablet ? 220 : 100;
        grid.add(QStringLiteral("QVLineChart, top 4"),
                 lineChart(QSizeF(tablet ? half : grid.width(), lineHeight),
                           {1.2, 3.2, 2, 2.6, 0.4}, 5));
        // On a tablet the first line chart takes half the width and the next one goes beside it.
        // On a phone it fills the line, so a new one is started here; add() then finds itself at
        // the margin and does not break the line again.
        if (!tablet) {
            grid.newLine();
        }
        grid.add(QStringLiteral("top 0.06"),
                 lineChart(QSizeF(half, lineHeight), {0.01, 0.05, 0.03}, 4));
        grid.add(QStringLiteral("top 2000"),
                 lineChart(QSizeF(half, lineHeight), {600, 1500, 900, 1100}, 5));

        // Moves time on for the charts together, after the last one is added. The snapshot follows
        // while the window, its data sources and the clock are still alive.
        clock.runAnimations();
        return screenshot::snapshot(window);
    }
}

// ---- Result sheets ----

// Each type fills a screen of its own, as a step of an order shows it; the four screens are
// laid out two by two.
QImage statusSheet() {
    const screenshot::StillFrame still;
    // The titles, subtitles and colours are indexed by type, so each table needs four entries to
    // match the loop's limit.
    const QString titles[] = {QStringLiteral("支付成功"), QStringLiteral("正在处理"),
                              QStringLiteral("充值失败"), QStringLiteral("购买成功")};
    const QString subtitles[] = {
        QStringLiteral("图书已放入您的书架"), QStringLiteral("订单提交后请耐心等待，稍后刷新查看"),
        QStringLiteral("余额未变动，请稍后重试"), QStringLiteral("感谢您的购买")};
    const QColor marks[] = {QColor(88, 190, 137), QColor(255, 176, 59), QColor(241, 83, 83),
                            QColor(88, 190, 137)};
    constexpr int gap = 8;
    // The sheet stays null and the painter idle until the first screen has been drawn, because the
    // size of a snapshot is only known then.
    QImage sheet;
    QPainter painter;
    for (unsigned long type = 0; type < 4; ++type) {
        Window window;
        window.setBackgroundColor(kPage);
        window.makeKeyAndVisible();
        const QRectF screen = window.bounds();
        // Leaves the top 20 points of the screen free and ends at its lower edge.
        const QRectF frame(0, 20, screen.width(), screen.height() - 20);
        auto view = QVStatusView::statusViewWithFrame(frame, type, titles[type], subtitles[type]);
        // At two pixels per point this is a mark of 110 by 110 points. The circle of 160 pixels is
        // centred in it with 30 to spare on each side.
        QImage picture(QSize(220, 220), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        {
            // The painter has a block of its own, so it has finished with the picture before that
            // is wrapped in an Image.
            QPainter p(&picture);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(marks[type]);
            p.drawEllipse(QRectF(30, 30, 160, 160));
            p.setPen(QPen(Qt::white, 14, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            // The same tick is drawn for each type, the failed one included; only the colour of
            // the circle tells them apart.
            p.drawPolyline(QPolygonF({QPointF(72, 112), QPointF(100, 140), QPointF(150, 86)}));
        }
        view->imgView()->setImage(Image(picture, 2));
        // Type 1 matches none of these branches and keeps only its title and subtitle.
        if (type == 0) {
            view->btn()->setTitle(QStringLiteral("去书架"));
        } else if (type == 2) {
            view->btn1()->setTitle(QStringLiteral("重新支付"));
            view->btn2()->setTitle(QStringLiteral("返回"));
        } else if (type == 3) {
            view->setOrderNumber(QStringLiteral("2026031400017"));
            view->setMoney(QStringLiteral("12.50元"));
        }
        // release() gives up ownership, so the view is not destroyed by the smart pointer at the
        // end of the pass while the window is still showing it.
        view.release()->showInView(&window, false);
        const QImage shot = screenshot::snapshot(window);
        // Runs for the first type only. The fill has to come before painter.begin(), and the sheet
        // must not be reassigned while the painter is active on it.
        if (sheet.isNull()) {
            sheet = QImage(shot.width() * 2 + gap, shot.height() * 2 + gap,
                           QImage::Format_ARGB32_Premultiplied);
            sheet.fill(QColor(200, 200, 205));
            painter.begin(&sheet);
        }
        // The remainder picks the column and the quotient the row: type 2 gives column 0 in row 1,
        // type 3 column 1 in row 1.
        painter.drawImage(
            QPoint(int(type % 2) * (shot.width() + gap), int(type / 2) * (shot.height() + gap)),
            shot);
    }
    // The painter has to let go of the sheet before it is returned, since its own destructor would
    // run only after the return value is made.
    painter.end();
    return sheet;
}

// ---- Typed buttons ----

QImage typedButtonsSheet() {
    const screenshot::StillFrame still;
    // Has to exist before the first button is made, so that animations started by selecting one
    // run on the manual clock.
    SheetClock clock;
    Window window;
    window.setBackgroundColor(kPage);
    window.makeKeyAndVisible();
    Grid grid(window);
    const bool tablet = window.bounds().width() > 500;
    const QSizeF cell(tablet ? 130 : 76, 30);
    for (long type = 1; type <= 24; ++type) {
        if (type == 16) {
            continue; // the segment row gets a line of its own below
        }
        auto* button = QVButton::buttonWithQVType(type).release();
        const bool icon = type == 11 || type == 13 || type == 14; // drawn at their own size
        // The frame is set before the button goes to the grid, which reads the size from it. Type
        // 18 is 40 high to hold its two texts.
        button->setFrame(QRectF(QPointF(), icon         ? QSizeF(30, 30)
                                           : type == 18 ? QSizeF(cell.width(), 40)
                                                        : cell));
        // The number in the title identifies the type in the picture. Types 8 to 14 and 17 are
        // left without a title, and type 18 takes two texts instead.
        const QString title = QStringLiteral("类型%1").arg(type);
        if (type == 18) {
            button->setTitle(QStringLiteral("七天"), QStringLiteral("¥3.00"));
        } else if (type != 8 && (type < 9 || type > 14) && type != 17) {
            button->setTitle(title);
        }
        // Every other button shows its selected look, so both are seen.
        if (type == 8 || type == 10 || type == 12 || type == 17 || type == 22 || type == 24 ||
            type == 19) {
            // Types 8, 10, 12, 17, 19, 22 and 24 end up here. The caption below asks the button
            // itself, so a change to this list needs no second edit.
            button->setSelected(true);
        }
        const QString caption = QString::number(type);
        // The concatenation is wrapped in QString because it may otherwise be a string builder
        // type, and both branches of the conditional need a common one.
        grid.add(button->isSelected() ? QString(caption + QStringLiteral(" sel")) : caption,
                 button);
    }
    grid.newLine();
    auto* segments = QVButton::buttonWithQVType(16).release();
    segments->setFrame(QRectF(0, 0, grid.width(), 40));
    segments->setBackgroundColor(Qt::white);
    segments->setSegmentButtonTitles({QStringLiteral("全部"), QStringLiteral("已读完"),
                                      QStringLiteral("在读"), QStringLiteral("想读")});
    // The index counts from zero, so this selects "已读完". It follows the titles, since the segments
    // have to be there before one can be chosen.
    segments->setSegmentButtonSelectedIndex(1);
    grid.add(QStringLiteral("16: segment row, second selected"), segments);
    grid.newLine();
    auto* disabled = QVButton::buttonWithQVType(2).release();
    disabled->setFrame(QRectF(QPointF(), cell));
    disabled->setTitle(QStringLiteral("不可用"));
    disabled->setEnabled(false);
    grid.add(QStringLiteral("2 disabled"), disabled);
    // A second button of type 18: the one in the loop is not selected, so the sheet shows both of
    // its looks.
    auto* chosen = QVButton::buttonWithQVType(18).release();
    chosen->setFrame(QRectF(0, 0, cell.width(), 40));
    chosen->setTitle(QStringLiteral("七天"), QStringLiteral("¥3.00"));
    chosen->setSelected(true);
    grid.add(QStringLiteral("18 sel"), chosen);
    clock.runAnimations();
    return screenshot::snapshot(window);
}

const screenshot::Entry kCharts("uikit-charts",
                                "Ring chart with gaps, pie and ring views, bar chart with its "
                                "value bubble, line charts with scale tops 4, 0.06 and 2000",
                                [] {
                                    // With false nothing is flipped, so the charts are drawn in
                                    // the edition that is current when the entry runs.
                                    const Edition edition(false);
                                    return chartsSheet();
                                });
const screenshot::Entry kChartsEnterprise("uikit-charts-enterprise",
                                          "uikit-charts in the enterprise edition", [] {
                                              // The object needs a name: an unnamed temporary
                                              // would be destroyed at the end of its statement and
                                              // flip the edition back before the sheet is drawn.
                                              // Being a local, it flips back only after the image
                                              // to return has been made.
                                              const Edition edition(true);
                                              return chartsSheet();
                                          });
// This sheet and the next are registered without an Edition object, so they are drawn only in the
// edition that is current.
const screenshot::Entry kStatusSheet("uikit-status-sheet",
                                     "Result sheets of types 0 to 3: one button, text only, two "
                                     "buttons, order summary",
                                     statusSheet);
const screenshot::Entry kTypedButtons("uikit-typed-buttons",
                                      "Typed buttons 1 to 24 (some selected), the segment row "
                                      "and a disabled button",
                                      typedButtonsSheet);

} // namespace

} // namespace uikitchartsandsheetsentry
