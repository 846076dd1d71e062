/*
 * Keeps a working date and data folder name and derives from them, under a base path, a data path,
 * a year path and a common path, with a fixed-size dialog to pick both. The setters for date,
 * folders, style and flags recompute the paths through UpdatePaths. Execute runs BeforeExecute,
 * optionally the dialog, then creates the folders and runs AfterExecute; showing the dialog
 * refills its folder list, filtered by the upper-cased names in ExcludeDirList.
 */
#include "DateDir.h"

#include "ComponentDialog.h"
#include "LibTarvik.h"

#include <QCollator>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

namespace {

constexpr int BoxHeight = 21;
constexpr int LabelHeight = 15;
constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 25;

// Exclusions are compared after upper-casing in the current locale, so letters match the way the
// user's language cases them.
QString Upper(const QString& text) { return QLocale().toUpper(text); }

QString Padded(int number, int width) { return QString::number(number).rightJustified(width, u'0'); }

}  // namespace

TDateDir::TDateDir(QObject* owner) : QObject(owner)
{
    CreateForm();
    // The order matters: the form must exist first because SetDataDir and SetDate write into its
    // edit boxes, and the base path must be set before them because UpdatePaths builds on it.
    basePath_ = QStringLiteral("./");
    SetDataDir(QStringLiteral("Data"));
    SetDate(Today());
    SetExcludeDirs(QStringLiteral("PrgData") + Delimiter + QStringLiteral("Dcu"));
    SetCommonDir(QString());
}

TDateDir::~TDateDir() { delete form_; }

void TDateDir::CreateForm()
{
    auto* form = new TComponentDialog(qobject_cast<QWidget*>(parent()));
    form_ = form;
    form->setWindowTitle(QStringLiteral("Tarih ve Veritabanı Belirleme"));
    form->resize(300, 300);
    int y = marginSpacing_;

    editDate_ = new QDateEdit(form);
    editDate_->setCalendarPopup(true);
    editDate_->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    editDate_->setGeometry(editLeftPos_, y, 97, BoxHeight);
    labelDate_ = new QLabel(QStringLiteral("İşlem Tarihi..."), form);
    // Labels are centred vertically on their box: (21 - 15) / 2 = 3 pixels lower.
    labelDate_->setGeometry(marginSpacing_, y + (BoxHeight - LabelHeight) / 2, editLeftPos_ - marginSpacing_, LabelHeight);
    labelDate_->setBuddy(editDate_);
    editDate_->setAccessibleName(labelDate_->text());

    y += BoxHeight + lineSpacing_;
    editDataDir_ = new QComboBox(form);
    editDataDir_->setEditable(true);
    editDataDir_->setInsertPolicy(QComboBox::NoInsert);
    editDataDir_->setMaxVisibleItems(20);
    editDataDir_->setGeometry(editLeftPos_, y, form->width() - editLeftPos_ - marginSpacing_, BoxHeight);
    labelDataDir_ = new QLabel(QStringLiteral("Veritabanı....."), form);
    labelDataDir_->setGeometry(marginSpacing_, y + (BoxHeight - LabelHeight) / 2, editLeftPos_ - marginSpacing_, LabelHeight);
    labelDataDir_->setBuddy(editDataDir_);
    editDataDir_->setAccessibleName(labelDataDir_->text());

    y += BoxHeight + marginSpacing_;
    // The buttons split the spare width into three equal gaps: in a 300-wide form, (300 - 150) / 3
    // = 50, so OK starts at 50 and Cancel at 300 - 75 - 50 = 175.
    const int okLeft = (form->width() - 2 * ButtonWidth) / 3;
    btnOk_ = new QPushButton(QStringLiteral("Tamam"), form);
    btnOk_->setGeometry(okLeft, y, ButtonWidth, ButtonHeight);
    btnOk_->setDefault(true);
    btnOk_->setAccessibleName(btnOk_->text());
    btnCancel_ = new QPushButton(QStringLiteral("Vazgeç"), form);
    btnCancel_->setGeometry(form->width() - ButtonWidth - okLeft, y, ButtonWidth, ButtonHeight);
    btnCancel_->setAccessibleName(btnCancel_->text());
    // OK closes only when BtnOkClick accepts the input; Cancel rejects directly, which FormClose
    // can still veto.
    connect(btnOk_, &QPushButton::clicked, form, [this, form] {
        if (BtnOkClick())
            form->done(QDialog::Accepted);
    });
    connect(btnCancel_, &QPushButton::clicked, form, &QDialog::reject);

    // footerSpacing_ is the strip under the fields that FormResize keeps the buttons in when the
    // dialog's size changes.
    footerSpacing_ = ButtonHeight + 2 * marginSpacing_;
    form->setFixedSize(form->width(), y + ButtonHeight + marginSpacing_);
    form->CanClose = [this](int& result) { return FormClose(result); };
    form->OnResize = [this] { FormResize(); };
    form->OnShow = [this] { FormShow(); };
}

void TDateDir::FormResize()
{
    const int width = form_->width();
    const int okLeft = (width - 2 * ButtonWidth) / 3;
    const int buttonTop = form_->height() - footerSpacing_ + marginSpacing_;
    btnOk_->move(okLeft, buttonTop);
    btnCancel_->move(width - ButtonWidth - okLeft, buttonTop);
    editDataDir_->resize(width - editLeftPos_ - marginSpacing_, BoxHeight);
}

void TDateDir::FormShow() { ReadDbNamesList(); }

// Without CanCancel only an accepted result may close, so Cancel and the close button do nothing.
bool TDateDir::FormClose(int modalResult) { return CanCancel || modalResult == QDialog::Accepted; }

bool TDateDir::BtnOkClick()
{
    const QString name = editDataDir_->currentText();
    // An empty name is refused only while the folder box is enabled; a disabled box accepts
    // whatever it holds.
    if (editDataDir_->isEnabled() && name.isEmpty())
        return false;
    if (ExcludeDirList.contains(Upper(name)))
        return false;
    // A name StaysInside rejects is reported to OnRefuseDataDir, and the dialog stays open.
    if (!LibTarvik::StaysInside(name)) {
        if (OnRefuseDataDir)
            OnRefuseDataDir(*this, name);
        return false;
    }
    SetDataDir(name);
    // The picker shows the day only: the time of day of the date stays.
    SetDate(JoinDateTime(static_cast<qint64>(FromQDate(editDate_->date())), SplitDateTime(date_).MSecOfDay));
    return true;
}

bool TDateDir::Execute(bool showForm)
{
    if (BeforeExecute)
        BeforeExecute(*this);
    // With showForm false the current settings count as accepted and the folders are made without
    // asking.
    const bool result = !showForm || form_->exec() == QDialog::Accepted;
    if (result) {
        CreateDirs();
        if (AfterExecute)
            AfterExecute(*this);
    }
    return result;
}

void TDateDir::CreateDirs() const
{
    // One level each; failures show up later, when the folders are used.
    const auto make = [](const QString& path) {
        if (!QDir(path).exists())
            QDir().mkdir(path);
    };
    if (CreateCommonDir)
        make(commonPath_);
    // CreateYearDir also makes the data folder, which the year folder sits in, before it.
    if (CreateDataDir || CreateYearDir)
        make(dataPath_);
    if (CreateYearDir)
        make(yearPath_);
}

void TDateDir::ListDataFolders(QStringList& names) const
{
    LibTarvik::ListSubFolders(names, basePath_ + QStringLiteral("*.*"), QString(), true);
}

void TDateDir::RemoveExcludedNames(QStringList& names) const
{
    names.removeIf([this](const QString& name) { return ExcludeDirList.contains(Upper(name)); });
}

void TDateDir::ReadDbNamesList()
{
    QStringList names;
    // Starts from the items already in the box, so names given before showing are kept alongside
    // the ones read.
    for (int i = 0; i < editDataDir_->count(); ++i)
        names.append(editDataDir_->itemText(i));
    // A disabled box is neither refilled nor sorted, only cleaned of exclusions.
    if (editDataDir_->isEnabled()) {
        if (OnReadDataDir)
            OnReadDataDir(*this, names);
        else
            ListDataFolders(names);
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::sort(names.begin(), names.end(), collator);
    }
    if (!names.isEmpty() && names.first().isEmpty())
        names.removeFirst();
    RemoveExcludedNames(names);
    // An empty list still offers the current folder; when the current folder is not in a longer
    // list, the first item is selected.
    if (names.isEmpty())
        names.append(dataDir_);
    editDataDir_->clear();
    editDataDir_->addItems(names);
    const int index = editDataDir_->findText(dataDir_, Qt::MatchFixedString);
    editDataDir_->setCurrentIndex(std::max(index, 0));
}

void TDateDir::UpdatePaths()
{
    // A period starting at startMonth_ belongs to the year it began in: with start month 9 and
    // year 2000, month 3 gives "1999-2000" and month 10 gives "2000-2001".
    const int period = month_ < startMonth_ ? year_ - 1 : year_;
    switch (yearDirStyle_) {
    case TYearDirStyles::ysOneYear: yearDir_ = Padded(year_, 4); break;
    case TYearDirStyles::ysTwoYears: yearDir_ = Padded(period, 4) + u'-' + Padded(period + 1, 4); break;
    case TYearDirStyles::ysYearMonth: yearDir_ = Padded(year_, 4) + Padded(month_, 2); break;
    case TYearDirStyles::ysYearMonthDay: yearDir_ = Padded(year_, 4) + Padded(month_, 2) + Padded(day_, 2); break;
    case TYearDirStyles::ysMonthDay: yearDir_ = Padded(month_, 2) + Padded(day_, 2); break;
    }
    if (!useDataDir_)
        dataDir_.clear();
    if (!useYearDir_)
        yearDir_.clear();
    // E.g. base "./", data "Data" and year folder "2000" give "./Data/" and "./Data/2000/"; an
    // empty name makes a path equal the level above.
    dataPath_ = dataDir_.isEmpty() ? basePath_ : LibTarvik::AddTrailingChar(basePath_ + dataDir_, u'/');
    yearPath_ = yearDir_.isEmpty() ? dataPath_ : LibTarvik::AddTrailingChar(dataPath_ + yearDir_, u'/');
}

void TDateDir::SetBasePath(const QString& path)
{
    // The common path depends on the base too, so SetCommonDir is rerun with the current name.
    basePath_ = path.isEmpty() ? QStringLiteral("./") : LibTarvik::AddTrailingChar(path, u'/');
    UpdatePaths();
    SetCommonDir(commonDir_);
}

void TDateDir::SetDataDir(const QString& name)
{
    dataDir_ = name;
    if (OnChangeDataDir)
        OnChangeDataDir(*this, dataDir_);
    UpdatePaths();
    editDataDir_->setEditText(dataDir_);
}

void TDateDir::SetDate(TDateTime date)
{
    date_ = date;
    if (OnChangeDate)
        OnChangeDate(*this, date_);
    const QDate day = DateOf(date_);
    year_ = day.year();
    month_ = day.month();
    day_ = day.day();
    UpdatePaths();
    editDate_->setDate(day);
}

void TDateDir::SetYearDirStyle(TYearDirStyles style)
{
    yearDirStyle_ = style;
    UpdatePaths();
}

void TDateDir::SetStartMonth(int month)
{
    startMonth_ = std::clamp(month, 1, 12);
    // Any start month after January switches to two-year folders; setting 1 leaves the style as it
    // is.
    if (startMonth_ > 1)
        SetYearDirStyle(TYearDirStyles::ysTwoYears);
}

void TDateDir::SetUseDataDir(bool use)
{
    useDataDir_ = use;
    UpdatePaths();
}

void TDateDir::SetUseYearDir(bool use)
{
    useYearDir_ = use;
    UpdatePaths();
}

void TDateDir::SetExcludeDirs(const QString& names)
{
    excludeDirs_ = names;
    ExcludeDirList.clear();
    LibTarvik::SplitDelimited(Upper(names), ExcludeDirList, Delimiter, true);
}

void TDateDir::SetCommonDir(const QString& name)
{
    // Rebuilds the exclusion list to hold the new common folder in place of the old one: both
    // names are removed case-insensitively, then the new one is appended. E.g. PrgData and Dcu
    // with common folder Shared gain Shared; changing it to Common then swaps Shared for Common.
    QString excluded = excludeDirs_;
    if (!excluded.isEmpty() && (!commonDir_.isEmpty() || !name.isEmpty())) {
        QStringList entries;
        LibTarvik::SplitDelimited(excluded, entries, Delimiter, true);
        entries.removeIf([&](const QString& entry) {
            const QString upper = Upper(entry);
            return upper == Upper(commonDir_) || upper == Upper(name);
        });
        excluded = entries.join(Delimiter);
    }
    if (!name.isEmpty())
        excluded += (excluded.isEmpty() ? QString() : QString(Delimiter)) + name;
    if (excluded != excludeDirs_)
        SetExcludeDirs(excluded);
    commonDir_ = name;
    commonPath_ = name.isEmpty() ? basePath_ : LibTarvik::AddTrailingChar(basePath_ + name, u'/');
}

void TDateDir::SetIsLocalDatabase(bool local)
{
    if (local != isLocalDatabase_)
        ShowLocalDbList = local;
    isLocalDatabase_ = local;
}

void TDateDir::SetTitle(const QString& text) { form_->setWindowTitle(text); }
void TDateDir::SetBtnOk(const QString& text) { btnOk_->setText(text); }
void TDateDir::SetBtnCancel(const QString& text) { btnCancel_->setText(text); }
void TDateDir::SetLabelDataDir(const QString& text) { labelDataDir_->setText(text); }
void TDateDir::SetLabelDate(const QString& text) { labelDate_->setText(text); }
void TDateDir::SetNewDataDir(bool typing) { editDataDir_->setEditable(typing); }
void TDateDir::SetChangeDate(bool enabled) { editDate_->setEnabled(enabled); }
void TDateDir::SetChangeDataDir(bool enabled) { editDataDir_->setEnabled(enabled); }

void TDateDir::SetMaxDataDirLength(int length)
{
    // Without a line edit, as in a non-editable box, the limit can be neither set nor read; 32767
    // stands for no limit and reads back as 0.
    if (editDataDir_->lineEdit())
        editDataDir_->lineEdit()->setMaxLength(length > 0 ? length : 32767);
}

int TDateDir::MaxDataDirLength() const
{
    const int length = editDataDir_->lineEdit() ? editDataDir_->lineEdit()->maxLength() : 0;
    return length == 32767 ? 0 : length;
}

int TDateDir::FormWidth() const { return form_->width(); }

void TDateDir::SetFormWidth(int width)
{
    if (width == form_->width())
        return;
    form_->setFixedWidth(width);
    FormResize();  // a hidden dialog hears of the resize only when shown
}

int TDateDir::FormHeight() const { return form_->height(); }

void TDateDir::SetFormHeight(int height)
{
    if (height == form_->height())
        return;
    form_->setFixedHeight(height);
    FormResize();
}
