#pragma once
// The base of the synchronisation services (notes, bookmarks, online reading): a weak
// delegate told when a synchronisation ends.

#include <memory>

class VNNetWorkService;

class VNNetWorkServiceDelegate {
public:
    virtual ~VNNetWorkServiceDelegate() = default;
    virtual void netWorkServiceDidFinish(VNNetWorkService& service, bool success) = 0;
};

class VNNetWorkService {
public:
    virtual ~VNNetWorkService() = default;

    std::shared_ptr<VNNetWorkServiceDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<VNNetWorkServiceDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

private:
    std::weak_ptr<VNNetWorkServiceDelegate> delegate_;
};
