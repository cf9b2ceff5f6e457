#pragma once

#include <QString>
#include <stdexcept>

namespace kq::core {

// Number, description and source of a failure, as the error report prints
// them, and the technical text behind the description (a database engine's
// own message), for the error log only.
struct ErrorInfo
{
    int number = 0;
    QString description;
    QString source;
    QString detail;
};

// A failure numbered as the old runtime numbered its errors; what() is the
// description.
class NumberedError : public std::runtime_error
{
public:
    NumberedError(int number, const QString &description, const QString &source = QString(),
                  const QString &detail = QString());

    const ErrorInfo &info() const { return m_info; }
    int number() const { return m_info.number; }
    QString description() const { return m_info.description; }
    QString source() const { return m_info.source; }
    QString detail() const { return m_info.detail; }

private:
    ErrorInfo m_info;
};

} // namespace kq::core
