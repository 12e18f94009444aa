#include "src/enterprise/team/TeamExperienceVC.h"

#include "src/enterprise/team/TeamReadBookBaseCell.h"

#include "platform/views/TableView.h"

TeamExperienceVC::TeamExperienceVC(QObject* parent)
    : platform::ViewController(parent) {
    setObjectName(QStringLiteral("TeamExperienceVC"));
}

TeamExperienceVC::~TeamExperienceVC() = default;

void TeamExperienceVC::loadView() {
    platform::ViewController::loadView();
}

void TeamExperienceVC::viewDidLoad() {
    platform::ViewController::viewDidLoad();
    setTitle(QString::fromUtf8(kTitle));
    auto* table = new platform::TableView(view()->bounds(), platform::TableView::Style::Plain);
    table->setDataSource(this);
    table->setDelegate(this);
    view()->addSubview(table);
    tableView_ = table;
}

void TeamExperienceVC::refreshTeamReadBookCell() {
    if (tableView_) {
        tableView_->reloadData();
    }
}

int TeamExperienceVC::numberOfRows(platform::TableView*, int) {
    return 0;
}

platform::TableViewCell* TeamExperienceVC::cellForRow(platform::TableView*,
                                                      const platform::IndexPath&) {
    return nullptr;
}

std::optional<qreal> TeamExperienceVC::heightForRow(platform::TableView*,
                                                    const platform::IndexPath&) {
    return 0.0;
}
