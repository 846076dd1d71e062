#include "ProgramFolder.h"
#include "fAnaForm.h"

#include "db/fEdbModule.h"
#include "db/fGeneller.h"
#include "platform/controls/Application.h"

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

    TAnaForm AnaForm;
    TEdbModule EdbModule(fGeneller::ProgDir);
    AnaForm.show();
    return TApplication::exec();
}
