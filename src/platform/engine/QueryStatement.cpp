/*
 * Runs one SQL statement through a QSqlQuery and turns its answer into an EngineResult. A
 * statement with parameters is prepared on its first run and rebound on every run, and one refused
 * as outdated is prepared once more and rerun. Each result column takes its type from the
 * ColumnLookup when it knows the name, else from the value type Qt reports, and every value passes
 * through EngineValue. A RunEnd frees the rows on every way out of Run.
 */
#include "QueryStatement.h"

#include "SqlFlavor.h"

#include <QSqlField>
#include <QSqlRecord>

namespace {

// Types a result column the lookup does not know from Qt's value type alone; any type not listed,
// text included, counts as Clob.
SqlType TypeOfValue(const QSqlField& field)
{
    switch (field.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt: return SqlType::Integer;
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return SqlType::BigInt;
    case QMetaType::Double: return SqlType::Float;
    case QMetaType::Bool: return SqlType::Boolean;
    case QMetaType::QDate: return SqlType::Date;
    case QMetaType::QDateTime: return SqlType::Timestamp;
    case QMetaType::QByteArray: return SqlType::Blob;
    default: return SqlType::Clob;
    }
}

// Frees the rows of a run when it ends, also after an error.
class RunEnd {
public:
    explicit RunEnd(QSqlQuery& query) : query_(query) {}
    ~RunEnd() { query_.finish(); }
    RunEnd(const RunEnd&) = delete;
    RunEnd& operator=(const RunEnd&) = delete;

private:
    QSqlQuery& query_;
};

}  // namespace

QueryStatement::QueryStatement(const QSqlDatabase& connection, const QString& sql, const SqlFlavor& flavor)
    : flavor_(flavor), sql_(sql), query_(connection)
{
    // Rows are read once, front to back, so Qt need not keep those already read.
    query_.setForwardOnly(true);
}

EngineResult QueryStatement::Run(const EngineParams& params, const ColumnLookup& columnOf, const TableDef* table)
{
    const RunEnd end(query_);
    const bool prepare = !params.empty();
    if (prepare && !prepared_) {
        if (!query_.prepare(sql_))
            throw flavor_.Translate(query_.lastError(), table);
        prepared_ = true;
    }
    // Binding sits inside the lambda so that the retry after a new prepare binds the values again.
    const auto exec = [&] {
        for (const auto& [name, value] : params)
            query_.bindValue(u':' + name, value);
        return prepare ? query_.exec() : query_.exec(sql_);
    };
    if (!exec()) {
        // PostgreSQL refuses a prepared statement whose result columns
        // changed since (another program altered the table); prepared anew,
        // it runs once more.
        const QSqlError error = query_.lastError();
        const bool outdated = prepare && error.nativeErrorCode() == u"0A000";
        // When the retry also fails, the error reported is the first run's.
        if (!outdated || !query_.prepare(sql_) || !exec())
            throw flavor_.Translate(error, table);
    }

    EngineResult result;
    const QSqlRecord record = query_.record();
    std::vector<const ColumnDef*> columns;
    for (int i = 0; i < record.count(); ++i) {
        const QString name = record.fieldName(i);
        // An empty lookup leaves every column unknown, typed from its values with a size of 0.
        const ColumnDef* column = columnOf ? columnOf(name) : nullptr;
        columns.push_back(column);
        result.Fields.push_back(column ? EngineField{name, column->Type, column->Size, false}
                                       : EngineField{name, TypeOfValue(record.field(i)), 0, true});
    }
    while (query_.next()) {
        QVariantList row;
        row.reserve(record.count());
        for (int i = 0; i < record.count(); ++i)
            row.append(EngineValue(query_.value(i), columns[static_cast<std::size_t>(i)]));
        result.Rows.push_back(std::move(row));
    }
    result.RowsAffected = query_.numRowsAffected();
    return result;
}
