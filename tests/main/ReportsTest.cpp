#include "MainWindowFixture.h"

#include "platform/controls/ComboBox.h"
#include "platform/data/EDBQuery.h"

#include <QLineEdit>

namespace {

class Reports : public MainWindow {};

INSTANTIATE_TEST_SUITE_P(Backends, Reports, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace

TEST_P(Reports, TemplateListHoldsTheReportFolderTemplates)
{
    QDir().mkpath(fGeneller::PrgDataDir);
    for (const char* name : {"Sertifika.fr3", "Liste.fr3", "notlar.txt"})
        folder.Write(QStringLiteral("PrgData/") + name, "<report/>");
    form->ComboFormList->clear();
    form->BtnReportsRefreshClick();
    ASSERT_EQ(form->ComboFormList->count(), 2);
    EXPECT_EQ(form->ComboFormList->itemText(0), "Liste.fr3");
    EXPECT_EQ(form->ComboFormList->currentText(), "Liste.fr3") << "an empty choice takes the first template";

    form->ComboFormList->setCurrentIndex(1);
    folder.Write("PrgData/Ara.fr3", "<report/>");
    form->BtnReportsRefreshClick();
    EXPECT_EQ(form->ComboFormList->count(), 3);
    EXPECT_EQ(form->ComboFormList->currentText(), "Sertifika.fr3") << "the chosen template stays";
}

TEST_P(Reports, SelectionFollowsTheListsPageFilters)
{
    Open("2024");
    TEDBQuery& students = *form->QueryOgrenciler;
    const struct {
        const char* school;
        const char* field;
    } rows[] = {{"Atatürk'ün Lisesi", "Elektrik"}, {"Atatürk'ün Lisesi", "Bilişim"}, {"Cumhuriyet Lisesi", "Elektrik"},
                {"Atatürk'ün Lisesi", "Elektrik"}, {"Cumhuriyet Lisesi", "Bilişim"}};
    for (const auto& row : rows) {
        students.Append();
        students.FieldByName("OkulunAdi").SetAsString(QString::fromUtf8(row.school));
        students.FieldByName("MeslekAlani").SetAsString(QString::fromUtf8(row.field));
        students.Post();
    }
    students.Edit();
    students.FieldByName("Adi").SetAsString("Beklemede");  // a pending edit is stored first

    const struct {
        const char* school;
        const char* field;
        const char* numbers;
        std::vector<int> selected;  // positions of the rows above, from 1
    } cases[] = {
        {"", "", "", {1, 2, 3, 4, 5}},
        {"Atatürk'ün Lisesi", "", "", {1, 2, 4}},
        {"Atatürk'ün Lisesi", "Elektrik", "", {1, 4}},
        {"Cumhuriyet Lisesi", "", "3, 5", {3, 5}},
        {"Atatürk'ün Lisesi", "", " 3 ,4", {4}},
        {"", "Bilişim", "2,5,9", {2, 5}},
    };
    const int first = students.RecordValue(0, 0).toInt();
    for (const auto& c : cases) {
        form->ComboOkullar->setEditText(QString::fromUtf8(c.school));
        form->ComboAlanlar->setEditText(QString::fromUtf8(c.field));
        QStringList numbers;
        for (const QString& n : QString::fromUtf8(c.numbers).split(',', Qt::SkipEmptyParts))
            numbers.append(QString::number(first - 1 + n.trimmed().toInt()));
        form->EditKayitNo->setText(numbers.join(u','));
        form->PrepareReportQuery();
        EXPECT_EQ(students.State(), TDataSetState::dsBrowse);
        form->QueryOgrenci->Open();
        std::vector<int> selected;
        for (form->QueryOgrenci->First(); !form->QueryOgrenci->Eof(); form->QueryOgrenci->Next())
            selected.push_back(form->QueryOgrenci->FieldByName("KayitNo").AsInteger() - first + 1);
        std::sort(selected.begin(), selected.end());
        EXPECT_EQ(selected, c.selected) << c.school << " / " << c.field << " / " << c.numbers;
        form->QueryOgrenci->Close();
    }
    EXPECT_EQ(module->DBDataDir->Connection().Execute("SELECT COUNT(*) FROM OgrenciBilgileri WHERE Adi = 'Beklemede'").Rows[0][0].toInt(), 1);

    // A list that is not whole numbers stops the command.
    form->ComboOkullar->setEditText({});
    form->ComboAlanlar->setEditText({});
    for (const char* bad : {"3,", "3,,5", "3;5", "x", "2.5"}) {
        form->EditKayitNo->setText(bad);
        EXPECT_THROW(form->PrepareReportQuery(), EConvertError) << bad;
    }
}
