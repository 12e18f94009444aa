#pragma once
// The Wi-Fi upload page's web server: serves the browser front end from its document root and
// hands requests for "files" and "progress" to FileResource, streaming upload bodies through
// WifiUploadConnection. Requests run on the server's own threads; the upload notifications are
// posted to the main thread without waiting for it. Start and stop on the main thread.

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>

class WebFileResourceDelegate;

class WifiHTTPServer {
public:
    static constexpr char kUploadingStarted[] = "UploadingStarted";
    static constexpr char kUploadingProgress[] = "UploadingProgress";
    static constexpr char kUploadingFinished[] = "UploadingFinished";
    static constexpr char kFileNameKey[] = "filename";
    static constexpr char kProgressKey[] = "progress";
    static constexpr char kReceivedKey[] = "recived";
    static constexpr char kTotalKey[] = "total";
    // Progress notifications of one upload are merged to one per this many milliseconds.
    static constexpr qint64 kProgressIntervalMs = 50;

    struct Settings {
        QString address;
        quint16 port = 0;
        // Folders of the browser front end, looked up in order (the first that has a file
        // serves it).
        QStringList documentRoots;
        // Where uploads are written until they are handed over; made readable by the user
        // only. Files left there are removed at start.
        QString tempFolder;
        QString serviceName;
        QString serviceType;
        // Announce the service on the local network (when an Avahi daemon runs).
        bool announce = false;
        // Host names besides the address that requests may name (the machine's own).
        QStringList hostNames;
    };

    WifiHTTPServer();
    ~WifiHTTPServer();
    WifiHTTPServer(const WifiHTTPServer&) = delete;
    WifiHTTPServer& operator=(const WifiHTTPServer&) = delete;

    // Not owned; must outlive the running server. Set while stopped.
    void setFileResourceDelegate(WebFileResourceDelegate* delegate);
    WebFileResourceDelegate* fileResourceDelegate() const;

    // Binds the address and port and serves; false when binding fails.
    bool start(const Settings& settings);
    // Closes the server and waits for its requests to end (uploads in progress are cut off).
    // False when it was not running.
    bool stop();
    bool isRunning() const;
    const Settings& settings() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};
