#include "ProgramFolder.h"
#include "fAnaForm.h"

#include "db/fEdbModule.h"
#include "db/fGeneller.h"
#include "platform/controls/Application.h"
#include "platform/text/Exception.h"

#include <QDir>
#include <QIcon>

int main(int argc, char* argv[])
{
    TApplication application(argc, argv);
    TApplication::setApplicationName(QStringLiteral("Parvolenkista"));
    // The installed desktop entry and icon (packaging/): the desktop finds the
    // window's entry by this name; run from the build, the icon is not there.
    TApplication::setDesktopFileName(QStringLiteral("org.parvolenkista.Parvolenkista"));
    TApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("parvolenkista")));
    InstallTurkishTranslations();
    // Relative folders of the program (local databases, photo export) lie
    // inside the program folder, as a shortcut's "start in" would make them.
    fGeneller::ProgDir = ProgramFolder();
    QDir::setCurrent(fGeneller::ProgDir);

    // Settings files are read here, before any event loop: one refused (too
    // big to read) stops the start with its message instead of a crash.
    try {
        TAnaForm AnaForm;
        TEdbModule EdbModule(fGeneller::ProgDir);
        AnaForm.show();
        return TApplication::exec();
    } catch (const Exception& error) {
        TApplication::ShowError(error.Message());
        return 1;
    }
}
