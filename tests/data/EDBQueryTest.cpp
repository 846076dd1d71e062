/*
 * Tests TEDBQuery once for each backend parameter. Each test starts from a database holding three
 * students (KayitNo 1 to 3, all with BelgeNo 7) and one photo stored under KayitNo 2, plus a
 * second database object on that same database. Live queries (RequestSensitive) are checked for
 * editing the table, and the second object's connection makes changes the query did not make,
 * which must surface as row-changed or row-deleted errors. Other tests cover master-detail
 * following through a TDataSource, read-only results, closing with the database, and describing
 * the fields of a closed query.
 */
#include "engine/EngineFixture.h"
#include "platform/data/EDBQuery.h"

namespace {

class QueryTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // When the base fixture skipped this backend or failed fatally there is no usable engine,
        // so creating tables here would only add failures.
        if (IsSkipped() || HasFatalFailure())
            return;
        db = &NewDatabase(QStringLiteral("Parvolenkaæ2024"), QStringLiteral("2024"));
        db->Connection().Execute(StudentsTableSql);
        // The photo table is keyed by KayitNo, the same number as the student's, which the detail
        // query in DetailFollowsItsMaster binds as :KayitNo.
        db->Connection().Execute(QStringLiteral("CREATE TABLE \"OgrenciResimleri\" (KayitNo Integer, Resim BLOB, "
                                                "CONSTRAINT IdxPrimary PRIMARY KEY (KayitNo)) VERSION 1.40"));
        // All three rows get BelgeNo 7, so DISTINCT BelgeNo later yields one row and the DELETE
        // with :No = 7 reports 3. Their identities become 1, 2 and 3 in this order.
        for (const char* name : {"Ali", "Ayşe", "Veli"})
            db->Connection().Execute(QStringLiteral("INSERT INTO OgrenciBilgileri (Adi, BelgeNo) VALUES (:Adi, 7)"),
                                     {{"Adi", QString::fromUtf8(name)}});
        // Only the second student has a photo, so the detail query shows none for the first and
        // third.
        db->Connection().Execute(QStringLiteral("INSERT INTO OgrenciResimleri VALUES (2, :R)"), {{"R", QByteArray("foto-2")}});
        // A second database object on the same database: another installation.
        other = new TEDBDatabase(session);
        other->SessionName = session->SessionName;
        other->DatabaseName = QStringLiteral("Other");
        // Sharing the Database value while using a different DatabaseName lets writes through
        // other's connection reach the same tables as the queries on db.
        other->Database = db->Database;
    }

    // Builds a query on the fixture's session and db. With live true its result is expected to be
    // editable. With false it is expected to be a read-only copy.
    TEDBQuery* Query(const QStringList& sql, bool live)
    {
        auto* query = new TEDBQuery(session);
        query->SessionName = session->SessionName;
        query->DatabaseName = db->DatabaseName;
        query->RequestSensitive = live;
        query->SetSQL(sql);
        return query;
    }

    TEDBDatabase* db = nullptr;
    TEDBDatabase* other = nullptr;
};

// Runs every TEST_P once per backend string, and the name generator appends that string to each
// test name.
INSTANTIATE_TEST_SUITE_P(Backends, QueryTest, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace

TEST_P(QueryTest, LiveResultEditsTheTable)
{
    TEDBQuery& students = *Query({"SELECT * FROM \"OgrenciBilgileri\""}, true);
    students.Open();
    ASSERT_TRUE(students.CanModify());
    EXPECT_EQ(students.RecordCount(), 3);
    // A string field's Size is its declared length. ClosedQueryTellsItsFieldsWithoutOpening
    // expects the same 20 for Adi.
    EXPECT_EQ(students.FieldByName("Adi").Size(), 20);
    EXPECT_EQ(students.FieldByName("KimlikNo").DataType(), TFieldType::ftLargeint);

    students.Append();
    students.FieldByName("Adi").SetAsString(QStringLiteral("Şükrü"));
    students.FieldByName("DogumTarihi").SetAsString("15.09.2007");
    students.Post();
    // Identities 1 to 3 are taken, so the appended row gets 4.
    EXPECT_EQ(students.FieldByName("KayitNo").AsInteger(), 4) << "the identity is filled in";
    EXPECT_EQ(students.FieldByName("HakedisTipi").Value(), QVariant(0)) << "the default is read back";

    // The result has no ORDER BY, but the check below expects row 1 edited and row 2 deleted. The
    // stored rows, ordered by KayitNo, are then 1, 3 and 4.
    students.First();
    students.Edit();
    students.FieldByName("Soyadi").SetAsString("Kaya");
    students.Post();
    students.Next();
    students.Delete();

    // Reads through the other connection so the check sees what reached the table, not the query's
    // buffer.
    const EngineResult stored = other->Connection().Execute(QStringLiteral("SELECT KayitNo, Adi, Soyadi, DogumTarihi FROM OgrenciBilgileri ORDER BY KayitNo"));
    ASSERT_EQ(stored.Rows.size(), 3u);
    EXPECT_EQ(stored.Rows[0][2].toString(), "Kaya");
    EXPECT_EQ(stored.Rows[1][1].toString(), "Veli");
    EXPECT_EQ(stored.Rows[2][3], QVariant(QDate(2007, 9, 15)));

    // A text too long for its column never reaches the database; the record stays in insert.
    students.Append();
    EXPECT_THROW(students.FieldByName("Cinsiyeti").SetAsString("Erkekler"), EDatabaseError);
    EXPECT_EQ(students.State(), TDataSetState::dsInsert);
    // Drops the pending insert so nothing of it is posted.
    students.Cancel();
}

TEST_P(QueryTest, ChangesByOthersRaiseConflicts)
{
    TEDBQuery& students = *Query({"SELECT * FROM \"OgrenciBilgileri\"", "ORDER BY KayitNo"}, true);
    students.Open();

    // Row 1 changes after the query read it, so the query's copy is stale when it posts.
    other->Connection().Execute(QStringLiteral("UPDATE OgrenciBilgileri SET Adi = 'ALİ' WHERE KayitNo = 1"));
    students.Edit();
    students.FieldByName("Soyadi").SetAsString("Demir");
    try {
        students.Post();
        ADD_FAILURE() << "a changed row was overwritten";
    } catch (const EEDBError& error) {
        EXPECT_EQ(error.ErrorCode(), EEDBError::RowChanged);
    }
    // After the failed Post the record stays in edit with the user's value kept, so the next Post
    // retries the same change.
    EXPECT_EQ(students.State(), TDataSetState::dsEdit);
    EXPECT_EQ(students.FieldByName("Soyadi").AsString(), "Demir");

    // The program's answer: cancel, refresh and stop silently.
    students.OnPostError = students.OnDeleteError = [](TDataSet& data, const Exception& error, TDataAction& action) {
        const auto* engineError = dynamic_cast<const EEDBError*>(&error);
        if (engineError && (engineError->ErrorCode() == EEDBError::RowChanged || engineError->ErrorCode() == EEDBError::RowDeleted)) {
            data.Cancel();
            data.Refresh();
            action = TDataAction::daAbort;
        }
    };
    EXPECT_THROW(students.Post(), EAbort);
    EXPECT_EQ(students.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(students.FieldByName("Adi").AsString(), QStringLiteral("ALİ"));

    // Moves to KayitNo 2, which the other connection then deletes.
    students.Next();
    other->Connection().Execute(QStringLiteral("DELETE FROM OgrenciBilgileri WHERE KayitNo = 2"));
    // With the handlers cleared, the engine error itself reaches ErrorCodeOf.
    students.OnPostError = students.OnDeleteError = nullptr;
    EXPECT_EQ(ErrorCodeOf([&] { students.Delete(); }), EEDBError::RowDeleted);
    students.Edit();
    students.FieldByName("Soyadi").SetAsString("x");
    // Editing a deleted row and posting reports RowDeleted, not RowChanged.
    EXPECT_EQ(ErrorCodeOf([&] { students.Post(); }), EEDBError::RowDeleted);
}

TEST_P(QueryTest, DetailFollowsItsMaster)
{
    TEDBQuery& students = *Query({"SELECT * FROM \"OgrenciBilgileri\"", "ORDER BY KayitNo"}, true);
    TDataSource source;
    source.SetDataSet(&students);
    TEDBQuery& photos = *Query({"SELECT * FROM \"OgrenciResimleri\"", "WHERE KayitNo = :KayitNo"}, true);
    photos.ParamByName("KayitNo").DataType = TFieldType::ftInteger;
    photos.SetMasterSource(&source);
    students.Open();
    photos.Open();

    // Traced over the students in order: KayitNo 1 has no photo, 2 has foto-2, and 3 has none.
    EXPECT_TRUE(photos.IsEmpty());
    students.Next();
    EXPECT_EQ(photos.FieldByName("Resim").AsBytes(), QByteArray("foto-2"));
    students.Next();
    EXPECT_TRUE(photos.IsEmpty());

    // A photo posted for the current student lands under its number.
    photos.Append();
    // The detail key is copied by hand from the master's current record (KayitNo 3).
    photos.FieldByName("KayitNo").SetAsInteger(students.FieldByName("KayitNo").AsInteger());
    photos.FieldByName("Resim").SetAsBytes(QByteArray("foto-3"));
    photos.Post();
    students.First();
    // Leaving the third student and coming back re-reads the detail, which shows the photo was
    // stored under 3.
    students.Last();
    EXPECT_EQ(photos.FieldByName("Resim").AsBytes(), QByteArray("foto-3"));

    // With the students' controls disabled the photos still follow; the
    // controls catch up once, and the photos are not read again for that.
    int photoReads = 0;
    // Each reopen of the detail counts as one read. Under the pause, First and Next make 2.
    photos.AfterOpen = [&](TDataSet&) { ++photoReads; };
    int shown = 0;
    QObject::connect(&source, &TDataSource::DataChange, [&] { ++shown; });
    {
        const TControlsPause paused(students);
        students.First();
        EXPECT_TRUE(photos.IsEmpty());
        students.Next();
        EXPECT_EQ(photos.FieldByName("Resim").AsBytes(), QByteArray("foto-2"));
        EXPECT_EQ(shown, 0);
    }
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(photoReads, 2);
    EXPECT_EQ(photos.FieldByName("Resim").AsBytes(), QByteArray("foto-2"));

    // A master in edit keeps its detail; a new master record has none until
    // it is stored, and giving it up shows the current record's again.
    students.Edit();
    // Edit alone did not re-read the detail.
    EXPECT_EQ(photoReads, 2);
    students.Cancel();
    students.Append();
    EXPECT_EQ(photos.State(), TDataSetState::dsBrowse);
    EXPECT_TRUE(photos.IsEmpty());
    // Cancel returns to the second student, whose photo is read again.
    students.Cancel();
    EXPECT_EQ(photos.FieldByName("Resim").AsBytes(), QByteArray("foto-2"));
    students.Append();
    students.Post();
    EXPECT_TRUE(photos.IsEmpty()) << "the stored record's own";

    // A master posted as it was read has its detail read no more; one whose
    // value changed, if only from none to 0, has.
    ASSERT_TRUE(students.FieldByName("BelgeNo").IsNull());
    const int reads = photoReads;
    students.Edit();
    students.Post();
    EXPECT_EQ(photoReads, reads);
    students.Edit();
    // Null to 0 counts as a change of the master's value, so the detail is read once more.
    students.FieldByName("BelgeNo").SetAsInteger(0);
    students.Post();
    EXPECT_EQ(photoReads, reads + 1);
}

TEST_P(QueryTest, OtherResultsAreReadOnlyCopiesAndCloseWithTheirDatabase)
{
    TEDBQuery& distinct = *Query({"SELECT DISTINCT BelgeNo FROM OgrenciBilgileri"}, true);
    distinct.Open();
    // DISTINCT makes the result read-only even though a live result was asked for. Its one row is
    // BelgeNo 7.
    EXPECT_FALSE(distinct.CanModify());
    EXPECT_EQ(distinct.RecordCount(), 1);
    EXPECT_THROW(distinct.Edit(), EDatabaseError);

    TEDBQuery& copy = *Query({"SELECT * FROM OgrenciBilgileri"}, false);
    copy.Open();
    EXPECT_FALSE(copy.CanModify());
    EXPECT_THROW(copy.Append(), EDatabaseError);

    TEDBQuery& count = *Query({"DELETE FROM OgrenciBilgileri WHERE BelgeNo = :No"}, false);
    count.ParamByName("No").Value = 7;
    // ExecSQL returns the affected row count: all three rows have BelgeNo 7.
    EXPECT_EQ(count.ExecSQL(), 3);

    // Closing the database is expected to close every query opened on it.
    db->Close();
    EXPECT_FALSE(distinct.Active());
    EXPECT_FALSE(copy.Active());
}

TEST_P(QueryTest, ClosedQueryTellsItsFieldsWithoutOpening)
{
    struct TCase {
        QStringList Sql;
        std::vector<std::pair<QString, TFieldType>> Expected;  // a selection of the columns, in order
        // The total number of fields expected; Expected names only some of them.
        size_t Count;
    };
    const TCase cases[] = {
        {{"SELECT * FROM \"OgrenciBilgileri\"", "WHERE (OkulunAdi = 'X')", "ORDER BY KayitNo"},
         {{"KayitNo", TFieldType::ftInteger}, {"KimlikNo", TFieldType::ftLargeint}, {"Adi", TFieldType::ftString},
          {"DogumTarihi", TFieldType::ftDate}, {"HakedisTipi", TFieldType::ftSmallint}},
         18},
        {{"SELECT * FROM OgrenciResimleri WHERE KayitNo = :KayitNo"},
         {{"KayitNo", TFieldType::ftInteger}, {"Resim", TFieldType::ftBlob}},
         2},
        {{"SELECT Adi, BelgeNo FROM OgrenciBilgileri"}, {{"Adi", TFieldType::ftString}, {"BelgeNo", TFieldType::ftInteger}}, 2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Sql.join(' ').toStdString());
        TEDBQuery& query = *Query(c.Sql, false);
        // Describes the fields while the query stays closed. In the second case :KayitNo has no
        // value and is still described.
        const std::vector<TDataSet::TFieldDef> defs = query.DescribeFields();
        EXPECT_FALSE(query.Active()) << "the query is left closed";
        ASSERT_EQ(defs.size(), c.Count);
        for (const auto& [name, type] : c.Expected) {
            const auto def = std::ranges::find(defs, name, &TDataSet::TFieldDef::Name);
            ASSERT_NE(def, defs.end()) << name.toStdString();
            EXPECT_EQ(def->Type, type) << name.toStdString();
            // Adi is the only listed column with a nonzero size. Integer, date and blob columns
            // report 0.
            EXPECT_EQ(def->Size, name == u"Adi" ? 20 : 0) << name.toStdString();
        }
        // Open, the same fields.
        query.Open();
        std::vector<QString> opened;
        for (const auto& field : query.Fields())
            opened.push_back(field->FieldName());
        std::vector<QString> described;
        for (const auto& def : defs)
            described.push_back(def.Name);
        // The names must match one for one and in the same order.
        EXPECT_EQ(opened, described);
    }
}
