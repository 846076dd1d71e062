// The main window's toolbar and pages, laid out with Qt layouts.

#include "fAnaForm.h"

#include "components/DBCombos.h"
#include "components/DBImages.h"
#include "components/DatePicker.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/DBCheckBox.h"
#include "platform/controls/DBComboBox.h"
#include "platform/controls/DBEdit.h"
#include "platform/controls/DBNavigator.h"
#include "platform/controls/SvgIcon.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/text/FormatSettings.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

namespace {

// The program's own pictures, the same on every desktop: ":/main/icons/<name>.svg".
QIcon ProgramIcon(const char* name)
{
    return SvgIcon(QStringLiteral(":/main/icons/%1.svg").arg(QLatin1StringView(name)));
}

// The button shows only an icon, so its hint serves as both tooltip and accessible name. Adding it
// through addWidget places it after the buttons already on the bar.
QToolButton* ToolButton(QToolBar* bar, const QIcon& icon, const QString& hint)
{
    auto* button = new QToolButton(bar);
    button->setIcon(icon);
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    bar->addWidget(button);
    return button;
}

// Icon-only page buttons are given an empty caption; their hint then becomes the accessible name
// instead.
QPushButton* PageButton(QWidget* parent, const QIcon& icon, const QString& caption, const QString& hint)
{
    auto* button = new QPushButton(icon, caption, parent);
    button->setToolTip(hint);
    button->setAccessibleName(caption.isEmpty() ? hint : caption);
    return button;
}

TDBEdit* FieldEdit(QWidget* parent, TDataSource* source, const char* field)
{
    auto* edit = new TDBEdit(parent);
    edit->SetDataSource(source);
    edit->SetDataField(QString::fromLatin1(field));
    return edit;
}

// A label's text without the dots that fill it to the width of its column
// ("Adı..........."); dots inside ("T.C.Kimlik No") belong to it.
QString LabelName(const QString& label) { return QString(label).remove(QRegularExpression(QStringLiteral("[. ]+$"))); }

// A form row whose label names the control for screen readers too, unless
// the control was given a name of its own.
void AddRow(QFormLayout* form, const QString& label, QWidget* control, QWidget* field = nullptr)
{
    // When the control is a composite row made by Beside, field is the edit inside it, and that
    // edit, not the row widget, receives the label's name and the buddy link.
    QWidget* named = field ? field : control;
    // A name already set, as by NamedEdit or a caller before AddRow, is kept; otherwise the label
    // text is used without its trailing dots, so "Adı..........." names the edit "Adı".
    if (named->accessibleName().isEmpty())
        named->setAccessibleName(LabelName(label));
    auto* caption = new QLabel(label);
    // The buddy link sends focus to the field when the label is clicked or its mnemonic is used.
    caption->setBuddy(named);
    form->addRow(caption, control);
}

// A field's edit named for screen readers; an edit beside another one in a
// form row needs a name of its own, the row's label naming the first.
TDBEdit* NamedEdit(QWidget* parent, TDataSource* source, const char* field, const QString& name)
{
    TDBEdit* edit = FieldEdit(parent, source, field);
    edit->setAccessibleName(name);
    return edit;
}

// The width at which an edit shows the sample text whole, with its own font
// and frame (as QLineEdit sizes itself, with the 2-pixel margin it keeps
// on either side of the text).
int WidthFor(const QLineEdit* edit, const QString& sample)
{
    QStyleOptionFrame option;
    // Initialising from the edit gives the style the edit's font, state and palette, so the size
    // matches what this edit actually draws.
    option.initFrom(edit);
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    const QMargins margins = edit->textMargins();
    // The text box is the sample's advance plus 2 pixels on each side plus the text margins. Its
    // height is the font height plus the vertical margins.
    const QSize text(edit->fontMetrics().horizontalAdvance(sample) + 2 * 2 + margins.left() + margins.right(),
                     edit->fontMetrics().height() + margins.top() + margins.bottom());
    // The style adds its frame and padding around that text box, giving the edit's outer width.
    return edit->style()->sizeFromContents(QStyle::CT_LineEdit, &option, text, edit).width();
}

// An edit never narrower than the sample text; it grows with the window.
void ShowsWhole(QLineEdit* edit, const QString& sample) { edit->setMinimumWidth(WidthFor(edit, sample)); }

// A form whose fields take the width the window gives them.
QFormLayout* GrowingForm()
{
    auto* form = new QFormLayout;
    // Without this policy some styles keep fields at their size hint; with it, every field not of
    // fixed size stretches to the column width.
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    return form;
}

// Several controls side by side in one form cell.
QWidget* Beside(std::initializer_list<QWidget*> widgets, int stretchFirst = 1)
{
    // Created without a parent; it is reparented when the form adds it.
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    // Zero margins keep the row's contents aligned with the single fields above and below it.
    layout->setContentsMargins(0, 0, 0, 0);
    bool first = true;
    for (QWidget* widget : widgets) {
        // Only the first widget gets stretch, so extra width goes to it. In Beside({edit, picker})
        // the edit widens while the calendar button keeps its size.
        layout->addWidget(widget, first ? stretchFirst : 0);
        first = false;
    }
    return row;
}

// A date field's edit with the calendar button beside it.
void AddDateRow(QFormLayout* form, const QString& label, QWidget* page, TDataSource* source, const char* field,
                TDBEdit*& edit, TDBEditDates*& picker)
{
    edit = FieldEdit(page, source, field);
    // The sample is a date with a two-digit day and month, formatted with the date format
    // currently in effect, so the edit fits the widest date that format produces.
    ShowsWhole(edit, DateToStr(EncodeDate(2088, 12, 28)));
    picker = new TDBEditDates(page);
    // Links the picker to the edit, so the picker works through that edit rather than through a
    // data field of its own.
    picker->SetDBEdit(edit);
    // The calendar button's name is the label's name followed by " takvimi", for example "Doğum
    // Tarihi takvimi".
    picker->setAccessibleName(LabelName(label) + QStringLiteral(" takvimi"));
    // The edit is passed as the field, so the label names and focuses the edit and not the row
    // that holds both controls.
    AddRow(form, label, Beside({edit, picker}), edit);
}

TDBNavigator* Navigator(QWidget* parent, TDataSource* source)
{
    auto* navigator = new TDBNavigator(parent);
    using enum TNavigateBtn;
    // This list sets which navigator buttons are shown.
    navigator->SetVisibleButtons({nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbPost, nbCancel, nbRefresh});
    // The navigator's delete button removes the record without asking first.
    navigator->ConfirmDelete = false;
    navigator->SetDataSource(source);
    return navigator;
}

TDBComboBox* ListCombo(QWidget* parent, TDataSource* source, const char* field)
{
    auto* combo = new TDBComboBox(parent);
    // Items are kept sorted, and at most 24 show at once when the list opens.
    combo->SetSorted(true);
    combo->setMaxVisibleItems(24);
    // Long school and field names would otherwise claim the width of the
    // whole page; the combo grows with the window and its list shows them whole.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The minimum width is 12 characters; wider names show in the open list.
    combo->setMinimumContentsLength(12);
    combo->SetDataSource(source);
    combo->SetDataField(QString::fromLatin1(field));
    return combo;
}

}  // namespace

void TAnaForm::CreateToolBar()
{
    ToolBar1 = addToolBar(QStringLiteral("Araçlar"));
    ToolBar1->setMovable(false);
    ToolBar1->setIconSize(QSize(22, 22));
    // The main window watches the toolbar so that eventFilter can turn a double click on it into
    // ToolBar1DblClick.
    ToolBar1->installEventFilter(this);
    BtnOpenDB = ToolButton(ToolBar1, ProgramIcon("open-database"), QStringLiteral("Dosya Aç"));
    BtnCloseDB = ToolButton(ToolBar1, ProgramIcon("close-database"), QStringLiteral("Dosya Kapat"));
    ToolBar1->addSeparator();
    BtnDbSettings = ToolButton(ToolBar1, ProgramIcon("database-settings"), QStringLiteral("Veritabanı Ayarı"));
    BtnRepairDB = ToolButton(ToolBar1, ProgramIcon("repair-database"), QStringLiteral("Dosya Bakımı"));
    BtnPassword = ToolButton(ToolBar1, ProgramIcon("user-password"), QStringLiteral("Kullanıcı Şifresi"));
    ToolBar1->addSeparator();
    BtnDeleteDB = ToolButton(ToolBar1, ProgramIcon("delete-database"), QStringLiteral("Veritabanı Sil"));
    BtnSaveToFile = ToolButton(ToolBar1, ProgramIcon("save-csv"), QStringLiteral("Öğrencileri CSV Dosyasına Kaydet"));
    ToolBar1->addSeparator();
    BtnShowManual = ToolButton(ToolBar1, ProgramIcon("manual"), QStringLiteral("Kullanma Kılavuzu"));
    BtnHakkinda = ToolButton(ToolBar1, ProgramIcon("about"), QStringLiteral("Program hakkında"));
    // The delete button starts disabled, while the other toolbar buttons start enabled.
    BtnDeleteDB->setEnabled(false);

    LabelTarih = new QLabel(QStringLiteral("01.01.2014"), ToolBar1);
    // A fixed size keeps the toolbar's layout from shifting whatever text the label later shows.
    LabelTarih->setFixedSize(75, 22);
    LabelTarih->setAlignment(Qt::AlignCenter);
    LabelTarih->setStyleSheet(QStringLiteral("color: red"));
    LabelTarih->setAccessibleName(QStringLiteral("İşlem Tarihi"));
    ToolBar1->addWidget(LabelTarih);

    connect(BtnOpenDB, &QToolButton::clicked, this, &TAnaForm::BtnOpenDBClick);
    connect(BtnCloseDB, &QToolButton::clicked, this, &TAnaForm::BtnCloseDBClick);
    connect(BtnDbSettings, &QToolButton::clicked, this, &TAnaForm::BtnDbSettingsClick);
    connect(BtnRepairDB, &QToolButton::clicked, this, &TAnaForm::BtnRepairDBClick);
    connect(BtnPassword, &QToolButton::clicked, this, &TAnaForm::BtnPasswordClick);
    connect(BtnDeleteDB, &QToolButton::clicked, this, &TAnaForm::BtnDeleteDBClick);
    connect(BtnShowManual, &QToolButton::clicked, this, &TAnaForm::BtnShowManualClick);
    connect(BtnHakkinda, &QToolButton::clicked, this, &TAnaForm::BtnHakkindaClick);
}

// Each check tests both the watched object and the event type, so any other event passes straight
// through.
bool TAnaForm::eventFilter(QObject* watched, QEvent* event)
{
    // A double click on the toolbar's free area.
    if (watched == ToolBar1 && event->type() == QEvent::MouseButtonDblClick)
        ToolBar1DblClick();
    // Left or right button on the photo and student list transfer buttons.
    if (watched == BtnResimAktar && event->type() == QEvent::MouseButtonPress && BtnResimAktar->isEnabled())
        BtnResimAktarMouseDown(static_cast<QMouseEvent*>(event)->button());
    if (watched == BtnOgrenciAktar && event->type() == QEvent::MouseButtonPress && BtnOgrenciAktar->isEnabled())
        BtnOgrenciAktarMouseDown(static_cast<QMouseEvent*>(event)->button());
    // The base result is always returned, so the filter never consumes the event and the buttons
    // still receive their presses and clicks.
    return QMainWindow::eventFilter(watched, event);
}

void TAnaForm::CreateStudentPage()
{
    // The tab's page widget already exists; this builds its layout and controls.
    QWidget* page = TabOgrenciBilgileri;
    auto* layout = new QVBoxLayout(page);

    auto* commands = new QHBoxLayout;
    DBNavigator1 = Navigator(page, DataOgrenciler);
    commands->addWidget(DBNavigator1);
    // These buttons show only icons, so each hint becomes its accessible name through PageButton.
    BtnArama = PageButton(page, ControlIcon("find"), {}, QStringLiteral("Kayıt Arama"));
    BtnKopyala = PageButton(page, ProgramIcon("copy"), {}, QStringLiteral("Sağ sütundaki bilgileri kopyalar"));
    BtnYapistir = PageButton(page, ProgramIcon("paste"), {}, QStringLiteral("Bilgileri sağ sütuna yapıştırır"));
    BtnDataGonder = PageButton(page, ProgramIcon("create-transfer"), {}, QStringLiteral("Öğrenci Transfer Dosyası Oluştur"));
    BtnDataAktar = PageButton(page, ProgramIcon("merge-transfer"), {}, QStringLiteral("Öğrenci Transfer Dosyasını Birleştir"));
    for (QPushButton* button : {BtnArama, BtnKopyala, BtnYapistir, BtnDataGonder, BtnDataAktar})
        commands->addWidget(button);
    commands->addStretch();
    // The record number stands with the navigator, so that the identity
    // number beside its button has the width of the column.
    DBEdit20 = FieldEdit(page, DataOgrenciler, "KayitNo");
    // The record number is shown but cannot be edited here.
    DBEdit20->SetReadOnly(true);
    DBEdit20->setToolTip(QStringLiteral("Kayıt No"));
    DBEdit20->setAccessibleName(QStringLiteral("Kayıt No"));
    // The edit is fixed at the width of six digits.
    DBEdit20->setFixedWidth(WidthFor(DBEdit20, QStringLiteral("999999")));
    auto* recordNumber = new QLabel(QStringLiteral("Kayıt No"), page);
    recordNumber->setBuddy(DBEdit20);
    commands->addWidget(recordNumber);
    commands->addWidget(DBEdit20);
    layout->addLayout(commands);

    auto* columns = new QHBoxLayout;
    auto* left = GrowingForm();
    DBEdit1 = FieldEdit(page, DataOgrenciler, "KimlikNo");
    // The identity edit never gets narrower than eleven digits, and the button beside it keeps its
    // own width.
    ShowsWhole(DBEdit1, QStringLiteral("99999999999"));
    BtnKayitGoster = PageButton(page, ProgramIcon("show-record"), {}, QStringLiteral("Kayıt Göster"));
    // A click leaves the focus, and the number typed to look for, in the
    // identity edit: taking the focus would write the number into the record.
    BtnKayitGoster->setFocusPolicy(Qt::TabFocus);
    AddRow(left, QStringLiteral("T.C.Kimlik No"), Beside({DBEdit1, BtnKayitGoster}), DBEdit1);
    AddRow(left, QStringLiteral("Adı..........."), FieldEdit(page, DataOgrenciler, "Adi"));
    AddRow(left, QStringLiteral("Soyadı......."), FieldEdit(page, DataOgrenciler, "Soyadi"));
    AddRow(left, QStringLiteral("Baba Adı...."), FieldEdit(page, DataOgrenciler, "BabaAdi"));
    AddRow(left, QStringLiteral("Ana Adı....."), FieldEdit(page, DataOgrenciler, "AnneAdi"));
    DBComboBox1 = new TDBComboBox(page);
    // A drop-down list style allows only the three listed values to be chosen.
    DBComboBox1->SetStyle(TComboBoxStyle::csDropDownList);
    DBComboBox1->SetItems({QStringLiteral("Erkek"), QStringLiteral("Kadın"), QStringLiteral("Kız")});
    DBComboBox1->SetDataSource(DataOgrenciler);
    DBComboBox1->SetDataField(QStringLiteral("Cinsiyeti"));
    AddRow(left, QStringLiteral("Cinsiyeti....."), DBComboBox1);
    AddRow(left, QStringLiteral("Doğum Yeri"), FieldEdit(page, DataOgrenciler, "DogumYeri"));
    AddDateRow(left, QStringLiteral("Doğum Tarihi"), page, DataOgrenciler, "DogumTarihi", DBEditDogumTarihi, DBEditDates1);
    // Both buttons react differently to the left and the right mouse button through eventFilter,
    // which is why their hint says so.
    BtnOgrenciAktar = PageButton(page, ProgramIcon("student-list"), QStringLiteral("Öğrencileri İçe / Dışa Aktar"),
                                 QStringLiteral("Sol / Sağ tıklayınız"));
    BtnResimAktar = PageButton(page, ProgramIcon("photos"), QStringLiteral("Resimleri İçe / Dışa Aktar"),
                               QStringLiteral("Sol / Sağ tıklayınız"));
    // A row given a single widget spans both of the form's columns.
    left->addRow(BtnOgrenciAktar);
    left->addRow(BtnResimAktar);
    // The left and right forms share the page's width in the ratio 2 to 3, and the photo column
    // keeps its fixed size.
    columns->addLayout(left, 2);

    auto* right = GrowingForm();
    DBComboOkullar = ListCombo(page, DataOgrenciler, "OkulunAdi");
    DBComboAlanlar = ListCombo(page, DataOgrenciler, "MeslekAlani");
    DBComboDallar = ListCombo(page, DataOgrenciler, "MeslekDali");
    // The lists of a new installation; the parameters record replaces them.
    DBComboOkullar->SetItems({QStringLiteral("Anadolu Meslek Lisesi"), QStringLiteral("Anadolu Teknik Lisesi"),
                              QStringLiteral("Endüstri Meslek Lisesi"), QStringLiteral("Teknik Lisesi")});
    DBComboAlanlar->SetItems({QStringLiteral("Elektrik-Elektronik Teknolojileri"), QStringLiteral("Makina Teknolojileri"),
                              QStringLiteral("Tekstil Teknolojileri")});
    DBComboDallar->SetItems({QStringLiteral("Elektrik"), QStringLiteral("Elektronik"), QStringLiteral("Makina"),
                             QStringLiteral("Tekstil")});
    AddRow(right, QStringLiteral("Okulun Adı...."), DBComboOkullar);
    AddRow(right, QStringLiteral("Meslek Alanı.."), DBComboAlanlar);
    AddRow(right, QStringLiteral("Meslek Dalı..."), DBComboDallar);
    AddRow(right, QStringLiteral("Belge Seri No"), FieldEdit(page, DataOgrenciler, "BelgeSeriNo"));
    AddDateRow(right, QStringLiteral("Belge Tarihi.."), page, DataOgrenciler, "BelgeTarihi", DBEditBelgeTarihi, DBEditDates2);
    AddRow(right, QStringLiteral("Belge No....."), FieldEdit(page, DataOgrenciler, "BelgeNo"));
    TDBEdit* reason = FieldEdit(page, DataOgrenciler, "VermeNedeni");
    // The "Madde" label follows the reason edit, and the row's label names and focuses the edit.
    AddRow(right, QStringLiteral("Veriliş Gereği.."), Beside({reason, new QLabel(QStringLiteral("Madde"))}), reason);
    AddDateRow(right, QStringLiteral("Düzenle.Tarihi"), page, DataOgrenciler, "DuzenTarihi", DBEditDuzenTarihi, DBEditDates3);
    DBCombos1 = new TDBCombos(page);
    DBCombos1->SetItems({QStringLiteral("Sınavsız"), QStringLiteral("Sınavla")});
    // The item's index is stored in the field rather than its text. HakedisTipi defaults to 0, so
    // a new record shows "Sınavsız".
    DBCombos1->SetUseItemIndex(true);
    DBCombos1->SetDataSource(DataOgrenciler);
    DBCombos1->SetDataField(QStringLiteral("HakedisTipi"));
    AddRow(right, QStringLiteral("Hak Ediş Şekli"), DBCombos1);
    columns->addLayout(right, 3);

    auto* photo = new QVBoxLayout;
    Resim = new TDBImages(page);
    Resim->setObjectName(QStringLiteral("Resim"));
    // A fixed 105 by 130 box; SetStretch is enabled for the picture shown in it.
    Resim->setFixedSize(105, 130);
    Resim->SetStretch(true);
    Resim->setToolTip(QStringLiteral("Resim için çift tıklayın"));
    Resim->setAccessibleName(Resim->toolTip());
    // The photo reads from DataResimler, a data source separate from the one the student fields
    // use.
    Resim->SetDataSource(DataResimler);
    Resim->SetDataField(QStringLiteral("Resim"));
    LabelPicInfo = new QLabel(QStringLiteral("0x0 Piksel"), page);
    LabelPicInfo->setAlignment(Qt::AlignCenter);
    photo->addWidget(Resim);
    photo->addWidget(LabelPicInfo);
    photo->addStretch();
    columns->addLayout(photo);
    layout->addLayout(columns);
    layout->addStretch();
}

void TAnaForm::CreateParametersPage()
{
    QWidget* page = TabParametreler;
    auto* layout = new QVBoxLayout(page);
    DBNavigator2 = Navigator(page, DataParametre);
    layout->addWidget(DBNavigator2, 0, Qt::AlignLeft);
    auto* form = new QFormLayout;
    // Every control on this page is bound to DataParametre. The named variant also gives the edit
    // its own accessible name.
    const auto edit = [&](const char* field) { return FieldEdit(page, DataParametre, field); };
    const auto named = [&](const char* field, const QString& name) { return NamedEdit(page, DataParametre, field, name); };
    // A person's name with the title beside it, on one or two lines.
    const auto titled = [&](const char* person, const char* title1, const char* title2, const QString& titleName) {
        auto* titles = new QWidget;
        auto* column = new QVBoxLayout(titles);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(named(title1, titleName));
        if (title2)
            column->addWidget(named(title2, titleName + QStringLiteral(", 2. satır")));
        TDBEdit* name = edit(person);
        return std::pair{name, Beside({name, titles})};
    };

    TDBEdit* year = edit("OgrtYili");
    // The record number is disabled and at most 60 pixels wide.
    TDBEdit* number = named("KayitNo", QStringLiteral("Kayıt No"));
    number->setEnabled(false);
    number->setMaximumWidth(60);
    DBCheckBox1 = new TDBCheckBox(QStringLiteral("Belgeler Fotoğraflı Olsun"), page);
    DBCheckBox1->SetDataSource(DataParametre);
    DBCheckBox1->SetDataField(QStringLiteral("BelgeResimli"));
    // The check box's own text serves as its accessible name, so LabelFields gives its field the
    // same label.
    DBCheckBox1->setAccessibleName(DBCheckBox1->text());
    // The year edit stays the row's field, so the label names and focuses it while the number and
    // check box keep their own names.
    AddRow(form, QStringLiteral("Eğitim-Öğretim Yılı........."), Beside({year, number, DBCheckBox1}), year);
    AddRow(form, QStringLiteral("Merkezin / Okulun Adı...."), edit("OkulunAdi"));
    TDBEdit* province = named("OkulunIli", QStringLiteral("Okulun İli"));
    AddRow(form, QStringLiteral("Okulun İli - İlçesi.........."),
           Beside({province, named("OkulunIlcesi", QStringLiteral("Okulun İlçesi"))}), province);
    // The row's label names the person on its left and the title on its right.
    const struct {
        const char* label;
        const char* person;
        const char* personName;
        const char* title1;
        const char* title2;
        const char* titleName;
    } people[] = {
        {"Vali Adı Soyadı - Ünvanı..", "ValininAdi", "Vali Adı Soyadı", "ValiUnvani1", "ValiUnvani2", "Vali Ünvanı"},
        {"M.Eğitim Müdürü - Ünvanı", "EgitimMuduru", "M.Eğitim Müdürü", "EgtMdUnvani1", "EgtMdUnvani2",
         "M.Eğitim Müdürü Ünvanı"},
        {"M.Eğt.Md.Yrd - Ünvanı...", "EgtMdYrd", "M.Eğt.Md.Yrd", "EgtMdYrdUnvani", nullptr, "M.Eğt.Md.Yrd Ünvanı"},
        {"Okul Müdürü - Ünvanı....", "OkulMuduru", "Okul Müdürü", "MudurUnvani", nullptr, "Okul Müdürü Ünvanı"},
        {"Müdür Yardımcısı - Ünvanı", "OkulMdYrd", "Müdür Yardımcısı", "MdYrdUnvani", nullptr,
         "Müdür Yardımcısı Ünvanı"},
    };
    for (const auto& person : people) {
        const auto [field, row] = titled(person.person, person.title1, person.title2, QString::fromUtf8(person.titleName));
        // The name is set before AddRow, which keeps an existing name. Otherwise a person's edit
        // would be named after the whole row, as in "Vali Adı Soyadı - Ünvanı".
        field->setAccessibleName(QString::fromUtf8(person.personName));
        AddRow(form, QString::fromUtf8(person.label), row, field);
    }
    layout->addLayout(form);
    layout->addStretch();
}

void TAnaForm::CreateListsPage()
{
    QWidget* page = TabListeler;
    auto* layout = new QVBoxLayout(page);
    auto* commands = new QHBoxLayout;
    BtnBelgeBasimi = PageButton(page, ControlIcon("print"), {}, QStringLiteral("Belge Basımı / Önizleme"));
    BtnBelgeOutJPG = PageButton(page, ProgramIcon("jpeg-output"), {}, QStringLiteral("JPG çıktısı ver"));
    BtnBelgeDuzenle = PageButton(page, ProgramIcon("design-template"), {}, QStringLiteral("Çıktı Formunu Düzenle"));
    for (QPushButton* button : {BtnBelgeBasimi, BtnBelgeOutJPG, BtnBelgeDuzenle})
        commands->addWidget(button);
    commands->addStretch();
    layout->addLayout(commands);

    auto* form = new QFormLayout;
    // Each combo is editable, and text typed and confirmed in it is inserted in alphabetical
    // order.
    const auto combo = [&] {
        auto* box = new TComboBox(page);
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::InsertAlphabetically);
        box->setMaxVisibleItems(24);
        return box;
    };
    ComboOkullar = combo();
    ComboAlanlar = combo();
    ComboDallar = combo();
    AddRow(form, QStringLiteral("Okulun Adı......"), ComboOkullar);
    AddRow(form, QStringLiteral("Meslek Alanı...."), ComboAlanlar);
    AddRow(form, QStringLiteral("Meslek Dalı......"), ComboDallar);
    EditKayitNo = new QLineEdit(page);
    // The tooltip asks for record numbers to be separated by commas.
    EditKayitNo->setToolTip(QStringLiteral("Numaralar arasına VİRGÜL koyunuz"));
    AddRow(form, QStringLiteral("Öğr. Kayıt Nosu"), EditKayitNo);
    // Editable, so that a chosen name keeps showing when its file has gone;
    // a typed name names a template, it joins the list only as a file.
    ComboFormList = combo();
    ComboFormList->setInsertPolicy(QComboBox::NoInsert);
    BtnReportsRefresh = PageButton(page, ControlIcon("refresh"), {}, QStringLiteral("Çıktı Formlarını Yenile"));
    // The refresh button sits beside the template list, and the label names and focuses the list.
    AddRow(form, QStringLiteral("Liste Çıktı Formu"), Beside({ComboFormList, BtnReportsRefresh}), ComboFormList);
    layout->addLayout(form);
    layout->addStretch();
}

namespace {

template <class Control>
void LabelFieldsOf(const QWidget* page)
{
    // findChildren searches the whole page, including controls inside the widgets that Beside
    // creates.
    for (const Control* control : page->findChildren<Control*>()) {
        // Controls with no field are skipped. Any other field gets its control's accessible name
        // as its display label.
        if (TField* field = control->Field())
            field->SetDisplayLabel(control->accessibleName());
    }
}

}  // namespace

// Labels the fields of the page's TDBEdit, TDBComboBox and TDBCheckBox controls only. It has to
// run after the page is built, because the page functions set the accessible names it copies.
void TAnaForm::LabelFields(const QWidget* page)
{
    LabelFieldsOf<TDBEdit>(page);
    LabelFieldsOf<TDBComboBox>(page);
    LabelFieldsOf<TDBCheckBox>(page);
}
