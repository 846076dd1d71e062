/*
 * Tests the designer's side panels against one small report: the inspector, the data tree and the
 * variables dialog. The Panels fixture writes Sample into a test folder and opens it, so every
 * test starts with memos A and B and picture P on band 1, three template entries and an empty undo
 * stack. Controls are found by accessible name through Named and driven with real mouse and key
 * events. Results are read back from the document, its shared attributes and its undo stack.
 * DataTreeTest and VariablesDialogTest add their own panel on top of that fixture.
 */
#include "DesignTestSupport.h"
#include "TestSupport.h"

#include "platform/report/designer/DataTree.h"
#include "platform/report/designer/FieldDrag.h"
#include "platform/report/designer/Inspector.h"
#include "platform/report/designer/VariablesDialog.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

namespace {

// Two memos that share their font and top but not their text and left, a
// picture, a title band and a master data band.
const QByteArray Sample = R"(<?xml version="1.0" encoding="UTF-8"?>
<TfrxReport Version="1">
  <ReportOptions Name="Ornek" Author="Parvolenkista"/>
  <Variables>
    <Variable Name="Baslik" Value="'Liste'"/>
    <Variable Name=" Belge"/>
    <Variable Name="Unvan" Value="'Usta'"/>
  </Variables>
  <Page Name="Sayfa1" Tag="65793">
    <Band Kind="ReportTitle" Name="Ust" Height="20"/>
    <Band Kind="MasterData" Name="Veri" Height="30" DataSet="Table1">
      <Memo Name="A" Left="10" Top="5" Width="20" Height="6" Text="a" FontName="Verdana"/>
      <Memo Name="B" Left="40" Top="5" Width="30" Height="6" Text="b" FontName="Verdana"/>
      <Picture Name="P" Left="80" Top="2" Width="30" Height="40" DataSet="Table3" DataField="Resim"/>
    </Band>
  </Page>
</TfrxReport>
)";

// Table3's Resim is the only field flagged true, which is what lets a picture offer it and what
// marks its drag data as a blob.
TfrxDesignCatalogue SampleCatalogue()
{
    TfrxDesignCatalogue catalogue;
    catalogue.DataSets = {{QStringLiteral("Table1"), {{QStringLiteral("Adi"), QStringLiteral("Metin"), false},
                                                      {QStringLiteral("BelgeNo"), QStringLiteral("Tam sayı"), false}}},
                          {QStringLiteral("Table3"), {{QStringLiteral("Resim"), QStringLiteral("İkili veri"), true}}}};
    catalogue.ProgramVariables = {{QStringLiteral("IslemTarihi"), QStringLiteral("'01.09.2024'")}};
    catalogue.Functions = {{QStringLiteral("FormatFloat"), QStringLiteral("(biçim, sayı)"), QStringLiteral("Sayıyı biçime göre yazar")}};
    catalogue.SystemValues = {QStringLiteral("Page#"), QStringLiteral("TotalPages#"), QStringLiteral("Line#")};
    return catalogue;
}

// The visible control of that accessible name (rows taken away wait hidden
// for their deletion; new ones show once events ran).
template <typename T>
T* Named(const QWidget& root, const QString& name)
{
    // Events run first, so controls shown or deleted by the last change have settled before the
    // search.
    QCoreApplication::processEvents();
    // The first visible match in findChildren order is returned; tests also use nullptr to prove
    // that a control is absent.
    for (T* widget : root.findChildren<T*>())
        if (widget->accessibleName() == name && widget->isVisibleTo(&root))
            return widget;
    return nullptr;
}

// As a mouse does it: the first click, then the second one's double-click event.
void DoubleClick(QWidget* viewport, QPoint at)
{
    QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
}

void TypeInto(QWidget* editor, const QString& text)
{
    editor->setFocus();
    // Ctrl+A selects what the editor holds, so the typed text replaces it, and Return commits the
    // value.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
}

class Panels : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_.Write(QStringLiteral("Ornek.fr3"), Sample);
        document_.Open(folder_.Path(QStringLiteral("Ornek.fr3")));
    }
    const TfrxMemoView& Memo(int index) const
    {
        // Only indexes 0 and 1 are memos; P, at 2, is a picture.
        return static_cast<const TfrxMemoView&>(document_.Object({1, index}));
    }
    // Indexes count the sample's band objects: 0 is A, 1 is B, 2 is P.
    void SelectObjects(const std::vector<int>& indexes) { document_.Select(MasterObjects(indexes)); }

    TestFolder folder_;
    // Declared after folder_, so it is destroyed before the folder that holds its file.
    TfrxDesignDocument document_{Stamp};
};

}  // namespace

// Inspector.

TEST_F(Panels, InspectorEditsTwoObjectsInOneUndoStep)
{
    struct TCase {
        const char* Label;
        const char* Typed;
        const char* Attribute;
        const char* Before;  // of both, as the file writes it
        const char* After;
    };
    // Visible starts empty because the sample gives the memos none.
    const TCase cases[] = {
        {"Yazı tipi", "Courier", "FontName", "Verdana", "Courier"},
        {"Üst", "12", "Top", "5", "12"},
        {"Yükseklik", "9", "Height", "6", "9"},
        {"Görünür (ifade)", "Table1.\"Adi\" <> ''", "Visible", "", "Table1.\"Adi\" <> ''"},
    };
    TfrxInspector inspector(document_);
    inspector.show();
    SelectObjects({0, 1});
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Label);
        // Each editor carries its label as its accessible name.
        QWidget* editor = Named<QWidget>(inspector, QString::fromUtf8(c.Label));
        ASSERT_NE(editor, nullptr);
        const int steps = document_.UndoStack().index();
        TypeInto(editor, QString::fromUtf8(c.Typed));
        EXPECT_EQ(document_.SharedAttribute(QString::fromLatin1(c.Attribute)), QString::fromUtf8(c.After));
        EXPECT_EQ(document_.UndoStack().index(), steps + 1) << "one undo step";
        // Undoing that single step restores both memos, so the step covered both.
        document_.UndoStack().undo();
        EXPECT_EQ(document_.SharedAttribute(QString::fromLatin1(c.Attribute)), QString::fromUtf8(c.Before));
    }
}

TEST_F(Panels, InspectorChoicesFlagsChecksAndColoursSetBothObjects)
{
    TfrxInspector inspector(document_);
    inspector.show();
    SelectObjects({0, 1});
    // An ASSERT inside a lambda only leaves the lambda, so a missing control fails the case
    // without a click.
    const auto click = [](QWidget* widget) {
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(5, widget->height() / 2));
    };
    struct TCase {
        const char* Attribute;
        std::function<void()> Act;
        const char* After;
    };
    // Frame and FontStyle take the checked flag's name; WordWrap starts checked, so one click
    // writes "0".
    const TCase cases[] = {
        {"HAlign",
         [&] {
             // One Down step moves the alignment to the next choice, which the case expects to be
             // Center.
             auto* combo = Named<QComboBox>(inspector, "Yatay hizalama");
             combo->setFocus();
             QTest::keyClick(combo, Qt::Key_Down);
         },
         "Center"},
        {"Frame", [&] { click(Named<QCheckBox>(inspector, "Çerçeve: Üst")); }, "Top"},
        {"FontStyle", [&] { click(Named<QCheckBox>(inspector, "Yazı biçemi: Eğik")); }, "Italic"},
        {"WordWrap", [&] { click(Named<QCheckBox>(inspector, "Sözcükleri kaydır")); }, "0"},
        {"Fill",
         [&] {
             auto* button = Named<QToolButton>(inspector, "Dolgu");
             ASSERT_NE(button, nullptr);
             // "Renk seç…" and the colour dialog's answer.
             QTimer::singleShot(0, button->menu(), [menu = button->menu()] {
                 QTest::keyClick(menu, Qt::Key_Down);
                 QTest::keyClick(menu, Qt::Key_Return);
             });
             // A repeating 10 ms timer answers the colour dialog once it is the active modal
             // widget; it stops when Act returns and the timer is destroyed.
             QTimer answer;
             QObject::connect(&answer, &QTimer::timeout, [] {
                 if (auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget())) {
                     dialog->setCurrentColor(QColor(0x33, 0x66, 0x99));
                     dialog->accept();
                 }
             });
             answer.start(10);
             button->showMenu();
         },
         "#336699"},
        {"Fill",
         [&] {
             auto* button = Named<QToolButton>(inspector, "Dolgu");
             // Two Down steps reach the second entry, which removes the fill, as the empty
             // expected value and the check after the loop show.
             QTimer::singleShot(0, button->menu(), [menu = button->menu()] {
                 QTest::keyClick(menu, Qt::Key_Down);
                 QTest::keyClick(menu, Qt::Key_Down);
                 QTest::keyClick(menu, Qt::Key_Return);
             });
             button->showMenu();
         },
         ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Attribute);
        // Every action, menus and dialogs included, is one undo step.
        const int steps = document_.UndoStack().index();
        c.Act();
        EXPECT_EQ(document_.SharedAttribute(QString::fromLatin1(c.Attribute)), QString::fromLatin1(c.After));
        EXPECT_EQ(document_.UndoStack().index(), steps + 1);
    }
    EXPECT_FALSE(Memo(0).Fill.isValid()) << "none: transparent";
    EXPECT_EQ(Memo(1).Frame.Top, true);
    EXPECT_EQ(Memo(1).HAlign, TfrxHAlign::haCenter);
}

TEST_F(Panels, InspectorShowsSharedValuesAndLeavesDifferingOnesEmpty)
{
    TfrxInspector inspector(document_);
    inspector.show();
    SelectObjects({0, 1});
    // Font, top and word wrap are the same on A and B, so their values show.
    EXPECT_EQ(Named<QLineEdit>(inspector, "Yazı tipi")->text(), "Verdana");
    EXPECT_EQ(Named<QDoubleSpinBox>(inspector, "Üst")->value(), 5);
    EXPECT_EQ(Named<QDoubleSpinBox>(inspector, "Yazı boyu")->value(), 10) << "the default, left out of the file";
    EXPECT_EQ(Named<QLineEdit>(inspector, "Metin")->text(), "") << "a and b differ";
    EXPECT_EQ(Named<QDoubleSpinBox>(inspector, "Sol")->text().trimmed(), "") << "10 and 40 differ";
    EXPECT_EQ(Named<QDoubleSpinBox>(inspector, "Genişlik")->text().trimmed(), "");
    EXPECT_EQ(Named<QCheckBox>(inspector, "Sözcükleri kaydır")->checkState(), Qt::Checked);

    // Passing through the empty fields with Tab changes nothing.
    for (const char* label : {"Metin", "Sol"}) {
        QWidget* editor = Named<QWidget>(inspector, QString::fromUtf8(label));
        editor->setFocus();
        QTest::keyClick(editor, Qt::Key_Tab);
    }
    // Return on the empty text field writes nothing either.
    QTest::keyClick(Named<QLineEdit>(inspector, "Metin"), Qt::Key_Return);
    EXPECT_EQ(Memo(0).Text, "a");
    EXPECT_EQ(Memo(1).Text, "b");
    EXPECT_EQ(document_.UndoStack().count(), 0);

    // A memo and a picture: only what both have.
    SelectObjects({0, 2});
    EXPECT_NE(Named<QWidget>(inspector, "Çerçeve"), nullptr);
    EXPECT_EQ(Named<QWidget>(inspector, "Metin"), nullptr);
    EXPECT_EQ(Named<QWidget>(inspector, "Alan"), nullptr);
    SelectObjects({2});
    EXPECT_EQ(Named<QLineEdit>(inspector, "Alan")->text(), "Resim");
    EXPECT_EQ(Named<QLineEdit>(inspector, "Veri kümesi")->text(), "Table3");
}

TEST_F(Panels, InspectorOffersTheDataSetsAndTheirBlobFields)
{
    const TfrxDesignCatalogue catalogue = SampleCatalogue();
    TfrxInspector inspector(document_);
    // The catalogue fills the data set and field choices.
    inspector.SetCatalogue(catalogue);
    inspector.show();
    SelectObjects({2});
    const auto items = [&](const char* label) {
        QStringList texts;
        const auto* combo = Named<QComboBox>(inspector, QString::fromUtf8(label));
        for (int i = 0; combo && i < combo->count(); ++i)
            texts << combo->itemText(i);
        return texts;
    };
    EXPECT_EQ(items("Veri kümesi"), QStringList({"Table1", "Table3"}));
    EXPECT_EQ(items("Alan"), QStringList({"Resim"})) << "a picture's field holds bytes";

    auto* dataSet = Named<QComboBox>(inspector, "Veri kümesi");
    dataSet->setFocus();
    // Table3 is the second of the two data sets, so Up picks Table1.
    QTest::keyClick(dataSet, Qt::Key_Up);
    EXPECT_EQ(document_.SharedAttribute("DataSet"), "Table1");
    // The field list follows the data set, and Table1 has no field flagged true.
    EXPECT_EQ(items("Alan"), QStringList()) << "Table1 has no BLOB field";
    // The whole change is the only undo step.
    EXPECT_EQ(document_.UndoStack().index(), 1);
}

TEST_F(Panels, InspectorRefusesABadValueWithItsMessage)
{
    struct TCase {
        std::vector<int> Selected;
        const char* Label;
        const char* Typed;
        const char* Message;
        const char* Shown;  // the stored value, back in the editor
    };
    // The first case takes another object's name. The second gives one name to two objects, which
    // keep their names, so the editor shows A or, since A and B differ, nothing.
    const TCase cases[] = {
        {{0}, "Ad", "B", "\"B\" adı başka bir nesnenin ya da bandın", "A"},
        {{0, 1}, "Ad", "C", "Birden çok nesneye aynı ad verilemez", ""},
    };
    TfrxInspector inspector(document_);
    inspector.show();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Message);
        SelectObjects(c.Selected);
        const int steps = document_.UndoStack().index();
        auto* editor = Named<QLineEdit>(inspector, QString::fromUtf8(c.Label));
        ASSERT_NE(editor, nullptr);
        TypeInto(editor, QString::fromUtf8(c.Typed));
        const QLabel* message = Named<QLabel>(inspector, "Hata");
        ASSERT_NE(message, nullptr) << "the message is shown";
        EXPECT_EQ(message->text(), QString::fromUtf8(c.Message));
        // The refused text is replaced by the stored value.
        EXPECT_EQ(editor->text(), QString::fromUtf8(c.Shown));
        // A refused value adds no undo step.
        EXPECT_EQ(document_.UndoStack().count(), steps);
        EXPECT_EQ(Memo(0).Name, "A");
    }
    // A good value takes the message away.
    SelectObjects({0});
    TypeInto(Named<QLineEdit>(inspector, "Ad"), "Ad1");
    EXPECT_EQ(Memo(0).Name, "Ad1");
    // Once a good value is stored, the message label is gone from view.
    EXPECT_EQ(Named<QLabel>(inspector, "Hata"), nullptr);
}

TEST_F(Panels, InspectorEditsTheSelectedBand)
{
    TfrxInspector inspector(document_);
    inspector.show();
    // With no objects and band 1 selected, the inspector edits the band Veri.
    document_.Select({{}, {1}});
    EXPECT_EQ(Named<QLineEdit>(inspector, "Ad")->text(), "Veri");
    // A band's name is shown but cannot be edited here.
    EXPECT_TRUE(Named<QLineEdit>(inspector, "Ad")->isReadOnly());
    TypeInto(Named<QDoubleSpinBox>(inspector, "Yükseklik"), "44");
    EXPECT_EQ(document_.Page().Bands[1].Height, 44);
    // The band's data set is free text, and a name no catalogue offers is still taken.
    TypeInto(Named<QLineEdit>(inspector, "Veri kümesi"), "Table2");
    EXPECT_EQ(document_.Page().Bands[1].DataSetName, "Table2");
    QCheckBox* newPage = Named<QCheckBox>(inspector, "Her kayıt yeni sayfada");
    ASSERT_NE(newPage, nullptr);
    QTest::mouseClick(newPage, Qt::LeftButton, {}, QPoint(5, newPage->height() / 2));
    EXPECT_TRUE(document_.Page().Bands[1].StartNewPage);
    // Height, data set and the new-page flag: three edits, three steps.
    EXPECT_EQ(document_.UndoStack().count(), 3);

    // A title band has no data set.
    document_.Select({{}, {0}});
    // The title band still offers its height but has no data set field.
    EXPECT_NE(Named<QDoubleSpinBox>(inspector, "Yükseklik"), nullptr);
    EXPECT_EQ(Named<QLineEdit>(inspector, "Veri kümesi"), nullptr);
}

TEST(Inspector, EveryKindListsItsAttributesOnce)
{
    for (const TfrxViewKind kind : {TfrxViewKind::vkMemo, TfrxViewKind::vkPicture, TfrxViewKind::vkLine,
                                    TfrxViewKind::vkShape, TfrxViewKind::vkBarcode, TfrxViewKind::vkCheckBox,
                                    TfrxViewKind::vkRichText}) {
        QStringList names;
        // AttributesOf needs no document or widget; it is asked once per kind.
        for (const TInspectorAttribute& attribute : TfrxInspector::AttributesOf(kind))
            names << attribute.Name;
        SCOPED_TRACE(names.join(' ').toStdString());
        // A duplicate name makes the set smaller than the list.
        EXPECT_EQ(names.size(), QSet<QString>(names.begin(), names.end()).size());
        for (const char* common : {"Name", "Left", "Top", "Width", "Height", "Visible"})
            EXPECT_TRUE(names.contains(QString::fromLatin1(common))) << common;
    }
}

// Data tree.

namespace {

// The tree's row whose first column reads `text`, anywhere.
QModelIndex Find(const QTreeView& tree, const QString& text)
{
    // Only the first exact match, at any depth; an invalid index when there is none.
    const QModelIndexList found = tree.model()->match(tree.model()->index(0, 0), Qt::DisplayRole, text, 1,
                                                      Qt::MatchExactly | Qt::MatchRecursive);
    // Rows the filter hides are not found either, since the search runs on the view's model.
    return found.isEmpty() ? QModelIndex() : found.front();
}

class DataTreeTest : public Panels {
protected:
    void SetUp() override
    {
        Panels::SetUp();
        // A tall tree with every row expanded keeps the rows the tests click inside the viewport.
        tree_.resize(400, 700);
        tree_.show();
        tree_.Tree()->expandAll();
    }

    TfrxDesignCatalogue catalogue_ = SampleCatalogue();
    // Built in declaration order, after catalogue_ but before SetUp opens the sample, so the
    // variables it lists follow the document as it loads.
    TfrxDataTree tree_{catalogue_, document_};
};

}  // namespace

TEST_F(DataTreeTest, DraggedFieldCarriesItsDataSetAndBlob)
{
    struct TCase {
        const char* Row;
        std::optional<TfrxDraggedField> Expected;
    };
    // Field rows drag and carry their data set and blob flag; a data-set row and a program
    // variable do not drag.
    const TCase cases[] = {
        {"Adi", TfrxDraggedField{"Table1", "Adi", false}},
        {"Resim", TfrxDraggedField{"Table3", "Resim", true}},
        {"Table1", std::nullopt},
        {"IslemTarihi", std::nullopt},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Row);
        const QModelIndex index = Find(*tree_.Tree(), QString::fromLatin1(c.Row));
        ASSERT_TRUE(index.isValid());
        // The row's drag flag agrees with whether a field is expected.
        EXPECT_EQ(bool(index.flags() & Qt::ItemIsDragEnabled), c.Expected.has_value());
        const std::unique_ptr<QMimeData> data(tree_.Tree()->model()->mimeData({index}));
        if (!c.Expected) {
            // A row that is not a field gives either no data or data with no field in it.
            EXPECT_TRUE(!data || !TfrxFieldDrag::Field(*data));
            continue;
        }
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(TfrxFieldDrag::Field(*data), c.Expected);
        // The plain-text part holds the same bracketed expression a memo is given.
        EXPECT_EQ(data->text(), QStringLiteral("[%1.\"%2\"]").arg(c.Expected->DataSet, c.Expected->Field));
    }
}

TEST_F(DataTreeTest, DoubleClickAndEnterAskToInsertTheName)
{
    // Fields are written with their data set and a quoted name, and variables and system values
    // bare in brackets. A function is written as its name and an opening parenthesis, with no
    // brackets.
    const std::pair<const char*, const char*> cases[] = {
        {"Adi", "[Table1.\"Adi\"]"},  {"IslemTarihi", "[IslemTarihi]"}, {"Baslik", "[Baslik]"},
        {"Unvan", "[Unvan]"},         {"Page#", "[Page#]"},             {"FormatFloat(biçim, sayı)", "FormatFloat("},
    };
    QSignalSpy inserted(&tree_, &TfrxDataTree::InsertRequested);
    QWidget* viewport = tree_.Tree()->viewport();
    for (const auto& [row, text] : cases) {
        SCOPED_TRACE(row);
        const QModelIndex index = Find(*tree_.Tree(), QString::fromUtf8(row));
        ASSERT_TRUE(index.isValid());
        // Scrolled into view so the rectangle below is on screen.
        tree_.Tree()->scrollTo(index);
        const QPoint at = tree_.Tree()->visualRect(index).center();
        DoubleClick(viewport, at);
        // Each gesture asks exactly once; takeFirst empties the spy for the next check.
        ASSERT_EQ(inserted.count(), 1);
        EXPECT_EQ(inserted.takeFirst().at(0).toString(), QString::fromUtf8(text));
        // Return acts on the row that the click made current.
        QTest::keyClick(tree_.Tree(), Qt::Key_Return);
        ASSERT_EQ(inserted.count(), 1) << "Enter on the current row";
        EXPECT_EQ(inserted.takeFirst().at(0).toString(), QString::fromUtf8(text));
    }
    // The row picked last, a function, is described under the tree.
    EXPECT_EQ(Named<QLabel>(tree_, "Açıklama")->text(), "Sayıyı biçime göre yazar");
    // A heading inserts nothing.
    DoubleClick(viewport, tree_.Tree()->visualRect(Find(*tree_.Tree(), "Veri")).center());
    EXPECT_EQ(inserted.count(), 0);
}

TEST_F(DataTreeTest, TemplateVariablesFollowTheDocument)
{
    // Adding through the document, and undoing it, both show in the tree without any call to the
    // tree.
    document_.AddVariable(QStringLiteral("Yeni"), QStringLiteral("1"));
    EXPECT_TRUE(Find(*tree_.Tree(), "Yeni").isValid());
    document_.UndoStack().undo();
    EXPECT_FALSE(Find(*tree_.Tree(), "Yeni").isValid());
    // The category is listed without its leading space.
    EXPECT_EQ(Find(*tree_.Tree(), "Unvan").parent().data().toString(), "Belge") << "under its category";
}

TEST_F(DataTreeTest, FilterKeepsMatchingRowsAndTheirParents)
{
    // Lowercase "belge" matches BelgeNo, so the search ignores case, and Table1 stays as BelgeNo's
    // parent.
    QTest::keyClicks(Named<QLineEdit>(tree_, "Veride ara"), "belge");
    EXPECT_TRUE(Find(*tree_.Tree(), "BelgeNo").isValid());
    EXPECT_TRUE(Find(*tree_.Tree(), "Table1").isValid());
    EXPECT_FALSE(Find(*tree_.Tree(), "Adi").isValid());
    // Rows that do not match and have no matching child drop out.
    EXPECT_FALSE(Find(*tree_.Tree(), "Page#").isValid());
}

// Variables dialog.

namespace {

class VariablesDialogTest : public Panels {
protected:
    void SetUp() override
    {
        Panels::SetUp();
        dialog_.show();
    }
    QStringList Names() const
    {
        // Names are read from the document's template, in its order.
        QStringList names;
        for (const TfrxVariable& item : document_.Template().Variables.Items())
            names << item.Name;
        return names;
    }
    void Choose(const QString& shown)
    {
        auto* list = Named<QTreeWidget>(dialog_, "Değişkenler");
        // Qt::MatchExactly is zero, so these flags amount to MatchContains, and part of an item's
        // text is enough.
        const QList<QTreeWidgetItem*> found = list->findItems(shown, Qt::MatchExactly | Qt::MatchContains);
        ASSERT_FALSE(found.isEmpty()) << shown.toStdString();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.front()).center());
    }
    void Press(const QString& button) { QTest::mouseClick(Named<QPushButton>(dialog_, button), Qt::LeftButton); }
    void Type(const QString& field, const QString& text)
    {
        auto* edit = Named<QLineEdit>(dialog_, field);
        // Selecting everything first makes the typed text replace the old text.
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    QString Message() const
    {
        const QLabel* label = Named<QLabel>(dialog_, "Hata");
        // When no message label is visible, the message reads as empty.
        return label ? label->text() : QString();
    }

    // Constructed with the fixture, before SetUp opens the sample, so the dialog has to pick up
    // the variables from the document after it loads.
    TfrxVariablesDialog dialog_{document_};
};

}  // namespace

TEST_F(VariablesDialogTest, AddsRenamesSetsAndDeletesThroughTheDocument)
{
    Type("Ad", "Okul");
    Type("Değer", "'Meslek Lisesi'");
    Press("Değişken ekle");
    // A new variable goes to the end of the list.
    EXPECT_EQ(Names(), QStringList({"Baslik", " Belge", "Unvan", "Okul"}));
    EXPECT_EQ(document_.Template().Variables.Find("Okul")->Value, "'Meslek Lisesi'");

    Type("Ad", "Ek");
    Press("Kategori ekle");
    // A category is stored as its name with a leading space.
    EXPECT_EQ(Names().last(), " Ek");

    Choose("Baslik");
    EXPECT_EQ(Named<QLineEdit>(dialog_, "Değer")->text(), "'Liste'") << "the chosen one is shown";
    Type("Ad", "Ust");
    Press("Yeniden adlandır");
    EXPECT_EQ(Names().front(), "Ust");

    Choose("Unvan");
    Type("Değer", "'Kalfa'");
    Press("Değeri kaydet");
    EXPECT_EQ(document_.Template().Variables.Find("Unvan")->Value, "'Kalfa'");
    EXPECT_EQ(Names().indexOf("Unvan"), 2) << "it keeps its place";

    Choose("Belge");
    // With Belge chosen, Sil removes the category entry " Belge".
    Press("Sil");
    EXPECT_FALSE(Names().contains(" Belge"));
    // Five actions in all: add, add a category, rename, set a value and delete.
    EXPECT_EQ(document_.UndoStack().count(), 5) << "each one undo step";
    EXPECT_EQ(Message(), "");
}

TEST_F(VariablesDialogTest, RefusedNamesShowTheMessage)
{
    struct TCase {
        const char* Name;
        const char* Button;
        const char* Message;
    };
    const TCase cases[] = {
        {"baslik", "Değişken ekle", "\"baslik\" adında bir değişken zaten var"},
        {"  ", "Değişken ekle", "Değişkenin bir adı olmalı"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Message);
        Type("Ad", QString::fromUtf8(c.Name));
        Press(QString::fromUtf8(c.Button));
        EXPECT_EQ(Message(), QString::fromUtf8(c.Message));
        // A refused add leaves the list as the sample has it.
        EXPECT_EQ(Names(), QStringList({"Baslik", " Belge", "Unvan"}));
    }
    Choose("Baslik");
    Type("Ad", "Unvan");
    Press("Yeniden adlandır");
    EXPECT_EQ(Message(), "\"Unvan\" adında bir değişken zaten var");
    EXPECT_EQ(document_.UndoStack().count(), 0);

    // With the chosen one deleted, nothing is chosen.
    Press("Sil");
    EXPECT_EQ(Names(), QStringList({" Belge", "Unvan"}));
    Type("Ad", "Yeni");
    Press("Yeniden adlandır");
    // With the chosen entry deleted, nothing is chosen and a rename has no target.
    EXPECT_EQ(Message(), "Önce listeden bir değişken ya da kategori seçin");
    EXPECT_EQ(document_.UndoStack().count(), 1);
}
