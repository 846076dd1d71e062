#pragma once

#include "platform/text/DateTime.h"

#include <QObject>
#include <QStringList>

#include <functional>

class QComboBox;
class QDateEdit;
class QDialog;
class QLabel;
class QPushButton;

enum class TYearDirStyles { ysOneYear, ysTwoYears, ysYearMonth, ysYearMonthDay, ysMonthDay };

// Asks, in a small modal dialog, for a working date and a data folder, and
// turns them into folder paths: the base folder, a common folder beside the
// data folders, the data folder and a date-named folder below it. Every
// path ends in "/".
class TDateDir : public QObject {
    Q_OBJECT

public:
    static inline const QString Version = QStringLiteral("4.2.4");

    // The dialog is centred on `owner` when that is a window.
    explicit TDateDir(QObject* owner = nullptr);
    ~TDateDir() override;

    // Shows the dialog (or takes the current values with `showForm` false);
    // on OK makes the folders as configured.
    bool Execute(bool showForm = true);
    void CreateDirs() const;
    // Fills the folder box: the owner's list or the base folder's sub-folders.
    void ReadDbNamesList();

    const QString& BasePath() const { return basePath_; }
    void SetBasePath(const QString& path);
    const QString& DataDir() const { return dataDir_; }
    void SetDataDir(const QString& name);
    const QString& DataPath() const { return dataPath_; }
    const QString& YearDir() const { return yearDir_; }
    const QString& YearPath() const { return yearPath_; }
    const QString& CommonDir() const { return commonDir_; }
    void SetCommonDir(const QString& name);
    const QString& CommonPath() const { return commonPath_; }

    TDateTime Date() const { return date_; }
    void SetDate(TDateTime date);
    int Year() const { return year_; }
    int Month() const { return month_; }
    int Day() const { return day_; }

    TYearDirStyles YearDirStyle() const { return yearDirStyle_; }
    void SetYearDirStyle(TYearDirStyles style);
    int StartMonth() const { return startMonth_; }
    void SetStartMonth(int month);
    bool UseDataDir() const { return useDataDir_; }
    void SetUseDataDir(bool use);
    bool UseYearDir() const { return useYearDir_; }
    void SetUseYearDir(bool use);

    const QString& ExcludeDirs() const { return excludeDirs_; }
    void SetExcludeDirs(const QString& names);
    QChar Delimiter = u';';  // changing it does not split ExcludeDirs again

    void SetTitle(const QString& text);
    void SetBtnOk(const QString& text);
    void SetBtnCancel(const QString& text);
    void SetLabelDataDir(const QString& text);
    void SetLabelDate(const QString& text);
    void SetNewDataDir(bool typing);       // false: pick from the list only
    void SetChangeDate(bool enabled);
    void SetChangeDataDir(bool enabled);
    void SetMaxDataDirLength(int length);  // 0: no limit
    int MaxDataDirLength() const;

    bool CanCancel = true;
    bool CreateCommonDir = false;
    bool CreateDataDir = false;
    bool CreateYearDir = false;
    // Kept for the owner's folder listing; switching IsLocalDatabase also
    // switches ShowLocalDbList.
    bool ShowLocalDbList = true;
    bool IsLocalDatabase() const { return isLocalDatabase_; }
    void SetIsLocalDatabase(bool local);

    QDialog* Form() const { return form_; }
    int FormWidth() const;
    void SetFormWidth(int width);
    int FormHeight() const;
    void SetFormHeight(int height);
    int LineSpacing() const { return lineSpacing_; }
    int MarginSpacing() const { return marginSpacing_; }
    int FooterSpacing() const { return footerSpacing_; }
    int EditLeftPos() const { return editLeftPos_; }

    QComboBox* EditDataDir() const { return editDataDir_; }
    QDateEdit* EditDate() const { return editDate_; }
    QPushButton* ButtonOk() const { return btnOk_; }
    QPushButton* ButtonCancel() const { return btnCancel_; }

    std::function<void(TDateDir&)> BeforeExecute;
    std::function<void(TDateDir&)> AfterExecute;
    std::function<void(TDateDir&, QStringList& items)> OnReadDataDir;
    std::function<void(TDateDir&, QString& dataDir)> OnChangeDataDir;
    std::function<void(TDateDir&, TDateTime& date)> OnChangeDate;
    // OK refused a folder name that would leave the base folder (a full
    // path, a drive, or ".."); the owner may tell the user why.
    std::function<void(TDateDir&, const QString& dataDir)> OnRefuseDataDir;

    // Whether the dialog may close with this result.
    virtual bool FormClose(int modalResult);
    // OK pressed: false keeps the dialog open (empty or excluded name, or
    // one outside the base folder).
    virtual bool BtnOkClick();

protected:
    virtual void CreateForm();
    virtual void FormResize();
    virtual void FormShow();

private:
    void UpdatePaths();
    void RemoveExcludedNames(QStringList& names) const;
    void ListDataFolders(QStringList& names) const;
    QStringList ExcludeDirList;

    const int lineSpacing_ = 4;
    const int marginSpacing_ = 12;
    const int editLeftPos_ = 101;
    int footerSpacing_ = 0;

    QDialog* form_ = nullptr;
    QLabel* labelDataDir_ = nullptr;
    QLabel* labelDate_ = nullptr;
    QComboBox* editDataDir_ = nullptr;
    QDateEdit* editDate_ = nullptr;
    QPushButton* btnOk_ = nullptr;
    QPushButton* btnCancel_ = nullptr;

    TDateTime date_ = 0;
    int year_ = 0;
    int month_ = 0;
    int day_ = 0;
    QString excludeDirs_;
    QString basePath_;
    QString commonDir_;
    QString commonPath_;
    QString dataDir_;
    QString dataPath_;
    QString yearDir_;
    QString yearPath_;
    int startMonth_ = 1;
    TYearDirStyles yearDirStyle_ = TYearDirStyles::ysOneYear;
    bool useDataDir_ = true;
    bool useYearDir_ = true;
    bool isLocalDatabase_ = true;
};
