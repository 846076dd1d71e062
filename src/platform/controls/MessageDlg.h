#pragma once

#include "HookScope.h"

#include <QFlags>
#include <QString>

#include <functional>
#include <map>

class QWidget;

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

enum class TMsgDlgBtn : unsigned { mbYes = 0x1, mbNo = 0x2, mbOK = 0x4, mbCancel = 0x8 };
Q_DECLARE_FLAGS(TMsgDlgButtons, TMsgDlgBtn)
Q_DECLARE_OPERATORS_FOR_FLAGS(TMsgDlgButtons)

// The button that closed a message box; mrNone when it was closed otherwise.
enum class TModalResult { mrNone, mrOk, mrCancel, mrYes, mrNo };

// Words for some buttons in place of their usual ones, where the question
// reads better with its own answers ("Kaydet" / "Kaydetme" / "Vazgeç").
using TMsgDlgCaptions = std::map<TMsgDlgBtn, QString>;

// What a message box is asked to show. Line breaks are already "\n".
struct TMessageDlgRequest {
    QString Caption;
    QString Text;
    TMsgDlgType Type = TMsgDlgType::mtCustom;
    TMsgDlgButtons Buttons;
    TMsgDlgCaptions ButtonCaptions = {};
};

// Every message of the program goes through here: a modal box whose buttons
// read "Evet", "Hayır", "Tamam", "İptal". Carriage returns in the text
// ("\r\n" or a lone "\r") break lines.
TModalResult MessageDlg(QWidget* parent, const QString& caption, const QString& text, TMsgDlgType type,
                        TMsgDlgButtons buttons, const TMsgDlgCaptions& buttonCaptions = {});

// The warning every destructive command asks first: caption "Dikkat", a
// question, Yes and No; true only for Yes.
bool ConfirmDlg(QWidget* parent, const QString& text);

// While a hook is set, MessageDlg asks it instead of showing a box: tests
// script the answers through it.
using TMessageDlgHook = std::function<TModalResult(const TMessageDlgRequest&)>;

class TMessageDlgHookScope : public THookScope<TMessageDlgHook> {
public:
    explicit TMessageDlgHookScope(TMessageDlgHook hook);
};
