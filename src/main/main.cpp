#include "ProgramFolder.h"
#include "fAnaForm.h"

#include "db/fEdbModule.h"
#include "db/fGeneller.h"
#include "platform/controls/Application.h"
#include "platform/text/Exception.h"

#include <QDir>

int main(int argc, char* argv[])
{
    TApplication application(argc, argv);
    TApplication::setApplicationName(QStringLiteral("Parvolenkista"));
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
