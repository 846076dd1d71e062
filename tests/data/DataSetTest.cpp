/*
 * Tests TDataSet through MemoryDataSet, a subclass that serves stored rows from memory and logs
 * every event handler and storage call in order. The tests check the event sequences of opening,
 * moving, inserting, editing, posting, cancelling and deleting. They also cover navigation and
 * states, retrying or aborting failed posts, and how fields convert and refuse values. Locate is
 * checked with Turkish case rules, across number types, and after records change. A TFieldDataLink
 * must show a field and write a control's edit back.
 */
#include "TestSupport.h"
#include "platform/data/DataSource.h"
#include "platform/text/FormatSettings.h"

#include <gtest/gtest.h>

namespace {

// Rows in memory; every event and storage call is logged.
class MemoryDataSet : public TDataSet {
public:
    // Each handler appends its event's name. The name is looked up once here from the member's
    // address, so the handler only copies a string.
    MemoryDataSet()
    {
        for (auto* event : {&BeforeOpen, &AfterOpen, &BeforeClose, &AfterClose, &BeforeInsert, &AfterInsert, &BeforeEdit,
                            &AfterEdit, &BeforePost, &AfterPost, &BeforeCancel, &AfterCancel, &BeforeDelete, &AfterDelete,
                            &BeforeScroll, &AfterScroll, &OnNewRecord}) {
            *event = [this, name = EventName(event)](TDataSet&) { log.append(name); };
        }
    }

    QStringList log;
    // No, Adi and Tarih per row. The second row's date is null, and the names use dotted and
    // dotless i for the Locate cases.
    std::vector<QVariantList> stored{{1, QStringLiteral("Ali"), QDate(2005, 3, 1)},
                                     {2, QStringLiteral("ışıl"), QVariant()},
                                     {3, QStringLiteral("İsmail"), QDate(2006, 12, 31)}};
    int failPosts = 0;  // how many posts fail before one succeeds

protected:
    // rows receives a copy of stored, so posts and deletes never change stored. That is why
    // Refresh brings the original rows back.
    void InternalOpen(std::vector<TFieldDef>& fields, std::vector<QVariantList>& rows) override
    {
        fields = {{"No", TFieldType::ftInteger, 0, false}, {"Adi", TFieldType::ftString, 10, false},
                  {"Tarih", TFieldType::ftDate, 0, false}};
        rows = stored;
    }
    // original is empty for a new record. While failPosts is positive, each call throws and uses
    // up one failure. A new record with no number gets stored.size() + 1, for example 4 after
    // three stored rows.
    void InternalPost(const QVariantList& original, QVariantList& values) override
    {
        log.append(original.isEmpty() ? "store new" : "store changed");
        if (failPosts > 0) {
            --failPosts;
            throw Exception(QStringLiteral("yazılamadı"));
        }
        if (original.isEmpty() && values[0].isNull())
            values[0] = static_cast<int>(stored.size()) + 1;  // the storage numbers new rows
    }
    void InternalDelete(const QVariantList&) override { log.append("store delete"); }

private:
    // Maps an event member's address to its name; an address not in the table gives an empty
    // string.
    QString EventName(const TDataSetNotifyEvent* event) const
    {
        const std::pair<const TDataSetNotifyEvent*, const char*> names[] = {
            {&BeforeOpen, "BeforeOpen"},     {&AfterOpen, "AfterOpen"},       {&BeforeClose, "BeforeClose"},
            {&AfterClose, "AfterClose"},     {&BeforeInsert, "BeforeInsert"}, {&AfterInsert, "AfterInsert"},
            {&BeforeEdit, "BeforeEdit"},     {&AfterEdit, "AfterEdit"},       {&BeforePost, "BeforePost"},
            {&AfterPost, "AfterPost"},       {&BeforeCancel, "BeforeCancel"}, {&AfterCancel, "AfterCancel"},
            {&BeforeDelete, "BeforeDelete"}, {&AfterDelete, "AfterDelete"},   {&BeforeScroll, "BeforeScroll"},
            {&AfterScroll, "AfterScroll"},   {&OnNewRecord, "OnNewRecord"},
        };
        for (const auto& [address, name] : names) {
            if (address == event)
                return QString::fromLatin1(name);
        }
        return {};
    }
};

}  // namespace

TEST(DataSet, EventsRunInOrder)
{
    const struct {
        const char* name;
        std::function<void(MemoryDataSet&)> action;
        QStringList events;
    } cases[] = {
        {"open", [](MemoryDataSet&) {}, {"BeforeOpen", "AfterOpen", "AfterScroll"}},
        {"next", [](MemoryDataSet& d) { d.Next(); }, {"BeforeScroll", "AfterScroll"}},
        {"append and post",
         [](MemoryDataSet& d) {
             d.Append();
             d.FieldByName("Adi").SetAsString("Veli");
             d.Post();
         },
         {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll", "BeforePost", "store new", "AfterPost"}},
        {"edit and cancel",
         [](MemoryDataSet& d) {
             d.Edit();
             d.FieldByName("Adi").SetAsString("x");
             d.Cancel();
         },
         {"BeforeEdit", "AfterEdit", "BeforeCancel", "AfterCancel"}},
        {"modified edit posts when moving",
         [](MemoryDataSet& d) {
             d.Edit();
             d.FieldByName("Adi").SetAsString("x");
             // Moving off a modified edit posts it first; moving off an unmodified edit cancels
             // it, as the next case shows.
             d.Next();
         },
         {"BeforeEdit", "AfterEdit", "BeforePost", "store changed", "AfterPost", "BeforeScroll", "AfterScroll"}},
        {"unmodified edit cancels when moving",
         [](MemoryDataSet& d) {
             d.Edit();
             d.Last();
         },
         {"BeforeEdit", "AfterEdit", "BeforeCancel", "AfterCancel", "BeforeScroll", "AfterScroll"}},
        {"delete", [](MemoryDataSet& d) { d.Delete(); },
         {"BeforeDelete", "BeforeScroll", "store delete", "AfterDelete", "AfterScroll"}},
        {"delete while inserting cancels",
         [](MemoryDataSet& d) {
             d.Append();
             // Deleting the record being inserted cancels it, with no storage call.
             d.Delete();
         },
         {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll", "BeforeCancel", "AfterCancel"}},
        {"close", [](MemoryDataSet& d) { d.Close(); }, {"BeforeClose", "AfterClose"}},
        {"prior at the start moves nowhere", [](MemoryDataSet& d) { d.Prior(); }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryDataSet data;
        // Except in the open case, the set is opened and the log cleared first. The second Open
        // below then logs nothing, leaving only the action's events.
        if (std::string(c.name) != "open") {
            data.Open();
            data.log.clear();
        }
        data.Open();
        c.action(data);
        EXPECT_EQ(data.log, c.events);
    }
}

TEST(DataSet, NavigationAndStates)
{
    MemoryDataSet data;
    EXPECT_EQ(data.State(), TDataSetState::dsInactive);
    EXPECT_THROW(data.Next(), EDatabaseError);
    data.Open();
    EXPECT_TRUE(data.Bof());
    EXPECT_FALSE(data.Eof());
    EXPECT_EQ(data.RecordCount(), 3);
    // MoveBy returns how far it moved. From record 1 of 3, asking for 5 moves 2, stops on the last
    // record with No 3, and sets Eof.
    EXPECT_EQ(data.MoveBy(5), 2);
    EXPECT_TRUE(data.Eof());
    EXPECT_EQ(data.FieldByName("No").AsInteger(), 3);
    EXPECT_EQ(data.MoveBy(-1), -1);
    EXPECT_FALSE(data.Eof());
    data.First();
    EXPECT_EQ(data.RecNo(), 1);

    data.Append();
    EXPECT_EQ(data.State(), TDataSetState::dsInsert);
    EXPECT_TRUE(data.FieldByName("No").IsNull());
    data.FieldByName("Adi").SetAsString("Yeni");
    data.Post();
    EXPECT_EQ(data.RecNo(), 4) << "appending moves to the end";
    EXPECT_EQ(data.FieldByName("No").AsInteger(), 4) << "the storage's number is kept";
    EXPECT_EQ(data.RecordCount(), 4);

    data.First();
    // After the first record is deleted, the cursor rests on the record that followed it.
    data.Delete();
    EXPECT_EQ(data.FieldByName("Adi").AsString(), QStringLiteral("ışıl"));
    EXPECT_EQ(data.RecordCount(), 3);
    EXPECT_THROW(data.FieldByName("Yok"), EDatabaseError);
    EXPECT_THROW(data.FieldByName("Adi").SetAsString("x"), EDatabaseError) << "not in edit";
}

TEST(DataSet, FailingPostKeepsTheRecordAndErrorActionsDecide)
{
    MemoryDataSet data;
    data.Open();
    data.Edit();
    data.FieldByName("Adi").SetAsString("Değişti");
    // The post fails once. The record stays in edit with its change and Modified set, so it can be
    // posted again.
    data.failPosts = 1;
    EXPECT_THROW(data.Post(), Exception);
    EXPECT_EQ(data.State(), TDataSetState::dsEdit);
    EXPECT_EQ(data.FieldByName("Adi").AsString(), QStringLiteral("Değişti"));
    EXPECT_TRUE(data.Modified());

    int calls = 0;
    // A handler answering daRetry makes Post try again. With two failures queued it runs twice,
    // and the third attempt stores.
    data.OnPostError = [&](TDataSet&, const Exception& error, TDataAction& action) {
        ++calls;
        EXPECT_EQ(error.Message(), QStringLiteral("yazılamadı"));
        action = TDataAction::daRetry;
    };
    data.failPosts = 2;
    data.Post();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(data.State(), TDataSetState::dsBrowse);

    data.Edit();
    data.FieldByName("Adi").SetAsString("Tekrar");
    // This handler cancels and answers daAbort. Post then raises EAbort, and the field shows the
    // last posted value.
    data.OnPostError = [](TDataSet& d, const Exception&, TDataAction& action) {
        d.Cancel();
        action = TDataAction::daAbort;
    };
    data.failPosts = 1;
    EXPECT_THROW(data.Post(), EAbort);
    EXPECT_EQ(data.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(data.FieldByName("Adi").AsString(), QStringLiteral("Değişti"));
}

TEST(DataSet, FieldsConvertAndRefuse)
{
    MemoryDataSet data;
    data.Open();
    data.Edit();
    TField& no = data.FieldByName("No");
    TField& name = data.FieldByName("Adi");
    TField& date = data.FieldByName("Tarih");
    // Dates read and write as day.month.year; an empty string sets null.
    EXPECT_EQ(date.AsString(), "01.03.2005");
    date.SetAsString("15.09.2023");
    EXPECT_EQ(date.Value(), QVariant(QDate(2023, 9, 15)));
    EXPECT_EQ(date.AsDateTime(), EncodeDate(2023, 9, 15));
    date.SetAsString("");
    EXPECT_TRUE(date.IsNull());
    EXPECT_EQ(date.AsString(), "");

    // Each value must be refused with an EDatabaseError naming the field, leaving the value
    // unchanged. The cases are text that is no integer, a number past 32 bits, a fraction, and a
    // date that does not exist.
    const struct {
        TField* field;
        QVariant value;
    } refused[] = {
        {&name, QStringLiteral("Onbir harfli")},  // 12 characters into 10
        {&no, QStringLiteral("12a")},
        {&no, 5'000'000'000LL},
        {&no, 41.6},  // a workbook's number with a fraction is not rounded
        {&date, QStringLiteral("31.02.2023")},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.value.toString().toStdString());
        const QVariant before = r.field->Value();
        try {
            r.field->SetValue(r.value);
            ADD_FAILURE() << "accepted";
        } catch (const EDatabaseError& error) {
            EXPECT_TRUE(error.Message().contains(r.field->FieldName())) << error.Message().toStdString();
        }
        EXPECT_EQ(r.field->Value(), before);
    }
    // Surrounding spaces are trimmed and a whole-number double is accepted, unlike 41.6. A name of
    // exactly 10 characters fits.
    no.SetAsString(" 42 ");
    EXPECT_EQ(no.Value(), QVariant(42));
    no.SetValue(43.0);
    EXPECT_EQ(no.Value(), QVariant(43));
    name.SetValue(QStringLiteral("Onluk harf"));
    EXPECT_EQ(name.AsString(), QStringLiteral("Onluk harf"));
}

TEST(DataSet, LocateFindsByTurkishRules)
{
    MemoryDataSet data;
    data.Open();
    const struct {
        const char* field;
        QVariant value;
        TLocateOptions options;
        int found;  // No of the record, 0 when none
    } cases[] = {
        {"Adi", QStringLiteral("İSMAİL"), {true, false}, 3},
        {"Adi", QStringLiteral("IŞIL"), {true, false}, 2},
        {"Adi", QStringLiteral("ISIL"), {true, false}, 0},
        {"Adi", QStringLiteral("is"), {true, true}, 3},
        {"Adi", QStringLiteral("ali"), {false, false}, 0},
        {"No", QStringLiteral("2"), {}, 2},
        {"No", 3LL, {}, 3},
        {"No", QStringLiteral("yok"), {}, 0},
        {"Tarih", QVariant(), {}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.value.toString().toStdString());
        data.First();
        EXPECT_EQ(data.Locate(c.field, c.value, c.options), c.found != 0);
        if (c.found)
            EXPECT_EQ(data.FieldByName("No").AsInteger(), c.found);
        else
            EXPECT_EQ(data.RecNo(), 1) << "a failed search stays where it was";
    }
}

// Searches keep finding the first record that holds the value while records
// are appended, inserted, changed, deleted and read again.
TEST(DataSet, LocateFollowsChangedRecords)
{
    MemoryDataSet data;
    // A fourth row ALİ shares the first row's date. Folded ali finds record 1 first, while an
    // exact ALİ finds only record 4.
    data.stored.push_back({4, QStringLiteral("ALİ"), QDate(2005, 3, 1)});
    data.Open();
    // Sets No and Adi and posts; the set must already be in insert or edit.
    const auto store = [&](int no, const char* name) {
        data.FieldByName("No").SetAsInteger(no);
        data.FieldByName("Adi").SetAsString(QString::fromUtf8(name));
        data.Post();
    };
    struct TProbe {
        const char* field;
        QVariant value;
        TLocateOptions options;
        int found;  // No of the record, 0 when none
    };
    const TLocateOptions folded{true, false};
    const struct {
        const char* name;
        std::function<void()> change;
        std::vector<TProbe> probes;
    } steps[] = {
        {"opened", [] {},
         {{"Adi", QStringLiteral("ali"), folded, 1}, {"Adi", QStringLiteral("ALİ"), {}, 4}, {"No", 3, {}, 3},
          {"No", QStringLiteral("4"), {}, 4}, {"Tarih", QDate(2005, 3, 1), {}, 1}, {"Tarih", QVariant(), {}, 2}}},
        {"appended",
         [&] {
             data.Append();
             store(5, "Veli");
         },
         {{"Adi", QStringLiteral("VELİ"), folded, 5}, {"No", 5LL, {}, 5}, {"Tarih", QVariant(), {}, 2}}},
        {"first holder renamed",
         [&] {
             data.First();
             data.Edit();
             store(1, "Can");
         },
         {{"Adi", QStringLiteral("ali"), folded, 4}, {"Adi", QStringLiteral("can"), folded, 1}, {"No", 1, {}, 1}}},
        {"number changed",
         [&] {
             data.Locate("No", 3);
             data.Edit();
             store(7, "İsmail");
         },
         {{"No", 3, {}, 0}, {"No", 7, {}, 7}, {"Adi", QStringLiteral("İsmail"), {}, 7}}},
        {"inserted before the second",
         [&] {
             data.Locate("No", 2);
             // Insert puts the new record before the current one, No 2. The renamed record 1 still
             // holds Can first.
             data.Insert();
             store(6, "Can");
         },
         {{"No", 2, {}, 2}, {"No", 6, {}, 6}, {"Adi", QStringLiteral("CAN"), folded, 1}, {"No", 7, {}, 7}}},
        {"first deleted",
         [&] {
             data.First();
             // Once the first record is deleted, the Can inserted later becomes the first holder,
             // and No 1 is gone.
             data.Delete();
         },
         {{"Adi", QStringLiteral("can"), folded, 6}, {"No", 1, {}, 0}, {"No", 5, {}, 5}}},
        {"read again", [&] { data.Refresh(); },
         {{"Adi", QStringLiteral("ali"), folded, 1}, {"No", 3, {}, 3}, {"No", 5, {}, 0}, {"Adi", QStringLiteral("can"), folded, 0}}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        for (const TProbe& probe : step.probes) {
            SCOPED_TRACE(std::string(probe.field) + " " + probe.value.toString().toStdString());
            // Each probe starts from the last record, so finding the first holder shows Locate
            // searches from the start, not onward from the cursor.
            data.Last();
            EXPECT_EQ(data.Locate(probe.field, probe.value, probe.options), probe.found != 0);
            if (probe.found) {
                EXPECT_EQ(data.FieldByName("No").AsInteger(), probe.found);
            }
        }
    }
}

// A number the storage gave as text equals the number, as does a number of
// another type; the first record holding either is found.
TEST(DataSet, LocateComparesNumbersAcrossTypes)
{
    // first and second both equal 3 in different types. Locate of int 3 must stop at the earlier
    // one, and text 1 must find record 1.
    const struct {
        const char* name;
        QVariant first;
        QVariant second;
    } cases[] = {
        {"text before number", QStringLiteral("3"), 3},
        {"number before text", 3, QStringLiteral("3")},
        {"large before small", 3LL, 3},
        {"unsigned before signed", 3U, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryDataSet data;
        data.stored = {{1, QStringLiteral("Bir"), QVariant()}, {c.first, QStringLiteral("İlk"), QVariant()},
                       {c.second, QStringLiteral("İkinci"), QVariant()}};
        data.Open();
        EXPECT_TRUE(data.Locate("No", 3));
        EXPECT_EQ(data.FieldByName("Adi").AsString(), QStringLiteral("İlk"));
        EXPECT_TRUE(data.Locate("No", QStringLiteral("1")));
        EXPECT_EQ(data.RecNo(), 1);
    }
}

TEST(DataSet, LinksFollowTheFieldAndWriteBack)
{
    MemoryDataSet data;
    TDataSource source;
    source.SetDataSet(&data);
    TFieldDataLink link;
    QString shown;
    QString typed;
    int editingChanges = 0;
    // OnDataChange copies the field's text, or clears it when the link has no field. OnUpdateData
    // writes the typed text into the field when the record is posted.
    link.OnDataChange = [&] { shown = link.Field() ? link.Field()->AsString() : QString(); };
    link.OnUpdateData = [&] { link.Field()->SetAsString(typed); };
    link.OnEditingChange = [&] { ++editingChanges; };
    link.SetDataSource(&source);
    // The link is set up before opening; opening supplies the field and fires the first data
    // change.
    link.SetFieldName("Adi");

    data.Open();
    EXPECT_EQ(shown, "Ali");
    data.Next();
    EXPECT_EQ(shown, QStringLiteral("ışıl"));

    // The control changes its text: editing starts, posting writes it back.
    EXPECT_TRUE(link.Edit());
    EXPECT_EQ(editingChanges, 1);
    typed = QStringLiteral("Işıl Su");
    // Modified marks the control's text as changed, so Post calls OnUpdateData before storing. The
    // post ends editing, giving the second editing change.
    link.Modified();
    data.Post();
    EXPECT_EQ(editingChanges, 2);
    EXPECT_EQ(data.FieldByName("Adi").AsString(), QStringLiteral("Işıl Su"));
    EXPECT_EQ(shown, QStringLiteral("Işıl Su"));

    // Disabled controls show nothing new until they are enabled again, yet
    // an edit they hold still reaches the record when it is stored.
    EXPECT_TRUE(link.Edit());
    typed = QStringLiteral("Işıl Nur");
    link.Modified();
    {
        // Leaving the edited record posts the held edit even while shown keeps its old text.
        // Ending the pause sends the data change for the new current record.
        const TControlsPause paused(data);
        data.Last();
        EXPECT_EQ(shown, QStringLiteral("Işıl Su"));
        EXPECT_EQ(editingChanges, 3);
    }
    EXPECT_EQ(shown, QStringLiteral("İsmail"));
    EXPECT_EQ(editingChanges, 4);
    // The second record shows the text the paused control typed, so that edit was stored.
    data.Prior();
    EXPECT_EQ(shown, QStringLiteral("Işıl Nur"));

    // On close the link drops its field, so OnDataChange takes its empty branch.
    data.Close();
    EXPECT_EQ(shown, "");
    EXPECT_EQ(link.Field(), nullptr);
}
