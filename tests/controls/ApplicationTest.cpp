/*
 * Checks how the application object handles exceptions thrown by event handlers. Thrower counts
 * each User event it receives and runs the callable it holds. The events reach it through
 * sendEvent or postEvent. messages.asked records every message box shown. The cases check that
 * aborts are silent, that other errors show an error box with the application name as caption,
 * that the event loop keeps running, that a failing button keeps working, and that Qt's own texts
 * come out in Turkish.
 */
#include "InputSupport.h"
#include "ScriptedMessages.h"
#include "TestSupport.h"
#include "platform/controls/Application.h"
#include "platform/engine/EEDBError.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Raises whatever it was given from its event handler, once per event.
class Thrower : public QObject {
public:
    // This runs on each User event. When it is empty, the event is only counted.
    std::function<void()> raise;
    int handled = 0;

protected:
    bool event(QEvent* event) override
    {
        // Other event types go to QObject, so only User events are counted.
        if (event->type() != QEvent::User)
            return QObject::event(event);
        // The count goes up before raising, so it still counts an event whose handler throws.
        ++handled;
        if (raise)
            raise();
        return true;
    }
};

}  // namespace

// An empty shown means no box is expected. The "\r\n" in a program error appears in the box as
// "\n".
TEST(Application, ErrorsOfEventHandlersShowTheirMessageAndAbortIsSilent)
{
    const struct {
        const char* name;
        std::function<void()> raise;
        QString shown;  // empty: no box
    } cases[] = {
        {"abort", [] { throw EAbort(); }, {}},
        {"program error", [] { throw Exception(QStringLiteral("Kayıt bulunamadı.\r\nTekrar deneyin.")); },
         QStringLiteral("Kayıt bulunamadı.\nTekrar deneyin.")},
        {"engine error", [] { throw EEDBError(EEDBError::RowChanged, QStringLiteral("Kayıt değiştirilmiş.")); },
         QStringLiteral("Kayıt değiştirilmiş.")},
        {"standard exception", [] { throw std::runtime_error("disk dolu"); }, QStringLiteral("disk dolu")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedMessages messages({TModalResult::mrOk});
        Thrower receiver;
        receiver.raise = c.raise;
        QEvent event(QEvent::User);
        // The exception must not reach the caller of sendEvent, because the application catches
        // it.
        EXPECT_NO_THROW(QCoreApplication::sendEvent(&receiver, &event));
        EXPECT_EQ(receiver.handled, 1);
        if (c.shown.isEmpty()) {
            EXPECT_TRUE(messages.asked.empty());
            continue;
        }
        ASSERT_EQ(messages.asked.size(), 1u);
        EXPECT_EQ(messages.asked[0].Caption, QStringLiteral("Parvolenkista"));
        // The caption must match both the fixed name and the name the application is given.
        EXPECT_EQ(messages.asked[0].Caption, QCoreApplication::applicationName());
        EXPECT_EQ(messages.asked[0].Text, c.shown);
        EXPECT_EQ(messages.asked[0].Type, TMsgDlgType::mtError);
        EXPECT_EQ(messages.asked[0].Buttons, TMsgDlgButtons(TMsgDlgBtn::mbOK));
    }
}

// Two posted events fail and one healthy event sits between them. All three are handled and both
// errors are shown, so the loop went on after the first error.
TEST(Application, EventLoopGoesOnAfterAnError)
{
    ScriptedMessages messages;
    Thrower failing;
    failing.raise = [] { throw Exception("bozuk"); };
    Thrower healthy;
    QCoreApplication::postEvent(&failing, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&healthy, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&failing, new QEvent(QEvent::User));
    QCoreApplication::processEvents();
    EXPECT_EQ(failing.handled, 2);
    EXPECT_EQ(healthy.handled, 1);
    EXPECT_EQ(messages.asked.size(), 2u);
}

TEST(Application, ButtonWhoseCommandFailsStaysUsable)
{
    ScriptedMessages messages;
    QWidget window;
    auto* button = new QPushButton(QStringLiteral("Kaydet"), &window);
    button->setAccessibleName(button->text());
    int runs = 0;
    QObject::connect(button, &QPushButton::clicked, [&] {
        if (++runs == 1)
            throw Exception(QStringLiteral("Kaydedilemedi."));
    });
    ShowActive(&window);
    Click(button);
    ASSERT_EQ(messages.asked.size(), 1u);
    EXPECT_EQ(messages.asked[0].Text, QStringLiteral("Kaydedilemedi."));
    // After a command throws, the button must not stay pressed.
    EXPECT_FALSE(button->isDown());
    Click(button);
    EXPECT_EQ(runs, 2) << "the second click runs the command again";
    // The second click succeeds, so no new box appears.
    EXPECT_EQ(messages.asked.size(), 1u);
}

TEST(Application, QtTextsSpeakTurkishOnceInstalled)
{
    // The message names the translation file the lookup depends on.
    ASSERT_TRUE(InstallTurkishTranslations()) << "qtbase_tr.qm is missing (qt6-translations-l10n)";
    const struct {
        const char* context;
        const char* source;
        QString turkish;
    } cases[] = {
        {"QPlatformTheme", "Cancel", QStringLiteral("İptal")},  // standard dialog buttons
        {"QPlatformTheme", "&Yes", QStringLiteral("&Evet")},
        {"QLineEdit", "&Undo", QStringLiteral("&Geri al")},     // context menus of edits
    };
    for (const auto& c : cases)
        EXPECT_EQ(QCoreApplication::translate(c.context, c.source), c.turkish) << c.source;
}
