/*
 * Builds the student database's tables from lists of columns. Each Create function hands its
 * table's columns and its upgrade ladder to CreateTable. CreateTable reads the table's stored
 * version, creates the table at the latest version if it is missing, and then always passes the
 * current and latest versions to the ladder. Every statement runs through the single query that
 * TablesQuery returns, which is pointed at the given database's session and database before each
 * table.
 */
#include "fEdbTables.h"

#include "fEdbAlterTables.h"
#include "fEdbModule.h"

#include "components/LibTarvik.h"

#include <memory>
#include <vector>

namespace fEdbTables {
namespace {

// One column of a CREATE TABLE. A null Default adds no default clause, and Identity appends
// IdentitySuffix to the column line.
struct TColumn {
    const char* Name;
    const char* Type;
    const char* Default = nullptr;
    bool Identity = false;
};

// Only VarChar(...) and CLOB columns count as text and take the collation suffix; BLOB, Integer,
// BigInt, Date, Boolean and Smallint columns do not.
bool IsText(const TColumn& column)
{
    const QLatin1StringView type(column.Type);
    return type.startsWith(QLatin1StringView("VarChar")) || type == QLatin1StringView("CLOB");
}

// Builds one column line in the order type, collation, identity, default. For example,
// {"IlkKayitNo", "Integer", "1"} gives "IlkKayitNo Integer Default 1,". Every line ends with a
// comma because the primary key constraint always follows the last column.
QString ColumnLine(const TColumn& column)
{
    QString line = QStringLiteral("%1 %2").arg(QLatin1StringView(column.Name), QLatin1StringView(column.Type));
    if (IsText(column))
        line += CollationSuffix;
    if (column.Identity)
        line += IdentitySuffix;
    if (column.Default)
        line += QStringLiteral(" Default ") + QLatin1StringView(column.Default);
    return line + u',';
}

using TLadder = void (*)(TEDBQuery&, const QString&, TTableVersion&, TTableVersion);

void CreateTable(TEDBDatabase& database, const QString& tableName, const std::vector<TColumn>& columns, TLadder ladder)
{
    TEDBQuery& query = TablesQuery();
    // The same query serves every table and database, so it is closed before its session and
    // database names are changed.
    query.Close();
    query.SessionName = database.SessionName;
    query.DatabaseName = database.DatabaseName;
    const TTableVersion target = LatestTableVersion;
    TTableVersion current = EdbModule->GetTableVersionNo(database, tableName);
    // A missing table is created already at the latest version, with that version written into its
    // definition, so the ladder then receives equal current and target versions.
    if (current == TableMissing) {
        current = target;
        QStringList lines{QStringLiteral("CREATE TABLE ") + LibTarvik::QuoteText(tableName, u'"'), QStringLiteral("(")};
        for (const TColumn& column : columns)
            lines.append(ColumnLine(column));
        // Every table built here is keyed on KayitNo, and the definition ends with the version
        // clause after the closing parenthesis.
        lines << QStringLiteral("CONSTRAINT IdxPrimary PRIMARY KEY (KayitNo)") << QStringLiteral(")") << VersionClause(target);
        query.SetSQL(lines);
        query.ExecSQL();
    }
    // The ladder runs for existing tables too, with their stored version, so a table created by an
    // older release gets the later changes.
    ladder(query, tableName, current, target);
}

}  // namespace

TEDBQuery& TablesQuery()
{
    // Created on first use and kept for the whole run. Callers share it, so each must set the
    // session and database names before executing.
    static const std::unique_ptr<TEDBQuery> query = std::make_unique<TEDBQuery>();
    return *query;
}

void CreateDataTables(TEDBDatabase& database)
{
    CreateParametreler(database, QStringLiteral("Parametreler"));
    CreateOgrenciResimleri(database, QStringLiteral("OgrenciResimleri"));
    CreateOgrenciBilgileri(database, QStringLiteral("OgrenciBilgileri"));
}

// The root database gets no tables of its own.
void CreateRootTables(TEDBDatabase&) {}

void CreateParametreler(TEDBDatabase& database, const QString& tableName)
{
    CreateTable(database, tableName,
                {{"KayitNo", "Integer", nullptr, true},
                 {"OkulunAdi", "VarChar(80)"},
                 {"OkulunIli", "VarChar(25)"},
                 {"OkulunIlcesi", "VarChar(25)"},
                 {"OkulMuduru", "VarChar(35)"},
                 {"MudurUnvani", "VarChar(35)"},
                 {"OkulMdYrd", "VarChar(35)"},
                 {"MdYrdUnvani", "VarChar(35)"},
                 {"EgitimMuduru", "VarChar(35)"},
                 {"EgtMdUnvani1", "VarChar(35)"},
                 {"EgtMdUnvani2", "VarChar(35)"},
                 {"ValininAdi", "VarChar(35)"},
                 {"ValiUnvani1", "VarChar(35)"},
                 {"ValiUnvani2", "VarChar(35)"},
                 {"IlkKayitNo", "Integer", "1"},
                 {"SonKayitNo", "Integer", "999"},
                 {"BelgeFormlu", "Boolean", "False"},
                 {"OgrtYili", "VarChar(20)"},
                 {"Okullar", "CLOB"},
                 {"Alanlar", "CLOB"},
                 {"Dallar", "CLOB"},
                 {"BelgeTipi", "Integer", "2"},
                 {"BelgeResimli", "Boolean", "True"},
                 {"EgtMdYrd", "VarChar(35)"},
                 {"EgtMdYrdUnvani", "VarChar(35)"}},
                fEdbAlterTables::UpgradeParametreler);
}

void CreateOgrenciResimleri(TEDBDatabase& database, const QString& tableName)
{
    // Here KayitNo is not an identity column, so each picture row's number must be supplied when
    // it is inserted.
    CreateTable(database, tableName, {{"KayitNo", "Integer"}, {"Resim", "BLOB"}}, fEdbAlterTables::UpgradeOgrenciResimleri);
}

void CreateOgrenciBilgileri(TEDBDatabase& database, const QString& tableName)
{
    CreateTable(database, tableName,
                {{"KayitNo", "Integer", nullptr, true},
                 {"KimlikNo", "BigInt"},
                 {"Adi", "VarChar(20)"},
                 {"Soyadi", "VarChar(20)"},
                 {"BabaAdi", "VarChar(20)"},
                 {"AnneAdi", "VarChar(20)"},
                 {"Cinsiyeti", "VarChar(6)"},
                 {"DogumYeri", "VarChar(25)"},
                 {"DogumTarihi", "Date"},
                 {"OkulunAdi", "VarChar(80)"},
                 {"BelgeSeriNo", "VarChar(15)"},
                 {"BelgeTarihi", "Date"},
                 {"BelgeNo", "Integer"},
                 {"MeslekAlani", "VarChar(45)"},
                 {"MeslekDali", "VarChar(45)"},
                 {"VermeNedeni", "VarChar(20)"},
                 {"DuzenTarihi", "Date"},
                 {"HakedisTipi", "Smallint", "0"}},
                fEdbAlterTables::UpgradeOgrenciBilgileri);
}

}  // namespace fEdbTables
