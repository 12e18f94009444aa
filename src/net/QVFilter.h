#pragma once
// A request filter: a descriptor carries filters that the request channel consults, by error
// code, before it reports a failure. The base keeps the code it handles and the object it is
// handling; subclasses act on it.

#include <QtCore/QtGlobal>

#include <memory>

class QVHttpRequest;

class QVFilter {
public:
    explicit QVFilter(qint64 code)
        : code_(code) {}
    virtual ~QVFilter() = default;

    qint64 code() const { return code_; }
    // The request being handled; kept until the filter is done with it.
    const std::shared_ptr<QVHttpRequest>& object() const { return object_; }
    void setObject(std::shared_ptr<QVHttpRequest> object) { object_ = std::move(object); }

    // Takes over a failed request; the base does nothing.
    virtual void handleWithObject(const std::shared_ptr<QVHttpRequest>& object) {}

private:
    qint64 code_;
    std::shared_ptr<QVHttpRequest> object_;
};
