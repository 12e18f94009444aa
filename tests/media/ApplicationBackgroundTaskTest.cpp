// Background tasks of the application: ids, ending, expiry (asked for, and at termination),
// and the notice of remote-control events beginning and ending.

#include "platform/views/Application.h"

#include <gtest/gtest.h>

#include <vector>

namespace applicationbackgroundtasktest {

namespace {

using platform::Application;

TEST(ApplicationBackgroundTaskTest, TasksRunUntilEndedAndExpireEachOnce) {
    Application application;
    std::vector<int> expired;
    const auto first =
        application.beginBackgroundTaskWithExpirationHandler([&] { expired.push_back(1); });
    // Declared before the handler is made because the handler captures it by reference: the id is
    // read only when expiry runs, by which time the assignment has stored it.
    Application::BackgroundTaskIdentifier second = 0;
    // A handler that ends its own task, as apps write them.
    second = application.beginBackgroundTaskWithExpirationHandler([&] {
        expired.push_back(2);
        application.endBackgroundTask(second);
    });
    EXPECT_NE(first, Application::kBackgroundTaskInvalid);
    EXPECT_NE(second, Application::kBackgroundTaskInvalid);
    EXPECT_NE(first, second);
    EXPECT_EQ(application.backgroundTaskCount(), 2u);

    // Expiry calls the handlers in the order the tasks were begun. Having been called does not end
    // a task: the second is gone because its own handler ended it, while the first still counts,
    // which leaves 1.
    application.expireBackgroundTasks();
    EXPECT_EQ(expired, (std::vector<int>{1, 2}));
    EXPECT_EQ(application.backgroundTaskCount(), 1u);

    application.endBackgroundTask(first);
    // Ending an id a second time, or ending the invalid id, must change nothing.
    application.endBackgroundTask(first);
    application.endBackgroundTask(Application::kBackgroundTaskInvalid);
    EXPECT_EQ(application.backgroundTaskCount(), 0u);
    // With no task left there is no handler to call, so the list keeps its two entries.
    application.expireBackgroundTasks();
    EXPECT_EQ(expired.size(), 2u);
}

TEST(ApplicationBackgroundTaskTest, TerminationExpiresTheTasksStillRunning) {
    Application application;
    int expired = 0;
    application.beginBackgroundTaskWithExpirationHandler([&] { ++expired; });
    application.terminate();
    EXPECT_EQ(expired, 1);
    // A second termination must not call the same handler again.
    application.terminate();
    EXPECT_EQ(expired, 1);
}

TEST(ApplicationBackgroundTaskTest, RemoteControlReceivingIsToldOnChange) {
    Application application;
    std::vector<bool> told;
    QObject::connect(&application, &Application::remoteControlReceivingChanged,
                     [&](bool receiving) { told.push_back(receiving); });
    application.beginReceivingRemoteControlEvents();
    // Receiving is already on, so this repeat sends no signal; four calls give two entries.
    application.beginReceivingRemoteControlEvents();
    application.endReceivingRemoteControlEvents();
    application.endReceivingRemoteControlEvents();
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
}

} // namespace

} // namespace applicationbackgroundtasktest
