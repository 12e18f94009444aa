#pragma once
// A hand-off activity: what the user is doing (its type), a title and the web page another
// device may continue at. One activity at a time is current, the one last made current and not
// invalidated since; nothing leaves this device, the current one is there to be read (the
// desktop shell, tests). Main thread only.

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <memory>

namespace platform {

class UserActivity : public std::enable_shared_from_this<UserActivity> {
public:
    // The type of an activity that browses a web page.
    static constexpr char kTypeBrowsingWeb[] = "NSUserActivityTypeBrowsingWeb";

    explicit UserActivity(QString activityType);
    ~UserActivity();

    const QString& activityType() const { return activityType_; }
    const QString& title() const { return title_; }
    void setTitle(const QString& title) { title_ = title; }
    const QUrl& webpageURL() const { return webpageURL_; }
    void setWebpageURL(const QUrl& url) { webpageURL_ = url; }

    // Makes this the current activity (in place of any other).
    void becomeCurrent();
    // Stops this activity: it is no longer current and cannot become so again.
    void invalidate();
    bool isCurrent() const;
    bool isValid() const { return valid_; }

    // The current activity, or null.
    static std::shared_ptr<UserActivity> current();

private:
    QString activityType_;
    QString title_;
    QUrl webpageURL_;
    bool valid_ = true;
};

} // namespace platform
