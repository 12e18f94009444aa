#pragma once
// A bar with a search field (a magnifier, a placeholder, a clear button) and an optional cancel
// button. It tells its delegate as the user edits, searches (the return key) or cancels; it never
// ends editing by itself. The cancel button is enabled only while the field edits, as on the
// platform (a screen that wants it always enabled enables it again).

#include "platform/text/TextRange.h"
#include "platform/views/Image.h"
#include "platform/views/TextField.h"
#include "platform/views/View.h"
#include "platform/views/WeakDelegate.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtGui/QColor>

#include <memory>

namespace platform {

class Button;
class SearchBar;

// What a search bar asks and tells its delegate; every operation is optional.
class SearchBarDelegate {
public:
    virtual ~SearchBarDelegate() = default;

    virtual bool searchBarShouldBeginEditing(SearchBar* searchBar);
    virtual void searchBarTextDidBeginEditing(SearchBar* searchBar);
    virtual bool searchBarShouldEndEditing(SearchBar* searchBar);
    virtual void searchBarTextDidEndEditing(SearchBar* searchBar);
    // After every user change of the text (also the clear button).
    virtual void searchBarTextDidChange(SearchBar* searchBar, const QString& text);
    virtual bool searchBarShouldChangeTextInRange(SearchBar* searchBar, const TextRange& range,
                                                  const QString& text);
    // The keyboard's search (return) key.
    virtual void searchBarSearchButtonClicked(SearchBar* searchBar);
    virtual void searchBarCancelButtonClicked(SearchBar* searchBar);
};

class SearchBar : public View {
    Q_OBJECT

public:
    // Numbered as the platform numbers them.
    enum class Style { Default = 0, Prominent = 1, Minimal = 2 };

    static constexpr qreal kHeight = 44;
    // The cancel button's title in the app's language.
    static constexpr const char* kCancelTitle = "取消";

    explicit SearchBar(const QRectF& frame = QRectF());
    ~SearchBar() override;

    SearchBarDelegate* delegate() const;
    void setDelegate(SearchBarDelegate* delegate);

    // Like the field's text: setting it tells the delegate nothing.
    QString text() const;
    void setText(const QString& text);
    QString placeholder() const;
    void setPlaceholder(const QString& placeholder);

    Style searchBarStyle() const { return style_; }
    void setSearchBarStyle(Style style);
    // The bar's background colour (light grey by default; none for the minimal style).
    QColor barTintColor() const { return barTint_; }
    void setBarTintColor(const QColor& color);
    Image backgroundImage() const { return backgroundImage_; }
    void setBackgroundImage(const Image& image);

    bool showsCancelButton() const { return showsCancel_; }
    void setShowsCancelButton(bool shows, bool animated = false);
    void setCancelButtonTitle(const QString& title);

    // The parts, for screens that adjust them (they belong to the bar).
    TextField* searchTextField() const { return field_; }
    Button* cancelButton() const { return cancel_; }

    bool isEditing() const;
    bool canBecomeFirstResponder() const override;
    // Both go to the search field.
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    QSizeF sizeThatFits(const QSizeF& size) const override;

protected:
    void layoutSubviews() override;
    void draw(QPainter& painter, const QRectF& rect) override;

private:
    class FieldDelegate;
    void layoutParts();

    std::unique_ptr<FieldDelegate> fieldDelegate_;
    QPointer<TextField> field_;
    QPointer<Button> cancel_;
    WeakDelegate<SearchBarDelegate> delegate_;
    Style style_ = Style::Default;
    QColor barTint_{201, 201, 206};
    Image backgroundImage_;
    bool showsCancel_ = false;
};

} // namespace platform
