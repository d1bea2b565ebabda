// Exceptions of the class library and the platform's string-to-integer conversion.
#pragma once

#include <exception>
#include <utility>

#include "ByteString.h"

// The root of the errors the class library raises; what() is the Message.
class Exception : public std::exception {
public:
    explicit Exception(ByteString message) : message_(std::move(message)) {}

    const ByteString& Message() const { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    ByteString message_;
};

// A text that does not convert to the number asked for.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// Leading spaces and tabs, an optional sign, then decimal digits or hex
// digits after "$", "0x" or "0X", and nothing after them; the value must fit
// a signed 32-bit integer. Anything else raises EConvertError.
int StrToInt(const ByteString& text);
