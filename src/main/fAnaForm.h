#pragma once

#include <QMainWindow>

class TFileVersion;

// The program's main window: the certificate register.
class TAnaForm : public QMainWindow {
    Q_OBJECT

public:
    explicit TAnaForm(QWidget* parent = nullptr);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateComponents();
    void FormCreate();
    void FormClose();

    TFileVersion* FileVersion1 = nullptr;
};
