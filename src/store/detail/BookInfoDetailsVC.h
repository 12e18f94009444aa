/*
 * Declares a table page that serves as its own data source, working from row lists built out of a
 * shared book. The lists are a snapshot: later changes to the book show only after generateArrays
 * runs again and the table reloads. Each entry is a small map with the label under one key and the
 * text under another, and the section number picks the list.
 */
#pragma once
// The book's basic information ("基本信息"): label and value rows in two groups, the title and
// author, then the publisher, publication time, ISBN, file size and edition, each only when
// the book has it. A slide-in list page. Main thread.

#include "src/app/RightSlideTableViewController.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <memory>

class BookModel;

class BookInfoDetailsVC : public RightSlideTableViewController {
    Q_OBJECT

public:
    static constexpr char kTitle[] = "基本信息";
    static constexpr char kCellIdentifier[] = "book_info_cell";
    // These two are map keys inside a row, not display text: "key" holds the label and "value" the
    // book's text. Writer and readers must use the same pair.
    static constexpr char kKeyKey[] = "key";
    static constexpr char kValueKey[] = "value";
    static constexpr char kTitleLabel[] = "标题";
    static constexpr char kAuthorLabel[] = "作者";
    static constexpr char kPublisherLabel[] = "出版方";
    static constexpr char kPublishTimeLabel[] = "出版时间";
    static constexpr char kIsbnLabel[] = "ISBN";
    static constexpr char kSizeLabel[] = "文件大小";
    static constexpr char kSizeFormat[] = "%.2fMB";
    static constexpr char kEditionLabel[] = "版次";
    static constexpr char kPageViewName[] = "图书详情_基本信息_iOS";
    static constexpr qreal kTopInset = 30;
    static constexpr qreal kSectionFooterHeight = 30;
    // Used for red, green and blue alike, which gives a neutral, nearly white grey.
    static constexpr int kBackgroundGrey = 252;

    // `initWithBook:`.
    explicit BookInfoDetailsVC(const std::shared_ptr<BookModel>& book, QObject* parent = nullptr);
    ~BookInfoDetailsVC() override;

    const std::shared_ptr<BookModel>& book() const { return book_; }
    // Returns a reference to the live list, so entries taken from it by reference do not outlast
    // the next generateArrays.
    const QList<QVariantMap>& names() const { return names_; }
    const QList<QVariantMap>& updates() const { return updates_; }
    const QVariantList& pubulishers() const { return pubulishers_; }
    void setPubulishers(const QVariantList& pubulishers) { pubulishers_ = pubulishers; }

    // Fills both groups from the book.
    void generateArrays();

    int numberOfSections(platform::TableView* tableView) override;
    int numberOfRows(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRow(platform::TableView* tableView,
                                        const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForRow(platform::TableView* tableView,
                                      const platform::IndexPath& indexPath) override;
    platform::View* viewForFooter(platform::TableView* tableView, int section) override;
    std::optional<qreal> heightForFooter(platform::TableView* tableView, int section) override;

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    // Section 0 gives the names and any other number the updates, so the number itself is not
    // range-checked; callers check the row.
    const QList<QVariantMap>& rowsOf(int section) const;

    // Shared ownership keeps the book alive while the page exists. It may be null, and the page
    // then has two empty sections.
    std::shared_ptr<BookModel> book_;
    QList<QVariantMap> names_;
    QList<QVariantMap> updates_;
    QVariantList pubulishers_;
};
