#pragma once

#include <QString>

#include <optional>
#include <utility>

namespace kq::core {

// Why a step failed: the text for the user, in Portuguese, and the number of
// the failure where the caller keeps one (0 when none).
struct Unexpected
{
    QString error;
    int number = 0;
};

inline Unexpected unexpected(const QString &error, int number = 0)
{
    return Unexpected{error, number};
}

// The value of a step that may fail, or why it failed: returned, never
// thrown, so that a caller reads the failure as plainly as the value.
template<class T>
class Expected
{
public:
    Expected(T value)
        : m_value(std::move(value))
    {}
    Expected(Unexpected failure)
        : m_failure(std::move(failure))
    {}

    bool hasValue() const { return m_value.has_value(); }
    explicit operator bool() const { return hasValue(); }
    const T &value() const & { return *m_value; }
    T &&value() && { return std::move(*m_value); }
    const T &operator*() const & { return *m_value; }
    const T *operator->() const { return &*m_value; }
    // Empty when there is a value.
    const QString &error() const { return m_failure.error; }
    int errorNumber() const { return m_failure.number; }
    const Unexpected &failure() const { return m_failure; }

private:
    std::optional<T> m_value;
    Unexpected m_failure;
};

// A step with no value: done, or why not.
template<>
class Expected<void>
{
public:
    Expected() = default;
    Expected(Unexpected failure)
        : m_failed(true)
        , m_failure(std::move(failure))
    {}

    bool hasValue() const { return !m_failed; }
    // Reads as a plain bool result (done or not), as the steps it replaces did.
    operator bool() const { return hasValue(); }
    const QString &error() const { return m_failure.error; }
    int errorNumber() const { return m_failure.number; }
    const Unexpected &failure() const { return m_failure; }

private:
    bool m_failed = false;
    Unexpected m_failure;
};

} // namespace kq::core
