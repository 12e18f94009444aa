#pragma once
// Answers a GET of one content file, the way the file routes share: one range "bytes=a-b"
// (also "a-" and "-n") as 206 with Content-Range, no range (or several) as 200 with the whole
// file, an If-Range that names neither the ETag nor the Last-Modified as 200 with the whole
// file, a range past the end as 416; ETag, Last-Modified and Accept-Ranges on every answer.
// The bytes are streamed in small pieces from the file or the generator, so a large file is
// never held whole and any number of requests run at once. It applies the content faults
// tests queued and adds the request to the request log.

#include <QtCore/QString>

#include <optional>

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

namespace storeserver {

struct ContentSource;
struct ServerContext;

class ContentResponder {
public:
    // `key` names the file for faults and the log ("book/7"); no source: a 404 reply.
    static void respond(const httplib::Request& request, httplib::Response& response,
                        ServerContext& context, const QString& scheme, const QString& key,
                        const std::optional<ContentSource>& source);
    // A JSON envelope with the reply code (and its message) as a file route's answer.
    static void writeFailure(httplib::Response& response, int status, const char* code);
};

} // namespace storeserver
