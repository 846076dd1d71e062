// One clerk at the student page, for the tests of several programs on one
// database: the program's main window and database module open the shared
// database and a seeded random mix of adds, edits and deletes of students
// and photos runs for a given time, through the page's own queries. Every
// stored change and every reported error is written to a log, one line each:
//   P <table> <KayitNo> <old mark|-> <new mark> [BelgeNo]   stored
//   D <table> <KayitNo> <old mark>                          deleted
//   C <table> <code>                                        update conflict
//   E <code> <message>                                      any other error
// where <table> is S (students, mark in Adi) or R (photos, mark in Resim).
//
// Arguments: program folder, data folder, server database ("-" for local),
// client number, seconds, seed, log file.

#include "components/DateDir.h"
#include "db/fEdbModule.h"
#include "db/fGeneller.h"
#include "main/fAnaForm.h"
#include "platform/controls/MessageDlg.h"
#include "platform/data/EDBQuery.h"
#include "platform/engine/EEDBError.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTextStream>

#include <cstdio>
#include <memory>

namespace {

QString Mark(const QVariant& value) { return value.isNull() ? QStringLiteral("-") : value.toString(); }

// Writes a line for every change the page's queries store, and for every
// update conflict they report, around the program's own handlers.
class ChangeLog {
public:
    ChangeLog(QTextStream& out, TEDBQuery& query, QChar table, const QString& markField)
        : out_(out), query_(query), table_(table), markField_(markField)
    {
        const auto installedBeforePost = query.BeforePost;
        query.BeforePost = [this, installedBeforePost](TDataSet& dataSet) {
            if (installedBeforePost)
                installedBeforePost(dataSet);
            oldMark_ = dataSet.State() == TDataSetState::dsEdit ? Mark(StoredMark()) : QStringLiteral("-");
            posting_ = true;
        };
        // Stored: the record is back in browse mode, before detail queries
        // follow it (a failing photo then ends the post before AfterPost).
        QObject::connect(&query, &TDataSet::Notified, &query, [this](TDataEvent event, TField*) {
            if (!posting_ || event != TDataEvent::deUpdateState || query_.State() != TDataSetState::dsBrowse)
                return;
            posting_ = false;
            out_ << "P " << table_ << ' ' << query_.FieldByName("KayitNo").AsInteger() << ' ' << oldMark_ << ' '
                 << Mark(query_.FieldByName(markField_).Value());
            if (const TField* number = query_.FindField(QStringLiteral("BelgeNo")))
                out_ << ' ' << number->AsInteger();
            out_ << '\n';
        });
        const auto installedBeforeDelete = query.BeforeDelete;
        query.BeforeDelete = [this, installedBeforeDelete](TDataSet& dataSet) {
            if (installedBeforeDelete)
                installedBeforeDelete(dataSet);
            deleted_ = QStringLiteral("%1 %2").arg(dataSet.FieldByName("KayitNo").AsInteger()).arg(Mark(StoredMark()));
        };
        const auto installedAfterDelete = query.AfterDelete;
        query.AfterDelete = [this, installedAfterDelete](TDataSet& dataSet) {
            out_ << "D " << table_ << ' ' << deleted_ << '\n';
            if (installedAfterDelete)
                installedAfterDelete(dataSet);
        };
        for (TDataSet::TDataSetErrorEvent* event : {&query.OnPostError, &query.OnDeleteError, &query.OnEditError}) {
            const auto installed = *event;
            *event = [this, installed](TDataSet& dataSet, const Exception& error, TDataAction& action) {
                posting_ = false;  // what the handler does next stores nothing
                if (const auto* engineError = dynamic_cast<const EEDBError*>(&error);
                    engineError && (engineError->ErrorCode() == EEDBError::RowDeleted || engineError->ErrorCode() == EEDBError::RowChanged))
                    out_ << "C " << table_ << ' ' << engineError->ErrorCode() << '\n';
                if (installed)
                    installed(dataSet, error, action);
            };
        }
    }

private:
    QVariant StoredMark() const
    {
        QVariant value = query_.RecordValue(query_.RecNo() - 1, query_.FieldByName(markField_).Index());
        return value.typeId() == QMetaType::QByteArray ? QVariant(QString::fromLatin1(value.toByteArray())) : value;
    }

    QTextStream& out_;
    TEDBQuery& query_;
    QChar table_;
    QString markField_;
    QString oldMark_;
    bool posting_ = false;
    QString deleted_;
};

class Clerk {
public:
    Clerk(TAnaForm& form, int client, quint32 seed)
        : students_(*form.QueryOgrenciler), photos_(*form.QueryResimler), client_(client), random_(seed)
    {
    }

    void Work()
    {
        const double pick = random_.generateDouble();
        if (students_.IsEmpty() || pick < 0.25)
            Add();
        else if (pick < 0.6)
            EditStudent();
        else if (pick < 0.8)
            EditPhoto();
        else if (pick < 0.9)
            DeleteStudent();
        else
            students_.Refresh();  // the clerk looks at the list again
    }

    // Leaves both queries in browse mode after a failed step.
    void Recover()
    {
        photos_.Cancel();
        students_.Cancel();
    }

private:
    QString NextMark() { return QStringLiteral("c%1-%2").arg(client_).arg(++sequence_); }

    void Add()
    {
        students_.Append();  // numbered by the page
        students_.FieldByName("Adi").SetAsString(NextMark());
        students_.FieldByName("KimlikNo").SetValue(QVariant::fromValue<qlonglong>(10'000'000'000LL + client_ * 1'000'000LL + sequence_));
        if (random_.bounded(2) == 0) {
            photos_.Edit();
            photos_.FieldByName("Resim").SetAsBytes(NextMark().toLatin1());
        }
        students_.Post();  // stores the photo after the student
    }

    // Half the time one of the first records, which every clerk works on.
    void GoToSomeStudent()
    {
        const int count = students_.RecordCount();
        const int record = random_.bounded(2) == 0 ? random_.bounded(std::min(count, 3)) : random_.bounded(count);
        students_.First();
        students_.MoveBy(record);
    }

    void EditStudent()
    {
        GoToSomeStudent();
        students_.Edit();
        students_.FieldByName("Adi").SetAsString(NextMark());
        students_.Post();
    }

    void EditPhoto()
    {
        GoToSomeStudent();
        photos_.Edit();
        photos_.FieldByName("Resim").SetAsBytes(NextMark().toLatin1());
        photos_.Post();
    }

    void DeleteStudent()
    {
        GoToSomeStudent();
        students_.Delete();
    }

    TEDBQuery& students_;
    TEDBQuery& photos_;
    int client_;
    QRandomGenerator random_;
    int sequence_ = 0;
};

}  // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QStringList args = application.arguments();
    if (args.size() != 8) {
        std::fputs("usage: program-folder data-folder server-database|- client seconds seed log\n", stderr);
        return 2;
    }
    QFile logFile(args[7]);
    if (!logFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 2;
    QTextStream out(&logFile);

    fGeneller::ProgDir = QDir(args[1]).absolutePath() + u'/';
    QDir::setCurrent(fGeneller::ProgDir);
    fGeneller::NewDate = 1;
    TAnaForm form;
    TEdbModule module(fGeneller::ProgDir);
    if (args[3] != u"-")
        module.DBEngine1->ServerDatabase = args[3];
    form.show();
    const TMessageDlgHookScope answers([](const TMessageDlgRequest&) { return TModalResult::mrYes; });
    try {
        form.DateDir1->SetDataDir(args[2]);
        form.DateDir1->Execute(false);
    } catch (const Exception& error) {
        out << "E open " << error.Message() << '\n';
        return 1;
    }

    ChangeLog studentLog(out, *form.QueryOgrenciler, u'S', QStringLiteral("Adi"));
    ChangeLog photoLog(out, *form.QueryResimler, u'R', QStringLiteral("Resim"));
    Clerk clerk(form, args[4].toInt(), args[6].toUInt());
    const QDeadlineTimer deadline(args[5].toInt() * 1000);
    int steps = 0;
    while (!deadline.hasExpired()) {
        ++steps;
        try {
            clerk.Work();
        } catch (const EAbort&) {
            clerk.Recover();  // a conflict: the program shows the stored record
        } catch (const Exception& error) {
            const auto* engineError = dynamic_cast<const EEDBError*>(&error);
            out << "E " << (engineError ? engineError->ErrorCode() : 0) << ' ' << error.Message().simplified() << '\n';
            clerk.Recover();
        }
    }
    out << "steps " << steps << '\n';
    return 0;
}
