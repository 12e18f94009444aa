// How the reader settings hub takes its place in the app: pagination reads its layout numbers
// and style sheets, and the views around the page its theme, from the shared hub.

#include "controller/bookshelf/read/ReaderManager.h"
#include "epub/ReaderLayoutProvider.h"
#include "epub/layout/KXCSSStylesheet.h"
#include "ui/ReaderThemeProvider.h"

namespace {

ReaderManager& hub() {
    return ReaderManager::sharedManager();
}

class ReaderManagerLayout : public ReaderLayoutProvider {
public:
    qint64 readStyle() const override { return hub().readStyle(); }
    double textScale() const override { return hub().textScale(); }
    double lineHeightScale() const override { return hub().lineHeightScale(); }
    double paraMarginScale() const override { return hub().paraMarginScale(); }
    platform::EdgeInsets pageInsets() const override { return hub().pageInsets(); }
    std::shared_ptr<const KXCSSStylesheet> cssStyleSheet() const override {
        return hub().cssStyleSheet();
    }
    std::shared_ptr<const KXCSSStylesheet> externalCSSStyleSheet() const override {
        return hub().externalCSSStyleSheet();
    }
};

class ReaderManagerTheme : public ReaderThemeProvider {
public:
    QColor colorWithKey(qint64 key) const override { return hub().colorWithKey(key); }
    qint64 readerTheme() const override { return hub().readerTheme(); }
    bool needUpdateUIWithOldTheme(qint64 oldTheme) const override {
        return hub().needUpdateUIWithOldTheme(oldTheme);
    }
};

} // namespace

void ReaderManager::installIntoApp() {
    ReaderLayoutProvider::install(std::make_shared<ReaderManagerLayout>());
    ReaderThemeProvider::install(std::make_shared<ReaderManagerTheme>());
}
