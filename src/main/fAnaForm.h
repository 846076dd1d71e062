#pragma once

#include <QMainWindow>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolBar;
class QToolButton;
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
    QComboBox* ComboOkullar;
    QComboBox* ComboAlanlar;
    QComboBox* ComboDallar;
    QLineEdit* EditKayitNo;
    QComboBox* ComboFormList;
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
    void FormCreate();
    void FormShow();
    void FormClose();
    void DateDir1AfterExecute();
    void DateDir1ReadDataDir(QStringList& items);
    void DateDir2AfterExecute();
    void CheckLocalDbListClick();
    void RefreshCaption();
    void QueryParametreAfterOpen();
    void QueryParametreNewRecord();
    void QueryParametreAfterScroll();

    bool shown_ = false;
};
