/*
 * Turns exceptions that escape event delivery into message boxes, and loads Qt's Turkish texts at
 * start.
 */
#include "Application.h"

#include "MessageDlg.h"

#include "platform/text/Exception.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const EAbort&) {
    } catch (const Exception& error) {
        ShowError(error.Message());
    } catch (const std::exception& error) {
        ShowError(QString::fromLocal8Bit(error.what()));
    }
    // A caught exception makes notify report the event as not handled.
    return false;
}

void TApplication::ShowError(const QString& message)
{
    MessageDlg(activeWindow(), applicationName(), message, TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
}

bool InstallTurkishTranslations()
{
    // The translator is parented to the application. release hands it over only after a successful
    // load; a failed load frees it here when the function returns.
    auto translator = std::make_unique<QTranslator>(QCoreApplication::instance());
    if (!translator->load(QLocale(QLocale::Turkish, QLocale::Turkey), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    return QCoreApplication::installTranslator(translator.release());
}
