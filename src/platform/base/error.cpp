#include "platform/base/error.h"

EZyrError::EZyrError(QString message)
    : m_message(std::move(message))
    , m_utf8(m_message.toUtf8())
{
}
