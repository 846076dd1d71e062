#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// How the program reaches its databases: local folders or a server, the
// server's address and port, and the databases' root folder. Each value is
// offered as stored in "Database.ini" or as its default; "Kaydet" stores
// them (the caller applies them).
class TDbSettings : public QDialog {
    Q_OBJECT

public:
    explicit TDbSettings(QWidget* parent = nullptr);

    // This computer's address, found each time the dialog is shown.
    static inline QString LocalIP = QStringLiteral("127.0.0.1");

    QComboBox* ComboConnectDB;
    QComboBox* ComboIsServerDB;
    QComboBox* ComboServerIP;
    QLineEdit* EditServerIP;
    QComboBox* ComboServerPort;
    QLineEdit* EditServerPort;
    QComboBox* ComboDataRootDir;
    QLineEdit* EditDataRootDir;
    QComboBox* ComboSslMode;   // the items of fEdbModule::SslModes, in their order
    QLineEdit* EditSslRootCert;
    QLabel* LabelFileName;
    QPushButton* BtnKaydet;
    QPushButton* BtnVazgec;

    void ComboConnectDBChange();
    void ComboServerIPChange();
    void ComboServerPortChange();
    void ComboDataRootDirChange();
    void EditServerPortExit();
    void EditDataRootDirExit();
    void BtnKaydetClick();
    void BtnVazgecClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FormShow();
};
