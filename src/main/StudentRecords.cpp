// The students query's events and the student page's commands: numbering,
// the identity number's check, deleting with the photo, copy and paste of
// the right column, showing a typed identity number, the record search and
// the distinct-value lists.

#include "KimlikNo.h"
#include "fAnaForm.h"

#include "components/LibTarvik.h"
#include "components/RecLister.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/DBComboBox.h"
#include "platform/controls/DBEdit.h"
#include "platform/controls/MessageDlg.h"
#include "platform/data/EDBQuery.h"
#include "platform/engine/SqlLexer.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

const std::array<QString, 7> CopiedColumns{"OkulunAdi",  "BelgeSeriNo", "BelgeTarihi", "MeslekAlani",
                                           "MeslekDali", "VermeNedeni", "DuzenTarihi"};

// A column equal to a text; an empty text also matches the column left
// empty, which the data sets store as null.
QString Equals(const QString& column, const QString& text)
{
    if (text.isEmpty())
        return QStringLiteral("(%1 IS NULL OR %1 = '')").arg(column);
    return QStringLiteral("%1 = %2").arg(column, QuoteSqlString(text));
}

void ShowItems(TComboBox* combo, const QStringList& items)
{
    const QString text = combo->currentText();
    combo->clear();
    combo->addItems(items);
    combo->setEditText(text);
}

}  // namespace

void TAnaForm::ConnectStudentRecords()
{
    QueryOgrenciler->AfterOpen = [this](TDataSet&) {
        LabelFields(TabOgrenciBilgileri);
        EnableDataButtons(true);
    };
    QueryOgrenciler->AfterClose = [this](TDataSet&) { EnableDataButtons(false); };
    QueryOgrenciler->BeforeInsert = [this](TDataSet&) { QueryOgrencilerBeforeInsert(); };
    QueryOgrenciler->OnNewRecord = [this](TDataSet&) { QueryOgrencilerNewRecord(); };
    QueryOgrenciler->BeforeInsertRow = [this](EngineConnection& connection, QVariantMap& values) {
        QueryOgrencilerInsertRow(connection, values);
    };
    QueryOgrenciler->AfterDeleteRow = [this](EngineConnection& connection, const QVariantMap& original) {
        QueryOgrencilerDeleteRow(connection, original);
    };
    QueryResimler->BeforeInsertRow = [this](EngineConnection& connection, QVariantMap& values) {
        QueryResimlerInsertRow(connection, values);
    };
    QueryOgrenciler->BeforePost = [this](TDataSet&) { QueryOgrencilerBeforePost(); };
    QueryOgrenciler->AfterPost = [this](TDataSet&) { QueryOgrencilerAfterPost(); };
    QueryOgrenciler->BeforeCancel = [this](TDataSet&) { QueryOgrencilerBeforeCancel(); };
    QueryOgrenciler->BeforeDelete = [this](TDataSet&) { QueryOgrencilerBeforeDelete(); };
    RecListerKisi->OpenFiltered = [this](TRecLister&) { RecListerKisiOpenFiltered(); };

    connect(BtnKopyala, &QPushButton::clicked, this, &TAnaForm::BtnKopyalaClick);
    connect(BtnYapistir, &QPushButton::clicked, this, &TAnaForm::BtnYapistirClick);
    // A change of the identity edit's text that the edit takes as the
    // user's (typed, pasted, set by assistive technology).
    connect(DBEdit1, &QLineEdit::textChanged, this, [this] {
        if (DBEdit1->Modified())
            typedKimlikNo_ = DBEdit1->text().trimmed();
    });
    connect(DataOgrenciler, &TDataSource::StateChange, this, [this] {
        if (QueryOgrenciler->State() != TDataSetState::dsEdit && QueryOgrenciler->State() != TDataSetState::dsInsert)
            typedKimlikNo_.reset();
    });
    connect(BtnKayitGoster, &QPushButton::clicked, this, &TAnaForm::BtnKayitGosterClick);
    connect(DBEdit1, &QLineEdit::returnPressed, this, &TAnaForm::BtnKayitGosterClick);
    connect(BtnArama, &QPushButton::clicked, this, &TAnaForm::BtnAramaClick);

    const QString students = QStringLiteral("OgrenciBilgileri");
    DBComboOkullar->OnDropDown = [=, this] { DBComboOkullar->SetItems(FillDistinctList(students, "OkulunAdi", {})); };
    DBComboAlanlar->OnDropDown = [=, this] {
        DBComboAlanlar->SetItems(FillDistinctList(students, "MeslekAlani", StudentCondition(false)));
    };
    DBComboDallar->OnDropDown = [=, this] {
        DBComboDallar->SetItems(FillDistinctList(students, "MeslekDali", StudentCondition(true)));
    };
    ComboOkullar->OnDropDown = [=, this] { ShowItems(ComboOkullar, FillDistinctList(students, "OkulunAdi", {})); };
    ComboAlanlar->OnDropDown = [=, this] {
        ShowItems(ComboAlanlar, FillDistinctList(students, "MeslekAlani", ListsCondition(false)));
    };
    ComboDallar->OnDropDown = [=, this] {
        ShowItems(ComboDallar, FillDistinctList(students, "MeslekDali", ListsCondition(true)));
    };
}

void TAnaForm::QueryOgrencilerBeforeInsert()
{
    if (QueryOgrenciler->IsEmpty()) {
        LastBelgeNo = 0;
        return;
    }
    // Read where it lies: moving there would have the photo follow the last
    // student just before the new record comes (on a server, a wait).
    const TField& belgeNo = QueryOgrenciler->FieldByName(QStringLiteral("BelgeNo"));
    LastBelgeNo = QueryOgrenciler->RecordValue(QueryOgrenciler->RecordCount() - 1, belgeNo.Index()).toInt();
}

void TAnaForm::QueryOgrencilerNewRecord()
{
    QueryOgrenciler->FieldByName(QStringLiteral("BelgeNo")).SetAsInteger(LastBelgeNo + 1);
}

// The number proposed for a new record counted on from the last record this
// program had read; another program may have stored records since, or be
// storing one with the same number right now. A number still as proposed is
// therefore counted again from the last stored record, with the table locked
// until the new row is in. A number typed by hand stays as typed.
void TAnaForm::QueryOgrencilerInsertRow(EngineConnection& connection, QVariantMap& values)
{
    const QVariant proposed = values.value(QStringLiteral("BelgeNo"));
    if (proposed.isNull() || proposed.toInt() != LastBelgeNo + 1)
        return;
    connection.LockTable(QStringLiteral("OgrenciBilgileri"));
    const EngineResult last = connection.Execute(QStringLiteral(
        "SELECT BelgeNo FROM OgrenciBilgileri WHERE KayitNo = (SELECT MAX(KayitNo) FROM OgrenciBilgileri)"));
    LastBelgeNo = last.Rows.empty() ? 0 : last.Rows.front().front().toInt();
    values.insert(QStringLiteral("BelgeNo"), LastBelgeNo + 1);
}

// A photo another program stored after this one read the student's photo
// would stay behind without its student.
void TAnaForm::QueryOgrencilerDeleteRow(EngineConnection& connection, const QVariantMap& original)
{
    connection.Execute(QStringLiteral("DELETE FROM OgrenciResimleri WHERE KayitNo = :KayitNo"),
                       {{QStringLiteral("KayitNo"), original.value(QStringLiteral("KayitNo"))}});
}

// A new photo row: the student may have been deleted, or given a photo, by
// another program since this one read it. Both are update conflicts, with
// the students locked so that neither can happen while the row goes in.
void TAnaForm::QueryResimlerInsertRow(EngineConnection& connection, const QVariantMap& values)
{
    connection.LockTable(QStringLiteral("OgrenciBilgileri"));
    // Both asked in one statement: on a server each is a wait for an answer.
    const EngineResult found = connection.Execute(
        QStringLiteral("SELECT COUNT(*), (SELECT COUNT(*) FROM OgrenciResimleri WHERE KayitNo = :KayitNo) "
                       "FROM OgrenciBilgileri WHERE KayitNo = :KayitNo"),
        {{QStringLiteral("KayitNo"), values.value(QStringLiteral("KayitNo"))}});
    const QVariantList& counts = found.Rows.front();
    if (counts.at(0).toInt() == 0)
        throw EEDBError(EEDBError::RowDeleted,
                        QStringLiteral("Öğrenci, fotoğrafı kaydedilmeden önce başka bir kullanıcı tarafından silinmiş."));
    if (counts.at(1).toInt() != 0)
        throw EEDBError(EEDBError::RowChanged,
                        QStringLiteral("Öğrencinin fotoğrafı bu arada başka bir kullanıcı tarafından kaydedilmiş."));
}

bool TAnaForm::KimlikNoChanged() const
{
    const TField& field = QueryOgrenciler->FieldByName(QStringLiteral("KimlikNo"));
    if (QueryOgrenciler->State() == TDataSetState::dsInsert)
        return !field.IsNull();
    return field.Value() != QueryOgrenciler->RecordValue(QueryOgrenciler->RecNo() - 1, field.Index());
}

// A number the clerk typed that is no valid identity number is stored only
// when the clerk says so: foreigners' numbers need not follow the rule. An
// empty number is no typing mistake, and a number stored before was
// answered for then. Numbers the program stores (the exchange commands
// take what their files hold and count such numbers in what they say at the
// end) are not asked about.
void TAnaForm::QueryOgrencilerBeforePost()
{
    if (!typedKimlikNo_ || !KimlikNoChanged())
        return;
    const TField& field = QueryOgrenciler->FieldByName(QStringLiteral("KimlikNo"));
    // The number as typed: a leading 0 is no part of the number stored.
    const QString number = typedKimlikNo_->toLongLong() == field.AsLargeInt() ? *typedKimlikNo_ : field.AsString();
    const QString problem = KimlikNo::Problem(number);
    if (problem.isEmpty())
        return;
    if (MessageDlg(this, QStringLiteral("Dikkat"),
                   QStringLiteral("%1 %2 geçerli bir T.C. kimlik numarası değil: %3.\r"
                                  "Yabancı uyruklu öğrencilerin numarası böyle olabilir.\r\r"
                                  "Kayıt bu numarayla kaydedilsin mi?")
                       .arg(field.DisplayLabel(), number, problem),
                   TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo)
        == TModalResult::mrYes)
        return;
    // The record stays in edit for the number to be corrected where it is typed.
    PageControl1->setCurrentWidget(TabOgrenciBilgileri);
    DBEdit1->setFocus();
    DBEdit1->selectAll();
    throw EAbort();
}

void TAnaForm::QueryOgrencilerAfterPost()
{
    if (QueryResimler->Modified())
        QueryResimler->Post();
}

void TAnaForm::QueryOgrencilerBeforeCancel()
{
    // A photo chosen for the student goes with the student's changes; left
    // pending, it would be stored when the photos follow the student back.
    QueryResimler->Cancel();
}

void TAnaForm::QueryOgrencilerBeforeDelete()
{
    if (MessageDlg(this, QStringLiteral("Dikkat"), QStringLiteral("Bu kaydı silecek misiniz?"), TMsgDlgType::mtCustom,
                   TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo)
        != TModalResult::mrYes)
        throw EAbort();
    if (QueryResimler->Active() && !QueryResimler->IsEmpty())
        QueryResimler->Delete();
}

void TAnaForm::BtnKopyalaClick()
{
    if (!QueryOgrenciler->Active())
        return;
    for (std::size_t i = 0; i < CopiedColumns.size(); ++i)
        CopyBuffer[i] = QueryOgrenciler->FieldByName(CopiedColumns[i]).Value();
    BtnYapistir->setEnabled(true);
    // The buttons are pictures: the user sees here what was taken.
    ShowOutcome(QStringLiteral("Okul, belge ve meslek bilgileri kopyalandı."));
}

void TAnaForm::BtnYapistirClick()
{
    if (!QueryOgrenciler->Active())
        return;
    QueryOgrenciler->Edit();
    for (std::size_t i = 0; i < CopiedColumns.size(); ++i)
        QueryOgrenciler->FieldByName(CopiedColumns[i]).SetValue(CopyBuffer[i]);
}

bool TAnaForm::KimlikNoTyped() const
{
    if (DBEdit1->Modified())
        return true;
    // Leaving the edit with the keyboard (Tab to the button) has written the
    // typed number into the record, which is still in edit.
    const TDataSetState state = QueryOgrenciler->State();
    if (state != TDataSetState::dsEdit && state != TDataSetState::dsInsert)
        return false;
    const TField& field = QueryOgrenciler->FieldByName(QStringLiteral("KimlikNo"));
    const QVariant stored =
        state == TDataSetState::dsEdit ? QueryOgrenciler->RecordValue(QueryOgrenciler->RecNo() - 1, field.Index()) : QVariant();
    return field.AsString() != field.TextOf(stored);
}

void TAnaForm::BtnKayitGosterClick()
{
    if (!QueryOgrenciler->Active() || !KimlikNoTyped())
        return;
    bool ok = false;
    const QString typed = DBEdit1->text().trimmed();
    const qlonglong number = typed.toLongLong(&ok);
    QueryOgrenciler->Cancel();
    // Found, the page shows the student; not found, it would stay as it was without a word.
    if (!QueryOgrenciler->Locate(QStringLiteral("KimlikNo"), ok ? number : 0))
        ShowOutcome(QStringLiteral("T.C.Kimlik No \"%1\" olan öğrenci bulunamadı.").arg(typed));
}

void TAnaForm::BtnAramaClick()
{
    RecListerKisi->KeyField = QStringLiteral("KayitNo");
    RecListerKisi->SetKeyValue(QueryOgrenciler->FieldByName(QStringLiteral("KayitNo")).Value());
    RecListerKisi->Execute();
}

void TAnaForm::RecListerKisiOpenFiltered()
{
    const bool wasOpen = QueryKisiLister->Active();
    QueryKisiLister->Close();
    QStringList conditions;
    QStringList order;
    const std::pair<QString, QString> filters[] = {{RecListerKisi->Filter1Field, RecListerKisi->Filter1Value()},
                                                    {RecListerKisi->Filter2Field, RecListerKisi->Filter2Value()}};
    for (const auto& [field, value] : filters) {
        if (value.isEmpty())
            continue;
        conditions.append(QStringLiteral("(%1 LIKE %2)").arg(field, LikeStartsWith(value)));
        order.append(field);
    }
    const QString sortList = order.isEmpty() ? RecListerKisi->OrderFieldX : order.join(QStringLiteral(", "));
    QStringList sql{QStringLiteral("SELECT KayitNo, Adi, Soyadi FROM \"OgrenciBilgileri\"")};
    if (!conditions.isEmpty())
        sql.append(QStringLiteral("WHERE ") + conditions.join(QStringLiteral(" AND ")));
    if (!sortList.isEmpty())
        sql.append(QStringLiteral("ORDER BY ") + sortList);
    QueryKisiLister->SetSQL(sql);
    if (wasOpen)
        QueryKisiLister->Open();
}

QStringList TAnaForm::FillDistinctList(const QString& table, const QString& field, const QString& condition)
{
    QStringList items;
    QuerySecmelik->Close();
    QStringList sql{QStringLiteral("SELECT DISTINCT %1 FROM %2").arg(field, LibTarvik::QuoteText(table, u'"'))};
    if (!condition.isEmpty())
        sql.append(QStringLiteral("WHERE ") + condition);
    sql.append(QStringLiteral("ORDER BY ") + field);
    QuerySecmelik->SetSQL(sql);
    try {
        QuerySecmelik->Open();
    } catch (const Exception&) {
        return items;  // no working database: an empty list
    }
    for (; !QuerySecmelik->Eof(); QuerySecmelik->Next())
        items.append(QuerySecmelik->Fields().front()->AsString());
    QuerySecmelik->Close();
    if (!items.isEmpty() && !items.first().isEmpty())
        items.prepend(QString());
    return items;
}

// The student page: narrowed to the current record's school (and field).
QString TAnaForm::StudentCondition(bool withField) const
{
    if (!QueryOgrenciler->Active())
        return {};
    QString condition = Equals(QStringLiteral("OkulunAdi"), QueryOgrenciler->FieldByName(QStringLiteral("OkulunAdi")).AsString());
    if (withField)
        condition += QStringLiteral(" AND ") + Equals(QStringLiteral("MeslekAlani"), QueryOgrenciler->FieldByName(QStringLiteral("MeslekAlani")).AsString());
    return condition;
}

// The lists page: narrowed to the school (and field) chosen there.
QString TAnaForm::ListsCondition(bool withField) const
{
    QStringList conditions;
    if (!ComboOkullar->currentText().isEmpty())
        conditions.append(Equals(QStringLiteral("OkulunAdi"), ComboOkullar->currentText()));
    if (withField && !ComboAlanlar->currentText().isEmpty())
        conditions.append(Equals(QStringLiteral("MeslekAlani"), ComboAlanlar->currentText()));
    return conditions.join(QStringLiteral(" AND "));
}
