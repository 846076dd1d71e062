#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;

enum class TPasswordActionType { pwdCheck, pwdChange, pwdAddOrDel, pwdAddEdit, pwdDelete };

// Guards the program with user names and passwords: a small modal dialog
// (user name, current password, new password) that checks a user, changes a
// password, or adds, edits and deletes users. It keeps no users itself: the
// host answers its events (TPassChecker answers them from a password file).
class TUserPass : public QObject {
    Q_OBJECT

public:
    static inline const QString Version = QStringLiteral("4.2.4");
    // Results of the dialog: OK, Cancel and the Delete button.
    enum TModalResult { mrCancel = 0, mrOk = 1, mrRetry = 2 };

    // The dialog is centred on `owner` when that is a window.
    explicit TUserPass(QObject* owner = nullptr);
    ~TUserPass() override;

    bool CheckPassword(bool showForm);
    bool ChangePassword();
    bool AddOrDelUserPass();

    // The text coded with the text coder when Encrypted, else unchanged.
    QString GetStr(const QString& text) const;
    // Codes and decodes alike: coding twice gives the text back.
    static QString Coder(const QString& text);

    // Captions and labels of the dialog.
    void SetTitle(const QString& text);
    void SetBtnOk(const QString& text);
    void SetBtnCancel(const QString& text);
    void SetBtnDelete(const QString& text);
    void SetLabelUsername(const QString& text);
    void SetLabelCurPass(const QString& text);
    void SetLabelNewPass(const QString& text);

    const QString& Database() const { return database_; }
    void SetDatabase(const QString& database);  // another group also forgets the user
    bool Encrypted = false;
    QChar PasswordChar() const;
    void SetPasswordChar(QChar mask);
    void SetUserpassLen(int length);
    void SetUsernameLen(int length);

    QString Username;       // the user of the last successful check
    QString UserPass;       // that user's password as typed
    // Accepted for any user; either a password hash or the plain default.
    QString SuperPassword = QStringLiteral("Zelpak");

    QDialog* Form() const { return form_; }
    int FormWidth() const;
    int FormHeight() const;
    void SetFormHeight(int height);
    int UserCount() const;
    // What the last action did: after AddOrDelUserPass returned true,
    // pwdAddEdit (a password saved) or pwdDelete (a user deleted).
    TPasswordActionType LastAction() const { return ActionType; }

    std::function<void(TUserPass&, bool&)> AfterExecute;
    std::function<void(TUserPass&, TPasswordActionType&)> BeforeExecute;
    std::function<void(TUserPass&)> AfterCheckPass;
    std::function<bool(TUserPass&, const QString& username, const QString& password)> OnCheckUserPass;
    std::function<bool(TUserPass&, const QString& username)> OnDeleteUsername;
    std::function<bool(TUserPass&, const QString& username, const QString& password, TPasswordActionType)> OnSaveUserPass;
    std::function<void(TUserPass&, QStringList&)> OnReadUserList;

    // The dialog's controls, for hosts and tests that drive it.
    QComboBox* EditUsername() const { return editUsername_; }
    QLineEdit* EditCurPass() const { return editCurPass_; }
    QLineEdit* EditNewPass() const { return editNewPass_; }
    QPushButton* ButtonOk() const { return btnOk_; }
    QPushButton* ButtonCancel() const { return btnCancel_; }
    QPushButton* ButtonDelete() const { return btnDelete_; }

    // Whether the dialog may close with this result; it also settles what
    // the result means (the Delete button turns into OK).
    virtual bool FormClose(int& modalResult);

protected:
    virtual void CreateForm();
    virtual void FormResize();
    virtual void FormShow();
    virtual void BtnOkClick() {}
    virtual void OpenUserStore() {}
    virtual void CloseUserStore() {}

    bool RunPasswordAction(TPasswordActionType action, bool showForm);
    bool EnteredPassOk() const;
    bool IsSuperPassword(const QString& password) const;

    const int LineSpacing = 4;
    const int MarginSpacing = 12;
    const int EditLeftPos = 101;
    int FooterSpacing = 0;
    TPasswordActionType ActionType = TPasswordActionType::pwdCheck;
    QChar PasswordCharX = u'*';
    bool CheckPassOk = false;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* NewPasswordBox(int top);
    QLabel* NewLabel(const QString& text, QWidget* beside);
    void ToggleMask(QLineEdit* box);

    QDialog* form_ = nullptr;
    QLabel* labelUsername_ = nullptr;
    QLabel* labelCurPass_ = nullptr;
    QLabel* labelNewPass_ = nullptr;
    QComboBox* editUsername_ = nullptr;
    QLineEdit* editCurPass_ = nullptr;
    QLineEdit* editNewPass_ = nullptr;
    QPushButton* btnOk_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
    QPushButton* btnDelete_ = nullptr;
    QString database_;
};
