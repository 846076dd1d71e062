/*
 * Builds a QMessageBox from a TMessageDlgRequest, with Turkish or caller-given button texts, runs
 * it modally and maps the clicked standard button back to a TModalResult. MessageDlg normalizes
 * line breaks before anything else, so a hook set through TMessageDlgHookScope sees the same text
 * the box would show. While a hook is set, no box is created.
 */
#include "MessageDlg.h"

#include <QMessageBox>
#include <QPushButton>

#include <memory>
#include <utility>

namespace {

TMessageDlgHook& Hook()
{
    static TMessageDlgHook hook;
    return hook;
}

struct TButtonText {
    TMsgDlgBtn Button;
    QMessageBox::StandardButton Standard;
    TModalResult Result;
    const char16_t* Text;
};

// In the order the buttons stand in the box.
constexpr TButtonText ButtonTexts[] = {
    {TMsgDlgBtn::mbYes, QMessageBox::Yes, TModalResult::mrYes, u"Evet"},
    {TMsgDlgBtn::mbNo, QMessageBox::No, TModalResult::mrNo, u"Hayır"},
    {TMsgDlgBtn::mbOK, QMessageBox::Ok, TModalResult::mrOk, u"Tamam"},
    {TMsgDlgBtn::mbCancel, QMessageBox::Cancel, TModalResult::mrCancel, u"İptal"},
};

// mtCustom, and any type not listed, shows no icon.
QMessageBox::Icon IconOf(TMsgDlgType type)
{
    switch (type) {
    case TMsgDlgType::mtWarning: return QMessageBox::Warning;
    case TMsgDlgType::mtError: return QMessageBox::Critical;
    case TMsgDlgType::mtInformation: return QMessageBox::Information;
    case TMsgDlgType::mtConfirmation: return QMessageBox::Question;
    case TMsgDlgType::mtCustom: break;
    }
    return QMessageBox::NoIcon;
}

QString WithLineBreaks(QString text)
{
    // "\r\n" is replaced first; otherwise it would become two line breaks.
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
}

QMessageBox* CreateMessageDialog(QWidget* parent, const TMessageDlgRequest& request)
{
    auto* box = new QMessageBox(parent);
    box->setWindowTitle(request.Caption);
    box->setAccessibleName(request.Caption);
    box->setIcon(IconOf(request.Type));
    // Messages quote user data; "<" in a name must not turn into markup.
    box->setTextFormat(Qt::PlainText);
    box->setText(request.Text);
    for (const TButtonText& entry : ButtonTexts) {
        // Only the requested buttons are added, always in table order, whatever order the flags
        // were combined in.
        if (!request.Buttons.testFlag(entry.Button))
            continue;
        // The Qt standard button is kept so that the clicked button maps back to its result; only
        // its text changes.
        QPushButton* button = box->addButton(entry.Standard);
        const auto own = request.ButtonCaptions.find(entry.Button);
        // A caller's caption for this button replaces the Turkish default.
        button->setText(own != request.ButtonCaptions.end() ? own->second : QString::fromUtf16(entry.Text));
        button->setAccessibleName(button->text());
    }
    return box;
}

}  // namespace

TModalResult MessageDlg(QWidget* parent, const QString& caption, const QString& text, TMsgDlgType type,
                        TMsgDlgButtons buttons, const TMsgDlgCaptions& buttonCaptions)
{
    const TMessageDlgRequest request{caption, WithLineBreaks(text), type, buttons, buttonCaptions};
    if (Hook())
        return Hook()(request);
    // The unique_ptr deletes the box when MessageDlg returns, even though it has a parent.
    const std::unique_ptr<QMessageBox> box(CreateMessageDialog(parent, request));
    box->exec();
    // A close that matches none of the table's buttons ends as mrNone.
    const QMessageBox::StandardButton clicked = box->standardButton(box->clickedButton());
    for (const TButtonText& entry : ButtonTexts) {
        if (entry.Standard == clicked)
            return entry.Result;
    }
    return TModalResult::mrNone;
}

bool ConfirmDlg(QWidget* parent, const QString& text)
{
    // No, or any other way of closing the box, gives false.
    return MessageDlg(parent, QStringLiteral("Dikkat"), text, TMsgDlgType::mtConfirmation,
                      TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo)
           == TModalResult::mrYes;
}

TMessageDlgHookScope::TMessageDlgHookScope(TMessageDlgHook hook) : THookScope(Hook(), std::move(hook)) {}
