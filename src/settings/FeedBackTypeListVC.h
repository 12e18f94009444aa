#pragma once
// The list of feedback types: the six types, the chosen one checked. A tap chooses the type
// (kept for the whole process and in the user defaults), tells `completion` and closes the
// list: on a tablet its popover, on a phone by popping. Main thread.

#include "src/net/WithRXRequestTableViewController.h"

#include <QtCore/QStringList>

#include <functional>

class FeedBackTypeListVC : public WithRXRequestTableViewController {
    Q_OBJECT

public:
    static constexpr char kTitle[] = "反馈类型";
    static constexpr char kCellIdentifier[] = "optReuseIdentifier";
    static constexpr char kPageName[] = "意见反馈_反馈类型_iOS";
    static constexpr char kLastTypeText[] = "其他";
    static constexpr qreal kSectionGap = 32;
    static constexpr qreal kRowHeight = 44;
    static constexpr int kPageGrey = 242;

    using Completion = std::function<void(const QString& type)>;

    explicit FeedBackTypeListVC(
        platform::TableView::Style style = platform::TableView::Style::Plain,
        QObject* parent = nullptr);
    ~FeedBackTypeListVC() override;

    const Completion& completion() const { return completion_; }
    void setCompletion(Completion completion) { completion_ = std::move(completion); }
    const QStringList& optionsArray() const { return optionsArray_; }

    // The process-wide choice.
    static QString selectedType();
    // Keeps `type` and, when it differs from the current choice, stores it in the user
    // defaults.
    static void setSelectedType(const QString& type);
    // Forgets the process-wide choice, as a new process starts (test cases).
    static void resetSelectedType();

    int numberOfSections(platform::TableView* tableView) override;
    int numberOfRows(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRow(platform::TableView* tableView,
                                        const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForRow(platform::TableView* tableView,
                                      const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForHeader(platform::TableView* tableView, int section) override;
    std::optional<qreal> heightForFooter(platform::TableView* tableView, int section) override;
    platform::View* viewForFooter(platform::TableView* tableView, int section) override;
    void didSelectRow(platform::TableView* tableView,
                      const platform::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    QStringList optionsArray_;
    Completion completion_;
};
