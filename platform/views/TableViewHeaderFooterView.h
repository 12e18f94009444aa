#pragma once
// The view above or below a table section: a title (and a detail line), a content view for
// the section's own views and a background, reusable by identifier as cells are. Tables make
// one for every section that has a header or footer title and no view of the delegate's.

#include "platform/views/View.h"

#include <QtCore/QString>

#include <memory>

namespace platform {

class Label;

class TableViewHeaderFooterView : public View {
    Q_OBJECT

public:
    // What the table's own titled headers and footers look like.
    enum class Kind { PlainHeader, PlainFooter, GroupedHeader, GroupedFooter };

    explicit TableViewHeaderFooterView(const QString& reuseIdentifier = QString());
    ~TableViewHeaderFooterView() override;

    QString reuseIdentifier() const { return reuseIdentifier_; }
    virtual void prepareForReuse();

    View* contentView() const;
    // Made on first use inside the content view.
    Label* textLabel();
    Label* detailTextLabel();
    // The cell takes the view; nullptr removes it.
    View* backgroundView() const;
    void setBackgroundView(View* view);

    // Sets fonts, colours and margins of the table style's titles.
    void applyKind(Kind kind);
    Kind kind() const { return kind_; }

    QSizeF sizeThatFits(const QSizeF& size) const override;

protected:
    void layoutSubviews() override;

private:
    struct Private;
    std::unique_ptr<Private> d_;
    QString reuseIdentifier_;
    Kind kind_ = Kind::PlainHeader;
};

} // namespace platform
