// Certificates and lists: the template list of the report folder and the
// selection of the students that the output commands print.

#include "fAnaForm.h"

#include "components/LibTarvik.h"
#include "db/fGeneller.h"
#include "platform/controls/ComboBox.h"
#include "platform/data/EDBQuery.h"

#include <QLineEdit>

namespace {

QString Literal(const QString& text) { return LibTarvik::QuoteText(text, u'\''); }

// The record numbers typed on the lists page: whole numbers separated by
// commas, blanks around them allowed.
QStringList RecordNumbers(const QString& text)
{
    QStringList numbers;
    for (const QString& piece : text.split(u',')) {
        bool whole = false;
        const qlonglong number = piece.trimmed().toLongLong(&whole);
        if (!whole)
            throw EConvertError(QStringLiteral("Öğrenci kayıt numaraları virgülle ayrılmış tam sayılar olmalıdır; "
                                               "\"%1\" bir tam sayı değil.")
                                    .arg(piece.trimmed()));
        numbers.append(QString::number(number));
    }
    return numbers;
}

}  // namespace

void TAnaForm::ComboFormListDropDown()
{
    const QString text = ComboFormList->currentText();
    QStringList templates;
    LibTarvik::ListFiles(templates, fGeneller::PrgDataDir + QStringLiteral("*.fr3"), {}, true, false);
    ComboFormList->clear();
    ComboFormList->addItems(templates);
    ComboFormList->setCurrentIndex(ComboFormList->findText(text));
}

void TAnaForm::BtnReportsRefreshClick()
{
    ComboFormListDropDown();
    if (ComboFormList->currentText().isEmpty() && ComboFormList->count() > 0)
        ComboFormList->setCurrentIndex(0);
}

QString TAnaForm::ReportSelection() const
{
    QStringList parts;
    const std::pair<QString, QString> equal[] = {{QStringLiteral("OkulunAdi"), ComboOkullar->currentText()},
                                                 {QStringLiteral("MeslekAlani"), ComboAlanlar->currentText()},
                                                 {QStringLiteral("MeslekDali"), ComboDallar->currentText()}};
    for (const auto& [column, text] : equal) {
        if (!text.isEmpty())
            parts.append(QStringLiteral("(%1 = %2)").arg(column, Literal(text)));
    }
    if (!EditKayitNo->text().isEmpty())
        parts.append(QStringLiteral("(KayitNo IN (%1))").arg(RecordNumbers(EditKayitNo->text()).join(QStringLiteral(", "))));
    return parts.join(QStringLiteral(" AND "));
}

void TAnaForm::PrepareReportQuery()
{
    for (TEDBQuery* query : {QueryOgrenciler, QueryResimler, QueryParametre}) {
        if (query->State() == TDataSetState::dsEdit || query->State() == TDataSetState::dsInsert)
            query->Post();
    }
    const QString selection = ReportSelection();
    QueryOgrenci->Close();
    QStringList sql{QStringLiteral("SELECT * FROM \"OgrenciBilgileri\"")};
    if (!selection.isEmpty())
        sql.append(QStringLiteral("WHERE ") + selection);
    QueryOgrenci->SetSQL(sql);
    QueryResim->Close();
}
