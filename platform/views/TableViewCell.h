#pragma once
// One row of a table: a content view for the row's own subviews, the standard styles' text,
// detail text and image, an accessory (disclosure, checkmark, detail button or any view), the
// selected and highlighted looks, and the edit-mode controls (delete or insert control, the
// delete confirmation button and the reorder grip), with the platform's state-change hooks.
//
// Tables make and reuse cells: a cell handed out by a table's data source belongs to the
// table from then on (it is a subview of the table, and kept for reuse when it scrolls away).
// prepareForReuse() runs when a kept cell is handed out again.

#include "platform/core/EdgeInsets.h"
#include "platform/views/View.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtGui/QColor>

#include <memory>

namespace platform {

class Button;
class Control;
class ImageView;
class Label;
class TableView;

class TableViewCell : public View {
    Q_OBJECT

public:
    // Numbered as the platform numbers them.
    enum class CellStyle { Default = 0, Value1 = 1, Value2 = 2, Subtitle = 3 };
    enum class SelectionStyle { None = 0, Blue = 1, Gray = 2, Default = 3 };
    enum class AccessoryType {
        None = 0,
        DisclosureIndicator = 1,
        DetailDisclosureButton = 2,
        Checkmark = 3,
        DetailButton = 4,
    };
    enum class EditingStyle { None = 0, Delete = 1, Insert = 2 };
    enum class SeparatorStyle { None = 0, SingleLine = 1 };
    // The bits of willTransitionToState / didTransitionToState.
    enum StateMask : unsigned {
        StateDefault = 0,
        StateShowingEditControl = 1u << 0,
        StateShowingDeleteConfirmation = 1u << 1,
    };

    // The platform's row height and margins.
    static constexpr qreal kDefaultHeight = 44;
    static constexpr qreal kMargin = 15;
    static constexpr qreal kEditControlWidth = 38;
    static constexpr qreal kReorderControlWidth = 38;

    explicit TableViewCell(CellStyle style = CellStyle::Default,
                           const QString& reuseIdentifier = QString());
    ~TableViewCell() override;

    CellStyle style() const { return style_; }
    QString reuseIdentifier() const { return reuseIdentifier_; }
    // The table showing the cell, or nullptr.
    TableView* tableView() const;

    // Clears what the row's configuration set last time: the base undoes highlight, selection,
    // editing and the delete confirmation. Subclasses call the base.
    virtual void prepareForReuse();

    // ---- Content ----
    // Where the row's own views go; moves aside for the edit and accessory controls.
    View* contentView() const;
    // The standard styles' views, made on first use inside the content view.
    Label* textLabel();
    // nullptr for the default style, which has no detail text.
    Label* detailTextLabel();
    ImageView* imageView();

    // ---- Backgrounds (the cell owns what it is given; nullptr removes) ----
    View* backgroundView() const;
    void setBackgroundView(View* view);
    // Shown instead of the plain selection colour while selected or highlighted.
    View* selectedBackgroundView() const;
    void setSelectedBackgroundView(View* view);
    View* multipleSelectionBackgroundView() const;
    void setMultipleSelectionBackgroundView(View* view);

    // ---- Accessory ----
    AccessoryType accessoryType() const { return accessoryType_; }
    void setAccessoryType(AccessoryType type);
    // A view of the caller's, shown instead of the accessory type (the cell takes it).
    View* accessoryView() const;
    void setAccessoryView(View* view);
    AccessoryType editingAccessoryType() const { return editingAccessoryType_; }
    void setEditingAccessoryType(AccessoryType type);
    View* editingAccessoryView() const;
    void setEditingAccessoryView(View* view);

    // ---- Selection ----
    SelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(SelectionStyle style);
    bool isSelected() const { return selected_; }
    void setSelected(bool selected) { setSelected(selected, false); }
    // Animated deselection fades the selected look out over kDeselectSeconds.
    virtual void setSelected(bool selected, bool animated);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted) { setHighlighted(highlighted, false); }
    virtual void setHighlighted(bool highlighted, bool animated);
    static constexpr double kDeselectSeconds = 0.3;

    // ---- Editing ----
    bool isEditing() const { return editing_; }
    void setEditing(bool editing) { setEditing(editing, false); }
    virtual void setEditing(bool editing, bool animated);
    // Set by the table from its delegate; what the edit control shows.
    EditingStyle editingStyle() const { return editingStyle_; }
    void setEditingStyle(EditingStyle style);
    // Whether the content moves right while the edit control shows (true by default).
    bool shouldIndentWhileEditing() const { return indentWhileEditing_; }
    void setShouldIndentWhileEditing(bool indent);
    bool showsReorderControl() const { return showsReorderControl_; }
    void setShowsReorderControl(bool shows);
    // True while the delete button of a swipe or of the delete control shows.
    bool showingDeleteConfirmation() const { return showingDeleteConfirmation_; }
    // The edit control (a Control holding an ImageView), while it shows.
    Control* editControl() const;
    Button* deleteConfirmationButton() const;
    View* reorderControl() const;
    // Multiple selection in edit mode shows check circles instead of delete controls.
    bool showsSelectionCircle() const { return selectionCircle_; }
    void setShowsSelectionCircle(bool shows);

    int indentationLevel() const { return indentationLevel_; }
    void setIndentationLevel(int level);
    qreal indentationWidth() const { return indentationWidth_; }
    void setIndentationWidth(qreal width);

    // ---- Separator (set by the table) ----
    EdgeInsets separatorInset() const { return separatorInset_; }
    void setSeparatorInset(const EdgeInsets& inset);
    SeparatorStyle separatorStyle() const { return separatorStyle_; }
    void setSeparatorStyle(SeparatorStyle style);
    QColor separatorColor() const { return separatorColor_; }
    void setSeparatorColor(const QColor& color);
    // The hairline at the row's bottom; hidden with SeparatorStyle::None.
    View* separatorView() const;
    // A cell that draws its own lines keeps the hairline hidden whatever the table's style.
    bool drawsOwnSeparator() const { return drawsOwnSeparator_; }
    void setDrawsOwnSeparator(bool draws);

    // Shows or hides the delete button (the table calls this for swipes and delete controls).
    void setShowingDeleteConfirmation(bool showing, bool animated, const QString& title);

    QSizeF sizeThatFits(const QSizeF& size) const override;

protected:
    void layoutSubviews() override;
    void tintColorDidChange() override;
    // Before and after the edit control or the delete confirmation shows or goes (the
    // StateMask bits that will hold, and then hold).
    virtual void willTransitionToState(unsigned state);
    virtual void didTransitionToState(unsigned state);

private:
    friend class TableView;
    struct Private;

    void ensureBackgrounds();
    void updateSelectionLook(bool animated);
    void updateEditControl();
    void updateAccessory();
    void changeState(unsigned newState, bool animated);
    unsigned currentState() const;
    void layoutStandardViews(const QRectF& contentBounds);
    void editControlTapped();
    void deleteButtonTapped();
    void accessoryButtonTapped();
    // Set by the table: its separator look, unless the cell set its own inset.
    bool customSeparatorInset() const;
    void applyTableSeparator(SeparatorStyle style, const QColor& color, const EdgeInsets& inset);
    // Whether the data source lets the row move (with showsReorderControl, the grip shows).
    void setCanMove(bool canMove);
    void layoutNow();

    std::unique_ptr<Private> d_;
    CellStyle style_;
    QString reuseIdentifier_;
    SelectionStyle selectionStyle_ = SelectionStyle::Default;
    AccessoryType accessoryType_ = AccessoryType::None;
    AccessoryType editingAccessoryType_ = AccessoryType::None;
    EditingStyle editingStyle_ = EditingStyle::Delete;
    SeparatorStyle separatorStyle_ = SeparatorStyle::SingleLine;
    bool drawsOwnSeparator_ = false;
    EdgeInsets separatorInset_{0, kMargin, 0, 0};
    QColor separatorColor_{200, 199, 204};
    bool selected_ = false;
    bool highlighted_ = false;
    bool editing_ = false;
    bool indentWhileEditing_ = true;
    bool showsReorderControl_ = false;
    bool showingDeleteConfirmation_ = false;
    bool selectionCircle_ = false;
    int indentationLevel_ = 0;
    qreal indentationWidth_ = 10;
    // Animation completions hold this weakly: gone once the cell's own part is destroyed.
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

} // namespace platform
