#pragma once

#include <QString>

#include <exception>

// Errors of the program are exceptions carrying a user-readable (Turkish)
// message. The application's error handler shows Message() in a message box;
// EAbort is the silent stop that ends a command without any message.
class Exception : public std::exception {
public:
    explicit Exception(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}

    const QString& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

class EAbort : public Exception {
public:
    EAbort() : Exception(QStringLiteral("İşlem iptal edildi")) {}
};

// A text that is no valid value of the wanted type (date, number).
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// A file that cannot be read or written.
class EFileError : public Exception {
public:
    using Exception::Exception;
};
