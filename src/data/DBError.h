#pragma once

#include <QString>
#include <stdexcept>

namespace qm {

// An error raised by the data layer to callers that catch around whole operations
// (saving, import, deletion). Opening operations never raise: they leave LastError.
class DBError : public std::runtime_error {
public:
    explicit DBError(const QString& message, unsigned int code = 0)
        : std::runtime_error(message.toStdString()), message_(message), code_(code) {}
    QString Message() const { return message_; }
    unsigned int Code() const { return code_; }

private:
    QString message_;
    unsigned int code_;
};

} // namespace qm
