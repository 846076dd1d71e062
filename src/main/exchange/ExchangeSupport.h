#pragma once

// Shared by the exchange commands of the main window.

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

// The students a merge or an import stored, new ones and updated ones.
class TStoredStudents {
public:
    void Count(bool added) { ++(added ? added_ : updated_); }
    QString Sentence() const
    {
        return QStringLiteral("%1 öğrenci aktarıldı, %2 yeni, %3 güncellendi").arg(added_ + updated_).arg(added_).arg(updated_);
    }

private:
    int added_ = 0;
    int updated_ = 0;
};

// What an export says when its file is written.
inline QString FileSaved(const QString& fileName, int count, const QString& what)
{
    return QStringLiteral("Dosya kaydedildi: %1 (%2 %3)").arg(fileName).arg(count).arg(what);
}
