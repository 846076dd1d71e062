#include "fAnaForm.h"

#include "components/FileVersion.h"
#include "components/LibTarvik.h"
#include "db/fGeneller.h"
#include "platform/text/FormatSettings.h"

#include <QCloseEvent>
#include <QCoreApplication>

using namespace fGeneller;

TAnaForm::TAnaForm(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Parvolenkista"));
    resize(588, 420);
    CreateComponents();
    FormCreate();
}

// The window's stored definition: components and their persisted settings.
void TAnaForm::CreateComponents()
{
    FileVersion1 = new TFileVersion(this);
    FileVersion1->BeginLoading();
    FileVersion1->SetIniFileName(QStringLiteral("Parvolenkista.vif"));
    FileVersion1->SetBuildNoFromDate(true);
    FileVersion1->Loaded();
}

void TAnaForm::FormCreate()
{
    ProgramID = QStringLiteral("Parvolenkista");
    ProgDir = LibTarvik::AddTrailingChar(QCoreApplication::applicationDirPath(), u'/');
    ProgramSettingsFile = ProgDir + ProgramID + QStringLiteral(".ini");
    ManualFile = ProgDir + ProgramID + QStringLiteral(".chm");
    PrgDataDir = ProgDir + QStringLiteral("PrgData/");
    FileVersion1->ProgInfo(PrgCaption, PrgVersion, PrgDateStr, PrgVerInt);
    setWindowTitle(PrgCaption);
    ReportAuthor = ProgramID;
    FormatSettings.LongTimeFormat = QStringLiteral("hh:mm");
    LoadProgramSettings();
}

void TAnaForm::FormClose() { SaveProgramSettings(); }

void TAnaForm::closeEvent(QCloseEvent* event)
{
    FormClose();
    event->accept();
}
