/*
 * The main window of the program: it makes its queries, data sources, tabs, two database
 * selectors, password checker, record lister, version reader and report, then wires the buttons
 * and events to its handlers. Construction builds the components and then fills paths and settings
 * from them. The first showing creates the common database and prepares the queries. A database
 * chosen through DateDir1 is checked by password, created with its tables, and opened.
 * QueryParametre, QueryOgrenciler and QueryResimler are opened and closed together by OpenQueries
 * and CloseQueries. The commands that close, replace or delete data first call SettleTypedRecords,
 * and stop when it returns false.
 */
#include "fAnaForm.h"

#include "LongCommand.h"

#include "components/DateDir.h"
#include "components/FileVersion.h"
#include "components/LibTarvik.h"
#include "components/PassChecker.h"
#include "components/RecLister.h"
#include "components/VerificationFunction.h"
#include "db/fDbSettings.h"
#include "db/fEdbModule.h"
#include "db/fEdbTables.h"
#include "db/fGeneller.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/FileDialogFilter.h"
#include "platform/controls/MessageDlg.h"
#include "platform/controls/WaitCursor.h"
#include "platform/data/EDBQuery.h"
#include "platform/report/Report.h"
#include "platform/report/ReportDataSet.h"
#include "platform/text/FormatSettings.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>

using namespace fGeneller;

// CreateComponents must run before FormCreate, which reads FileVersion1 and configures DateDir1,
// PassChecker1 and frxReport1.
TAnaForm::TAnaForm(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Parvolenkista"));
    resize(588, 420);
    CreateComponents();
    FormCreate();
}

// The window's stored definition: components, controls and their settings.
void TAnaForm::CreateComponents()
{
    // The seven queries are made here, but their session, database, master source and SQL are set
    // only in SetupQueries, on the first showing.
    const auto query = [this] { return new TEDBQuery(this); };
    QueryParametre = query();
    QueryOgrenciler = query();
    QueryResimler = query();
    QuerySecmelik = query();
    QueryOgrenci = query();
    QueryResim = query();
    QueryKisiLister = query();
    // Only four queries get a data source here; QuerySecmelik, QueryResim and QueryKisiLister get
    // none in this method.
    const auto source = [this](TDataSet* dataSet) {
        auto* dataSource = new TDataSource(this);
        dataSource->SetDataSet(dataSet);
        return dataSource;
    };
    DataOgrenciler = source(QueryOgrenciler);
    DataParametre = source(QueryParametre);
    DataResimler = source(QueryResimler);
    DataOgrenci = source(QueryOgrenci);

    CreateToolBar();
    PageControl1 = new QTabWidget(this);
    TabOgrenciBilgileri = new QWidget;
    TabParametreler = new QWidget;
    TabListeler = new QWidget;
    PageControl1->addTab(TabOgrenciBilgileri, QStringLiteral("Öğrenci Bilgileri"));
    PageControl1->addTab(TabParametreler, QStringLiteral("Parametreler"));
    PageControl1->addTab(TabListeler, QStringLiteral("Listeler"));
    setCentralWidget(PageControl1);
    // Long commands say here what they did.
    statusBar()->setAccessibleName(QStringLiteral("Durum"));
    CreateStudentPage();
    CreateParametersPage();
    CreateListsPage();

    DateDir1 = new TDateDir(this);
    DateDir1->AfterExecute = [this](TDateDir&) { DateDir1AfterExecute(); };
    DateDir1->OnReadDataDir = [this](TDateDir&, QStringList& items) { DateDir1ReadDataDir(items); };
    DateDir2 = new TDateDir(this);
    DateDir2->SetTitle(QStringLiteral("Veritabanı Silme İşlemi"));
    DateDir2->SetLabelDataDir(QStringLiteral("SİLİNECEK olan"));
    DateDir2->AfterExecute = [this](TDateDir&) { DateDir2AfterExecute(); };
    // Both selectors answer a refused folder name with the same warning, built from the name they
    // refused.
    for (TDateDir* selector : {DateDir1, DateDir2}) {
        selector->OnRefuseDataDir = [this](TDateDir&, const QString& name) {
            MessageDlg(this, QStringLiteral("Dikkat"), TEdbModule::DataFolderNameError(name), TMsgDlgType::mtWarning,
                       TMsgDlgBtn::mbOK);
        };
    }

    PassChecker1 = new TPassChecker(this);
    RecListerKisi = new TRecLister(this);
    RecListerKisi->SetDataSet(QueryKisiLister);
    RecListerKisi->Filter1Field = QStringLiteral("Adi");
    RecListerKisi->SetFilter1Label(QStringLiteral("Kişinin Adı"));
    RecListerKisi->Filter2Field = QStringLiteral("Soyadi");
    RecListerKisi->SetFilter2Label(QStringLiteral("Soyadı"));
    RecListerKisi->SetLinkDataSet(QueryOgrenciler);
    RecListerKisi->SetColumns({{QStringLiteral("Adi"), QStringLiteral("Kişinin Adı"), 130},
                               {QStringLiteral("Soyadi"), QStringLiteral("Soyadı"), 130}});
    RecListerKisi->OrderFields = QStringLiteral("Adi,Soyadi");
    RecListerKisi->KeyField = QStringLiteral("KayitNo");

    FileVersion1 = new TFileVersion(this);
    FileVersion1->BeginLoading();
    FileVersion1->SetIniFileName(QStringLiteral("Parvolenkista.vif"));
    FileVersion1->SetBuildNoFromDate(true);
    FileVersion1->Loaded();

    QueryParametre->AfterOpen = [this](TDataSet&) { QueryParametreAfterOpen(); };
    QueryParametre->OnNewRecord = [this](TDataSet&) { QueryParametreNewRecord(); };
    QueryParametre->AfterScroll = [this](TDataSet&) { QueryParametreAfterScroll(); };


    frxReport1 = new TfrxReport(this);
    // Table1 and Table3 are fed by QueryOgrenci and QueryResim, not by the on-screen queries.
    // Moving through records while printing therefore leaves the shown student where it is. Table2
    // gives only the current parameter record.
    frxDBDataset1 = new TfrxDBDataset(QStringLiteral("Table1"), QueryOgrenci, this);
    frxDBDataset2 = new TfrxDBDataset(QStringLiteral("Table2"), QueryParametre, this);
    frxDBDataset2->RangeBegin = TfrxRange::rgCurrent;
    frxDBDataset3 = new TfrxDBDataset(QStringLiteral("Table3"), QueryResim, this);
    for (TfrxDBDataset* dataSet : {frxDBDataset1, frxDBDataset2, frxDBDataset3})
        frxReport1->AddDataSet(dataSet);
    frxReport1->OnDesign = [this](QWidget* preview) { DesignFromPreview(preview); };

    // The connections come last because the buttons and the combo they reach are made by
    // CreateToolBar and the page builders above.
    ConnectStudentRecords();
    ConnectPhotos();
    connect(BtnSaveToFile, &QToolButton::clicked, this, &TAnaForm::BtnSaveToFileClick);
    connect(BtnDataGonder, &QPushButton::clicked, this, &TAnaForm::BtnDataGonderClick);
    connect(BtnDataAktar, &QPushButton::clicked, this, &TAnaForm::BtnDataAktarClick);
    BtnOgrenciAktar->installEventFilter(this);
    ComboFormList->OnDropDown = [this] { ComboFormListDropDown(); };
    connect(BtnReportsRefresh, &QPushButton::clicked, this, &TAnaForm::BtnReportsRefreshClick);
    connect(BtnBelgeBasimi, &QPushButton::clicked, this, &TAnaForm::BtnBelgeBasimiClick);
    connect(BtnBelgeOutJPG, &QPushButton::clicked, this, &TAnaForm::BtnBelgeOutJPGClick);
    connect(BtnBelgeDuzenle, &QPushButton::clicked, this, &TAnaForm::BtnBelgeDuzenleClick);
}

void TAnaForm::FormCreate()
{
    ProgramID = QStringLiteral("Parvolenkista");
    // An already set ProgDir is kept; otherwise the executable's folder is used, and a trailing
    // '/' is ensured so that the joins below form paths. For example, "/opt/app" gives
    // "/opt/app/Parvolenkista.ini".
    ProgDir = LibTarvik::AddTrailingChar(ProgDir.isEmpty() ? QCoreApplication::applicationDirPath() : ProgDir, u'/');
    ProgramSettingsFile = ProgDir + ProgramID + QStringLiteral(".ini");
    ManualFile = ProgDir + ProgramID + QStringLiteral(".chm");
    // Beside the executable also when settings and data go to the user's folder.
    HtmlManualFile = QCoreApplication::applicationDirPath() + QStringLiteral("/Kilavuz/index.html");
    PrgDataDir = ProgDir + QStringLiteral("PrgData/");
    // FileVersion1 has already been loaded in CreateComponents, so the caption, version and date
    // read here are complete.
    FileVersion1->ProgInfo(PrgCaption, PrgVersion, PrgDateStr, PrgVerInt);
    setWindowTitle(PrgCaption);
    ReportAuthor = ProgramID;
    FormatSettings.LongTimeFormat = QStringLiteral("hh:mm");
    // The settings are read before DateDir1 is given WorkDate and LastDataDir; FormClose sets both
    // of these before saving the settings.
    LoadProgramSettings();
    DateDir1->SetDate(WorkDate);
    DateDir1->SetBasePath(ProgDir);
    DateDir1->SetDataDir(LastDataDir);

    QDialog* selector = DateDir1->Form();
    CheckLocalDbList = new QCheckBox(QStringLiteral("Lokal veritabanlarını göster"), selector);
    CheckLocalDbList->setAccessibleName(CheckLocalDbList->text());
    const int left = DateDir1->MarginSpacing();
    // The box goes below the selector's existing controls: its top is the old form height plus one
    // line spacing minus the footer spacing. Its width leaves the margin on both sides, so a
    // 400-wide form with margin 8 gives 384.
    CheckLocalDbList->setGeometry(left, DateDir1->FormHeight() + DateDir1->LineSpacing() - DateDir1->FooterSpacing(),
                                  DateDir1->FormWidth() - 2 * left, 17);
    // The form then grows by the box height plus one line, so the footer moves below the new box.
    DateDir1->SetFormHeight(DateDir1->FormHeight() + CheckLocalDbList->height() + DateDir1->LineSpacing());
    connect(CheckLocalDbList, &QCheckBox::toggled, this, &TAnaForm::CheckLocalDbListClick);

    PassChecker1->FileName = ProgDir + ProgramID + QStringLiteral(".pwd");
    PassChecker1->SuperPassword = SuperPassword;
    // Certificates carry a code signed with the installation's key, kept beside the passwords.
    AddVerificationFunction(*frxReport1, ProgDir + ProgramID + QStringLiteral(".key"));
}

void TAnaForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Qt sends a show event every time the window reappears, for example after being minimised;
    // shown_ lets FormShow run only once.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TAnaForm::FormShow()
{
    // A server that cannot be reached is reported after the window is made
    // ready, so that the program can go on once the settings are changed.
    std::exception_ptr commonDatabaseError;
    // Any failure to create the common database or its tables is kept instead of thrown, so the
    // setup below still runs.
    try {
        EdbModule->DatabaseCreate(*EdbModule->DBRootDir, QStringLiteral("Ortak"));
        fEdbTables::CreateRootTables(*EdbModule->DBRootDir);
    } catch (const Exception&) {
        commonDatabaseError = std::current_exception();
    }
    // The name typed in the selector must fit once the prefix, the year folder and two more
    // characters are added. With a limit of 30, a 3-character prefix and a 4-character year
    // folder, at most 21 characters are left.
    DateDir1->SetMaxDataDirLength(fEdbModule::MaxDbNameLength - static_cast<int>(fEdbModule::DbNamePrefix.size())
                                  - static_cast<int>(DateDir1->YearDir().size()) - 2);
    DateDir1->SetBasePath(fEdbModule::DbBasePath);
    DateDir1->SetIsLocalDatabase(EdbModule->DBSession1->SessionType == TEDBSession::stLocal);
    CheckLocalDbList->setChecked(DateDir1->IsLocalDatabase());
    // The delete selector takes the same limit and base path, so it offers the same names as
    // DateDir1.
    DateDir2->SetMaxDataDirLength(DateDir1->MaxDataDirLength());
    DateDir2->SetBasePath(DateDir1->BasePath());
    SetupQueries();
    // The data commands start disabled because no data database is open yet.
    EnableDataButtons(false);
    BtnReportsRefreshClick();
    LabelTarih->setText(DateToStr(DateDir1->Date()));
    PageControl1->setCurrentWidget(TabOgrenciBilgileri);
    // The error is raised only now, when the window is usable and the database settings can still
    // be changed.
    if (commonDatabaseError)
        std::rethrow_exception(commonDatabaseError);
}

void TAnaForm::closeEvent(QCloseEvent* event)
{
    // Stays open unless all is settled; also when storing a record fails.
    event->ignore();
    if (longCommand_) {
        longCommand_->AskToStop();
        return;
    }
    if (!SettleTypedRecords())
        return;
    FormClose();
    event->accept();
}

// A record the user is typing when the window closes (or the data is closed
// or replaced) is stored or dropped as the user answers; false when the
// data is to stay as it is.
bool TAnaForm::SettleTypedRecords()
{
    // The photo before its student: cancelling the student would store a
    // changed photo as the photo query follows its master.
    const std::array<TEDBQuery*, 3> queries{QueryResimler, QueryOgrenciler, QueryParametre};
    // UpdateRecord is called on each query, even after one is already found typed, so each record
    // receives what is still in its editors before Modified is read.
    bool typed = false;
    for (TEDBQuery* query : queries) {
        query->UpdateRecord();
        typed = typed || query->Modified();
    }
    if (!typed)
        return true;
    switch (MessageDlg(this, QStringLiteral("Dikkat"), QStringLiteral("Kaydedilmemiş bilgiler var.\rKaydedilsin mi?"),
                       TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo | TMsgDlgBtn::mbCancel)) {
    // CheckBrowseMode posts a modified record; closed queries are skipped because the data may not
    // be open.
    case TModalResult::mrYes:
        // The student first: storing it stores its photo.
        for (TEDBQuery* query : {QueryOgrenciler, QueryResimler, QueryParametre}) {
            if (query->Active())
                query->CheckBrowseMode();
        }
        return true;
    // Cancel runs in the photo-first order of queries, so no changed photo is stored by its
    // student being cancelled.
    case TModalResult::mrNo:
        for (TEDBQuery* query : queries)
            query->Cancel();
        return true;
    // Cancel, or a dialog closed without an answer, leaves every record as it is, and the caller
    // stops.
    default:
        return false;
    }
}

void TAnaForm::FormClose()
{
    // The folder and date are saved before the queries and the session are closed.
    LastDataDir = DateDir1->DataDir();
    WorkDate = DateDir1->Date();
    SaveProgramSettings();
    CloseQueries();
}

void TAnaForm::EnableDataButtons(bool enable)
{
    for (QWidget* command : std::initializer_list<QWidget*>{BtnCloseDB, BtnKayitGoster, BtnOgrenciAktar, BtnResimAktar,
                                                            BtnArama, BtnKopyala, BtnYapistir, BtnDataGonder, BtnDataAktar,
                                                            BtnBelgeBasimi, BtnBelgeDuzenle, BtnBelgeOutJPG})
        command->setEnabled(enable);
}

void TAnaForm::SetupQueries()
{
    // A server delivers rows in no particular order: the records are shown,
    // numbered ("the last record") and exported in KayitNo order only when
    // the statement asks for it.
    const QString byRecordNo = QStringLiteral("ORDER BY KayitNo");
    // The fields are as follows. live becomes RequestSensitive; master ties a query to another
    // query's current record; an empty sql keeps whatever statement the query already has.
    const struct {
        TEDBQuery* query;
        bool live;
        TDataSource* master;
        QStringList sql;
    } queries[] = {
        {QueryParametre, true, nullptr, {QStringLiteral("SELECT * FROM \"Parametreler\""), byRecordNo}},
        {QueryOgrenciler, true, nullptr, {QStringLiteral("SELECT * FROM \"OgrenciBilgileri\""), byRecordNo}},
        {QueryResimler, true, DataOgrenciler, {QStringLiteral("SELECT * FROM \"OgrenciResimleri\""), QStringLiteral("WHERE KayitNo = :KayitNo")}},
        {QuerySecmelik, false, nullptr, {}},
        {QueryOgrenci, false, nullptr, {QStringLiteral("SELECT * FROM \"OgrenciBilgileri\""), byRecordNo}},
        {QueryResim, false, DataOgrenci, {QStringLiteral("SELECT * FROM \"OgrenciResimleri\""), QStringLiteral("WHERE KayitNo = :KayitNo")}},
        {QueryKisiLister, false, nullptr, {}},
    };
    for (const auto& q : queries) {
        q.query->SessionName = EdbModule->DBDataDir->SessionName;
        q.query->DatabaseName = EdbModule->DBDataDir->DatabaseName;
        EdbModule->SetOnUpdateError(*q.query);
        // Each query gets the data database's session and name, and the module's update-error
        // handling.
        q.query->RequestSensitive = q.live;
        if (q.master)
            q.query->SetMasterSource(q.master);
        if (!q.sql.isEmpty())
            q.query->SetSQL(q.sql);
        // The parameter is typed only after SetSQL, because the statement is what defines
        // :KayitNo. QueryResimler and QueryResim thus follow the KayitNo of DataOgrenciler and
        // DataOgrenci.
        if (q.master)
            q.query->ParamByName(QStringLiteral("KayitNo")).DataType = TFieldType::ftInteger;
    }
}

void TAnaForm::OpenQueries()
{
    // The students open before the photos, whose :KayitNo comes from the current student.
    QueryParametre->Open();
    QueryOgrenciler->Open();
    QueryResimler->Open();
}

void TAnaForm::CloseQueries()
{
    // The queries close in the reverse order, photos first, and the session goes last.
    QueryResimler->Close();
    QueryOgrenciler->Close();
    QueryParametre->Close();
    EdbModule->DBSession1->Close();
}

void TAnaForm::BtnOpenDBClick()
{
    // Opening another database disconnects the open one.
    if (SettleTypedRecords())
        DateDir1->Execute(true);
}

void TAnaForm::RefreshCaption()
{
    LabelTarih->setText(DateToStr(DateDir1->Date()));
    setWindowTitle(PrgCaption + QStringLiteral(" - Data: ") + DateDir1->DataDir());
}

void TAnaForm::DateDir1AfterExecute()
{
    // processEvents lets the wait cursor and the closed selector be drawn before the database work
    // starts.
    TWaitCursor wait;
    QCoreApplication::processEvents();
    WorkDate = DateDir1->Date();
    try {
        // The database is created and opened only when the password is accepted; otherwise
        // LastDataDir keeps the previous folder.
        if (PassChecker1->CheckPassword(true)) {
            LastDataDir = DateDir1->DataDir();
            EdbModule->DatabaseCreate(*EdbModule->DBDataDir, LastDataDir);
            fEdbTables::CreateDataTables(*EdbModule->DBDataDir);
            OpenQueries();
        }
    } catch (...) {
        RefreshCaption();
        throw;
    }
    RefreshCaption();
}

void TAnaForm::DateDir1ReadDataDir(QStringList& items)
{
    // With the local list, the subfolders of the base path are offered. Otherwise the server's
    // databases whose names start with the prefix and separator are offered.
    if (DateDir1->ShowLocalDbList)
        LibTarvik::ListSubFolders(items, DateDir1->BasePath() + QStringLiteral("*.*"), QString(), true);
    else
        EdbModule->DatabaseList(items, fEdbModule::DbNamePrefix + fEdbModule::DbNameSeparator);
}

void TAnaForm::CheckLocalDbListClick()
{
    // For a local database the box is disabled; FormShow leaves it checked in that case, so only
    // folders are listed.
    CheckLocalDbList->setEnabled(!DateDir1->IsLocalDatabase());
    DateDir1->ShowLocalDbList = CheckLocalDbList->isChecked();
    // The list is read again only while the selector is open, so the change shows at once.
    if (DateDir1->Form()->isVisible())
        DateDir1->ReadDbNamesList();
}

void TAnaForm::BtnCloseDBClick()
{
    if (SettleTypedRecords())
        CloseQueries();
}

void TAnaForm::BtnRepairDBClick()
{
    // A repair is offered only while a data database is connected.
    if (!EdbModule->DBDataDir->Connected())
        return;
    if (!ConfirmDlg(this, QStringLiteral("Programa ait dosyaların bakımı yapılacak\rve indeksleri yeniden oluşturulacaktır.\r\r"
                                         "İşleme devam etmek istiyor musunuz?"))
        || !SettleTypedRecords())
        return;
    // whole stays true unless the long command was stopped before the repair finished.
    bool whole = true;
    {
        // busy lives in its own block, so the long command ends before the message box appears.
        TLongCommand busy(*this, QStringLiteral("Tablolar onarılıyor"));
        const auto repair = [&] { EdbModule->AllTablesRepair([&] { busy.Step(); }); };
        // Open queries are closed for the repair and opened again after it, also when it was
        // stopped.
        if (QueryOgrenciler->Active()) {
            CloseQueries();
            whole = busy.Run(repair);
            OpenQueries();
        } else {
            whole = busy.Run(repair);
        }
    }
    MessageDlg(this, QStringLiteral("Dikkat"), whole ? QStringLiteral("İşlem tamamlandı!") : QStringLiteral("İşlem durduruldu."),
               TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK);
}

void TAnaForm::BtnDeleteDBClick()
{
    // DateDir2 borrows DateDir1's list reader, so the same local or server names are offered,
    // starting from the current folder and date.
    DateDir2->OnReadDataDir = DateDir1->OnReadDataDir;
    DateDir2->SetDataDir(DateDir1->DataDir());
    DateDir2->SetDate(DateDir1->Date());
    DateDir2->Execute(true);
}

void TAnaForm::DateDir2AfterExecute()
{
    // Only databases inside the root folder are deleted, whatever set the name.
    TEdbModule::CheckDataFolderName(DateDir2->DataDir());
    const TModalResult answer = MessageDlg(this, QStringLiteral("Dikkat"), QStringLiteral("Veritabanı siliniyor...\rVerileri korunsun mu?"),
                                           TMsgDlgType::mtCustom, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo | TMsgDlgBtn::mbCancel);
    // Deleting the open database closes its data.
    if ((answer != TModalResult::mrYes && answer != TModalResult::mrNo) || !SettleTypedRecords())
        return;
    const bool keepData = answer == TModalResult::mrYes;
    const QString name = DateDir2->DataDir();
    // A result of 0 means no database had that name.
    if (EdbModule->DatabaseDelete(fEdbModule::DbNamePrefix + fEdbModule::DbNameSeparator + name, keepData) == 0)
        ShowOutcome(QStringLiteral("\"%1\" adında bir veritabanı yok; hiçbir şey silinmedi.").arg(name));
    else if (keepData)
        ShowOutcome(QStringLiteral("\"%1\" veritabanı silindi; verilerinin dosyaları klasöründe duruyor.").arg(name));
    else
        ShowOutcome(QStringLiteral("\"%1\" veritabanı verileriyle birlikte silindi.").arg(name));
}

void TAnaForm::BtnPasswordClick()
{
    // Nothing is reported when the dialog changed no user.
    if (!PassChecker1->AddOrDelUserPass())
        return;
    const QString user = PassChecker1->EditUsername()->currentText();
    ShowOutcome(PassChecker1->LastAction() == TPasswordActionType::pwdDelete
                    ? QStringLiteral("\"%1\" kullanıcısı silindi.").arg(user)
                    : QStringLiteral("\"%1\" kullanıcısının şifresi kaydedildi.").arg(user));
}

void TAnaForm::BtnDbSettingsClick()
{
    TDbSettings dialog(this);
    // New settings are applied only when the dialog is accepted and the typed records are settled.
    if (dialog.exec() != QDialog::Accepted || !SettleTypedRecords())
        return;
    const bool wasOpen = QueryOgrenciler->Active();
    if (wasOpen)
        CloseQueries();
    EdbModule->UpdateDatabaseSettings();
    DateDir1->SetIsLocalDatabase(EdbModule->DBSession1->SessionType == TEDBSession::stLocal);
    CheckLocalDbList->setChecked(DateDir1->IsLocalDatabase());
    ShowOutcome(QStringLiteral("Veritabanı ayarları kaydedildi."));
    // A database that was open is chosen again through DateDir1, which creates and opens it on the
    // new settings.
    if (wasOpen)
        DateDir1->Execute(false);
}

void TAnaForm::BtnShowManualClick()
{
    // A school's own manual, when it has put one there, comes first.
    LibTarvik::ShellOpen(QFileInfo::exists(ManualFile) ? ManualFile : HtmlManualFile);
}

void TAnaForm::BtnHakkindaClick()
{
    MessageDlg(this, QStringLiteral("Program Hakkında"),
               QStringLiteral("\t\"%1\" Parvolenkista Geliştiricileri tarafından hazırlanmıştır. Yenilikler ve "
                              "ayrıntılar için yapımcının web sitesini ziyaret ediniz.\r\tDerleme ve yayın tarihi: %2")
                   .arg(PrgCaption, PrgDateStr),
               TMsgDlgType::mtCustom, TMsgDlgBtn::mbOK);
}

// A double-click on the tool bar switches the delete-database command on or off.
void TAnaForm::ToolBar1DblClick() { BtnDeleteDB->setEnabled(!BtnDeleteDB->isEnabled()); }

// The sentence stays in the status bar until another message replaces it.
void TAnaForm::ShowOutcome(const QString& sentence) { statusBar()->showMessage(sentence); }
