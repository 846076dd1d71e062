/*
 * Builds a hand-placed modal dialog with a user name combo box, two password boxes and OK, Delete
 * and Cancel buttons, and runs password actions through it. RunPasswordAction opens the user store
 * and fills the combo box from OnReadUserList. It then either shows the dialog or calls FormClose
 * directly, as though OK were pressed. FormClose decides from ActionType what the entered values
 * mean and calls the host's callbacks to check, save or delete. Add-or-delete runs in two stages
 * on the same dialog: the first OK checks the current password and switches ActionType to
 * pwdAddEdit, and the next OK saves. Username, UserPass, ActionType and CheckPassOk carry state
 * between these steps.
 */
#include "UserPass.h"

#include "ComponentDialog.h"
#include "LibCoder.h"
#include "PasswordHash.h"

#include "platform/text/CodePage.h"

#include <QCollator>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Fixed pixel sizes of boxes, labels and buttons; every control is placed by explicit geometry,
// not by a Qt layout.
constexpr int BoxHeight = 21;
constexpr int LabelHeight = 15;
constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 25;

}  // namespace

// The form is built here, so the control accessors and the caption and length setters work before
// any action runs.
TUserPass::TUserPass(QObject* owner) : QObject(owner) { CreateForm(); }

// The dialog is a child of the owner widget, not of this QObject, so it is deleted here; deleting
// it also removes it from that widget's children.
TUserPass::~TUserPass() { delete form_; }

void TUserPass::CreateForm()
{
    // qobject_cast gives null when the owner is not a widget, and the dialog is then a top-level
    // window.
    auto* form = new TComponentDialog(qobject_cast<QWidget*>(parent()));
    form_ = form;
    form->setWindowTitle(QStringLiteral("Kullanıcı Şifresi"));
    form->resize(300, 300);
    // Boxes fill the form from EditLeftPos to the right margin: 300 − 101 − 12 = 187.
    const int width = form->width() - EditLeftPos - MarginSpacing;

    editUsername_ = new QComboBox(form);
    editUsername_->setEditable(true);
    editUsername_->setMaxVisibleItems(20);
    // Typed names are never added to the list, so count() stays the number of users the host
    // reported, which UserCount and FormShow rely on.
    editUsername_->setInsertPolicy(QComboBox::NoInsert);
    editUsername_->setGeometry(EditLeftPos, MarginSpacing, width, BoxHeight);
    editUsername_->lineEdit()->setMaxLength(40);
    labelUsername_ = NewLabel(QStringLiteral("Kullanıcı Adı...."), editUsername_);

    // Each box starts one box height plus LineSpacing below the previous one, so the tops are 12,
    // 37 and 62.
    editCurPass_ = NewPasswordBox(editUsername_->y() + BoxHeight + LineSpacing);
    labelCurPass_ = NewLabel(QStringLiteral("Geçerli Şifre...."), editCurPass_);
    editNewPass_ = NewPasswordBox(editCurPass_->y() + BoxHeight + LineSpacing);
    labelNewPass_ = NewLabel(QStringLiteral("Yeni Şifre......."), editNewPass_);

    const int buttonTop = editNewPass_->y() + BoxHeight + MarginSpacing;
    // Every button ends the dialog with its own result; Delete reports mrRetry, which FormClose
    // reads as a delete request.
    const auto newButton = [&](const QString& caption, int left, int result) {
        auto* button = new QPushButton(caption, form);
        button->setGeometry(left, buttonTop, ButtonWidth, ButtonHeight);
        button->setAccessibleName(caption);
        connect(button, &QPushButton::clicked, form, [form, result] { form->done(result); });
        return button;
    };
    // Spreads the three buttons: with width 300, (300 − 225) / 4 = 18 puts OK at 18, Delete at 150
    // − 37 = 113 and Cancel at 300 − 75 − 18 = 207.
    const int okLeft = (form->width() - 3 * ButtonWidth) / 4;
    btnOk_ = newButton(QStringLiteral("Tamam"), okLeft, mrOk);
    btnOk_->setDefault(true);
    // The subclass hook runs after the closing slot, because Qt calls slots in the order they were
    // connected.
    connect(btnOk_, &QPushButton::clicked, this, &TUserPass::BtnOkClick);
    btnCancel_ = newButton(QStringLiteral("Vazgeç"), form->width() - ButtonWidth - okLeft, mrCancel);
    btnDelete_ = newButton(QStringLiteral("Sil"), form->width() / 2 - ButtonWidth / 2, mrRetry);

    // Room below the last box for the button row: 25 + 2 × 12 = 49.
    FooterSpacing = ButtonHeight + 2 * MarginSpacing;
    // The height fits the controls exactly, 95 + 25 + 12 = 132, replacing the 300 given to resize.
    form->setFixedHeight(buttonTop + ButtonHeight + MarginSpacing);
    // The component dialog's hooks route closing, resizing and showing to the virtual methods, so
    // subclasses can change them.
    form->CanClose = [this](int& result) { return FormClose(result); };
    form->OnResize = [this] { FormResize(); };
    form->OnShow = [this] { FormShow(); };
}

QLineEdit* TUserPass::NewPasswordBox(int top)
{
    auto* box = new QLineEdit(form_);
    box->setGeometry(EditLeftPos, top, form_->width() - EditLeftPos - MarginSpacing, BoxHeight);
    // Twenty characters until SetUserpassLen sets another limit.
    box->setMaxLength(20);
    box->setEchoMode(QLineEdit::Password);
    // Lets a double click on this box toggle its masking; see eventFilter.
    box->installEventFilter(this);
    return box;
}

QLabel* TUserPass::NewLabel(const QString& text, QWidget* beside)
{
    auto* label = new QLabel(text, form_);
    // Centres the label on its box, (21 − 15) / 2 = 3 pixels below the box's top, and spans 101 −
    // 12 = 89 pixels up to the box.
    label->setGeometry(MarginSpacing, beside->y() + (BoxHeight - LabelHeight) / 2, EditLeftPos - MarginSpacing, LabelHeight);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setBuddy(beside);
    // The box takes the label's text as its accessible name, so the two always match.
    beside->setAccessibleName(text);
    return label;
}

bool TUserPass::eventFilter(QObject* watched, QEvent* event)
{
    // Only the password boxes have this filter installed, and the event is passed on, so the
    // double click keeps its normal effect as well.
    if (event->type() == QEvent::MouseButtonDblClick && (watched == editCurPass_ || watched == editNewPass_))
        ToggleMask(static_cast<QLineEdit*>(watched));
    return QObject::eventFilter(watched, event);
}

void TUserPass::ToggleMask(QLineEdit* box)
{
    box->setEchoMode(box->echoMode() == QLineEdit::Password ? QLineEdit::Normal : QLineEdit::Password);
}

void TUserPass::FormResize()
{
    // Repeats the arithmetic of CreateForm for the new width; the tops and heights stay as they
    // were.
    const int okLeft = (form_->width() - 3 * ButtonWidth) / 4;
    btnOk_->move(okLeft, btnOk_->y());
    btnCancel_->move(form_->width() - ButtonWidth - okLeft, btnCancel_->y());
    btnDelete_->move(form_->width() / 2 - ButtonWidth / 2, btnDelete_->y());
    const int width = form_->width() - EditLeftPos - MarginSpacing;
    for (QWidget* box : {static_cast<QWidget*>(editUsername_), static_cast<QWidget*>(editCurPass_), static_cast<QWidget*>(editNewPass_)})
        box->resize(width, BoxHeight);
}

void TUserPass::FormShow()
{
    // Passwords never carry over from one opening to the next; the remembered user wins over the
    // first listed one.
    editCurPass_->clear();
    editNewPass_->clear();
    if (!Username.isEmpty())
        editUsername_->setEditText(Username);
    else if (editUsername_->count() > 0)
        editUsername_->setCurrentIndex(0);
    // With no listed users there is no current password to check, and only a new one can be
    // entered.
    editCurPass_->setEnabled(editUsername_->count() > 0);
    const bool check = ActionType == TPasswordActionType::pwdCheck;
    editNewPass_->setVisible(!check);
    labelNewPass_->setVisible(!check);
    // In add-or-delete the new password box starts disabled; FormClose enables it once the current
    // password passes.
    editNewPass_->setEnabled(ActionType == TPasswordActionType::pwdChange || ActionType == TPasswordActionType::pwdAddEdit);
    // Delete stays hidden until the add-or-delete check succeeds.
    btnDelete_->hide();
    editUsername_->setFocus();
}

bool TUserPass::CheckPassword(bool showForm) { return RunPasswordAction(TPasswordActionType::pwdCheck, showForm); }

bool TUserPass::ChangePassword() { return RunPasswordAction(TPasswordActionType::pwdChange, true); }

bool TUserPass::AddOrDelUserPass() { return RunPasswordAction(TPasswordActionType::pwdAddOrDel, true); }

bool TUserPass::RunPasswordAction(TPasswordActionType action, bool showForm)
{
    // Each run starts the two-stage add-or-delete from its first stage.
    CheckPassOk = false;
    bool result = false;
    // BeforeExecute receives the action by reference and may replace it before ActionType is set.
    if (BeforeExecute)
        BeforeExecute(*this, action);
    ActionType = action;
    // Runs on both the normal and the throwing path. AfterExecute gets result by reference, and
    // result is returned after finish, so the hook may change the outcome.
    const auto finish = [&] {
        CloseUserStore();
        if (AfterExecute)
            AfterExecute(*this, result);
    };
    try {
        OpenUserStore();
        QStringList users;
        if (OnReadUserList)
            OnReadUserList(*this, users);
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        // QCollator serves as the comparator, so names sort by locale and regardless of case.
        std::sort(users.begin(), users.end(), collator);
        // The typed name stays: an action without the dialog checks what the boxes hold.
        const QString typed = editUsername_->currentText();
        editUsername_->clear();
        editUsername_->addItems(users);
        editUsername_->setEditText(typed);
        // With no users, add-or-delete becomes a plain add so the first user can be created, and a
        // check passes without the dialog. A change has nothing to act on and returns false.
        if (users.isEmpty()) {
            if (ActionType == TPasswordActionType::pwdAddOrDel)
                ActionType = TPasswordActionType::pwdAddEdit;
            if (ActionType == TPasswordActionType::pwdCheck) {
                if (AfterCheckPass)
                    AfterCheckPass(*this);
                result = true;
            }
        }
        if (!users.isEmpty() || ActionType == TPasswordActionType::pwdAddEdit) {
            if (showForm) {
                result = form_->exec() == mrOk;
            } else {
                // FormClose works on whatever the boxes already hold, as though OK had been
                // pressed.
                int modalResult = mrOk;
                result = FormClose(modalResult);
            }
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
    return result;
}

bool TUserPass::IsSuperPassword(const QString& password) const
{
    // An empty password never counts as the super password.
    return !password.isEmpty() && PasswordHash::Matches(SuperPassword, password);
}

bool TUserPass::EnteredPassOk() const
{
    const QString password = editCurPass_->text();
    if (IsSuperPassword(password))
        return true;
    // Without OnCheckUserPass only the super password passes; the callback takes a non-const
    // reference, hence the cast.
    return OnCheckUserPass && OnCheckUserPass(const_cast<TUserPass&>(*this), editUsername_->currentText(), password);
}

bool TUserPass::FormClose(int& modalResult)
{
    // Delete becomes an OK with pwdDelete; any other result except OK closes without doing
    // anything.
    if (modalResult == mrRetry) {
        ActionType = TPasswordActionType::pwdDelete;
        modalResult = mrOk;
    }
    if (modalResult != mrOk)
        return true;
    const QString name = editUsername_->currentText();
    // An empty name keeps the dialog open; a pending delete falls back to pwdAddEdit, so the next
    // OK saves instead of deleting.
    if (name.isEmpty()) {
        if (ActionType == TPasswordActionType::pwdDelete)
            ActionType = TPasswordActionType::pwdAddEdit;
        return false;
    }
    const QString newPassword = editNewPass_->text();
    switch (ActionType) {
    case TPasswordActionType::pwdCheck:
        if (!EnteredPassOk())
            return false;
        // Only a successful check updates the remembered user and the password as typed.
        Username = name;
        UserPass = editCurPass_->text();
        if (AfterCheckPass)
            AfterCheckPass(*this);
        return true;
    case TPasswordActionType::pwdChange:
        if (!EnteredPassOk() || newPassword.isEmpty())
            return false;
        // The remembered password follows the change only when the changed user is the remembered
        // one.
        if (Username == name)
            UserPass = newPassword;
        // A change with no OnSaveUserPass fails, while add/edit without that callback counts as
        // saved.
        return OnSaveUserPass && OnSaveUserPass(*this, name, newPassword, TPasswordActionType::pwdChange);
    case TPasswordActionType::pwdAddOrDel:
        if (CheckPassOk)
            return true;
        // First stage of add-or-delete. The method returns false either way, so the dialog stays
        // open for another try or for the new password.
        CheckPassOk = EnteredPassOk();
        if (CheckPassOk && Username == name)
            UserPass = editCurPass_->text();
        // On success the current password box is emptied and locked and the new one unlocked, and
        // the next OK takes the pwdAddEdit branch.
        editCurPass_->clear();
        editCurPass_->setEnabled(!CheckPassOk);
        editNewPass_->setEnabled(CheckPassOk);
        if (CheckPassOk) {
            ActionType = TPasswordActionType::pwdAddEdit;
            // Delete appears only when there is a listed user to delete.
            btnDelete_->setVisible(UserCount() > 0);
        }
        return false;
    case TPasswordActionType::pwdAddEdit:
        if (newPassword.isEmpty())
            return false;
        // The first user saved becomes the remembered user when there is none yet.
        if (Username.isEmpty())
            Username = name;
        // When the remembered password is the super password, it is kept rather than replaced by
        // the new one.
        if (Username == name && !IsSuperPassword(UserPass))
            UserPass = newPassword;
        return !OnSaveUserPass || OnSaveUserPass(*this, name, newPassword, TPasswordActionType::pwdAddEdit);
    case TPasswordActionType::pwdDelete:
        // Without OnDeleteUsername the delete counts as done.
        return !OnDeleteUsername || OnDeleteUsername(*this, name);
    }
    // Reached only when ActionType holds a value outside the enumerators.
    return false;
}

QString TUserPass::GetStr(const QString& text) const { return Encrypted ? Coder(text) : text; }

QString TUserPass::Coder(const QString& text)
{
    // The coder works on the ANSI form of the text, and its result is turned back into a QString.
    return CodePage::FromAnsi(LibCoder::CodeText(CodePage::ToAnsi(text), 1, 6, 1));
}

void TUserPass::SetTitle(const QString& text) { form_->setWindowTitle(text); }
void TUserPass::SetBtnOk(const QString& text) { btnOk_->setText(text); }
void TUserPass::SetBtnCancel(const QString& text) { btnCancel_->setText(text); }
void TUserPass::SetBtnDelete(const QString& text) { btnDelete_->setText(text); }
void TUserPass::SetLabelUsername(const QString& text) { labelUsername_->setText(text); }
void TUserPass::SetLabelCurPass(const QString& text) { labelCurPass_->setText(text); }
void TUserPass::SetLabelNewPass(const QString& text) { labelNewPass_->setText(text); }

void TUserPass::SetDatabase(const QString& database)
{
    // Setting the same group keeps the remembered user; another group clears Username but leaves
    // UserPass.
    if (database == database_)
        return;
    database_ = database;
    Username.clear();
}

QChar TUserPass::PasswordChar() const { return PasswordCharX; }

void TUserPass::SetPasswordChar(QChar mask)
{
    // Qt masks with the style's own character; a blank shows the text.
    PasswordCharX = mask;
    // PasswordCharX is only returned by PasswordChar; the boxes switch between plain and masked
    // text.
    for (QLineEdit* box : {editCurPass_, editNewPass_})
        box->setEchoMode(mask.isNull() || mask == u' ' ? QLineEdit::Normal : QLineEdit::Password);
}

void TUserPass::SetUserpassLen(int length)
{
    editCurPass_->setMaxLength(length);
    editNewPass_->setMaxLength(length);
}

void TUserPass::SetUsernameLen(int length) { editUsername_->lineEdit()->setMaxLength(length); }

int TUserPass::FormWidth() const { return form_->width(); }

int TUserPass::FormHeight() const { return form_->height(); }

void TUserPass::SetFormHeight(int height)
{
    // An unchanged height leaves the fixed-size constraints untouched.
    if (height != form_->height())
        form_->setFixedHeight(height);
}

// Counts only the names from OnReadUserList, since typed names are never inserted.
int TUserPass::UserCount() const { return editUsername_->count(); }
