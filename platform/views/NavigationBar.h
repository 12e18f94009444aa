#pragma once
// The bar at the top of a navigation controller: shows the top navigation item (title or title
// view, prompt, left and right bar button items) and a back button titled after the item
// below it, over a tinted or pictured background with a hairline at its bottom edge.
//
// The bar may reach under the status bar: contentTopInset() points at its top are background
// only. The back button asks the delegate (the navigation controller) to pop.

#include "platform/views/BarButtonItem.h"
#include "platform/views/Button.h"
#include "platform/views/Image.h"
#include "platform/views/Label.h"
#include "platform/views/View.h"

#include <QtCore/QPointer>
#include <QtGui/QColor>
#include <QtGui/QFont>

#include <functional>
#include <vector>

namespace platform {

class NavigationItem;

class NavigationBar : public View {
    Q_OBJECT

public:
    static constexpr qreal kHeight = 44;
    static constexpr qreal kPromptHeight = 30;
    static constexpr qreal kMargin = 8;
    static constexpr qreal kItemSpacing = 8;
    // The back button's chevron: its size in points, stroke and the room before the title.
    static constexpr QSizeF kBackIndicatorSize{12.5, 21};
    static constexpr qreal kBackIndicatorStroke = 3;
    static constexpr qreal kBackIndicatorGap = 6;
    // The chevron as a template picture at the screen's scale (drawn in the bar's tint).
    static Image backIndicatorImage();
    // The back button's title when the item below has none.
    static constexpr const char* kDefaultBackTitle = "Back";

    explicit NavigationBar(const QRectF& frame = QRectF());
    ~NavigationBar() override;

    // ---- Items (not owned) ----
    std::vector<NavigationItem*> items() const;
    void setItems(const std::vector<NavigationItem*>& items);
    void pushNavigationItem(NavigationItem* item);
    void popNavigationItem();
    NavigationItem* topItem() const;
    // The item under the top one, whose title the back button shows.
    NavigationItem* backItem() const;

    // ---- Look ----
    // Invalid: the default light grey.
    QColor barTintColor() const { return barTintColor_; }
    void setBarTintColor(const QColor& color);
    Image backgroundImage() const { return backgroundImage_; }
    void setBackgroundImage(const Image& image);
    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool translucent);
    QColor titleColor() const { return titleColor_; }
    void setTitleColor(const QColor& color);
    QFont titleFont() const { return titleFont_; }
    void setTitleFont(const QFont& font);
    bool hidesShadow() const { return hidesShadow_; }
    void setHidesShadow(bool hides);
    // Background-only points at the top (the status bar's height when the bar reaches under it).
    qreal contentTopInset() const { return topInset_; }
    void setContentTopInset(qreal inset);
    // The height the bar needs for its top item, the inset included.
    qreal preferredHeight() const;

    // ---- What it shows now (tests and screenshots) ----
    Label* titleLabel() const { return titleLabel_; }
    Label* promptLabel() const { return promptLabel_; }
    Button* backButton() const { return backButton_; }
    // The views of the top item's bar buttons, left to right (spaces excluded).
    std::vector<View*> leftItemViews() const;
    std::vector<View*> rightItemViews() const;

    // What a tap on the back button does (the navigation controller pops).
    void setBackAction(std::function<void()> action) { backAction_ = std::move(action); }

protected:
    void layoutSubviews() override;
    void draw(QPainter& painter, const QRectF& rect) override;

private:
    void rebuild();
    View* makeItemView(BarButtonItem* item);
    void clearItemViews();
    void drawBackgroundImage(QPainter& painter, const QRectF& rect);

    std::vector<QPointer<NavigationItem>> items_;
    QColor barTintColor_;
    Image backgroundImage_;
    // The background image as last drawn on the device: a stretched picture is filtered piece
    // by piece, too slow to redo in every frame of a scroll beneath the bar. Bars drawing one
    // picture at one size share the drawing (a bar coming on screen finds it made).
    struct DrawnBackground {
        qint64 source = 0;
        QSize pixels;
        QPointF phase; // the device origin's offset within a pixel
        QImage image;
    } drawnBackground_;
    bool translucent_ = true;
    QColor titleColor_ = QColor(0, 0, 0);
    QFont titleFont_;
    bool hidesShadow_ = false;
    qreal topInset_ = 0;
    QPointer<Label> titleLabel_;
    QPointer<Label> promptLabel_;
    QPointer<Button> backButton_;
    QPointer<View> titleView_;
    std::vector<std::pair<QPointer<BarButtonItem>, QPointer<View>>> left_;
    std::vector<std::pair<QPointer<BarButtonItem>, QPointer<View>>> right_;
    std::function<void()> backAction_;
};

} // namespace platform
