/*
 * Tests for TDBNavigator, the row of record buttons over a data source, and for EnabledNavButtons,
 * which works out from the source alone which buttons apply. Names turns a set of buttons into
 * words, so a mismatch reads as text. The tests press the real button widgets, check the data
 * set's state, position and storage afterwards, and answer the delete question through
 * ScriptedMessages.
 */
#include "ControlFixture.h"
#include "ScriptedMessages.h"
#include "platform/controls/DBNavigator.h"

#include <QToolButton>

namespace {

using enum TNavigateBtn;

// The array is read by each button's numeric value, so its order is the enum's order, and names
// are joined with single spaces in the set's order.
std::string Names(const TNavButtonSet& buttons)
{
    static const char* const names[] = {"first", "prior", "next", "last", "insert",
                                        "delete", "edit", "post", "cancel", "refresh"};
    std::string text;
    for (const TNavigateBtn button : buttons)
        text += std::string(text.empty() ? "" : " ") + names[static_cast<int>(button)];
    return text;
}

class DBNavigatorTest : public ControlFixture {
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        navigator = Place(new TDBNavigator(&window));
    }

    // Clicks the button's widget in its middle, the way a user would, rather than calling into the
    // navigator.
    void Press(TNavigateBtn button) { Click(navigator->Button(button)); }

    // Reads which widgets are actually enabled, to compare them with what EnabledNavButtons works
    // out.
    TNavButtonSet ButtonsEnabled() const
    {
        TNavButtonSet enabled;
        for (const TNavigateBtn button : AllNavButtons()) {
            if (navigator->Button(button)->isEnabled())
                enabled.insert(button);
        }
        return enabled;
    }

    TDBNavigator* navigator = nullptr;
};

}  // namespace

TEST_F(DBNavigatorTest, ButtonsFollowStateAndPosition)
{
    const struct {
        const char* situation;
        std::function<void(MemoryDataSet&, TDataSource&)> reach;
        TNavButtonSet enabled;
    } cases[] = {
        {"closed", [](MemoryDataSet& d, TDataSource&) { d.Close(); }, {}},
        {"first record", [](MemoryDataSet&, TDataSource&) {}, {nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbRefresh}},
        {"middle record", [](MemoryDataSet& d, TDataSource&) { d.Next(); },
         {nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbRefresh}},
        {"last record", [](MemoryDataSet& d, TDataSource&) { d.Last(); },
         {nbFirst, nbPrior, nbInsert, nbDelete, nbEdit, nbRefresh}},
        {"no records",
         [](MemoryDataSet& d, TDataSource&) {
             d.stored.clear();
             d.Refresh();
         },
         {nbInsert, nbEdit, nbRefresh}},
        {"editing",
         [](MemoryDataSet& d, TDataSource&) {
             d.Next();
             d.Edit();
         },
         {nbFirst, nbPrior, nbNext, nbLast, nbPost, nbCancel}},
        {"inserting after the last",
         [](MemoryDataSet& d, TDataSource&) {
             d.Last();
             d.Append();
         },
         {nbFirst, nbPrior, nbPost, nbCancel}},
        {"read-only data set",
         [](MemoryDataSet& d, TDataSource&) {
             d.canModify = false;
             d.Next();
         },
         {nbFirst, nbPrior, nbNext, nbLast, nbRefresh}},
        {"source switched off", [](MemoryDataSet&, TDataSource& s) { s.SetEnabled(false); }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.situation);
        // The data set's state, rows and modify flag and the source's enabled state are all reset,
        // because the previous case may have closed, emptied, locked or switched off any of them.
        data.Close();
        data.stored = MemoryDataSet::Graduates();
        data.canModify = true;
        source.SetEnabled(true);
        data.Open();
        c.reach(data, source);
        EXPECT_EQ(Names(EnabledNavButtons(&source)), Names(c.enabled));
        EXPECT_EQ(Names(ButtonsEnabled()), Names(c.enabled));
    }
    // With no source at all, no button is enabled.
    EXPECT_EQ(Names(EnabledNavButtons(nullptr)), "");
}

TEST_F(DBNavigatorTest, ButtonsMoveAndEditTheDataSet)
{
    Press(nbLast);
    EXPECT_EQ(data.RecNo(), 3);
    Press(nbPrior);
    EXPECT_EQ(data.RecNo(), 2);
    Press(nbFirst);
    EXPECT_EQ(data.RecNo(), 1);
    Press(nbNext);
    EXPECT_EQ(data.RecNo(), 2);

    // Insert here appends, so the new record is number 4 although the cursor was on record 2.
    Press(nbInsert);
    EXPECT_EQ(data.State(), TDataSetState::dsInsert);
    EXPECT_EQ(data.RecNo(), 4) << "insert appends";
    Press(nbCancel);
    EXPECT_EQ(data.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(data.RecordCount(), 3);

    Press(nbEdit);
    EXPECT_EQ(data.State(), TDataSetState::dsEdit);
    FieldNamed("Adi").SetAsString("Aysel");
    Press(nbPost);
    EXPECT_EQ(data.State(), TDataSetState::dsBrowse);
    // Post wrote into stored row 1, the second record, in the Adi column.
    EXPECT_EQ(data.stored[1][1].toString(), "Aysel");

    data.stored[1][1] = QStringLiteral("Ayten");  // changed by someone else
    // Refresh reloads from storage, so the change made outside the data set shows.
    Press(nbRefresh);
    EXPECT_EQ(FieldNamed("Adi").AsString(), "Ayten");
}

TEST_F(DBNavigatorTest, DeleteAsksUnlessTheProgramTurnedTheQuestionOff)
{
    {
        // The first delete is answered No and keeps all three records; the second is answered Yes
        // and removes one.
        ScriptedMessages messages({TModalResult::mrNo, TModalResult::mrYes});
        Press(nbDelete);
        EXPECT_EQ(data.RecordCount(), 3) << "No keeps the record";
        Press(nbDelete);
        EXPECT_EQ(data.RecordCount(), 2);
        ASSERT_EQ(messages.asked.size(), 2u);
        EXPECT_EQ(messages.asked[0].Caption, "Dikkat");
        EXPECT_EQ(messages.asked[0].Text, QStringLiteral("Kayıt silinsin mi?"));
        EXPECT_EQ(messages.asked[0].Type, TMsgDlgType::mtConfirmation);
    }
    ScriptedMessages messages;
    // With ConfirmDelete off, the delete goes ahead without a question.
    navigator->ConfirmDelete = false;
    Press(nbDelete);
    EXPECT_EQ(data.RecordCount(), 1);
    EXPECT_TRUE(messages.asked.empty());
    EXPECT_EQ(data.stored.size(), 1u);
}

TEST_F(DBNavigatorTest, BeforeActionCanStopAButtonSilently)
{
    ScriptedMessages messages;
    std::vector<TNavigateBtn> clicked;
    // EAbort from BeforeAction stops the delete with no message and without calling OnClick. Next
    // passes through and is reported.
    navigator->BeforeAction = [](TNavigateBtn button) {
        if (button == nbDelete)
            throw EAbort();
    };
    navigator->OnClick = [&](TNavigateBtn button) { clicked.push_back(button); };
    navigator->ConfirmDelete = false;
    Press(nbDelete);
    Press(nbNext);
    EXPECT_EQ(data.RecordCount(), 3);
    EXPECT_EQ(data.RecNo(), 2);
    EXPECT_EQ(clicked, std::vector<TNavigateBtn>{nbNext});
    EXPECT_TRUE(messages.asked.empty());
}

TEST_F(DBNavigatorTest, HintsAndVisibleButtonsAreSettable)
{
    // The default hints, in the enum's order, are read by each button's numeric value.
    const QStringList defaults = {QStringLiteral("İlk Kayıt"), QStringLiteral("Önceki Kayıt"),
                                  QStringLiteral("Sonraki Kayıt"), QStringLiteral("Son Kayıt"),
                                  QStringLiteral("Kayıt Ekle"), QStringLiteral("Kaydı Sil"),
                                  QStringLiteral("Değiştir"), QStringLiteral("Kaydet"),
                                  QStringLiteral("Vazgeç"), QStringLiteral("Güncelle")};
    for (const TNavigateBtn button : AllNavButtons()) {
        const QString& hint = defaults[static_cast<int>(button)];
        EXPECT_EQ(navigator->Hint(button), hint);
        EXPECT_EQ(navigator->Button(button)->toolTip(), hint);
        EXPECT_EQ(navigator->Button(button)->accessibleName(), hint);
        EXPECT_FALSE(navigator->Button(button)->icon().isNull() && navigator->Button(button)->text().isEmpty())
            << "every button shows an icon or a symbol";
    }
    navigator->SetHint(nbPost, QStringLiteral("Öğrenciyi kaydet"));
    EXPECT_EQ(navigator->Button(nbPost)->toolTip(), QStringLiteral("Öğrenciyi kaydet"));
    EXPECT_EQ(navigator->Button(nbPost)->accessibleName(), QStringLiteral("Öğrenciyi kaydet"));

    // The check below relies on the four moving buttons coming first in the enum, up to and
    // including nbLast.
    navigator->SetVisibleButtons({nbFirst, nbPrior, nbNext, nbLast});
    EXPECT_EQ(Names(navigator->VisibleButtons()), "first prior next last");
    for (const TNavigateBtn button : AllNavButtons())
        EXPECT_EQ(navigator->Button(button)->isVisible(), button <= nbLast) << Names({button});
}
