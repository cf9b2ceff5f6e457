#include "core/numberederror.h"

namespace kq::core {

NumberedError::NumberedError(int number, const QString &description, const QString &source,
                             const QString &detail)
    : std::runtime_error(description.toStdString())
    , m_info{number, description, source, detail}
{}

} // namespace kq::core
