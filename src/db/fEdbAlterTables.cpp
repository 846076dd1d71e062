/*
 * Upgrades stored tables through version ladders. Each table's ladder is an ascending list of
 * steps, and each step holds ALTER TABLE clauses, an optional statement to run first and the
 * version to stamp. RunLadder skips the steps the table already has and runs the rest in order on
 * the given query, stopping at the first failure. If the steps end below the target, it stamps the
 * target with a clause-less ALTER TABLE. `current` is updated by reference after each success, so
 * the caller always sees the version actually reached.
 */
#include "fEdbAlterTables.h"

#include "fEdbTables.h"

#include "components/LibTarvik.h"
#include "platform/data/EDBQuery.h"

#include <vector>

using fEdbTables::CollationSuffix;
using fEdbTables::IdentitySuffix;

namespace fEdbAlterTables {
namespace {

// Version is stamped in the same statement as Clauses. The steps of a ladder must be in ascending
// Version order, because RunLadder moves `current` upward as it goes.
struct TUpgradeStep {
    TTableVersion Version;
    QStringList Clauses;
    QStringList CopyFirst;  // a statement whose success the clauses need
};

QString Quoted(const QString& name) { return LibTarvik::QuoteText(name, u'"'); }

// Only an Exception turns into false; other thrown types still leave this function.
bool Execute(TEDBQuery& query, const QStringList& lines)
{
    try {
        query.SetSQL(lines);
        query.ExecSQL();
        return true;
    } catch (const Exception&) {
        return false;  // upgrade statements fail silently
    }
}

// Example: clauses {"A", "B"} and version 1.20 give the lines ALTER TABLE "T", "A,", "B" and
// "VERSION 1.20". Empty clauses give just the ALTER TABLE line and the VERSION line.
bool AlterTable(TEDBQuery& query, const QString& tableName, const QStringList& clauses, TTableVersion version)
{
    QStringList lines{QStringLiteral("ALTER TABLE ") + Quoted(tableName)};
    for (qsizetype i = 0; i < clauses.size(); ++i)
        lines.append(clauses.at(i) + (i + 1 < clauses.size() ? QStringLiteral(",") : QString()));
    lines.append(VersionClause(version));
    return Execute(query, lines);
}

// A step that fails ends the climb: the table keeps the version of the last
// step that worked, so that the next opening tries the failed step again. A
// later step would stamp a newer version over a change that never happened.
void RunLadder(TEDBQuery& query, const QString& tableName, TTableVersion& current, TTableVersion target,
               const std::vector<TUpgradeStep>& steps)
{
    // TableMissing (-1) and CatalogFailed (-2) are below MinUpgradeVersion, so missing tables and
    // failed catalog reads are left alone, as are tables older than 1.0.
    if (current < MinUpgradeVersion || current >= target)
        return;
    // The query may still hold an open result set; it must be closed before it can run statements.
    query.Close();
    for (const TUpgradeStep& step : steps) {
        // Example: a table at 1.21 skips 1.10, 1.20 and 1.21 and starts at 1.32.
        if (current >= step.Version)
            continue;
        // If the statement run first fails, the step's clauses never run; for OgrenciBilgileri
        // this keeps the Resim column until its copy has succeeded.
        if (!step.CopyFirst.isEmpty() && !Execute(query, step.CopyFirst))
            return;
        if (!AlterTable(query, tableName, step.Clauses, step.Version))
            return;
        current = step.Version;
    }
    // Covers a target above the last step, such as 1.40 for a ladder ending at 1.34, and a ladder
    // with no steps. It is reached only if every step worked.
    if (current < target && AlterTable(query, tableName, {}, target))
        current = target;
}

// Example: ("Adi", "VarChar(20)") gives "ALTER COLUMN Adi AS VarChar(20)" followed by
// CollationSuffix.
QString AlterText(const char* column, const char* type)
{
    return QStringLiteral("ALTER COLUMN %1 AS %2").arg(QLatin1StringView(column), QLatin1StringView(type)) + CollationSuffix;
}

// A position above 0 adds " AT n" after the collation, as in "ADD COLUMN MudurUnvani VarChar(35)"
// plus the suffix plus " AT 6". The default 0 adds nothing.
QString AddText(const char* column, const char* type, int at = 0)
{
    return QStringLiteral("ADD COLUMN %1 %2").arg(QLatin1StringView(column), QLatin1StringView(type)) + CollationSuffix
           + (at > 0 ? QStringLiteral(" AT %1").arg(at) : QString());
}

}  // namespace

void UpgradeParametreler(TEDBQuery& query, const QString& tableName, TTableVersion& current, TTableVersion target)
{
    // Step 1.21 adds the identity column KayitNo at position 1 and makes it the primary key in one
    // statement, so a failure leaves neither change half done.
    RunLadder(query, tableName, current, target,
              {
                  {MakeTableVersion(1, 10),
                   {AlterText("OkulunAdi", "VarChar(80)"), AlterText("OkulunIli", "VarChar(25)"),
                    AlterText("OkulunIlcesi", "VarChar(25)"), AlterText("OkulMuduru", "VarChar(35)"),
                    AlterText("OkulMdYrd", "VarChar(35)"), AlterText("EgitimMuduru", "VarChar(35)"),
                    AlterText("ValininAdi", "VarChar(35)"), AlterText("OgrtYili", "VarChar(10)"),
                    AlterText("Okullar", "CLOB"), AlterText("Alanlar", "CLOB"), AlterText("Dallar", "CLOB")},
                   {}},
                  {MakeTableVersion(1, 20), {QStringLiteral("ADD COLUMN BelgeTipi Integer Default 0")}, {}},
                  {MakeTableVersion(1, 21),
                   {QStringLiteral("ADD COLUMN KayitNo Integer") + IdentitySuffix + QStringLiteral(" AT 1"),
                    QStringLiteral("ADD CONSTRAINT IdxPrimary PRIMARY KEY (KayitNo)")},
                   {}},
                  {MakeTableVersion(1, 32),
                   {AddText("MudurUnvani", "VarChar(35)", 6), AddText("MdYrdUnvani", "VarChar(35)", 8),
                    AddText("EgtMdUnvani1", "VarChar(35)", 10), AddText("EgtMdUnvani2", "VarChar(35)", 11),
                    AddText("ValiUnvani1", "VarChar(35)", 13), AddText("ValiUnvani2", "VarChar(35)", 14)},
                   {}},
                  {MakeTableVersion(1, 33), {QStringLiteral("ADD COLUMN BelgeResimli Boolean Default True")}, {}},
                  {MakeTableVersion(1, 34),
                   {AlterText("OgrtYili", "VarChar(20)"), AddText("EgtMdYrd", "VarChar(35)"),
                    AddText("EgtMdYrdUnvani", "VarChar(35)")},
                   {}},
              });
}

void UpgradeOgrenciResimleri(TEDBQuery& query, const QString& tableName, TTableVersion& current, TTableVersion target)
{
    // This table has no steps of its own, so it only has its version raised to the target.
    RunLadder(query, tableName, current, target, {});
}

void UpgradeOgrenciBilgileri(TEDBQuery& query, const QString& tableName, TTableVersion& current, TTableVersion target)
{
    // The quoted name is needed only by the copy in step 1.30. Its NOT EXISTS test skips KayitNo
    // values that OgrenciResimleri already holds, so running the copy again after a failed DROP
    // adds no duplicates.
    const QString table = Quoted(tableName);
    RunLadder(query, tableName, current, target,
              {
                  {MakeTableVersion(1, 10),
                   {AlterText("KimlikNo", "VarChar(15)"), AlterText("Adi", "VarChar(20)"), AlterText("Soyadi", "VarChar(20)"),
                    AlterText("BabaAdi", "VarChar(20)"), AlterText("AnneAdi", "VarChar(20)"),
                    AlterText("Cinsiyeti", "VarChar(6)"), AlterText("OkulunAdi", "VarChar(80)"),
                    AlterText("BelgeSeriNo", "VarChar(15)"), AlterText("MeslekAlani", "VarChar(40)"),
                    AlterText("MeslekDali", "VarChar(35)"), AlterText("VermeNedeni", "VarChar(20)")},
                   {}},
                  {MakeTableVersion(1, 20), {QStringLiteral("ADD COLUMN Resim BLOB")}, {}},
                  // The photographs move to their own table; the column goes only once they are there.
                  {MakeTableVersion(1, 30),
                   {QStringLiteral("DROP COLUMN Resim")},
                   {QStringLiteral("INSERT INTO \"OgrenciResimleri\" (KayitNo, Resim)"),
                    QStringLiteral("SELECT KayitNo, Resim FROM %1 X").arg(table),
                    QStringLiteral("WHERE NOT EXISTS (SELECT KayitNo FROM \"OgrenciResimleri\""),
                    QStringLiteral("WHERE KayitNo = X.KayitNo )")}},
                  {MakeTableVersion(1, 31), {AlterText("MeslekAlani", "VarChar(45)"), AlterText("MeslekDali", "VarChar(45)")}, {}},
                  {MakeTableVersion(1, 34), {QStringLiteral("ADD COLUMN HakedisTipi Smallint Default 0")}, {}},
                  {MakeTableVersion(1, 35), {QStringLiteral("ALTER COLUMN KimlikNo AS BigInt")}, {}},
              });
}

}  // namespace fEdbAlterTables
