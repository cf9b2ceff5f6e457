#pragma once

#include "core/numberederror.h"

#include <exception>

namespace kq::core {

// A failure raised by a screen or component, with the old runtime's numbering.
class RuntimeError : public NumberedError
{
public:
    RuntimeError(int number, const QString &description, const QString &source = QString())
        : NumberedError(number, description, source)
    {}
};

ErrorInfo errorInfo(const std::exception &e);
// The failure being handled (call inside a catch block).
ErrorInfo currentErrorInfo();

} // namespace kq::core
