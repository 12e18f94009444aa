#include "src/controller/bookshelf/LocalBooksVC.h"

#include "platform/core/NotificationCenter.h"

void LocalBooksVC::onUserHasRecentBoughtBooks(const platform::Notification& /*notification*/) {}
