#include "fAnaForm.h"

#include <QApplication>
#include <QDir>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Parvolenkista"));
    // Relative folders of the program (local databases, photo export) lie
    // inside the program folder, as a shortcut's "start in" would make them.
    QDir::setCurrent(QCoreApplication::applicationDirPath());

    TAnaForm AnaForm;
    AnaForm.show();
    return QApplication::exec();
}
