/*
 * A fixed-layout dialog that edits the fEdbModule connection settings: connection type, server
 * address and port, data root folder, TLS mode and CA file. FormCreate fills the controls from the
 * stored values. Each left-hand combo then switches its edit between the default value and the
 * stored one. Leaving the port or root-folder edit tidies its text through the event filter.
 * "Kaydet" writes the controls back into the module's values and has EdbModule save them to the
 * settings file; it does not apply them to the session.
 */
#include "fDbSettings.h"

#include "fEdbModule.h"

#include "components/LibTarvik.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace fEdbModule;

namespace {

// Indices of ComboConnectDB's items. Direct and Server are also the indices of ComboIsServerDB's
// two items, which ComboConnectDBChange relies on.
enum ConnectChoice { Direct, Server, Stored };
// Indices of valueItems: 0 is "Varsayılan", 1 is "Kayıtlı olan".
enum ValueChoice { Default, StoredValue };

// Only the position is given; adjustSize makes the label as big as its text.
QLabel* NewLabel(QWidget* parent, const QString& text, int left, int top)
{
    auto* label = new QLabel(text, parent);
    label->move(left, top);
    label->adjustSize();
    return label;
}

// Returns the same pointer with its own type, so callers can keep a QLineEdit* or QPushButton*
// without casting.
template <typename Control>
Control* Place(Control* control, const QString& name, QRect geometry)
{
    control->setGeometry(geometry);
    control->setAccessibleName(name);
    return control;
}

QComboBox* NewCombo(QWidget* parent, const QString& name, QRect geometry, const QStringList& items)
{
    auto* combo = Place(new QComboBox(parent), name, geometry);
    combo->addItems(items);
    return combo;
}

// Text that is not a whole number, the empty text included, becomes DefaultServerPort. Example: "
// 8080 " gives "8080", while "abc" gives the default port.
QString PortText(const QString& text)
{
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    return QString::number(ok ? port : DefaultServerPort);
}

}  // namespace

TDbSettings::TDbSettings(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Veritabanı Ayarı"));
    // Leaves only a title bar and a close button, with no minimise or maximise buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(323, 294);
    setAutoFillBackground(true);
    // The Window colour is painted only because autoFillBackground is on.
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(221, 238, 255));
    setPalette(colours);
    // Tahoma's measures; Liberation Sans has Arial's, close to them.
    QFont font;
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    font.setPointSize(8);
    setFont(font);

    // The order must match ValueChoice.
    const QStringList valueItems{QStringLiteral("Varsayılan"), QStringLiteral("Kayıtlı olan")};
    NewLabel(this, QStringLiteral("Data Bağlantı Tipi"), 12, 15);
    ComboConnectDB = NewCombo(this, QStringLiteral("Data Bağlantı Tipi"), {101, 12, 85, 21},
                              {QStringLiteral("Doğrudan"), QStringLiteral("Sunucu"), QStringLiteral("Kayıtlı olan")});
    ComboIsServerDB = NewCombo(this, QStringLiteral("Bağlantı"), {192, 12, 125, 22},
                               {QStringLiteral("Doğrudan Bağlantı"), QStringLiteral("Sunucu Bağlantısı")});
    ComboIsServerDB->setEnabled(false);  // shows the result of the choice beside it
    NewLabel(this, QStringLiteral("Sunucu IP Adresi"), 12, 42);
    ComboServerIP = NewCombo(this, QStringLiteral("Sunucu IP Adresi"), {101, 39, 85, 21}, valueItems);
    EditServerIP = Place(new QLineEdit(this), QStringLiteral("Sunucu IP Adresi"), {192, 39, 125, 21});
    NewLabel(this, QStringLiteral("Sunucu Port No"), 12, 69);
    ComboServerPort = NewCombo(this, QStringLiteral("Sunucu Port No"), {101, 66, 85, 21}, valueItems);
    EditServerPort = Place(new QLineEdit(this), QStringLiteral("Sunucu Port No"), {192, 66, 125, 21});
    NewLabel(this, QStringLiteral("Data Kök Dizini"), 12, 96);
    ComboDataRootDir = NewCombo(this, QStringLiteral("Data Kök Dizini"), {101, 93, 85, 21}, valueItems);
    NewLabel(this, QStringLiteral("Her yerde aynı olmalıdır"), 192, 96);
    EditDataRootDir = Place(new QLineEdit(this), QStringLiteral("Data Kök Dizini"), {8, 120, 311, 21});
    NewLabel(this, QStringLiteral("Sunucu Şifreleme"), 12, 150);
    ComboSslMode = NewCombo(this, QStringLiteral("Sunucu Şifreleme (TLS)"), {101, 147, 216, 21},
                            {QStringLiteral("Kapalı"), QStringLiteral("Sunucu isterse"), QStringLiteral("Zorunlu"),
                             QStringLiteral("Zorunlu, sertifika doğrulanır")});
    NewLabel(this, QStringLiteral("CA Sertifikası"), 12, 177);
    EditSslRootCert = Place(new QLineEdit(this), QStringLiteral("CA Sertifika Dosyası"), {101, 174, 216, 21});
    EditSslRootCert->setPlaceholderText(QStringLiteral("doğrulama için sertifika dosyası"));

    auto* copyNote = Place(new QLabel(QStringLiteral("Ayar dosyasını, programın yüklendiği her yere kopyalayınız:"), this),
                           QStringLiteral("Ayar dosyası"), {8, 201, 311, 13});
    copyNote->setStyleSheet(QStringLiteral("color: red"));
    LabelFileName = Place(new QLabel(this), QStringLiteral("Ayar dosyası yolu"), {8, 217, 311, 40});
    LabelFileName->setStyleSheet(QStringLiteral("color: blue; font-weight: bold"));
    LabelFileName->setWordWrap(true);
    LabelFileName->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    BtnKaydet = Place(new QPushButton(QStringLiteral("Kaydet"), this), QStringLiteral("Kaydet"), {65, 261, 75, 25});
    BtnVazgec = Place(new QPushButton(QStringLiteral("Vazgeç"), this), QStringLiteral("Vazgeç"), {186, 261, 75, 25});
    BtnKaydet->setDefault(true);

    // Only the user's choices run the handlers, not the program's selections.
    connect(ComboConnectDB, &QComboBox::activated, this, &TDbSettings::ComboConnectDBChange);
    connect(ComboServerIP, &QComboBox::activated, this, &TDbSettings::ComboServerIPChange);
    connect(ComboServerPort, &QComboBox::activated, this, &TDbSettings::ComboServerPortChange);
    connect(ComboDataRootDir, &QComboBox::activated, this, &TDbSettings::ComboDataRootDirChange);
    connect(BtnKaydet, &QPushButton::clicked, this, &TDbSettings::BtnKaydetClick);
    connect(BtnVazgec, &QPushButton::clicked, this, &TDbSettings::BtnVazgecClick);
    // The dialog watches these two edits so that losing the focus tidies their text; see
    // eventFilter.
    EditServerPort->installEventFilter(this);
    EditDataRootDir->installEventFilter(this);
    // This must run last, because it writes into every control created above.
    FormCreate();
}

void TDbSettings::FormCreate()
{
    setWindowTitle(windowTitle() + QStringLiteral(" v") + QStringLiteral("1.0.0.3"));
    LabelFileName->setText(QDir::toNativeSeparators(DbSettingsFile));
    ComboIsServerDB->setCurrentIndex(IsServerDB ? 1 : 0);
    EditServerIP->setText(ServerIP);
    EditServerPort->setText(QString::number(ServerPort));
    EditDataRootDir->setText(DbRootDir);
    // A mode that is not in SslModes gives -1 from indexOf, so the combo shows its first item.
    ComboSslMode->setCurrentIndex(std::max<int>(0, SslModes.indexOf(SslMode)));
    EditSslRootCert->setText(SslRootCert);
    // Starts on "Kayıtlı olan" so that the combos match the stored values just put in the edits.
    ComboConnectDB->setCurrentIndex(Stored);
    for (QComboBox* combo : {ComboServerIP, ComboServerPort, ComboDataRootDir})
        combo->setCurrentIndex(StoredValue);
}

void TDbSettings::showEvent(QShowEvent* event)
{
    // This runs before the base class shows the dialog, so LocalIP is fresh before the user can
    // pick "Sunucu".
    FormShow();
    QDialog::showEvent(event);
}

// LocalIP is static, so every instance of the dialog shares the last address found.
void TDbSettings::FormShow() { LocalIP = LibTarvik::LocalIpAddress(); }

bool TDbSettings::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        if (watched == EditServerPort)
            EditServerPortExit();
        else if (watched == EditDataRootDir)
            EditDataRootDirExit();
    }
    // The event is only observed, never consumed, so the edit still handles its own focus change.
    return QDialog::eventFilter(watched, event);
}

// Example: choosing "Sunucu" sets ComboIsServerDB to "Sunucu Bağlantısı" and the IP combo to
// Default, and ComboServerIPChange then puts LocalIP in the edit. Choosing "Kayıtlı olan" restores
// both combos to the stored state.
void TDbSettings::ComboConnectDBChange()
{
    const int choice = ComboConnectDB->currentIndex();
    if (choice == Direct || choice == Server) {
        ComboIsServerDB->setCurrentIndex(choice);
        ComboServerIP->setCurrentIndex(Default);
    } else {
        ComboIsServerDB->setCurrentIndex(IsServerDB ? 1 : 0);
        ComboServerIP->setCurrentIndex(StoredValue);
    }
    ComboServerIPChange();
}

void TDbSettings::ComboServerIPChange()
{
    if (ComboServerIP->currentIndex() == StoredValue) {
        EditServerIP->setText(ServerIP);
        return;
    }
    // When the connection type is Stored but the IP combo is on Default, no default applies and
    // the edit keeps its text.
    switch (ComboConnectDB->currentIndex()) {
    case Direct: EditServerIP->setText(DefaultServerIP); break;
    case Server: EditServerIP->setText(LocalIP); break;  // the computer at hand is taken to be the server
    default: break;
    }
}

void TDbSettings::ComboServerPortChange()
{
    EditServerPort->setText(QString::number(ComboServerPort->currentIndex() == Default ? DefaultServerPort : ServerPort));
}

void TDbSettings::ComboDataRootDirChange()
{
    // The default root folder is the program's folder.
    EditDataRootDir->setText(ComboDataRootDir->currentIndex() == Default ? fEdbModule::ProgDir : DbRootDir);
}

void TDbSettings::EditServerPortExit() { EditServerPort->setText(PortText(EditServerPort->text())); }

void TDbSettings::EditDataRootDirExit()
{
    const QString text = EditDataRootDir->text();
    // The trailing separator follows the one already used: "C:\Data" gets "\", while "/srv/data"
    // gets "/".
    EditDataRootDir->setText(LibTarvik::AddTrailingChar(text, text.contains(u'\\') ? u'\\' : u'/'));
}

void TDbSettings::BtnKaydetClick()
{
    // Enter saves while the edits still have the focus, before leaving them
    // has tidied their text.
    EditServerPortExit();
    EditDataRootDirExit();
    // Index 1 is "Sunucu Bağlantısı".
    IsServerDB = ComboIsServerDB->currentIndex() == 1;
    ServerIP = EditServerIP->text();
    // The text was just passed through PortText, so it always parses as a number.
    ServerPort = EditServerPort->text().toInt();
    DbRootDir = EditDataRootDir->text();
    // The combo's items follow the order of SslModes, so the index picks the matching mode string.
    SslMode = SslModes.at(ComboSslMode->currentIndex());
    SslRootCert = EditSslRootCert->text().trimmed();
    // This writes the file only; the session and engine still hold the old values until the caller
    // applies them.
    EdbModule->SaveDatabaseSettings();
    accept();
}

void TDbSettings::BtnVazgecClick() { reject(); }
