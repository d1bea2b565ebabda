// The root object class and events: methods bound to their object.
#pragma once

#include <functional>
#include <utility>

#include "ByteString.h"

// Every class of the system and of its class library derives from TObject.
class TObject {
public:
    virtual ~TObject() = default;
};

// An event is a method bound to the object it runs on, like a closure of the
// class library: the owner assigns one, may assign another at run time, and
// the source calls whatever is bound at the moment the event happens.
template <typename... Args>
class TEvent {
public:
    TEvent() = default;

    template <typename T>
    TEvent(T* object, void (T::*method)(Args...))
        : call_([object, method](Args... args) { (object->*method)(std::forward<Args>(args)...); })
    {
    }

    explicit operator bool() const { return static_cast<bool>(call_); }

    void operator()(Args... args) const { call_(std::forward<Args>(args)...); }

private:
    std::function<void(Args...)> call_;
};

using TNotifyEvent = TEvent<TObject*>;
using TReceiveEvent = TEvent<const ByteString&>;
