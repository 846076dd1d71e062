#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A fresh folder for one test, removed afterwards.
class TestFolder {
public:
    TestFolder();
    QString Path(const QString& name) const;  // a file or folder inside it
    QByteArray Read(const QString& name) const;
    void Write(const QString& name, const QByteArray& bytes) const;
    // Any file's bytes, empty when it cannot be read.
    static QByteArray ReadFile(const QString& path);

private:
    QTemporaryDir dir_;
};

#include <ostream>

// Readable QString values in test failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
