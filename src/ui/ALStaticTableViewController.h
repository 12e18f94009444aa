#pragma once
// A table screen for short fixed menus: the subclass builds every row in advance, by section,
// and may give per-row heights, per-section header and footer views, titles and heights, and a
// closure per row (al_selectedBlock) to run when the row is tapped. The table's questions are
// answered from those collections; rows are never dequeued or reused.

#include "platform/views/TableView.h"
#include "platform/views/ViewController.h"

#include <QtCore/QPointer>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class ALStaticTableViewController : public platform::ViewController,
                                    public platform::TableViewDataSource,
                                    public platform::TableViewDelegate {
    Q_OBJECT

public:
    using Height = std::optional<qreal>;

    explicit ALStaticTableViewController(
        platform::TableView::Style style = platform::TableView::Style::Plain,
        QObject* parent = nullptr);
    // Deletes the rows the table never took.
    ~ALStaticTableViewController() override;

    platform::TableView* tableView();

    // Sets one row's height (nullopt or 0 and less: the table's row height) and reloads.
    void updateCell(platform::TableViewCell* cell, Height height);

    std::function<void(const platform::IndexPath&)> didSelectIndexPathBlock() const {
        return didSelectIndexPathBlock_;
    }
    void setDidSelectIndexPathBlock(std::function<void(const platform::IndexPath&)> block) {
        didSelectIndexPathBlock_ = std::move(block);
    }

    // ---- The table's questions ----
    int numberOfSections(platform::TableView* tableView) override;
    int numberOfRows(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRow(platform::TableView* tableView,
                                        const platform::IndexPath& indexPath) override;
    QString titleForHeader(platform::TableView* tableView, int section) override;
    QString titleForFooter(platform::TableView* tableView, int section) override;
    std::optional<qreal> heightForRow(platform::TableView* tableView,
                                      const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForHeader(platform::TableView* tableView, int section) override;
    std::optional<qreal> heightForFooter(platform::TableView* tableView, int section) override;
    platform::View* viewForHeader(platform::TableView* tableView, int section) override;
    platform::View* viewForFooter(platform::TableView* tableView, int section) override;
    // Runs the row's closure, then didSelectIndexPathBlock(); the row stays selected.
    void didSelectRow(platform::TableView* tableView,
                      const platform::IndexPath& indexPath) override;

protected:
    void loadView() override;
    // Table styling by subclasses; empty here.
    virtual void configTableView();

    // Filled by the subclass.
    std::vector<std::vector<QPointer<platform::TableViewCell>>> cells;
    // The shape of `cells`, possibly shorter; nullopt: the table's row height.
    std::vector<std::vector<Height>> cellHeights;
    std::map<int, QPointer<platform::View>> sectionHeadersInfo;
    std::map<int, QPointer<platform::View>> sectionFootersInfo;
    std::map<int, qreal> sectionHeaderHeightsInfo;
    std::map<int, qreal> sectionFooterHeightsInfo;
    std::map<int, QString> sectionHeaderTitlesInfo;
    std::map<int, QString> sectionFooterTitlesInfo;

private:
    platform::TableViewCell* cellAt(const platform::IndexPath& indexPath) const;

    platform::TableView::Style style_;
    std::function<void(const platform::IndexPath&)> didSelectIndexPathBlock_;
};
