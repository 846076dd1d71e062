/*
 * Round-trips a TClientDataSet through its packet file. Fill defines one field of every saved type
 * from Columns and appends the Records rows. The tests then save and either reload the file or
 * read the raw packet, comparing names, types, sizes, required flags and values. Saving is tried
 * with both 8-bit and Unicode strings. Further tests cover copying field definitions, refused
 * definitions, and saving with an unposted record.
 */
#include "TestSupport.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataPacketReader.h"
#include "platform/text/CodePage.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

// Upper- and lower-case Turkish letters, so both string encodings and the memo must carry
// characters outside ASCII.
const QString TurkishLetters = QStringLiteral("ĞÜŞİÖÇğüşıöç");

// One field definition; Size is non-zero only for the ftString column, 20.
struct Column {
    const char* Name;
    TFieldType Type;
    int Size;
    bool Required;
};

// Every kind of field the program saves.
const Column Columns[] = {
    {"KayitNo", TFieldType::ftInteger, 0, true},   {"Tip", TFieldType::ftSmallint, 0, false},
    {"KimlikNo", TFieldType::ftLargeint, 0, false}, {"Adi", TFieldType::ftString, 20, false},
    {"Mezun", TFieldType::ftBoolean, 0, false},    {"Ortalama", TFieldType::ftFloat, 0, false},
    {"Ucret", TFieldType::ftCurrency, 0, false},   {"DogumTarihi", TFieldType::ftDate, 0, false},
    {"Saat", TFieldType::ftTime, 0, false},        {"Kayit", TFieldType::ftDateTime, 0, false},
    {"Notlar", TFieldType::ftMemo, 0, false},      {"Belge", TFieldType::ftBlob, 0, false},
    {"Resim", TFieldType::ftGraphic, 0, false},
};

// One value per column, in the Columns order. The first and third rows hold the extremes on either
// side, such as the smallest and largest integers and a string filling all 20 characters. The
// first also holds a 70000-byte graphic, more than a 16-bit length can count.
const std::vector<QVariantList> Records{
    {1, -32768, Q_INT64_C(-9223372036854775807) - 1, TurkishLetters, true, 3.25, 1234.5, QDate(2005, 3, 1),
     QTime(23, 59, 59, 999), QDateTime(QDate(2024, 2, 29), QTime(13, 45, 7, 250)),
     TurkishLetters + QStringLiteral("\r\nikinci satır"), QByteArray("\x00\x01\xFF", 3), QByteArray(70000, 'R')},
    // Nulls everywhere they may be, an empty BLOB beside a null one.
    {2, QVariant(), QVariant(), QVariant(), false, QVariant(), QVariant(), QDate(1, 1, 1), QTime(0, 0),
     QDateTime(QDate(9999, 12, 31), QTime(0, 0)), QVariant(), QByteArray(""), QVariant()},
    {2147483647, 32767, Q_INT64_C(9223372036854775807), QString(20, u'ş'), QVariant(), -1e-300, 0.0,
     QDate(9999, 12, 31), QTime(12, 0), QDateTime(QDate(1, 1, 1), QTime(0, 0, 0, 1)), QString(), QVariant(),
     QByteArray("GIF89a")},
};

// Definitions are added before CreateDataSet. Values are set by position, so each record must list
// them in the Columns order.
void Fill(TClientDataSet& dataSet)
{
    for (const Column& column : Columns)
        dataSet.FieldDefs().Add(QString::fromLatin1(column.Name), column.Type, column.Size, column.Required);
    dataSet.CreateDataSet();
    for (const QVariantList& record : Records) {
        dataSet.Append();
        for (qsizetype i = 0; i < record.size(); ++i)
            dataSet.Fields()[static_cast<std::size_t>(i)]->SetValue(record[i]);
        dataSet.Post();
    }
}

}  // namespace

TEST(ClientDataSet, WhatItSavesLoadsBackWithEveryFieldAndValue)
{
    // The same data saved either way must load back identically; SCOPED_TRACE names the way that
    // failed.
    for (const TPacketStrings strings : {TPacketStrings::Ansi, TPacketStrings::Unicode}) {
        SCOPED_TRACE(strings == TPacketStrings::Ansi ? "8-bit strings" : "Unicode strings");
        const TestFolder folder;
        TClientDataSet saved;
        Fill(saved);
        saved.SaveToFile(folder.Path("ogrenciler.cds"), strings);

        TClientDataSet loaded;
        loaded.LoadFromFile(folder.Path("ogrenciler.cds"));
        ASSERT_EQ(loaded.Fields().size(), std::size(Columns));
        for (std::size_t i = 0; i < std::size(Columns); ++i) {
            const TField& field = *loaded.Fields()[i];
            EXPECT_EQ(field.FieldName(), QString::fromLatin1(Columns[i].Name));
            EXPECT_EQ(field.DataType(), Columns[i].Type) << Columns[i].Name;
            EXPECT_EQ(field.Size(), Columns[i].Size) << Columns[i].Name;
            EXPECT_EQ(field.Required(), Columns[i].Required) << Columns[i].Name;
        }
        ASSERT_EQ(loaded.RecordCount(), static_cast<int>(Records.size()));
        loaded.First();
        for (const QVariantList& record : Records) {
            for (qsizetype i = 0; i < record.size(); ++i) {
                const QVariant value = loaded.Fields()[static_cast<std::size_t>(i)]->Value();
                // The expected value goes through the loaded field's Converted, and the type id
                // and the value must both agree. A type change on load is caught as well as a
                // changed value.
                const QVariant expected = loaded.Fields()[static_cast<std::size_t>(i)]->Converted(record[i]);
                EXPECT_EQ(value.typeId(), expected.typeId()) << Columns[i].Name;
                EXPECT_EQ(value, expected) << Columns[i].Name << " of record " << loaded.RecNo();
            }
            loaded.Next();
        }
        EXPECT_TRUE(loaded.Eof());
    }
}

TEST(ClientDataSet, StringsAreWrittenInTheWayAskedForWithTheTurkishLocale)
{
    // Per string mode: the type code expected for Adi, the memo subtype, the bytes the letters
    // must appear as in the file, and Adi's width, 20 characters or 40 bytes for two-byte
    // characters.
    const struct {
        TPacketStrings strings;
        quint16 stringType;
        QString memoSubType;
        QByteArray letters;
        int width;
    } cases[] = {
        {TPacketStrings::Ansi, 0x49, QStringLiteral("Text"), CodePage::ToAnsi(TurkishLetters), 20},
        {TPacketStrings::Unicode, 0x4A, QStringLiteral("WideText"),
         QByteArray(reinterpret_cast<const char*>(TurkishLetters.utf16()), TurkishLetters.size() * 2), 40},
    };
    for (const auto& c : cases) {
        const TestFolder folder;
        TClientDataSet dataSet;
        Fill(dataSet);
        dataSet.SaveToFile(folder.Path("a.cds"), c.strings);

        // The file is read as a raw packet, so type codes, widths and the LCID property are
        // checked as written. Index 3 is Adi, 10 Notlar, 11 Belge, and 0 KayitNo, the only
        // required column.
        const TDataPacket packet = TDataPacketReader::ReadFile(folder.Path("a.cds"));
        ASSERT_NE(packet.Property(u"LCID"), nullptr);
        EXPECT_EQ(packet.Property(u"LCID")->Value.toLongLong(), 1055);
        EXPECT_EQ(packet.Fields[3].Type, c.stringType);
        EXPECT_EQ(packet.Fields[3].Width(), c.width);
        EXPECT_EQ(packet.Fields[10].SubType(), c.memoSubType);
        EXPECT_EQ(packet.Fields[11].SubType(), u"Binary");
        EXPECT_EQ(packet.Fields[0].Attributes, FieldAttribute::Required);
        // The letters must appear either as code-page bytes from CodePage::ToAnsi or as the
        // QString's UTF-16 code units.
        EXPECT_TRUE(folder.Read("a.cds").contains(c.letters));
    }
}

TEST(ClientDataSet, FieldDefsCopyAnotherDataSetAndRefuseWhatCannotBeAField)
{
    TClientDataSet source;
    Fill(source);
    TClientDataSet copy;
    // Assign copies only the definitions from source's fields, so the created copy has no records.
    copy.FieldDefs().Assign(source);
    copy.CreateDataSet();
    ASSERT_EQ(copy.Fields().size(), source.Fields().size());
    for (std::size_t i = 0; i < source.Fields().size(); ++i) {
        EXPECT_EQ(copy.Fields()[i]->FieldName(), source.Fields()[i]->FieldName());
        EXPECT_EQ(copy.Fields()[i]->DataType(), source.Fields()[i]->DataType());
        EXPECT_EQ(copy.Fields()[i]->Size(), source.Fields()[i]->Size());
        EXPECT_EQ(copy.Fields()[i]->Required(), source.Fields()[i]->Required());
    }
    EXPECT_TRUE(copy.IsEmpty());

    const struct {
        const char* name;
        TFieldType type;
        int size;
    } refused[] = {{"kayitno", TFieldType::ftInteger, 0}, {"", TFieldType::ftInteger, 0}, {"Soyadi", TFieldType::ftString, 0}};
    for (const auto& r : refused)
        EXPECT_THROW(copy.FieldDefs().Add(QString::fromLatin1(r.name), r.type, r.size), EDatabaseError) << r.name;
}

TEST(ClientDataSet, OpensOnlyWithRecordsAndSavesAPendingEdit)
{
    TClientDataSet dataSet;
    dataSet.FieldDefs().Add(QStringLiteral("Adi"), TFieldType::ftString, 10);
    // Open before CreateDataSet raises EDatabaseError, even though a field definition exists.
    EXPECT_THROW(dataSet.Open(), EDatabaseError);

    const TestFolder folder;
    dataSet.CreateDataSet();
    dataSet.Append();
    dataSet.FieldByName(QStringLiteral("Adi")).SetAsString(QStringLiteral("Işık"));
    // The appended record is never posted; SaveToFile must still write it, as the reload shows.
    dataSet.SaveToFile(folder.Path("a.cds"));
    TClientDataSet loaded;
    loaded.LoadFromFile(folder.Path("a.cds"));
    EXPECT_EQ(loaded.FieldByName(QStringLiteral("Adi")).AsString(), QStringLiteral("Işık"));
}
