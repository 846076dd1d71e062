/*
 * Builds the in-memory fixtures the report tests share: a one-field student table, a one-row photo
 * table, a memo, a small page whose single master band prints Table1's Adi through that memo, and
 * a report that owns its students and registers them as Table1.
 */
#pragma once

#include "TableDataSet.h"
#include "TestSupport.h"

#include "platform/report/Report.h"
#include "platform/report/ReportDataSet.h"
#include "platform/report/ReportObjects.h"


#include <memory>

// Small reports built in code for the report tests.

inline std::unique_ptr<TableDataSet> Students(int count)
{
    std::vector<QVariantList> rows;
    for (int i = 1; i <= count; ++i)
        rows.push_back({QStringLiteral("Öğrenci %1").arg(i)});
    // Rows are numbered from 1, so Students(3) gives three rows ending in 1, 2 and 3; a count of
    // zero or less gives the field with no rows.
    return std::make_unique<TableDataSet>(std::vector<TDataSet::TFieldDef>{{"Adi", TFieldType::ftString, 20}}, rows);
}

inline std::unique_ptr<TableDataSet> Photos(const QByteArray& photo)
{
    return std::make_unique<TableDataSet>(std::vector<TDataSet::TFieldDef>{{"Resim", TFieldType::ftBlob}},
                                          std::vector<QVariantList>{{photo}});
}

inline std::unique_ptr<TfrxMemoView> Memo(const QString& text, double top = 0)
{
    auto memo = std::make_unique<TfrxMemoView>();
    memo->Name = QStringLiteral("Metin");
    memo->Top = top;
    memo->Width = 40;
    memo->Height = 5;
    memo->Text = text;
    return memo;
}

// A small page (100 x 60 mm, 5 mm margins) with one master band on Table1.
inline TfrxReportPage SmallPage(double bandHeight, bool newPagePerRecord)
{
    TfrxReportPage page;
    page.PaperWidth = 100;
    page.PaperHeight = 60;
    // All four margins are 5 mm, which leaves a 90 x 50 mm area for the bands.
    page.LeftMargin = page.TopMargin = page.RightMargin = page.BottomMargin = 5;
    TfrxBand& data = page.Bands.emplace_back(TfrxBandKind::bkMasterData);
    data.Height = bandHeight;
    data.DataSetName = QStringLiteral("Table1");
    data.StartNewPage = newPagePerRecord;
    data.Objects.push_back(Memo(QStringLiteral("[Table1.\"Adi\"]")));
    return page;
}

// A report with `students` students as Table1, owning their data.
struct TStudentReport {
    // Members are built in declaration order, so Data exists before Table1 takes its pointer, and
    // destroyed in reverse, so Report goes before the Table1 it was given.
    explicit TStudentReport(int students) : Data(Students(students)), Table1(QStringLiteral("Table1"), Data.get())
    {
        Report.AddDataSet(&Table1);
    }

    std::unique_ptr<TableDataSet> Data;
    TfrxDBDataset Table1;
    TfrxReport Report;
};
