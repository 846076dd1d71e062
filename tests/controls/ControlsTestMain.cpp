#include "platform/controls/Application.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The controls run under the program's own application object, so that the
// tests see its error handler. This main takes the place of the shared one
// (an archive member is linked only for a symbol still missing).
int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    TApplication application(argc, argv);
    TApplication::setApplicationName(QStringLiteral("Parvolenkista"));
    // What the program remembers for its user stays in the test run.
    const QTemporaryDir userSettings;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, userSettings.path());
    return RUN_ALL_TESTS();
}
