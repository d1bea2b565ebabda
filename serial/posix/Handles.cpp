// The table of open handles, and CloseHandle.
#include "Handles.h"

#include "ErrorCodes.h"

#include <cstdint>
#include <map>
#include <mutex>

namespace serial {

namespace {

class HandleTable {
public:
    HANDLE Add(std::shared_ptr<HandleObject> object)
    {
        std::lock_guard lock(mutex_);
        const std::uintptr_t value = nextValue_;
        nextValue_ += 4;
        objects_.emplace(value, std::move(object));
        return reinterpret_cast<HANDLE>(value);
    }

    std::shared_ptr<HandleObject> Find(HANDLE handle)
    {
        std::lock_guard lock(mutex_);
        const auto found = objects_.find(reinterpret_cast<std::uintptr_t>(handle));
        return found == objects_.end() ? nullptr : found->second;
    }

    std::shared_ptr<HandleObject> Remove(HANDLE handle)
    {
        std::lock_guard lock(mutex_);
        const auto found = objects_.find(reinterpret_cast<std::uintptr_t>(handle));
        if (found == objects_.end())
            return nullptr;
        std::shared_ptr<HandleObject> object = std::move(found->second);
        objects_.erase(found);
        return object;
    }

private:
    std::mutex mutex_;
    // Values are never reused, so a stale handle can never reach a newer object; multiples of
    // four, as Windows hands them out, and far from null and INVALID_HANDLE_VALUE.
    std::uintptr_t nextValue_ = 0x1000;
    std::map<std::uintptr_t, std::shared_ptr<HandleObject>> objects_;
};

// Never destroyed: a port left open at exit has a driver thread that may still complete a read
// and signal its event while static objects are being torn down.
HandleTable& Table()
{
    static HandleTable* const instance = new HandleTable;
    return *instance;
}

}

HANDLE AddHandle(std::shared_ptr<HandleObject> object) { return Table().Add(std::move(object)); }

std::shared_ptr<HandleObject> FindAnyHandle(HANDLE handle) { return Table().Find(handle); }

}

BOOL CloseHandle(HANDLE object)
{
    const std::shared_ptr<serial::HandleObject> closed = serial::Table().Remove(object);
    if (!closed)
        return serial::Fail(ERROR_INVALID_HANDLE);
    closed->Close();
    return TRUE;
}
