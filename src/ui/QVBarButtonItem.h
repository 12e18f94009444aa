#pragma once
// Navigation-bar items of the maker's kit: a grey text button, an image button nudged one point
// towards the bar's edge, and a two-button item whose outer button reaches 11 points past its
// container towards the edge. The item owns its buttons through its custom view.

#include "platform/views/BarButtonItem.h"
#include "platform/views/Button.h"

#include <QtCore/QPointer>

class QVBarButtonItem;

class QVBarButtonItemDelegate {
public:
    virtual ~QVBarButtonItemDelegate() = default;
    // A button of a two-button item was tapped: 0 the first, 1 the second.
    virtual void buttonItem(QVBarButtonItem* item, int didClickButtonIndex) {
        Q_UNUSED(item);
        Q_UNUSED(didClickButtonIndex);
    }
};

class QVBarButtonItem : public platform::BarButtonItem {
    Q_OBJECT

public:
    using Action = platform::Control::Action;

    enum ItemType : unsigned { OtherItem = 0, TextItem = 1 };
    enum Side : unsigned { Left = 0, Right = 1 };

    static constexpr qreal kTextHeight = 25;
    static constexpr qreal kTextFontSize = 16;
    static constexpr QSizeF kTextLimit{320, 20};
    static constexpr char kTitleColor[] = "#848689";
    static constexpr char kTitleHighlightedColor[] = "#707275";
    static constexpr qreal kDoubleButtonHeight = 40;
    static constexpr qreal kDoubleButtonPadding = 10;
    // How far the outer button of a two-button item reaches past its container.
    static constexpr qreal kDoubleOverhang = 11;

    // ---- Items; the caller owns one until a navigation item takes it ----
    static QVBarButtonItem* leftBarButtonItemWithTitle(const QString& title, QObject* target,
                                                       Action action);
    static QVBarButtonItem* rightBarButtonItemWithTitle(const QString& title, QObject* target,
                                                        Action action);
    static QVBarButtonItem* leftBarButtonItemWithImage(const platform::Image& image,
                                                       const platform::Image& highlightedImage,
                                                       QObject* target, Action action);
    static QVBarButtonItem* rightBarButtonItemWithImage(const platform::Image& image,
                                                        const platform::Image& highlightedImage,
                                                        QObject* target, Action action);
    // The delegate is not owned.
    static QVBarButtonItem* leftDoubleBarButtonItemWithDelegate(
        QVBarButtonItemDelegate* delegate, const platform::Image& leftImage,
        const platform::Image& leftHighlightedImage, const platform::Image& rightImage,
        const platform::Image& rightHighlightedImage);
    static QVBarButtonItem* rightDoubleBarButtonItemWithDelegate(
        QVBarButtonItemDelegate* delegate, const platform::Image& leftImage,
        const platform::Image& leftHighlightedImage, const platform::Image& rightImage,
        const platform::Image& rightHighlightedImage);

    // ---- Their buttons; the caller owns one until it joins a view ----
    static platform::Button* textButtonWithTitle(const QString& title, QObject* target,
                                                 Action action);
    static platform::Button* normalButtonWithImage(const platform::Image& image,
                                                   const platform::Image& highlightedImage,
                                                   QObject* target, Action action);

    // A text item's new title, measured as at creation; other items change nothing.
    void setQVBarButtonItemTitle(const QString& title);
    // Tells the delegate which button of a two-button item was tapped (its tag).
    void clickedButton(platform::Button* button);

    platform::Button* button() const { return button_; }
    platform::Button* leftButton() const { return leftButton_; }
    platform::Button* rightButton() const { return rightButton_; }
    QVBarButtonItemDelegate* delegate() const { return delegate_; }
    unsigned type() const { return type_; }
    unsigned LRType() const { return LRType_; }

private:
    explicit QVBarButtonItem(platform::View* customView);
    static QVBarButtonItem* textItem(const QString& title, QObject* target, Action action,
                                     unsigned side);
    static QVBarButtonItem* imageItem(const platform::Image& image,
                                      const platform::Image& highlightedImage, QObject* target,
                                      Action action, unsigned side);
    static QVBarButtonItem* doubleItem(QVBarButtonItemDelegate* delegate,
                                       const platform::Image& leftImage,
                                       const platform::Image& leftHighlightedImage,
                                       const platform::Image& rightImage,
                                       const platform::Image& rightHighlightedImage, unsigned side);
    static float titleWidth(const QString& title, const QFont& font);

    QPointer<platform::Button> button_;
    QPointer<platform::Button> leftButton_;
    QPointer<platform::Button> rightButton_;
    QVBarButtonItemDelegate* delegate_ = nullptr;
    unsigned type_ = OtherItem;
    unsigned LRType_ = Left;
};
