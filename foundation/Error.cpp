/*
 * Stores the message together with a UTF-8 copy built once at construction.
 */
#include "Error.h"

QmError::QmError(QString message)
    : m_message(std::move(message))
    , m_what(m_message.toUtf8())
{ }
