#pragma once

#include "platform/controls/DBGrid.h"
#include "platform/data/DataSource.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QDialog;
class QLabel;
class QLineEdit;

// A non-modal window listing the records of a data set in a read-only grid,
// with two filter boxes above it. The host rebuilds the list when the
// filters or the order change (OpenFiltered); the lister finds the linked
// data set's record when it opens and moves the linked data set to the
// record the user clicks.
class TRecLister : public QObject {
    Q_OBJECT

public:
    static inline const QString Version = QStringLiteral("4.2.4");
    using TNotifyEvent = std::function<void(TRecLister&)>;
    using TColumnEvent = std::function<void(TRecLister&, const TColumn&)>;

    // The window is centred on `owner` when that is a window.
    explicit TRecLister(QObject* owner = nullptr);
    ~TRecLister() override;

    void Execute();  // shows the window, or brings it to the front
    void Show();
    void Close();
    bool Showing() const;
    void SetShowing(bool showing);

    void SetTitle(const QString& title);
    int FormWidth() const;
    void SetFormWidth(int width);
    int FormHeight() const;
    void SetFormHeight(int height);

    QString Filter1Field;
    QString Filter2Field;
    void SetFilter1Label(const QString& text);
    void SetFilter2Label(const QString& text);
    QString Filter1Value() const;
    void SetFilter1Value(const QString& text);
    QString Filter2Value() const;
    void SetFilter2Value(const QString& text);

    TDataSet* DataSet() const { return dataSource_->DataSet(); }
    void SetDataSet(TDataSet* dataSet) { dataSource_->SetDataSet(dataSet); }
    TDataSet* LinkDataSet() const { return linkDataSet_; }
    void SetLinkDataSet(TDataSet* dataSet) { linkDataSet_ = dataSet; }
    void SetColumns(std::vector<TColumn> columns);

    QString OrderFields;
    QString OrderFieldX;  // the order in force, for the host's OpenFiltered
    QString KeyField;
    const QVariant& KeyValue() const { return keyValue_; }
    void SetKeyValue(const QVariant& value);  // also locates it when the list is open
    TLocateOptions KeyOptions;

    TNotifyEvent OpenFiltered;
    TNotifyEvent LocateLink;
    TColumnEvent OnCellClick;
    TColumnEvent OnTitleClick;

    void DefaultLocateLink();
    void DefaultCellClick(const TColumn& column);
    void DefaultTitleClick(const TColumn& column);

    QDialog* Form() const { return form_; }
    TDBGrid* RecList() const { return grid_; }
    QLineEdit* Edit1() const { return edit1_; }
    QLineEdit* Edit2() const { return edit2_; }
    QLabel* Label1() const { return label1_; }
    QLabel* Label2() const { return label2_; }
    int MarginSpacing() const { return marginSpacing_; }
    int LineSpacing() const { return lineSpacing_; }

protected:
    virtual void CreateForm();
    virtual void FormResize();
    virtual void FormShow();
    virtual void FormClose();

private:
    void LocateKey();
    void RaiseOpenFiltered();

    const int marginSpacing_ = 8;
    const int lineSpacing_ = 4;
    TDataSource* dataSource_;
    QDialog* form_ = nullptr;
    QLabel* label1_ = nullptr;
    QLabel* label2_ = nullptr;
    QLineEdit* edit1_ = nullptr;
    QLineEdit* edit2_ = nullptr;
    TDBGrid* grid_ = nullptr;
    QPointer<TDataSet> linkDataSet_;
    QVariant keyValue_;
    bool isDataSetActive_ = false;
};
