#pragma once
// What a navigation bar shows for one controller: title or title view, prompt, back item, and
// the left and right bar button items. Each controller has one; the bar redraws when it
// changes.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <vector>

namespace platform {

class BarButtonItem;
class View;

class NavigationItem : public QObject {
    Q_OBJECT

public:
    explicit NavigationItem(const QString& title = {}, QObject* parent = nullptr);

    QString title() const { return title_; }
    void setTitle(const QString& title);
    // Shown instead of the title; the item takes a view without QObject parent.
    View* titleView() const { return titleView_; }
    void setTitleView(View* view);
    // A line above the title; empty: none.
    QString prompt() const { return prompt_; }
    void setPrompt(const QString& prompt);
    // The item the next controller's back button shows; nullptr: the title.
    BarButtonItem* backBarButtonItem() const { return backItem_; }
    void setBackBarButtonItem(BarButtonItem* item);
    bool hidesBackButton() const { return hidesBackButton_; }
    void setHidesBackButton(bool hides);
    // Left items replace the back button unless this is true.
    bool leftItemsSupplementBackButton() const { return leftItemsSupplementBackButton_; }
    void setLeftItemsSupplementBackButton(bool supplement);

    // Items without QObject parent are taken by this item.
    std::vector<BarButtonItem*> leftBarButtonItems() const;
    void setLeftBarButtonItems(const std::vector<BarButtonItem*>& items);
    BarButtonItem* leftBarButtonItem() const;
    void setLeftBarButtonItem(BarButtonItem* item);
    std::vector<BarButtonItem*> rightBarButtonItems() const;
    void setRightBarButtonItems(const std::vector<BarButtonItem*>& items);
    BarButtonItem* rightBarButtonItem() const;
    void setRightBarButtonItem(BarButtonItem* item);

Q_SIGNALS:
    void changed();

private:
    void take(const std::vector<BarButtonItem*>& items);

    QString title_;
    QPointer<View> titleView_;
    QString prompt_;
    QPointer<BarButtonItem> backItem_;
    bool hidesBackButton_ = false;
    bool leftItemsSupplementBackButton_ = false;
    std::vector<QPointer<BarButtonItem>> left_;
    std::vector<QPointer<BarButtonItem>> right_;
};

} // namespace platform
