#pragma once

#include <QDesktopServices>
#include <QObject>
#include <QStringList>
#include <QUrl>

// Takes the files the program hands to the desktop to open, instead of
// starting another program.
class TOpenedFiles : public QObject {
    Q_OBJECT

public:
    TOpenedFiles() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Open"); }
    ~TOpenedFiles() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    QStringList Files;

public slots:
    void Open(const QUrl& url) { Files.append(url.toLocalFile()); }
};
