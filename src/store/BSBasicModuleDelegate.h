#pragma once
// What a store module tells the page that shows it about its content request. Modules hold
// their page weakly: once the page goes away they tell it nothing. Main thread.

#include <memory>

class BSBasicModule;

class BSBasicModuleDelegate {
public:
    BSBasicModuleDelegate() = default;
    // A copy is another page: it gets a lifetime of its own.
    BSBasicModuleDelegate(const BSBasicModuleDelegate&) {}
    BSBasicModuleDelegate& operator=(const BSBasicModuleDelegate&) { return *this; }
    virtual ~BSBasicModuleDelegate() = default;

    // The content arrived (with books, for a module that must have them).
    virtual void didFinishedLoadData(BSBasicModule& module) = 0;
    // The request failed, or a module that must have books got none.
    virtual void didFailedLoadData(BSBasicModule& module) = 0;

    // Expires when this object is destroyed.
    std::weak_ptr<const void> lifetime() const { return alive_; }

private:
    std::shared_ptr<const void> alive_ = std::make_shared<const bool>(true);
};
