#pragma once

#include <QMainWindow>
#include <QVariant>

#include <array>
#include <functional>
#include <optional>

class EngineConnection;

class QCheckBox;
class TComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolBar;
class QToolButton;
class TDataSet;
class TDataSource;
class TDateDir;
class TDBCheckBox;
class TDBComboBox;
class TDBCombos;
class TDBEdit;
class TDBEditDates;
class TDBImages;
class TDBNavigator;
class TEDBQuery;
class TFileVersion;
class TLongCommand;
class TfrxDBDataset;
class TfrxReport;
class TPassChecker;
class TRecLister;

// The program's main window: the certificate register with its toolbar and
// the student, parameters and lists pages.
class TAnaForm : public QMainWindow {
    Q_OBJECT

public:
    explicit TAnaForm(QWidget* parent = nullptr);

    void EnableDataButtons(bool enable);

    // Toolbar and page commands.
    void BtnOpenDBClick();
    void BtnCloseDBClick();
    void BtnRepairDBClick();
    void BtnDeleteDBClick();
    void BtnPasswordClick();
    void BtnDbSettingsClick();
    void BtnShowManualClick();
    void BtnHakkindaClick();
    void ToolBar1DblClick();
    // What the last long command did, in the status bar.
    void ShowOutcome(const QString& sentence);
    void BtnKopyalaClick();
    void BtnYapistirClick();
    void BtnKayitGosterClick();
    void BtnAramaClick();

    // The distinct values of a column of a table, sorted, restricted by
    // the condition when one is given; an empty first item lets the user
    // choose no value. A statement that fails gives an empty list.
    QStringList FillDistinctList(const QString& table, const QString& field, const QString& condition);

    // Photographs: the size label, loading by double click, saving with
    // Ctrl+S, bulk export to and import from the data folder by KimlikNo.
    void ShowPicInfo();
    void ResimDblClick();
    void ExportPhotos();
    void ImportPhotos();
    void ImportPhotoFiles(const QStringList& files);
    static QString PhotoFileExt(const QByteArray& photo);

    // Exchange with other installations and programs: transfer files and
    // the delimited text export.
    void BtnDataGonderClick();
    void BtnDataAktarClick();
    void BtnSaveToFileClick();
    // Appends the texts of the query's fields firstIndex to lastIndex
    // (0-based) as the delimited export writes them.
    static void AddFieldTexts(const TDataSet& query, int firstIndex, int lastIndex, QStringList& fields);
    // Student lists in Excel workbooks: left button imports, right exports.
    void BtnOgrenciAktarMouseDown(Qt::MouseButton button);
    void ExportStudentList();
    void ImportStudentList();
    // Stores the students of a merge or an import in one transaction. When
    // the server connection is lost on the way, the server dropped all of
    // them: the students page reads again what the database holds.
    void StoreStudentsTogether(const std::function<void()>& work);

    // Certificates and lists: the template list of the report folder and
    // the students the output commands print (selected on the lists page).
    void ComboFormListDropDown();
    void BtnReportsRefreshClick();
    // The file of the template named in the list; a clear error when no
    // template is chosen or the name is no file of the report folder.
    QString ChosenTemplateFile() const;
    void PrepareReportQuery();
    // Loads a template of the report folder; a template stamped by another
    // program or a newer version is refused (after a message, silently).
    void LoadReport(const QString& fileName, const QString& reportName);
    void BtnBelgeBasimiClick();
    void BtnBelgeOutJPGClick();
    void BtnBelgeDuzenleClick();
    // The preview's "Düzenle": the designer over the preview, then the template again.
    void DesignFromPreview(QWidget* preview);

    void SetupQueries();
    void OpenQueries();
    void CloseQueries();

    // Toolbar.
    QToolBar* ToolBar1;
    QToolButton* BtnOpenDB;
    QToolButton* BtnCloseDB;
    QToolButton* BtnDbSettings;
    QToolButton* BtnRepairDB;
    QToolButton* BtnPassword;
    QToolButton* BtnDeleteDB;
    QToolButton* BtnSaveToFile;
    QToolButton* BtnShowManual;
    QToolButton* BtnHakkinda;
    QLabel* LabelTarih;
    QTabWidget* PageControl1;
    QWidget* TabOgrenciBilgileri;
    QWidget* TabParametreler;
    QWidget* TabListeler;

    // Student page.
    TDBNavigator* DBNavigator1;
    QPushButton* BtnArama;
    QPushButton* BtnKopyala;
    QPushButton* BtnYapistir;
    QPushButton* BtnDataGonder;
    QPushButton* BtnDataAktar;
    QPushButton* BtnOgrenciAktar;
    QPushButton* BtnResimAktar;
    QPushButton* BtnKayitGoster;
    TDBEdit* DBEdit1;
    TDBEdit* DBEdit20;
    TDBComboBox* DBComboBox1;
    TDBEdit* DBEditDogumTarihi;
    TDBEditDates* DBEditDates1;
    TDBComboBox* DBComboOkullar;
    TDBComboBox* DBComboAlanlar;
    TDBComboBox* DBComboDallar;
    TDBEdit* DBEditBelgeTarihi;
    TDBEditDates* DBEditDates2;
    TDBEdit* DBEditDuzenTarihi;
    TDBEditDates* DBEditDates3;
    TDBCombos* DBCombos1;
    TDBImages* Resim;
    QLabel* LabelPicInfo;

    // Parameters page.
    TDBNavigator* DBNavigator2;
    TDBCheckBox* DBCheckBox1;

    // Lists page.
    QPushButton* BtnBelgeBasimi;
    QPushButton* BtnBelgeOutJPG;
    QPushButton* BtnBelgeDuzenle;
    TComboBox* ComboOkullar;
    TComboBox* ComboAlanlar;
    TComboBox* ComboDallar;
    QLineEdit* EditKayitNo;
    TComboBox* ComboFormList;
    QPushButton* BtnReportsRefresh;

    // Data.
    TEDBQuery* QueryParametre;
    TEDBQuery* QueryOgrenciler;
    TEDBQuery* QueryResimler;
    TEDBQuery* QuerySecmelik;
    TEDBQuery* QueryOgrenci;
    TEDBQuery* QueryResim;
    TEDBQuery* QueryKisiLister;
    TDataSource* DataOgrenciler;
    TDataSource* DataParametre;
    TDataSource* DataResimler;
    TDataSource* DataOgrenci;

    // Components.
    TDateDir* DateDir1;
    TDateDir* DateDir2;
    QCheckBox* CheckLocalDbList = nullptr;
    TPassChecker* PassChecker1;
    TRecLister* RecListerKisi;
    TFileVersion* FileVersion1;
    TfrxReport* frxReport1;
    TfrxDBDataset* frxDBDataset1;  // Table1: the selected students
    TfrxDBDataset* frxDBDataset2;  // Table2: the current parameters record
    TfrxDBDataset* frxDBDataset3;  // Table3: the photo of the current Table1 student

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateComponents();
    void CreateToolBar();
    void CreateStudentPage();
    void CreateParametersPage();
    void CreateListsPage();
    // The fields shown on a page take the names of their controls, the
    // labels the user sees, so that messages about a value name it as the
    // page does. Fields are made anew at each opening.
    void LabelFields(const QWidget* page);
    void FormCreate();
    void FormShow();
    void FormClose();
    bool SettleTypedRecords();
    void DateDir1AfterExecute();
    void DateDir1ReadDataDir(QStringList& items);
    void DateDir2AfterExecute();
    void CheckLocalDbListClick();
    void RefreshCaption();
    void QueryParametreAfterOpen();
    void QueryParametreNewRecord();
    void QueryParametreAfterScroll();
    void ConnectStudentRecords();
    void QueryOgrencilerBeforeInsert();
    void QueryOgrencilerNewRecord();
    void QueryOgrencilerInsertRow(EngineConnection& connection, QVariantMap& values);
    void QueryOgrencilerDeleteRow(EngineConnection& connection, const QVariantMap& original);
    void QueryResimlerInsertRow(EngineConnection& connection, const QVariantMap& values);
    // Whether the record's identity number differs from the one stored.
    bool KimlikNoChanged() const;
    void QueryOgrencilerBeforePost();
    void QueryOgrencilerAfterPost();
    void QueryOgrencilerBeforeCancel();
    void QueryOgrencilerBeforeDelete();
    void RecListerKisiOpenFiltered();
    // Whether the identity edit holds a number the user typed on this record.
    bool KimlikNoTyped() const;
    QString StudentCondition(bool withField) const;
    QString ListsCondition(bool withField) const;
    QString ReportSelection() const;
    void SetReportVariables();
    void ConnectPhotos();
    void SaveShownPhoto();
    void BtnResimAktarMouseDown(Qt::MouseButton button);
    // Left button: import, right button: export, with the command disabled
    // and the picture control's automatic display off meanwhile.
    void ImportOrExport(QPushButton* command, Qt::MouseButton button, void (TAnaForm::*importer)(),
                        void (TAnaForm::*exporter)());
    QStringList AskPhotoFiles(const QString& folder);

    friend class TLongCommand;
    TLongCommand* longCommand_ = nullptr;  // the command whose loop runs now
    bool shown_ = false;
    // What the user last typed into the identity edit since the record went
    // into edit; nothing when the user has not changed it.
    std::optional<QString> typedKimlikNo_;
    int LastBelgeNo = 0;
    // OkulunAdi, BelgeSeriNo, BelgeTarihi, MeslekAlani, MeslekDali, VermeNedeni, DuzenTarihi.
    std::array<QVariant, 7> CopyBuffer;
};
