#pragma once
// What handlers and seeds reach: the SQLite file, the session keys, the server's credentials
// and its folders. Handlers run one at a time, so they use the store without locking.

#include <QtCore/QString>

namespace storeserver {

class ContentFaults;
class ContentFiles;
class FaultQueue;
class RequestLog;
class ServerCredentials;
class SessionKeys;
class Store;

// What the test hooks drive; only a server started with --test-hooks has them.
struct TestControls {
    FaultQueue& faults;
    RequestLog& log;
    ContentFiles& contentFiles;   // generated book and document files
    ContentFaults& contentFaults; // faults of the file routes
};

struct ServerFolders {
    QString data;  // the --data folder
    QString books; // the --books folder, or empty
    QString covers() const { return data + QStringLiteral("/covers"); }
    QString epubs() const { return data + QStringLiteral("/epubs"); }
};

struct ServerContext {
    Store& store;
    SessionKeys& sessionKeys;
    const ServerCredentials& credentials;
    const ServerFolders& folders;
    TestControls* test = nullptr;
};

} // namespace storeserver
