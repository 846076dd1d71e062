#pragma once

#include <QApplication>

// The program's application object. An exception that escapes an event
// handler ends that command only: EAbort silently, any other error with its
// message in a box captioned with the application's name. The event loop
// and the windows go on.
class TApplication : public QApplication {
    Q_OBJECT

public:
    TApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Shows an error's message as the handler above does.
    static void ShowError(const QString& message);
};

// Qt's own texts (standard dialogs, buttons, context menus) in Turkish, from
// qtbase_tr in Qt's translations folder. The program calls it at start;
// false when the translation is not installed.
bool InstallTurkishTranslations();
