/*
 * Tests for MessageDlg and ConfirmDlg. One set uses a real QMessageBox, answered by a timer that
 * clicks a button once the modal box is up. The other uses ScriptedMessages, which answers in
 * place of the box and records what was asked. ShownBox captures what the real box showed, so its
 * texts, icon, format and button words can be compared after it closes.
 */
#include "ScriptedMessages.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

const TMsgDlgButtons AllButtons = TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo | TMsgDlgBtn::mbOK | TMsgDlgBtn::mbCancel;

struct ShownBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::TextFormat format = Qt::AutoText;
    QStringList buttons;  // texts, sorted
    // Accessible names, sorted the same way as the texts, so the two lists can be compared.
    QStringList accessibleNames;
};

// Shows a real box and clicks the button reading `click` once it is up.
TModalResult AnswerRealBox(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons, const QString& click,
                           ShownBox& shown, const TMsgDlgCaptions& captions = {})
{
    // The zero-delay timer fires only once an event loop runs, which is inside the modal box
    // MessageDlg opens, so the active modal widget is that box. The captured references are still
    // live at that point because MessageDlg has not yet returned.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr) << "no message box is up";
        shown = {box->windowTitle(), box->text(), box->icon(), box->textFormat(), {}, {}};
        QAbstractButton* wanted = nullptr;
        for (QAbstractButton* button : box->buttons()) {
            shown.buttons.append(button->text());
            shown.accessibleNames.append(button->accessibleName());
            if (button->text() == click)
                wanted = button;
        }
        // Sorting removes any dependence on the order in which the box lays out its buttons.
        shown.buttons.sort();
        shown.accessibleNames.sort();
        ASSERT_NE(wanted, nullptr) << "no button reads " << click.toStdString();
        wanted->click();
    });
    return MessageDlg(nullptr, QStringLiteral("Başlık"), text, type, buttons, captions);
}

}  // namespace

TEST(MessageDlg, RealBoxSpeaksTurkishAndReportsTheButton)
{
    const struct {
        QString click;
        TModalResult result;
    } cases[] = {
        {QStringLiteral("Evet"), TModalResult::mrYes},
        {QStringLiteral("Hayır"), TModalResult::mrNo},
        {QStringLiteral("Tamam"), TModalResult::mrOk},
        {QStringLiteral("İptal"), TModalResult::mrCancel},
    };
    const QStringList allTexts = {QStringLiteral("Evet"), QStringLiteral("Hayır"), QStringLiteral("Tamam"),
                                  QStringLiteral("İptal")};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.click.toStdString());
        ShownBox shown;
        // Both \r\n and a lone \r become \n, and the markup is shown as plain text.
        EXPECT_EQ(AnswerRealBox(QStringLiteral("<b>Ali</b>\r\nVeli\rAyşe"), TMsgDlgType::mtWarning, AllButtons,
                                c.click, shown),
                  c.result);
        EXPECT_EQ(shown.title, QStringLiteral("Başlık"));
        EXPECT_EQ(shown.text, QStringLiteral("<b>Ali</b>\nVeli\nAyşe"));
        EXPECT_EQ(shown.format, Qt::PlainText) << "texts quoting user data are no markup";
        EXPECT_EQ(shown.icon, QMessageBox::Warning);
        EXPECT_EQ(shown.buttons, allTexts);
        EXPECT_EQ(shown.accessibleNames, shown.buttons);
    }
}

TEST(MessageDlg, BoxShowsOnlyTheAskedButtonsAndIcon)
{
    const struct {
        TMsgDlgType type;
        TMsgDlgButtons buttons;
        QMessageBox::Icon icon;
        QStringList texts;
    } cases[] = {
        {TMsgDlgType::mtError, TMsgDlgBtn::mbOK, QMessageBox::Critical, {QStringLiteral("Tamam")}},
        {TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK | TMsgDlgBtn::mbCancel, QMessageBox::Information,
         {QStringLiteral("Tamam"), QStringLiteral("İptal")}},
        {TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, QMessageBox::Question,
         {QStringLiteral("Evet"), QStringLiteral("Hayır")}},
        {TMsgDlgType::mtCustom, TMsgDlgBtn::mbYes, QMessageBox::NoIcon, {QStringLiteral("Evet")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.texts.join(u' ').toStdString());
        ShownBox shown;
        // Each case clicks its first button to close the box; only the icon and the button words
        // are checked.
        AnswerRealBox("x", c.type, c.buttons, c.texts.first(), shown);
        EXPECT_EQ(shown.icon, c.icon);
        QStringList expected = c.texts;
        expected.sort();
        EXPECT_EQ(shown.buttons, expected);
    }
}

// A question with its own answers: the words change, the results do not.
TEST(MessageDlg, OwnButtonWordsAnswerAsTheButtonsTheyStandFor)
{
    // Captions change the words on Yes and No, while Cancel keeps its default word.
    const TMsgDlgCaptions captions{{TMsgDlgBtn::mbYes, QStringLiteral("Kaydet")},
                                   {TMsgDlgBtn::mbNo, QStringLiteral("Kaydetme")}};
    const TMsgDlgButtons buttons = TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo | TMsgDlgBtn::mbCancel;
    const std::pair<QString, TModalResult> cases[] = {{QStringLiteral("Kaydet"), TModalResult::mrYes},
                                                      {QStringLiteral("Kaydetme"), TModalResult::mrNo},
                                                      {QStringLiteral("İptal"), TModalResult::mrCancel}};
    for (const auto& [click, result] : cases) {
        SCOPED_TRACE(click.toStdString());
        ShownBox shown;
        EXPECT_EQ(AnswerRealBox("x", TMsgDlgType::mtConfirmation, buttons, click, shown, captions), result);
        EXPECT_EQ(shown.buttons, (QStringList{"Kaydet", "Kaydetme", "İptal"}));
        EXPECT_EQ(shown.accessibleNames, shown.buttons);
    }
}

TEST(MessageDlg, HookAnswersInsteadOfTheBoxAndScopesNest)
{
    // The inner scope answers while it exists; once it ends, the outer scope answers and records
    // again.
    ScriptedMessages outer({TModalResult::mrOk});
    {
        ScriptedMessages inner({TModalResult::mrCancel});
        EXPECT_EQ(MessageDlg(nullptr, "Bir", "Satır 1\r\nSatır 2", TMsgDlgType::mtInformation,
                             TMsgDlgBtn::mbOK | TMsgDlgBtn::mbCancel),
                  TModalResult::mrCancel);
        ASSERT_EQ(inner.asked.size(), 1u);
        EXPECT_EQ(inner.asked[0].Caption, "Bir");
        // Line breaks are converted even when the hook answers instead of the box.
        EXPECT_EQ(inner.asked[0].Text, QStringLiteral("Satır 1\nSatır 2"));
        EXPECT_EQ(inner.asked[0].Type, TMsgDlgType::mtInformation);
        EXPECT_EQ(inner.asked[0].Buttons, TMsgDlgBtn::mbOK | TMsgDlgBtn::mbCancel);
    }
    EXPECT_EQ(MessageDlg(nullptr, "İki", "", TMsgDlgType::mtError, TMsgDlgBtn::mbOK), TModalResult::mrOk);
    ASSERT_EQ(outer.asked.size(), 1u) << "the outer hook is back once the inner one ends";
    EXPECT_EQ(outer.asked[0].Caption, QStringLiteral("İki"));
}

TEST(MessageDlg, ConfirmationProceedsOnYesOnly)
{
    const struct {
        TModalResult answer;
        bool proceeds;
    } cases[] = {
        {TModalResult::mrYes, true},
        {TModalResult::mrNo, false},
        {TModalResult::mrNone, false},  // closed without a button
    };
    for (const auto& c : cases) {
        ScriptedMessages messages({c.answer});
        EXPECT_EQ(ConfirmDlg(nullptr, "Silinsin mi?"), c.proceeds);
        ASSERT_EQ(messages.asked.size(), 1u);
        // ConfirmDlg always asks with the same caption, the confirmation type and the Yes and No
        // buttons, and it proceeds only on Yes.
        EXPECT_EQ(messages.asked[0].Caption, "Dikkat");
        EXPECT_EQ(messages.asked[0].Type, TMsgDlgType::mtConfirmation);
        EXPECT_EQ(messages.asked[0].Buttons, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo);
    }
}
