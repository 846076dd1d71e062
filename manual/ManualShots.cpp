// Makes the manual's pictures from the program's own windows: a program
// folder of its own with a sample register, the main window's pages, the
// database selector, the connection settings, the template designer and a
// long command's progress, each saved as a PNG file in the folder given.
// Run: manual_shots FOLDER (needs no display: it draws offscreen).

#include "components/DBImages.h"
#include "components/DateDir.h"
#include "db/fEdbModule.h"
#include "db/fGeneller.h"
#include "main/fAnaForm.h"
#include "platform/controls/Application.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/MessageDlg.h"
#include "platform/controls/ProgressWindow.h"
#include "platform/data/EDBQuery.h"
#include "platform/report/designer/DesignView.h"
#include "platform/report/designer/Designer.h"
#include "platform/text/Exception.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <map>

namespace {

class TShots {
public:
    explicit TShots(QString folder) : folder_(std::move(folder)) {}

    void Save(QWidget& widget, const char* name) const
    {
        const QString file = folder_ + u'/' + QString::fromLatin1(name) + QStringLiteral(".png");
        if (!widget.grab().save(file))
            throw Exception(QStringLiteral("\"%1\" yazılamadı").arg(file));
    }

    // Runs a command that shows a modal dialog, saves the dialog and closes it.
    void SaveDialogOf(const std::function<void()>& command, const char* name) const
    {
        QTimer::singleShot(200, [this, name] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog)
                return;
            Save(*dialog, name);
            dialog->close();
        });
        command();
    }

private:
    QString folder_;
};

// A passport-like picture: a head and shoulders on a plain background.
QByteArray SamplePhoto()
{
    QImage image(210, 260, QImage::Format_RGB32);
    image.fill(QColor(0xD8, 0xE4, 0xF0));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x45, 0x5A, 0x78));
    painter.drawEllipse(QRectF(30, 170, 150, 160));
    painter.setBrush(QColor(0xE8, 0xC4, 0xA0));
    painter.drawEllipse(QRectF(65, 55, 80, 100));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 90);
    return bytes;
}

void AddStudents(TAnaForm& form)
{
    using TValues = std::map<QString, QVariant>;
    const TValues students[] = {
        {{"KimlikNo", 10000000146LL}, {"Adi", "Ayşe"}, {"Soyadi", "Yılmaz"}, {"BabaAdi", "Mehmet"},
         {"AnneAdi", "Fatma"}, {"Cinsiyeti", "Kız"}, {"DogumYeri", "ORDU"}, {"DogumTarihi", QDate(2006, 4, 12)},
         {"OkulunAdi", "Atatürk Mesleki ve Teknik Anadolu Lisesi"}, {"MeslekAlani", "Bilişim Teknolojileri"},
         {"MeslekDali", "Web Programcılığı"}, {"BelgeSeriNo", "A"}, {"BelgeTarihi", QDate(2024, 6, 21)}},
        {{"KimlikNo", 10000000278LL}, {"Adi", "Mert"}, {"Soyadi", "Demir"}, {"BabaAdi", "Ali"},
         {"AnneAdi", "Zeynep"}, {"Cinsiyeti", "Erkek"}, {"DogumYeri", "SAMSUN"}, {"DogumTarihi", QDate(2005, 11, 3)},
         {"OkulunAdi", "Atatürk Mesleki ve Teknik Anadolu Lisesi"}, {"MeslekAlani", "Elektrik-Elektronik Teknolojileri"},
         {"MeslekDali", "Elektrik Tesisatları ve Pano Montörlüğü"}, {"BelgeSeriNo", "A"}, {"BelgeTarihi", QDate(2024, 6, 21)}},
    };
    TEDBQuery& query = *form.QueryOgrenciler;
    for (const TValues& values : students) {
        query.Append();
        for (const auto& [name, value] : values)
            query.FieldByName(name).SetValue(value);
        query.Post();
        form.QueryResimler->Edit();
        form.QueryResimler->FieldByName(QStringLiteral("Resim")).SetAsBytes(SamplePhoto());
        form.QueryResimler->Post();
    }
    query.First();
}

void FillParameters(TAnaForm& form)
{
    TEDBQuery& parameters = *form.QueryParametre;
    parameters.Edit();
    const std::pair<const char*, const char*> values[] = {
        {"OkulunAdi", "Atatürk Mesleki ve Teknik Anadolu Lisesi"}, {"OkulunIli", "ORDU"}, {"OkulunIlcesi", "ALTINORDU"},
        {"OkulMuduru", "Hasan KAYA"}, {"MudurUnvani", "Okul Müdürü"}, {"EgitimMuduru", "Selim ÖZTÜRK"},
        {"ValininAdi", "Kemal AKSOY"}, {"OgrtYili", "2023-2024"},
    };
    for (const auto& [name, value] : values)
        parameters.FieldByName(QString::fromLatin1(name)).SetAsString(QString::fromUtf8(value));
    parameters.Post();
}

void MakeShots(const TShots& shots)
{
    TAnaForm form;
    TEdbModule module(fGeneller::ProgDir);
    form.show();
    form.DateDir1->SetDataDir(QStringLiteral("2024"));
    form.DateDir1->Execute(false);
    AddStudents(form);
    FillParameters(form);

    form.PageControl1->setCurrentWidget(form.TabOgrenciBilgileri);
    shots.Save(form, "ogrenci-bilgileri");
    form.PageControl1->setCurrentWidget(form.TabParametreler);
    shots.Save(form, "parametreler");
    form.PageControl1->setCurrentWidget(form.TabListeler);
    shots.Save(form, "listeler");
    form.PageControl1->setCurrentWidget(form.TabOgrenciBilgileri);

    shots.SaveDialogOf([&] { form.BtnOpenDBClick(); }, "veritabani-secimi");
    shots.SaveDialogOf([&] { form.BtnDbSettingsClick(); }, "baglanti-ayarlari");

    // The designer on the shipped certificate, as the lists page opens it.
    // This program carries no version of its own to accept the template's stamp by.
    fGeneller::AllReports = true;
    QDir().mkpath(fGeneller::PrgDataDir);
    QFile::copy(QStringLiteral(PARVO_TEMPLATES "/Sertifika.fr3"), fGeneller::PrgDataDir + QStringLiteral("Sertifika.fr3"));
    form.ComboFormList->setEditText(QStringLiteral("Sertifika.fr3"));
    const TfrxDesignerHookScope designer([&](TfrxDesigner& window) {
        window.resize(1280, 860);
        window.show();
        window.View().FitWidth();
        window.Document().Select({{{0, 4}}, {}});
        // The inspector lays out its rows for the selection when events run.
        QCoreApplication::processEvents();
        shots.Save(window, "tasarimci");
    });
    form.BtnBelgeDuzenleClick();

    TProgressWindow progress(&form, form.windowTitle());
    progress.SetWork(QStringLiteral("Öğrenciler aktarılıyor"), 142);
    progress.SetPosition(57);
    progress.show();
    shots.Save(progress, "ilerleme");
    form.close();
}

}  // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argc, argv);
    InstallTurkishTranslations();
    if (argc != 2) {
        std::fprintf(stderr, "Kullanım: manual_shots KLASÖR\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    QTemporaryDir program;
    fGeneller::ProgDir = program.path() + u'/';
    QDir::setCurrent(program.path());
    // Nobody is there to answer a message box: one ends the program, saying what it said.
    const TMessageDlgHookScope messages([](const TMessageDlgRequest& request) -> TModalResult {
        throw Exception(request.Caption + QStringLiteral(": ") + request.Text);
    });
    try {
        MakeShots(TShots(QDir(folder).absolutePath()));
    } catch (const Exception& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.Message()));
        return 1;
    }
    return 0;
}
