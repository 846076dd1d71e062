// The parameters query's events: every database has a parameters record,
// and the record carries the school, field and branch lists of the student
// page's combo boxes.

#include "fAnaForm.h"

#include "platform/controls/DBComboBox.h"
#include "platform/data/EDBQuery.h"

#include <QRegularExpression>

namespace {

// Items as lines, each ending in CR LF.
QString ItemListText(const QStringList& items)
{
    QString text;
    for (const QString& item : items)
        text += item + QStringLiteral("\r\n");
    return text;
}

QStringList ItemList(const QString& text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    QStringList items = text.split(lineBreak);
    if (!items.isEmpty() && items.last().isEmpty())
        items.removeLast();
    return items;
}

}  // namespace

void TAnaForm::QueryParametreAfterOpen()
{
    LabelFields(TabParametreler);
    if (!QueryParametre->IsEmpty())
        return;
    QueryParametre->Append();
    QueryParametre->Post();
}

void TAnaForm::QueryParametreNewRecord()
{
    QueryParametre->FieldByName(QStringLiteral("Alanlar")).SetAsString(ItemListText(DBComboAlanlar->Items()));
    QueryParametre->FieldByName(QStringLiteral("Dallar")).SetAsString(ItemListText(DBComboDallar->Items()));
    QueryParametre->FieldByName(QStringLiteral("Okullar")).SetAsString(ItemListText(DBComboOkullar->Items()));
}

void TAnaForm::QueryParametreAfterScroll()
{
    DBComboAlanlar->SetItems(ItemList(QueryParametre->FieldByName(QStringLiteral("Alanlar")).AsString()));
    DBComboDallar->SetItems(ItemList(QueryParametre->FieldByName(QStringLiteral("Dallar")).AsString()));
    DBComboOkullar->SetItems(ItemList(QueryParametre->FieldByName(QStringLiteral("Okullar")).AsString()));
}
