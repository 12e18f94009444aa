#pragma once
// The app's single contact with remote notifications. Built so far: the guard that puts the main
// interface in place before a notification or a link is routed, the just-activated flag the
// application delegate keeps, and the count of unread stored notifications that the root tab
// controllers show. Main thread only.

#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

class RemoteNotificationsManager {
public:
    // Posted (no object) after every recount of the unread notifications.
    static constexpr char kDidUpdateTimelineNotification[] =
        "ZOZuru did update timeline notification";
    static constexpr char kIsReadKey[] = "isRead";

    static RemoteNotificationsManager& sharedInstance();
    // Drops the shared instance (tests).
    static void resetSharedInstance();

    // When the window has no root screen, or an alert or the splash as root: shows the status
    // bar, runs the hand-over end steps with no splash and makes the root tab controller the
    // window's root. Otherwise nothing.
    void installationRootViewWhenRootViewNull();

    // True between entering the foreground (or a launch from a push or another app) and becoming
    // active; a notification arriving then is stored as read.
    bool isAppJustActive() const { return isAppJustActive_; }
    void setIsAppJustActive(bool active) { isAppJustActive_ = active; }

    // The stored notifications, newest first (entries with "isRead").
    const QVariantList& remoteArray() const { return remoteArray_; }
    void setRemoteArray(const QVariantList& entries) { remoteArray_ = entries; }
    // The unread entries at the last count.
    int notReadRemoteCount() const { return notReadRemoteCount_; }
    void setNotReadRemoteCount(int count) { notReadRemoteCount_ = count; }
    // Counts the entries whose "isRead" is not true (missing counts as unread), keeps the count,
    // posts kDidUpdateTimelineNotification and answers it.
    int notReadRemoteNotificationCount();

    // Routes a payload by its "lx" kind to its screen.
    void dealWithRemoteMessageWithInfo(const QVariantMap& info);

private:
    RemoteNotificationsManager() = default;

    QVariantList remoteArray_;
    int notReadRemoteCount_ = 0;
    bool isAppJustActive_ = false;
};
