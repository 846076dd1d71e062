#pragma once

// Shared by the exchange commands of the main window.

#include "main/KimlikNo.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

#include <QString>

// Runs the work, then the finishing step, also when the work fails: the
// exports save what they have gathered before an error reaches the user.
template <typename TWork, typename TFinish>
void RunThenFinish(TWork&& work, TFinish&& finish)
{
    try {
        work();
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

// The students a merge or an import stored, new ones and updated ones, and
// how many of them have an identity number that fails its check: such
// numbers are stored as the file holds them (foreigners' numbers need not
// follow the rule) and only counted, for the user to look at.
//
// A value the table cannot take (a text longer than its column, a number
// with a fraction) is never cut to fit: the command ends with the field's
// message and the place of the value in the file, the record it was going
// into dropped and the students before it stored.
class TStoredStudents {
public:
    // `store` fills the current record of `students` (in insert or edit)
    // and posts it; `place` names where the file holds the student.
    template <typename TStore>
    void Store(TDataSet& students, bool added, const QString& place, TStore&& store)
    {
        try {
            store();
        } catch (const EDatabaseError& error) {
            students.Cancel();
            throw EDatabaseError(Refused(place, error));
        } catch (const EConvertError& error) {
            students.Cancel();
            throw EConvertError(Refused(place, error));
        } catch (...) {
            students.Cancel();
            throw;
        }
        Count(added, students.FieldByName(QStringLiteral("KimlikNo")).AsString());
    }
    QString Sentence() const
    {
        QString sentence =
            QStringLiteral("%1 öğrenci aktarıldı, %2 yeni, %3 güncellendi").arg(added_ + updated_).arg(added_).arg(updated_);
        if (failingNumbers_ > 0)
            sentence += QStringLiteral("; %1 öğrencinin T.C.Kimlik No'su geçerli bir kimlik numarası değil").arg(failingNumbers_);
        return sentence;
    }

private:
    QString Refused(const QString& place, const Exception& error) const
    {
        return QStringLiteral("%1 aktarılamadı: %2\rÖncekiler: %3.").arg(place, error.Message(), Sentence());
    }
    void Count(bool added, const QString& kimlikNo)
    {
        ++(added ? added_ : updated_);
        if (!kimlikNo.isEmpty() && !KimlikNo::Problem(kimlikNo).isEmpty())
            ++failingNumbers_;
    }

    int added_ = 0;
    int updated_ = 0;
    int failingNumbers_ = 0;
};

// What an export says when its file is written.
inline QString FileSaved(const QString& fileName, int count, const QString& what)
{
    return QStringLiteral("Dosya kaydedildi: %1 (%2 %3)").arg(fileName).arg(count).arg(what);
}
