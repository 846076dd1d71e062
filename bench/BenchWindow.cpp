#include "BenchWindow.h"

#include "components/DateDir.h"
#include "db/fGeneller.h"

#include <QDir>

TBenchWindow::TBenchWindow()
{
    fGeneller::ProgDir = folder_.path() + u'/';
    QDir::setCurrent(folder_.path());
    form_ = std::make_unique<TAnaForm>();
    module_ = std::make_unique<TEdbModule>(fGeneller::ProgDir);
    form_->show();
    Open(QStringLiteral("2024"));
}

TBenchWindow::~TBenchWindow() { form_->close(); }

void TBenchWindow::Open(const QString& dataFolder)
{
    form_->DateDir1->SetDataDir(dataFolder);
    form_->DateDir1->Execute(false);
}
